#pragma once
// RightsDialog: the frame of the role and operator dialogs. Their own pages
// sit in a tab control, the work items of the role or operator are the last
// page, "保存(&S)" and "取消(&E)" stand below; a rights check list comes with
// "全选" and "全不选". Saving posts the work row being edited first, so a row
// that names no known work stops the save before anything is written.

#include "client/admin/adminform.h"

#include <QList>
#include <QString>
#include <QVariant>

#include <functional>

class QHBoxLayout;
class QPushButton;
class QTabWidget;
class QVBoxLayout;

namespace zelkor::client {

class RightCheckList;
class WorkItemsPage;

class RightsDialog : public AdminForm
{
    Q_OBJECT
public:
    // False when something was refused or failed (the user was told).
    virtual bool SaveClick() = 0;
    // Fills the rights check list with every right.
    void LoadRightList();

    QTabWidget *PageControl = nullptr;
    QPushButton *btnSelectAll = nullptr;
    QPushButton *btnSelectNone = nullptr;
    WorkItemsPage *WorkPage = nullptr;
    QPushButton *btnSave = nullptr;
    QPushButton *btnCancel = nullptr;

protected:
    RightsDialog(const QString &objectName, const QString &caption, QWidget *parent);

    // The rights check list of a page; "全选" and "全不选" go to the right of the row.
    RightCheckList *NewRightList(QWidget *page, QHBoxLayout *ticks);
    // The work page as the last tab (the arguments are WorkItemsPage's), the
    // tab control and the buttons into the layout.
    void FinishPages(QVBoxLayout *layout, const QString &logicalName, const QString &ownerField,
                     const QString &paramName, const QString &deleteQuestion);
    // Posts the work row, then save ("0" or what went wrong, shown when
    // showReason); tells "<noun> 数据保存完成！" or "... 数据保存失败！".
    bool SaveObject(const QString &noun, const std::function<QString()> &save, bool showReason);

    // The editors of the object's own row, each with its column (a line edit
    // holds text, a tick box 1 or 0): what they show is kept as read, after
    // the object is shown and after each save.
    struct RowEditor {
        QString column;
        QWidget *editor = nullptr;
    };
    void KeepRead(const QList<RowEditor> &editors);
    // Before the object's row is written again: what another user saved since
    // it was read is merged into the editors, the user choosing in the
    // conflict dialog where both changed a field. False (told) when the row
    // is gone, could not be read, or the user cancelled.
    bool TakeOthersChanges(const QString &table, const QString &keyColumn, int id, const QString &noun);

private:
    RightCheckList *m_rights = nullptr;
    QList<RowEditor> m_rowEditors;
    QVariantList m_read;
};

} // namespace zelkor::client
