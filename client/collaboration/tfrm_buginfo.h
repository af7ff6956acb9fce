#pragma once
// TFrm_Buginfo: the card of one bug or customisation request ("BUG信息",
// form 5008): the row's fields with ten dictionary lists, five rich-text
// documents (the screen before and after, and the three running logs the note
// buttons append to), the history rows, the notes and the transfer to
// assignees. A note or transfer on a bug not yet saved saves it first, so no
// row is ever filed under a temporary key. The flow step (STATE) is moved by
// the bug list only; the page "流程跟踪" lists the bug's steps read-only.

#include "client/framework/forms/tzkrdatainfo.h"

#include <QByteArray>
#include <QVariantList>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace zelkor::widgets {
class DataGrid;
class DateTimeEditor;
class RichTextEditor;
}

namespace zelkor::client {

class TFrm_Buginfo : public TZKRDataInfo
{
    Q_OBJECT
public:
    explicit TFrm_Buginfo(QWidget *parent = nullptr);

    void InitForm();

    data::MemTable *dtBugInfo = nullptr;
    data::MemTable *dtBUGDETAIL = nullptr;
    data::MemTable *dtBugFlowSteps = nullptr;

    QComboBox *cxBugType = nullptr, *cxProject = nullptr, *cxVersion = nullptr, *cxDBTextEdit4 = nullptr,
              *cxImportant = nullptr, *cxLever = nullptr, *cxTestState = nullptr, *cxBugState = nullptr,
              *cxDIFFICULT = nullptr, *cxMODULE = nullptr;
    QLineEdit *cxBugSubject = nullptr, *cxDONEVERSION = nullptr;
    widgets::DateTimeEditor *cxDBDateEdit1 = nullptr;
    QCheckBox *cxDBCheckBox1 = nullptr;
    QLineEdit *cxDBTextEdit1 = nullptr, *cxDBTextEdit2 = nullptr, *cxDBTextEdit3 = nullptr;
    QPushButton *btn_edtBusiuser_id = nullptr;
    QTabWidget *cxPageControl1 = nullptr;
    QWidget *cxTabSheet2 = nullptr, *cxTabSheet3 = nullptr, *cxTabSheet4 = nullptr;
    QPlainTextEdit *cxDBMemo1 = nullptr;
    widgets::RichTextEditor *rve = nullptr, *rvenew = nullptr, *rveflow = nullptr, *rvFlow1 = nullptr, *rvflow2 = nullptr;
    QPushButton *Button1 = nullptr;  // 批注
    QAction *dxBarLargeButton2 = nullptr, *dxBarLargeButton4 = nullptr, *dxBarLargeButton3 = nullptr;
    QAction *dxBarButton1 = nullptr;  // 提交人确认, in the drop-down of 研发确认
    widgets::DataGrid *cxGrid1DBTableView1 = nullptr;  // history
    widgets::DataGrid *cxGridFlow = nullptr;           // 流程跟踪

    // The note prompt's answer for tests and for the buttons: the text after OK, or nothing.
    void Button1Click();
    void dxBarLargeButton2Click();
    void dxBarLargeButton4Click();
    void dxBarLargeButton3Click();
    void cxBugTypePropertiesChange();
    void rveDblClick();
    void rvenewDblClick();
    // The document of page 1 (修改前界面) or 2 (修改后界面) as last loaded or saved.
    QByteArray ShownDocument(int pageIndex) const;

protected:
    data::MemTable *MainTable() const override { return dtBugInfo; }
    QString KeyField() const override { return QStringLiteral("BUGID"); }
    void OpenRecord(int id) override;
    void SetDefaults() override;
    void FillPickLists() override;
    bool CheckModule() override;
    void BeforeSave() override;
    void RecordLoaded() override;
    void RecordSaved() override;
    void showEvent(QShowEvent *event) override;

private:
    void buildUi();
    void buildFields();
    void buildPages(QWidget *parent);
    void buildHistory();
    void note(widgets::RichTextEditor *target);
    bool ensureSaved();
    // The assignees' picker: a new bug is saved first; each assignee gets a to-do.
    std::optional<Picked> pickAssignees();
    void openHistory();
    void addHistoryRow(const QString &reason, const QString &names);
    void prepareSavedAsNew(QVariantList &values);  // a record in the table's field order
    void showInBugLists();

    QString m_savedState;
    bool m_newBug = false;
    bool m_savedAsNew = false;
    QByteArray m_shownBefore, m_shownAfter;
};

} // namespace zelkor::client
