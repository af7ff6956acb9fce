// The dictionary window.
#include "client/admin/tfrmdatadictlist.h"

#include "client/admin/datadictview.h"
#include "client/admin/editgrid.h"
#include "client/admin/toolbutton.h"
#include "client/framework/data/failurereport.h"
#include "client/framework/data/globals.h"
#include "client/framework/data/rightgate.h"
#include "common/messagebox.h"
#include "common/msgform.h"
#include "platform/data/memtable.h"

#include <QAction>
#include <QCloseEvent>
#include <QIcon>
#include <QKeyEvent>
#include <QSplitter>
#include <QStyle>
#include <QTimer>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace zelkor::client {

const QStringList &TFrmDataDictList::DictTypes()
{
    static const QStringList types = {
        QStringLiteral("职务"),     QStringLiteral("学历"),       QStringLiteral("工作岗位"), QStringLiteral("政治面貌"),
        QStringLiteral("民族"),     QStringLiteral("婚姻状况"),   QStringLiteral("经济类型"), QStringLiteral("经营类型"),
        QStringLiteral("员工规模"), QStringLiteral("产品类别"),   QStringLiteral("年营业额"), QStringLiteral("结算币种"),
        QStringLiteral("付款方式"), QStringLiteral("票据类型"),   QStringLiteral("发货方式"), QStringLiteral("优先级别"),
        QStringLiteral("外语语种"), QStringLiteral("外语等级"),   QStringLiteral("工作等级分类"), QStringLiteral("文档类型"),
        QStringLiteral("任务类别"), QStringLiteral("工作类别"),   QStringLiteral("任务优先级别"), QStringLiteral("重要程度"),
        QStringLiteral("平台"),     QStringLiteral("项目"),       QStringLiteral("测试状态"), QStringLiteral("任务状态"),
        QStringLiteral("版本"),     QStringLiteral("功能模块"),   QStringLiteral("难易程度"), QStringLiteral("操作系统"),
    };
    return types;
}

TFrmDataDictList::TFrmDataDictList(QWidget *parent) : TZKRForm(parent), m_view(new DataDictView(this))
{
    setObjectName(QStringLiteral("TFrmDataDictList"));
    setWindowTitle(QStringLiteral("数据资料维护"));
    setAttribute(Qt::WA_DeleteOnClose);
    setTag(1013);
    FormCreate();
    buildUi();
    m_entryLog.Enter(windowTitle());
    BuildTypeTree();
    try {
        m_view->Open();
    } catch (const std::exception &e) {
        ReportFailure(QStringLiteral("读取数据资料"), e, FailureAudience::User);
    }
}

TFrmDataDictList::~TFrmDataDictList() = default;

void TFrmDataDictList::buildUi()
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *bar = new QToolBar(this);
    bar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    bar->setIconSize(QSize(16, 16));
    tbAdd = AddAdminToolButton(bar, "tbAdd", QStringLiteral(" 增加(N)"), "list-add", QKeySequence(Qt::CTRL | Qt::Key_N));
    tbDelete = AddAdminToolButton(bar, "tbDelete", QStringLiteral("删除(D) "), "edit-delete", QKeySequence(Qt::CTRL | Qt::Key_D));
    tbSave = AddAdminToolButton(bar, "tbSave", QStringLiteral(" 保存(S)"), "document-save", QKeySequence(Qt::CTRL | Qt::Key_S));
    tbRefresh = AddAdminToolButton(bar, "tbRefresh", QStringLiteral("刷新(R)"), "view-refresh", QKeySequence(Qt::CTRL | Qt::Key_R));
    tbClose = AddAdminToolButton(bar, "tbClose", QStringLiteral(" 关闭(Q)"), "window-close", QKeySequence(Qt::CTRL | Qt::Key_Q));
    layout->addWidget(bar);

    auto *splitter = new QSplitter(this);
    TreeView = new QTreeWidget(splitter);
    TreeView->setObjectName(QStringLiteral("TreeView"));
    TreeView->setHeaderHidden(true);
    cxGrid1 = new EditGrid(splitter);
    cxGrid1->setObjectName(QStringLiteral("cxGrid1"));
    cxGrid1->setTable(m_view->Table(), {{QStringLiteral("DTVALUE"), QStringLiteral("名称")},
                                         {QStringLiteral("DTNOTE"), QStringLiteral("备注")},
                                         {QStringLiteral("DTPYM"), QStringLiteral("助记码"), true},
                                         {QStringLiteral("TAG"), QStringLiteral("排序码")}});
    cxGrid1->setColumnWidth(0, 200);
    cxGrid1->setColumnWidth(1, 240);
    cxGrid1->gridModel()->postRow = [this] { return m_view->PostRow(); };
    cxGrid1->gridModel()->refused = [](const QString &message) {
        ShowWarning(QStringLiteral("输入的数据无效：") + message);
    };
    splitter->addWidget(TreeView);
    splitter->addWidget(cxGrid1);
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({180, 600});
    layout->addWidget(splitter);

    ConnectAction(tbAdd, this, [this] { tbAddClick(); });
    ConnectAction(tbDelete, this, [this] { tbDeleteClick(); });
    ConnectAction(tbSave, this, [this] { tbSaveClick(); });
    ConnectAction(tbRefresh, this, [this] { tbRefreshClick(); });
    ConnectAction(tbClose, this, [this] { tbCloseClick(); });
}

void TFrmDataDictList::BuildTypeTree()
{
    const QIcon root = style()->standardIcon(QStyle::SP_DirHomeIcon);
    // A type shows another image while it is the chosen one.
    QIcon type = style()->standardIcon(QStyle::SP_FileIcon);
    type.addPixmap(style()->standardIcon(QStyle::SP_DialogApplyButton).pixmap(16, 16), QIcon::Selected);
    auto *rootItem = new QTreeWidgetItem(TreeView, {QStringLiteral("数据资料")});
    rootItem->setIcon(0, root);
    for (const QString &name : DictTypes()) {
        auto *item = new QTreeWidgetItem(rootItem, {name});
        item->setIcon(0, type);
    }
    rootItem->setExpanded(true);
}

QTreeWidgetItem *TFrmDataDictList::typeItem(const QString &type) const
{
    QTreeWidgetItem *root = TreeView->topLevelItem(0);
    for (int i = 0; root && i < root->childCount(); ++i) {
        if (root->child(i)->text(0) == type)
            return root->child(i);
    }
    return nullptr;
}

void TFrmDataDictList::showEvent(QShowEvent *event)
{
    TZKRForm::showEvent(event);
    if (m_shown)
        return;
    m_shown = true;
    connect(TreeView, &QTreeWidget::currentItemChanged, this, Guarded(this, &TFrmDataDictList::treeCurrentChanged));
    SelectDictType(DictTypes().first());
}

bool TFrmDataDictList::SelectDictType(const QString &type)
{
    QTreeWidgetItem *item = typeItem(type);
    if (!item)
        return false;
    if (type != m_type && !m_view->PostRow())
        return false;
    m_type = type;
    if (m_view->Table()->isOpen() || !m_view->Table()->fields().isEmpty())
        m_view->SetType(type);
    if (TreeView->currentItem() != item) {
        m_choosing = true;
        TreeView->setCurrentItem(item);
        m_choosing = false;
    }
    return true;
}

void TFrmDataDictList::treeCurrentChanged(QTreeWidgetItem *current, QTreeWidgetItem *previous)
{
    if (m_choosing || !current)
        return;
    // The root is no type; a row that cannot be posted keeps its type.
    if (!current->parent() || !SelectDictType(current->text(0))) {
        QTimer::singleShot(0, this, [this, previous] {
            QTreeWidgetItem *back = typeItem(m_type);
            m_choosing = true;
            TreeView->setCurrentItem(back ? back : previous);
            m_choosing = false;
        });
    }
}

void TFrmDataDictList::tbAddClick()
{
    if (!TreeView->currentItem())
        return;
    if (!TreeView->currentItem()->parent()) {
        ShowWarning(QStringLiteral("请先选择数据资料类别！"));
        return;
    }
    if (!m_view->Table()->isOpen())
        return;
    cxGrid1->setFocus();
    try {
        m_view->NewRecord();
    } catch (const std::exception &e) {
        ReportFailure(QStringLiteral("增加数据资料"), e, FailureAudience::Log);
        return;
    }
    cxGrid1->editCurrentRow();
}

void TFrmDataDictList::tbDeleteClick()
{
    data::MemTable *table = m_view->Table();
    if (!table->isOpen())
        return;
    if (table->state() == data::MemTable::State::Insert) {
        table->cancel();
        return;
    }
    if (table->isEmpty())
        return;
    const QString value = table->value(QStringLiteral("DTVALUE")).toString();
    if (!ShowQuestion(QStringLiteral("您确定要删除[") + m_type + QStringLiteral("--") + value + QStringLiteral("]吗？")))
        return;
    try {
        if (table->state() == data::MemTable::State::Edit)
            table->cancel();
        table->deleteCurrent();
    } catch (const std::exception &e) {
        ReportFailure(QStringLiteral("删除数据资料"), e, QStringLiteral("删除失败，请检查后重试！"));
    }
}

void TFrmDataDictList::tbSaveClick()
{
    if (m_view->Table()->isOpen() && m_view->Save())
        ShowMsg(QStringLiteral("保存成功"), 1);
}

void TFrmDataDictList::tbRefreshClick()
{
    if (m_view->Unsaved() &&
        !ShowQuestion(QStringLiteral("当前数据还未保存，刷新后所做修改将会取消，确认刷新吗？")))
        return;
    try {
        m_view->Reload();
    } catch (const std::exception &e) {
        ReportFailure(QStringLiteral("刷新数据资料"), e, FailureAudience::User);
    }
}

void TFrmDataDictList::tbCloseClick()
{
    CloseHostedWindow(this);
}

void TFrmDataDictList::closeEvent(QCloseEvent *event)
{
    if (m_view->Table()->isOpen() && m_view->Unsaved()) {
        if (!ShowQuestion(QStringLiteral("当前数据还未保存，关闭窗口后数据不被保存，是否继续？"))) {
            event->ignore();
            return;
        }
        m_view->CancelChanges();
    }
    m_entryLog.Leave(windowTitle());
    TZKRForm::closeEvent(event);
}

void TFrmDataDictList::FormKeyPress(QKeyEvent *event)
{
    QWidget *focus = focusWidget();
    if (focus && (focus == cxGrid1 || cxGrid1->isAncestorOf(focus)))
        return;
    TZKRForm::FormKeyPress(event);
}

} // namespace zelkor::client
