#pragma once
// TFrmCallSetup: the phone settings ("来电设置及参数配置"). It edits
// PhoneBoxParm.ini in the client's home, restarts the phone box after
// saving, tries the ring, picks the recording folder and calibrates the
// off-hook voltage threshold of the box from two readings of line 1.

#include "common/tzkrform.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QToolButton;

namespace zelkor::client {

class TFrmCallSetup : public TZKRForm
{
    Q_OBJECT
public:
    explicit TFrmCallSetup(QWidget *parent = nullptr);
    ~TFrmCallSetup() override;

    // The keys of the settings file in the order they are written.
    static QStringList KeyOrder();

    void LoadSettings();
    void ApplyEnablingRules();
    // Writes the file and restarts the phone box; false (after telling the
    // user) when the file could not be written.
    bool SaveSettings();
    // Copies a chosen ring file into Wav/ beside the program and names it in
    // the box; false (after telling the user) when it is no WAV file.
    bool ChooseRingFile(const QString &file);
    void TestRing();
    void Calibrate();
    // How long each of the two readings lasts.
    int ReadingMs = 2000;

    QTabWidget *PageControl = nullptr;
    QCheckBox *chkUsePhoneBox = nullptr;
    QComboBox *cbDeviceType = nullptr;
    QLineEdit *edtPhoneNum1 = nullptr;
    QLineEdit *edtPhoneNum2 = nullptr;
    QCheckBox *chkShowCallingForm = nullptr;
    QCheckBox *chkShakeForm = nullptr;
    QCheckBox *chkShowArea = nullptr;
    QCheckBox *chkBroadCast = nullptr;
    QCheckBox *chkPlayPhoneWav = nullptr;
    QLineEdit *edtPhoneWav = nullptr;
    QToolButton *btnPhoneWav = nullptr;
    QPushButton *btnTestWav = nullptr;
    QLineEdit *edtAreaCode = nullptr;
    QCheckBox *chkCallAddNo = nullptr;
    QLineEdit *edtCallAddNoValue = nullptr;
    QCheckBox *chkCallAddIPNo = nullptr;
    QComboBox *edtCallAddIPNoValue = nullptr;
    QCheckBox *chkCallPhoneForm = nullptr;
    QCheckBox *chkAutoRecCallIn = nullptr;
    QCheckBox *chkAutoRecCallOut = nullptr;
    QCheckBox *chkDeleteRecFile = nullptr;
    QLineEdit *edtSaveRecPath = nullptr;
    QToolButton *btnSaveRecPath = nullptr;
    QLineEdit *edtVoltage1 = nullptr;
    QLineEdit *edtVoltage2 = nullptr;
    QLineEdit *edtVoltage3 = nullptr;
    QPushButton *btnVoltage = nullptr;
    QPushButton *btnSave = nullptr;
    QPushButton *btnClose = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *buildGeneralPage();
    QWidget *buildDialPage();
    QWidget *buildVoltagePage();
    void chooseRingFileClick();
    void chooseFolderClick();
    void readVoltage(int step);
    QString settingsPath() const;

    bool m_loaded = false;
};

} // namespace zelkor::client
