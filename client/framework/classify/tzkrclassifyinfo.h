#pragma once
// TZKRClassifyInfo: the modal editor of one row of a classification tree
// (CLASSIFYINFO). It works directly on the table of the list window that
// opened it, so the list shows every saved row at once. New rows get the next
// code after their largest sibling, or the parent's code + "001" for a first
// child, so that every kind's tree follows one numbering rule.

#include "client/framework/data/savecontext.h"
#include "common/tzkrform.h"

#include <QString>

class QAction;
class QLabel;
class QLineEdit;
class QTabWidget;
class QToolBar;

namespace zelkor::data {
class MemTable;
}

namespace zelkor::client {

class TZKRClassifyInfo : public TZKRForm
{
    Q_OBJECT
public:
    enum Mode { ModeAdd = 1, ModeEdit = 2, ModeView = 3 };

    explicit TZKRClassifyInfo(QWidget *parent = nullptr);
    ~TZKRClassifyInfo() override;

    // Set by the opener before the editor is shown.
    void SetClassify(const QString &kind) { m_kind = kind; }
    void SetCode(const QString &code) { m_code = code; }
    void SetParentCode(const QString &parentCode) { m_parentCode = parentCode; }
    void SetMode(int mode) { m_mode = mode; }
    // Binds the editor to the list's table (dsClassifyInfo).
    void SetTable(data::MemTable *table) { m_table = table; }

    const QString &Classify() const { return m_kind; }
    const QString &Code() const { return m_code; }
    const QString &ParentCode() const { return m_parentCode; }
    int Mode() const { return m_mode; }
    data::MemTable *Table() const { return m_table; }

    // Positions or appends the row for the mode and shows the parent's name.
    void LoadData();
    // The name is required; a new row gets its code. False when refused (the
    // warning has been shown).
    bool CheckAndAssignCode();
    // Checks, posts and applies the row. False after a refused check or a
    // failed apply (whose pending changes are cancelled).
    bool SaveData(bool showDone);

    void tbSaveClick();
    void tbAddClick();
    void tbPriorClick();
    void tbNextClick();
    void tbCloseClick();
    void cxNOTEExit();
    // Keeps PYM following NAME while the row is editable.
    void dsClassifyInfoDataChange(const QString &fieldName);

    // Closing asks before unsaved changes are dropped; No keeps the editor open.
    void reject() override;

    QLineEdit *cxName = nullptr;
    QLineEdit *cxPYM = nullptr;
    QLineEdit *cxCode = nullptr;
    QLineEdit *cxPrtCode = nullptr;
    QLineEdit *cxEXFIELD1 = nullptr;
    QLineEdit *cxEXFIELD2 = nullptr;
    QLineEdit *cxEXFIELD3 = nullptr;
    QLineEdit *cxEXFIELD4 = nullptr;
    QLineEdit *cxEXFIELD5 = nullptr;
    QLineEdit *cxNOTE = nullptr;
    QAction *tbAdd = nullptr;
    QAction *tbSave = nullptr;
    QAction *tbPrior = nullptr;
    QAction *tbNext = nullptr;
    QAction *tbClose = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    enum class SaveOutcome { Saved, CheckRefused, ApplyFailed };
    SaveOutcome save(bool showDone);
    SaveContext savingContext();
    bool dropRowGoneFromServer();
    void buildUi();
    void bindEdit(QLineEdit *edit, const QString &field);
    void showRow();
    void showParentName();
    void setEditsReadOnly(bool readOnly);
    bool editing() const;
    void move(bool forward);

    data::MemTable *m_table = nullptr;
    QString m_kind;
    QString m_code;
    QString m_parentCode;
    int m_mode = ModeAdd;
    bool m_dataChangeAttached = true;
    bool m_showing = false;
    QList<std::pair<QLineEdit *, QString>> m_bound;
};

// The one editor alive during its modal run; cleared when it is destroyed.
extern TZKRClassifyInfo *FrmClassifyInfo;

} // namespace zelkor::client
