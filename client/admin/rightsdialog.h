#pragma once
// RightsDialog: the frame of the role and operator dialogs. Their own pages
// sit in a tab control, the work items of the role or operator are the last
// page, "保存(&S)" and "取消(&E)" stand below; a rights check list comes with
// "全选" and "全不选". Saving posts the work row being edited first, so a row
// that names no known work stops the save before anything is written.

#include "client/admin/adminform.h"

#include <QList>
#include <QString>

#include <functional>
#include <utility>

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
    // Fills the rights check list with every right; false when the read failed (logged).
    bool LoadRightList();

    QTabWidget *PageControl = nullptr;
    QPushButton *btnSelectAll = nullptr;
    QPushButton *btnSelectNone = nullptr;
    WorkItemsPage *WorkPage = nullptr;
    QPushButton *btnSave = nullptr;
    QPushButton *btnCancel = nullptr;

signals:
    // 保存 stored the object: the object holds what is stored now.
    void Saved();

protected:
    RightsDialog(const QString &objectName, const QString &caption, QWidget *parent);

    // The rights check list of a page; "全选" and "全不选" go to the right of the row.
    RightCheckList *NewRightList(QWidget *page, QHBoxLayout *ticks);
    // The work page as the last tab (the arguments are WorkItemsPage's), the
    // tab control and the buttons into the layout.
    void FinishPages(QVBoxLayout *layout, const QString &logicalName, const QString &ownerField,
                     const QString &paramName, const QString &deleteQuestion);
    // Posts the work row, then stores (throwing what failed): tells
    // "<noun> 数据保存完成！", or why it failed ("<noun> 数据保存失败！" with the
    // reason, a refusal in its words, the question to log in again after a
    // lost connection; nothing after the conflict dialog's 取消). A window
    // that could not read refuses at once. toldAfter follows the success's
    // words in the same box.
    bool SaveObject(const QString &noun, const std::function<void()> &store, const QString &toldAfter = {});

    // Names the column each editor of the object's own row shows, so that the
    // conflict dialog names a field by the editor's caption.
    void NameFields(const QList<std::pair<QString, QWidget *>> &editors);
    // What the window shows could not all be read: its pages are disabled and
    // it closes; the lost connection asks to log in again (是 opens it again,
    // read afresh), any other failure is told with the noun. Its 保存 writes nothing.
    void CouldNotRead(const QString &noun);
    bool ReadFailed() const { return m_readFailed; }

private:
    RightCheckList *m_rights = nullptr;
    bool m_readFailed = false;
};

} // namespace zelkor::client
