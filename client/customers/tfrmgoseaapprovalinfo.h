#pragma once
// TFrmGoSeaApprovalInfo: the card "【自动归海】延期申请" (form 2002, edit layout
// "2002F") of one delay application, in five modes: 1 apply or change,
// 2 approve the next phase, 3 void, 4 take back the last phase, 5 view. The
// action button stores the record and hands the step to the server; after a
// step the card shows what the server stored, and in modes 2 to 4 offers no
// second step.

#include "client/customers/tgoseaapprovaldata.h"
#include "client/framework/forms/tzkrdatainfo.h"

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QSpinBox;

namespace zelkor::client {

class TFrmGoSeaApprovalInfo : public TZKRDataInfo
{
    Q_OBJECT
public:
    explicit TFrmGoSeaApprovalInfo(QWidget *parent = nullptr);
    ~TFrmGoSeaApprovalInfo() override;

    // Set by the opener before the card is shown (the record stays the opener's).
    int FormMode = 5;
    TGoSeaApprovalData *Application = nullptr;

    // Run in this order when the card is shown.
    void ApplyMode();
    void ShowApplication();
    bool ValidateInput();
    void ReadInput();

    QLineEdit *EdtCLIENTNAME = nullptr;
    QLineEdit *EdtAPPLYTIME = nullptr;
    QLineEdit *EdtAPPLYUSER = nullptr;
    QSpinBox *EdtAPPLYDAYS = nullptr;
    QLineEdit *EdtCURPHASENAME = nullptr;
    QPlainTextEdit *EdtAPPLYREASONS = nullptr;
    QLineEdit *EdtCURPHASEDATE = nullptr;
    QLineEdit *EdtCURPHASEUSER = nullptr;
    QPlainTextEdit *EdtAPPROVALIDEA = nullptr;
    QLabel *LblCURPHASEDATE = nullptr;
    QLabel *LblCURPHASEUSER = nullptr;
    QLabel *LblAPPROVALIDEA = nullptr;

    // The word of the validation messages for the opinion (empty in mode 5).
    QString Subject() const { return m_subject; }

    void tbSaveClick() override;
    void tbSaveCloseClick() override;
    void tbCloseClick() override;

    // Creates the card for the mode and record, runs it modally and frees it.
    static int Run(QWidget *owner, int mode, TGoSeaApprovalData *application);

protected:
    data::MemTable *MainTable() const override;
    void OpenRecord(int) override {}
    void showEvent(QShowEvent *event) override;
    void reject() override;

private:
    void buildEditors();
    bool m_shown = false;
    QString m_subject;
};

} // namespace zelkor::client
