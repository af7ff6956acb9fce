#pragma once
// TFrmDeptInfo: the department dialog ("部门信息") that adds (mode 1), edits
// (2) or shows (3) one department on the department list's own table, so
// every saved change shows in the list's tree at once. The code and the
// pinyin code follow the name as it is typed (销售部: xsb and XSB).

#include "client/admin/adminform.h"

class QAction;
class QLineEdit;

namespace zelkor::data {
class MemTable;
}
namespace zelkor::widgets {
class DataBinder;
}

namespace zelkor::client {

class TFrmDeptInfo : public AdminForm
{
    Q_OBJECT
public:
    enum Mode { ModeAdd = 1, ModeEdit = 2, ModeView = 3 };

    explicit TFrmDeptInfo(data::MemTable *table, QWidget *parent = nullptr);

    // Set by the list before the dialog is shown.
    void SetMode(int mode) { m_mode = mode; }
    void SetDeptID(int id) { m_deptId = id; }
    void SetParentID(int id) { m_parentId = id; }
    int Mode() const { return m_mode; }
    int DeptID() const { return m_deptId; }

    // Appends or finds the row for the mode and shows the parent's code.
    // False when the department to edit or show no longer exists (told).
    bool OpenRecord();
    // The name and the code must not be blank, and no text may exceed its column.
    bool CheckInput();
    // Checks, posts and sends the row; the notice "保存成功！" when asked. A
    // failed send keeps the typed values for another try.
    bool SaveDept(bool showNotice);

    void tbPriorClick();
    void tbNextClick();
    void tbAddNewClick();
    void tbSaveClick();

    void reject() override;

    QLineEdit *cxName = nullptr;
    QLineEdit *cxCode = nullptr;
    QLineEdit *cxPYM = nullptr;
    QLineEdit *cxManager = nullptr;
    QLineEdit *cxPhone = nullptr;
    QLineEdit *cxMember = nullptr;
    QLineEdit *cxPrtCode = nullptr;
    QLineEdit *cxNOTE = nullptr;
    QList<QLineEdit *> cxExFields;
    QAction *tbPrior = nullptr;
    QAction *tbNext = nullptr;
    QAction *tbAddNew = nullptr;
    QAction *tbSave = nullptr;
    QAction *tbClose = nullptr;

    // The code and pinyin of a name: lower and upper case initials, cut to 20.
    static QString CodeOfName(const QString &name);

protected:
    void FirstShow() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildUi();
    void nameEdited(const QString &field);
    void showParentCode();
    void codeBoxEvent(QEvent *event);
    bool editing() const;
    void move(bool forward);

    data::MemTable *m_table;
    widgets::DataBinder *m_binder = nullptr;
    int m_mode = ModeAdd;
    int m_deptId = 0;
    int m_parentId = 0;
    bool m_selectCodeAfterClick = false;
};

} // namespace zelkor::client
