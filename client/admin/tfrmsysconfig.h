#pragma once
// TfrmSysConfig: the administrator's dialog for the account-wide system
// parameters (SYSPARAMINFO, by their Chinese names) and the company's
// enterprise-messaging settings (the one CORPINFO row, ID 1). The window
// shows values only after it read them: a read that failed shows that it
// could not read, and 保存 writes nothing. Nothing is written before 保存;
// saving checks every input first, writes only the parameters this window
// changed, each compared with the value it read, in one save (another
// operator's change of the same parameter meanwhile opens the conflict
// dialog; his changes of other parameters stay), applies the colours and
// subject masks to the running client at once, saves the company row, and
// says plainly what could not be saved.

#include "client/admin/adminform.h"
#include "client/framework/data/savecontext.h"

#include <QByteArray>
#include <QColor>
#include <QHash>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTabWidget;
class QVBoxLayout;
class QToolButton;

namespace zelkor::data {
class MemTable;
}

namespace zelkor::client {

class DropDownCombo;
class SysConfigColorCombo;

class TfrmSysConfig : public AdminForm
{
    Q_OBJECT
public:
    explicit TfrmSysConfig(QWidget *parent = nullptr);
    ~TfrmSysConfig() override;

    // The defaults of the three defaults buttons, as colour values ($00BBGGRR).
    static constexpr quint32 kDefaultFocusColor = 16311512;   // $F8E4D8, a light blue
    static constexpr quint32 kDefaultRowColor = 15793151;     // $F0FBFF
    static constexpr quint32 kDefaultSelectedColor = 8388608; // $800000
    static QStringList DefaultSubjectMasks();
    // The largest QR picture accepted.
    static constexpr qint64 kMaxPictureBytes = 2 * 1024 * 1024;

    QLabel *lblTitle = nullptr;     // 系统参数设置
    QLabel *lblSubTitle = nullptr;  // 可以设置账套参数和单据配置参数
    QTabWidget *PageControl = nullptr;

    // 基本参数配置
    QRadioButton *rbMenuHide = nullptr;     // 0 可见：无权限菜单不可见
    QRadioButton *rbMenuDisable = nullptr;  // 1 禁用：无权限菜单可见不可用
    QCheckBox *chkClientNoRepeat = nullptr, *chkClientNameRepeat = nullptr, *chkClientAbbrRepeat = nullptr,
              *chkClientNoAuto = nullptr, *chkLinkmanRepeat = nullptr, *chkPrinterDialog = nullptr,
              *chkAutoGoSea = nullptr;
    QSpinBox *seRefresh = nullptr;          // seconds, 1..86400
    QRadioButton *rbGoSeaCompany = nullptr; // 0: straight to the company's pool
    QRadioButton *rbGoSeaDept = nullptr;    // 1: the department's pool first
    QSpinBox *seCompanyDays = nullptr, *seDeptDays = nullptr, *seDeptThenCompanyDays = nullptr;

    // 系统界面设置
    SysConfigColorCombo *cbFocusColor = nullptr, *cbOddColor = nullptr, *cbEvenColor = nullptr,
                        *cbSelColor = nullptr, *cbBackColor = nullptr;
    QToolButton *btn_SelColor = nullptr;    // 恢复默认颜色
    QPushButton *BtnLineColor = nullptr;    // 恢复默认值

    // 工作主题格式化: year, month, week, day plan; year, month, week, day summary.
    QList<QLineEdit *> edSubjectMasks;
    QPushButton *BtnWorkSubject = nullptr;  // 恢复默认值

    // 接口访问设置
    QLineEdit *E_WebIP = nullptr;
    QLineEdit *E_WebPort = nullptr;
    DropDownCombo *E_WebAccountName = nullptr;

    // 其他设置
    QCheckBox *chkLoginTaskAlarm = nullptr, *chkLoginNotice = nullptr;

    // 微信配置
    QLineEdit *E_AgentID = nullptr, *E_CorpID = nullptr, *E_Secret = nullptr;
    QLabel *imgWeixin = nullptr;       // the QR picture
    QLabel *imgPlaceholder = nullptr;  // 双击设置公司标志
    QPushButton *sbSelectLogo = nullptr, *sbDeleteLogo = nullptr;

    QPushButton *btnSave = nullptr;    // 保存(&S)
    QPushButton *BtnClose = nullptr;   // 取消(&E)

    // Said instead of the pages when the read failed.
    QLabel *lblUnread = nullptr;

    // The parameters as read (SYSPARAMINFO), and the company's row (CORPINFO).
    data::MemTable *dtParams = nullptr;
    data::MemTable *DtRem = nullptr;

    // Reads the parameters and the company's row and shows them; false (after
    // the question to log in again, or the failure's words) when they could
    // not be read: the window then says so and saves nothing.
    bool ReadParameters();
    bool ParametersRead() const { return m_read; }
    // The read met the lost connection and the operator logged in again: the
    // press that opens the window runs again, so this one need not show.
    bool OpensAgain() const;

    void FormShow();
    void btnSaveClick();
    void BtnCloseClick();
    void btn_SelColorClick();
    void BtnLineColorClick();
    void BtnWorkSubjectClick();
    void sbSelectLogoClick();
    void sbDeleteLogoClick();
    // Loads the web service's accounts into the combo; false when it could not.
    bool LoadWebAccounts();

    // A stored parameter's value as the window shows it (the conflict dialog).
    QString ShownValue(const QString &field, const QVariant &value) const override;

protected:
    void FirstShow() override { FormShow(); }
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Binding;

    void buildUi();
    void buildBasicPage(QWidget *page, QVBoxLayout *layout);
    void buildLookPage(QWidget *page, QVBoxLayout *layout);
    void buildSubjectPage(QWidget *page, QVBoxLayout *layout);
    void buildInterfacePage(QWidget *page, QVBoxLayout *layout);
    void buildOtherPage(QWidget *page, QVBoxLayout *layout);
    QWidget *buildWeixinPage();
    QList<Binding> bindings();

    void showRead(bool read);
    // Fills the editors from the rows read and notes what each shows.
    void loadParameters();
    void loadCompanyRow();
    // The stored text of a parameter; nothing when it has no row.
    std::optional<QString> storedText(const QString &name) const;
    std::optional<int> storedInt(const QString &name) const;
    // Every input that can be refused, before anything is written.
    bool checkInput();
    // Puts the parameters whose editors changed into the rows; answers their captions.
    QStringList stageChanges();
    // Saves the changed parameters in one compared write; false after telling why.
    bool saveParameters();
    SaveContext savingContext();
    void applyColours();
    void applyMasks();
    // Answers false after telling the user why the row was not saved.
    bool saveCompanyRow();
    // The company's row in edit mode: a new row with ID 1 when there is none.
    void DtRemNewRecord();
    void ensureCompanyRow();
    void showPicture(const QByteArray &jpeg);
    bool loadingEditors() const { return m_loading; }

    QList<Binding> m_bindings;
    QHash<QString, QString> m_stored;  // parameter -> its text as read
    QHash<QString, QString> m_shown;   // parameter -> what its editor gave when filled
    bool m_loading = false;
    bool m_readTried = false;
    bool m_read = false;
    bool m_readMetLostConnection = false;
};

} // namespace zelkor::client
