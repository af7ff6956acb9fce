// The department list.
#include "client/admin/tfrmdeptlist.h"

#include "client/admin/adminsql.h"
#include "client/admin/tfrmdeptinfo.h"
#include "client/admin/toolbutton.h"
#include "client/framework/data/failurereport.h"
#include "client/framework/data/globals.h"
#include "client/framework/data/rightgate.h"
#include "client/framework/data/tdm.h"
#include "client/framework/dialogs/saveconflict.h"
#include "client/framework/forms/keptgridrows.h"
#include "client/framework/forms/rowcommand.h"
#include "common/messagebox.h"
#include "common/msgform.h"
#include "platform/data/memtable.h"
#include "platform/widgets/datatreelist.h"

#include <QAction>
#include <QStyle>
#include <QToolBar>
#include <QVBoxLayout>

namespace zelkor::client {

// Shows the departments as a tree over the table m_table and starts the work on them. LoadDepts
// fills the table on first show, on refresh and after a new login, and the tree draws its rows by
// DEPTID and DEPTPARENT. The add, edit and view commands check the right or the rows, then hand
// the same table to a modal TFrmDeptInfo with a mode and two ids. Deleting is done here: it looks
// for child departments and employees, asks the person, then sends the change and drops it again
// if the send fails.
TFrmDeptList::TFrmDeptList(QWidget *parent)
    : AdminForm(QStringLiteral("TFrmDeptList"), QStringLiteral("部门信息维护"), Kind::Tab, 1011, parent),
      m_table(std::make_unique<data::MemTable>())
{
    m_table->setLogicalName(QStringLiteral("DEPTINFO"));
    // Without DM the table has no data source. The source must be in place before LoadDepts
    // reopens the table.
    if (DM)
        m_table->setDataSource(&DM->RemoteDataAdapter());
    buildUi();
}

// Defined here and not in the header, because the header only forward declares MemTable and
// unique_ptr needs the complete type to delete it.
TFrmDeptList::~TFrmDeptList() = default;

void TFrmDeptList::buildUi()
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    QToolBar *bar = NewWindowToolBar(this);
    tbAdd = AddAdminToolButton(bar, "tbAdd", QStringLiteral("增加同级(&A)"), "list-add", QKeySequence(Qt::CTRL | Qt::Key_A),
                               this, [this] { tbAddClick(); });
    tbAddSub = AddAdminToolButton(bar, "tbAddSub", QStringLiteral("增加子类(&N)"), "folder-new", QKeySequence(Qt::CTRL | Qt::Key_N),
                                  this, [this] { tbAddSubClick(); });
    tbEdit = AddAdminToolButton(bar, "tbEdit", QStringLiteral("修改(&E)"), "document-edit", QKeySequence(Qt::CTRL | Qt::Key_E),
                                this, [this] { tbEditClick(); });
    tbDelete = AddAdminToolButton(bar, "tbDelete", QStringLiteral("删除(&D)"), "edit-delete", QKeySequence(Qt::CTRL | Qt::Key_D),
                                  this, [this] { tbDeleteClick(); });
    bar->addSeparator();
    tbView = AddAdminToolButton(bar, "tbView", QStringLiteral("查看详情"), "document-preview", {},
                                this, [this] { tbViewClick(); });
    tbRefresh = AddAdminToolButton(bar, "tbRefresh", QStringLiteral(" 刷新(&R) "), "view-refresh", QKeySequence(Qt::CTRL | Qt::Key_R),
                                   this, [this] { LoadDepts(); });
    bar->addSeparator();
    tbExpand = AddAdminToolButton(bar, "tbExpand", QStringLiteral("全部展开"), "expand-all", {},
                                  this, [this] { cxDBTreeList1->expandAllNodes(); });
    tbCollapse = AddAdminToolButton(bar, "tbCollapse", QStringLiteral("折叠科目"), "collapse-all", {},
                                    this, [this] { cxDBTreeList1->collapseAllNodes(); });
    bar->addSeparator();
    tbClose = AddAdminToolButton(bar, "tbClose", QStringLiteral("关闭"), "window-close", QKeySequence(Qt::CTRL | Qt::Key_Q),
                                 this, [this] { CloseHostedWindow(this); });
    layout->addWidget(bar);

    cxDBTreeList1 = NewNamed<widgets::DataTreeList>("cxDBTreeList1", this);
    // The order of these fields fixes the column numbers: twelve data fields first, then
    // DEPTPARENT and DEPTID. The fourteen header labels below follow the same order, so a field
    // added here needs its label at the same place.
    cxDBTreeList1->setTable(m_table.get(), QStringLiteral("DEPTID"), QStringLiteral("DEPTPARENT"),
                            {QStringLiteral("DEPTNAME"), QStringLiteral("DEPTNO"), QStringLiteral("DEPTPYM"),
                             QStringLiteral("DEPTMANAGER"), QStringLiteral("DEPTPHONE"), QStringLiteral("DEPTMEMBER"),
                             QStringLiteral("DEPTNOTE"), QStringLiteral("DEPTEXFIELD1"), QStringLiteral("DEPTEXFIELD2"),
                             QStringLiteral("DEPTEXFIELD3"), QStringLiteral("DEPTEXFIELD4"), QStringLiteral("DEPTEXFIELD5")},
                            {QStringLiteral("DEPTPARENT"), QStringLiteral("DEPTID")});
    cxDBTreeList1->setHeaderLabels({QStringLiteral("部门名称"), QStringLiteral("部门编码"), QStringLiteral("助记码"),
                                    QStringLiteral("负责人"), QStringLiteral("部门电话"), QStringLiteral("部门人数"),
                                    QStringLiteral("备注"), QStringLiteral("扩展字段1"), QStringLiteral("扩展字段2"),
                                    QStringLiteral("扩展字段3"), QStringLiteral("扩展字段4"), QStringLiteral("扩展字段5"),
                                    QStringLiteral("上级部门ID"), QStringLiteral("部门ID")});
    cxDBTreeList1->setHeaderHidden(false);
    cxDBTreeList1->setColumnWidth(0, 200);
    // Node images: the top level, deeper nodes with children, deeper leaves.
    cxDBTreeList1->setImages({style()->standardIcon(QStyle::SP_DirHomeIcon), style()->standardIcon(QStyle::SP_DirIcon),
                              style()->standardIcon(QStyle::SP_FileIcon)},
                             [](int level, bool hasChildren, bool) { return level == 0 ? 0 : hasChildren ? 1 : 2; });
    layout->addWidget(cxDBTreeList1);
    // Not logged in, the tree keeps the departments it showed; after the login again it reads them anew.
    auto *kept = new KeptGridRows(cxDBTreeList1, [this] { LoadDepts(); }, this);
    // DEPTID identifies a row across a new read, where row numbers may have changed.
    kept->SetKeyFields([] { return QStringList{QStringLiteral("DEPTID")}; });
    kept->Watch();

    connect(cxDBTreeList1, &QTreeWidget::itemDoubleClicked, this, [this] { RunAction([this] { tbEditClick(); }); });
}

void TFrmDeptList::LoadDepts()
{
    // The table is read before the tree is touched, so the key taken below is looked up among the
    // new rows.
    ReopenTable(m_table.get(), QStringLiteral("读取部门信息"));
    // Every branch folded, the department the person is on (kept across a read after a login) still in sight.
    const QString current = cxDBTreeList1->currentKey();
    cxDBTreeList1->collapseAllNodes();
    // A department that is gone, or no current one, gives no node and leaves the tree folded.
    // scrollToItem opens the folded parents of the node, so just this one branch unfolds.
    if (QTreeWidgetItem *node = cxDBTreeList1->nodeOf(current)) {
        cxDBTreeList1->scrollToItem(node);
        cxDBTreeList1->setCurrentKey(current);
    }
}

bool TFrmDeptList::hasRows() const
{
    // The open test comes first, so a list that could not be read counts as one without rows.
    return m_table->isOpen() && !m_table->isEmpty();
}

bool TFrmDeptList::rowsFor(const QString &action) const
{
    if (hasRows())
        return true;
    ShowMsg(QStringLiteral("列表中无有效记录，无法%1！").arg(action), 1);
    return false;
}

int TFrmDeptList::currentInt(const char *field) const
{
    // An empty or closed list gives 0, the parent id of the top level. Adding to an empty list
    // therefore makes a top level department.
    return hasRows() ? m_table->value(QLatin1String(field)).toInt() : 0;
}

void TFrmDeptList::openDialog(int mode, int deptId, int parentId)
{
    // The dialog edits the list's own table, so no result is copied back after exec. Mode and ids
    // must be set before exec, because the dialog picks its row by them.
    TFrmDeptInfo dialog(m_table.get(), this);
    dialog.SetMode(mode);
    dialog.SetDeptID(deptId);
    dialog.SetParentID(parentId);
    dialog.exec();
}

void TFrmDeptList::tbAddClick()
{
    RequireRight(QStringLiteral("9001"));
    // A sibling shares the parent of the current row. On department 7 under 3 this passes 7 and 3,
    // while tbAddSubClick passes 7 and 7.
    openDialog(TFrmDeptInfo::ModeAdd, currentInt("DEPTID"), currentInt("DEPTPARENT"));
}

void TFrmDeptList::tbAddSubClick()
{
    RequireRight(QStringLiteral("9001"));
    // The current department itself becomes the parent, so DEPTID goes in twice.
    openDialog(TFrmDeptInfo::ModeAdd, currentInt("DEPTID"), currentInt("DEPTID"));
}

void TFrmDeptList::tbEditClick()
{
    RequireRight(QStringLiteral("9002"));
    if (!rowsFor(QStringLiteral("执行修改操作")))
        return;
    openDialog(TFrmDeptInfo::ModeEdit, currentInt("DEPTID"), currentInt("DEPTPARENT"));
}

void TFrmDeptList::tbViewClick()
{
    // Viewing asks for no right here, it just needs a row to show.
    if (!rowsFor(QStringLiteral("查看部门详情")))
        return;
    openDialog(TFrmDeptInfo::ModeView, currentInt("DEPTID"), currentInt("DEPTPARENT"));
}

void TFrmDeptList::tbDeleteClick()
{
    RequireRight(QStringLiteral("9003"));
    if (!rowsFor(QStringLiteral("执行删除操作")))
        return;
    // Remembers which department was meant. The count on the server and the question take time in
    // which the tree may be read again, so the row is checked once more before it is deleted.
    const ChosenRow chosen(m_table.get(), QStringLiteral("DEPTID"));
    if (!chosen.Current())
        return;
    const int id = chosen.key().toInt();
    // The keys of the subtree include the department itself: one key is a leaf, two or more mean
    // that children exist. Deleting such a parent would leave rows whose DEPTPARENT points to
    // nothing.
    if (cxDBTreeList1->subtreeKeys(QString::number(id)).size() > 1) {
        ShowMsg(QStringLiteral("当前数据含有下级信息，请先进行删除子信息操作！"), 1);
        return;
    }
    bool read = false;
    // The id is an int, so it can go into the SQL text without quoting.
    const QVariant members =
        ReadSingleValue(QStringLiteral("Select Count(*) From USERINFO Where USERDEPT = %1").arg(id), &read);
    // A count that could not be read also stops the deletion. Otherwise the failed read would look
    // like 0 employees.
    if (!read || members.toInt() > 0) {
        ShowWarning(read ? QStringLiteral("当前部门下还有员工，请先调整员工所属部门后再删除！")
                         : QStringLiteral("删除失败，请检查后重试！"));
        return;
    }
    if (!ShowQuestion(QStringLiteral("您确定要删除当前记录吗？")) || !chosen.Current())
        return;
    try {
        // Lives inside the try block, so the tree is connected again before the catch block
        // restores the row.
        const data::ControlsDisabled off(m_table.get());
        m_table->deleteCurrent();
        SaveTablesIn(SaveContext(this), {m_table.get()});
    } catch (const std::exception &e) {
        // The row was already deleted locally. Dropping the pending change keeps the tree in line
        // with the server, where the department still exists.
        m_table->cancelPendingChanges();
        ReportFailure(QStringLiteral("删除部门"), e, QStringLiteral("删除失败，请检查后重试！"));
        return;
    }
    ShowMsg(QStringLiteral("删除成功！"), 1);
}

} // namespace zelkor::client
