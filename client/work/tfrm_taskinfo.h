#pragma once
// TFrm_TaskInfo: the card of one task ("任务信息", form number "0", edit
// layout "0F"): the subject, the rich-text description, the dictionary
// values, the planned start and finish, the review box with "是否通过" and the
// owner picked under "分派给", and the six extra fields on their own page.
//
// A new task is a candidate ("新建", IS_VALID 0); the save that first finds a
// picked owner stores him and "已分派"; picking another employee for an
// assigned task reassigns it. Every save stamps EXDATE1 with the client's
// clock. A failed save keeps what was typed; closing drops it unasked.

#include "client/framework/forms/tzkrdatainfo.h"

#include <QDateTime>

#include <functional>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;

namespace zelkor::widgets {
class DateTimeEditor;
class RichTextEditor;
}

namespace zelkor::client {

class TFrm_TaskInfo : public TZKRDataInfo
{
    Q_OBJECT
public:
    explicit TFrm_TaskInfo(QWidget *parent = nullptr);

    // The clock of EXDATE1 (the client's clock unless a test sets another).
    static std::function<QDateTime()> Clock;

    void InitForm();
    // The dictionary combos, in the card's order, from DM's dtIniDataDict.
    void LoadDictionaries();

    data::MemTable *dtTaskInfo = nullptr;
    // The owner picked with "分派给" during this run; 0 before any pick.
    int PickedOwnerID = 0;

    QLineEdit *edtBusiuser_id1 = nullptr;  // 提交业务员
    QPushButton *btn_edtBusiuser_id = nullptr;
    QComboBox *cxDBComboBox4 = nullptr;    // 所属平台
    QComboBox *cxDBComboBox6 = nullptr;    // 所属项目
    QLineEdit *cxDBTextEdit1 = nullptr;    // 创建时间
    QLineEdit *edtName1 = nullptr;         // 任务主题
    QComboBox *cxDBComboBox5 = nullptr;    // 优先级别
    QComboBox *cxDBComboBox7 = nullptr;    // 重要级别
    QLineEdit *cxTextEdit1 = nullptr;      // 负责人
    widgets::DateTimeEditor *cxDBDateEdit3 = nullptr;  // 任务开始时间
    widgets::DateTimeEditor *cxDBDateEdit2 = nullptr;  // 计划完成时间
    QComboBox *cxDBComboBox9 = nullptr;    // 任务状态
    QSpinBox *cxDBCalcEdit1 = nullptr;     // 完成比（%）
    QComboBox *cxDBComboBox8 = nullptr;    // 测试状态
    QComboBox *cxDBComboBox3 = nullptr;    // 任务类别
    QDoubleSpinBox *cxDBCalcEdit2 = nullptr;  // 合计天数
    QLineEdit *edtDept_id1 = nullptr;      // 所属部门
    QPushButton *btn_edtDept_id1 = nullptr;
    QLineEdit *cxDBTextEdit2 = nullptr;    // 更新时间
    QCheckBox *cbkValid = nullptr;         // 是否通过
    QPlainTextEdit *cxDBMemo1 = nullptr;   // 审核意见
    QLineEdit *edtBusiuser_id = nullptr;   // 分派给
    QPushButton *SpeedButton1 = nullptr;
    widgets::RichTextEditor *rve = nullptr;
    QWidget *cxExtra = nullptr;            // 附加信息
    QComboBox *cbxSource = nullptr, *cbxTrade = nullptr, *cbxSend = nullptr, *cbxWorktype = nullptr,
              *cbxLevel = nullptr, *cbxClientState = nullptr;
    QPushButton *btn_cbxSource = nullptr, *btn_cbxTrade = nullptr, *btn_cbxSend = nullptr,
                *btn_cbxWorktype = nullptr, *btn_cbxLevel = nullptr, *btn_cbxClientState = nullptr;

    // Edits the dictionary type of an extra field and refills its combo.
    void MaintainDictionary(QComboBox *combo, const QString &dictType);

    QString ContinueQuestion() const override;
    // Next asks about unsaved changes before it looks for the last row.
    void tbNextClick() override;

protected:
    data::MemTable *MainTable() const override { return dtTaskInfo; }
    QString KeyField() const override { return QStringLiteral("TASKID"); }
    QString LayoutKey() const override { return QStringLiteral("0F"); }
    void OpenRecord(int id) override;
    void SetDefaults() override;
    void FillPickLists() override;
    void BeforeSave() override;
    void RecordLoaded() override;
    void RecordSaved() override;
    QString ShownValue(const QString &field, const QVariant &value) const override;
    void showEvent(QShowEvent *event) override;
    void reject() override;

private:
    void buildUi();
    void buildExtraPage();
    void showNames();
    // The pickers of the owner (分派给), the submitter and the department.
    std::optional<Picked> pickOwner();
    std::optional<Picked> pickSubmitter();
    std::optional<Picked> pickDepartment();
    QList<std::pair<QComboBox *, QString>> dictionaryCombos() const;
};

} // namespace zelkor::client
