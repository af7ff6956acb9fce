#pragma once
// TFrmReportPrintProp (打印模板属性): a template's name, print mode and the two
// default flags. The opener fills the values, runs it and reads them after OK.

#include "common/tzkrform.h"

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace zelkor::client {

class TFrmReportPrintProp : public TZKRForm
{
    Q_OBJECT
public:
    explicit TFrmReportPrintProp(QWidget *parent = nullptr);

    // The values: name, mode (0 默认, 1 连续, 2 填充空行), the flags 0/1.
    QString ReportName;
    // The most characters the stored name holds (its column); a longer one is refused.
    int NameLimit = 200;
    // The editor takes far more than the column, so that a paste is refused whole, not cut.
    static constexpr int kMaxNameEditorLength = 32767;
    int RType = 0;
    int IsDefault = 0;
    int IsLocalDefault = 0;

    QLineEdit *edtName = nullptr;
    QCheckBox *cxCheckBox1 = nullptr;  // 连续打印(即打即停)
    QCheckBox *cxCheckBox2 = nullptr;  // 自动填充空行
    QCheckBox *cbxDefault = nullptr;   // 系统默认模板
    QCheckBox *cbxLocalDefault = nullptr;  // 本机默认模板
    QPushButton *btnSave = nullptr;
    QPushButton *btnCancel = nullptr;

    void FormShow();
    void btnSaveClick();
    void cxCheckBox1Click();
    void cxCheckBox2Click();
    bool CheckInput();

protected:
    void showEvent(QShowEvent *event) override;
};

} // namespace zelkor::client
