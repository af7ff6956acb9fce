// The dictionary window.
#include "client/admin/tfrmdatadictlist.h"

#include "client/admin/datadictview.h"
#include "client/admin/toolbutton.h"
#include "client/framework/data/actionguard.h"
#include "client/framework/data/logagain.h"
#include "client/framework/data/failurereport.h"
#include "client/framework/data/globals.h"
#include "client/framework/data/rightgate.h"
#include "common/messagebox.h"
#include "common/msgform.h"
#include "platform/data/memtable.h"

#include <QAction>
#include <QCloseEvent>
#include <QLabel>
#include <QTimer>
#include <QIcon>
#include <QKeyEvent>
#include <QSplitter>
#include <QStyle>
#include <QToolBar>
#include <QVBoxLayout>

namespace zelkor::client {

// Maintains the dictionary values, one type at a time, with the types in a tree and the values in
// a grid. The constructor builds the widgets, sets the first type and reads the dictionary;
// FirstShow then connects the tree to SelectDictType. m_type, the view's type and the marked tree
// item must agree, so a change of type goes through SelectDictType, which first posts the row
// being edited. ShowReadState follows each read and ties the buttons to whether the table is open.
// The first entry of this list is the type chosen at the start.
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

TFrmDataDictList::TFrmDataDictList(QWidget *parent)
    : DataDictForm(QStringLiteral("TFrmDataDictList"), QStringLiteral("数据资料维护"), Kind::Tab, 1013, parent)
{
    buildUi();
    // The type is chosen before the dictionary is read, so the read shows its values only.
    m_type = DictTypes().first();
    m_view->SetType(m_type);
    // A read the lost session failed is done again once the operator is logged in again.
    connect(&LoggedInAgainEvents::Instance(), &LoggedInAgainEvents::loggedInAgain, this, [this] {
        // The zero timer lets the signal's other receivers finish before the read starts. Because
        // this window is the timer's context, nothing runs if the window is destroyed before then.
        QTimer::singleShot(0, this, [this] {
            // The check is made when the timer fires. A table that is already open is left alone,
            // so its rows and unsaved edits survive the new login.
            if (!m_view->Table()->isOpen())
                RunBackground(QStringLiteral("登录后重新读取数据资料"), [this] { readDictionary(FailureAudience::Log); });
        });
    });
    // The user has just opened the window, so a failure is reported to the user; the repeated read
    // after a login only logs it.
    readDictionary(FailureAudience::User);
}

void TFrmDataDictList::readDictionary(FailureAudience audience)
{
    try {
        m_view->Open();
    } catch (const std::exception &e) {
        // The question to log in again, or the failure's words; the window says it holds nothing.
        ShowReadState();
        // Comes after ShowReadState, so the window already shows its unread state while the
        // failure is being reported.
        ReportFailure(QStringLiteral("读取数据资料"), e, audience);
        return;
    }
    ShowReadState();
}

// Everything is derived from the table's open state, so this can be called at any time. tbRefresh
// is left out of the list because it is the way to try again after a failed read.
void TFrmDataDictList::ShowReadState()
{
    const bool read = m_view->Table()->isOpen();
    lblUnread->setVisible(!read);
    for (QAction *action : {tbAdd, tbDelete, tbSave})
        action->setEnabled(read);
}

void TFrmDataDictList::buildUi()
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    QToolBar *bar = NewWindowToolBar(this);
    tbAdd = AddAdminToolButton(bar, "tbAdd", QStringLiteral(" 增加(N)"), "list-add", QKeySequence(Qt::CTRL | Qt::Key_N),
                               this, [this] { tbAddClick(); });
    tbDelete = AddAdminToolButton(bar, "tbDelete", QStringLiteral("删除(D) "), "edit-delete", QKeySequence(Qt::CTRL | Qt::Key_D),
                                  this, [this] { tbDeleteClick(); });
    tbSave = AddAdminToolButton(bar, "tbSave", QStringLiteral(" 保存(S)"), "document-save", QKeySequence(Qt::CTRL | Qt::Key_S),
                                this, [this] { tbSaveClick(); });
    tbRefresh = AddAdminToolButton(bar, "tbRefresh", QStringLiteral("刷新(R)"), "view-refresh", QKeySequence(Qt::CTRL | Qt::Key_R),
                                   this, [this] { tbRefreshClick(); });
    tbClose = AddAdminToolButton(bar, "tbClose", QStringLiteral(" 关闭(Q)"), "window-close", QKeySequence(Qt::CTRL | Qt::Key_Q),
                                 this, [this] { tbCloseClick(); });
    layout->addWidget(bar);

    auto *splitter = new QSplitter(this);
    // A type shows another image while it is the chosen one.
    QIcon type = style()->standardIcon(QStyle::SP_FileIcon);
    type.addPixmap(style()->standardIcon(QStyle::SP_DialogApplyButton).pixmap(16, 16), QIcon::Selected);
    TreeView = NewNamed<KindTree>("TreeView", DictTypes(), type, splitter);
    NewGrid({{QStringLiteral("DTVALUE"), QStringLiteral("名称")},
             {QStringLiteral("DTNOTE"), QStringLiteral("备注")},
             {QStringLiteral("DTPYM"), QStringLiteral("助记码"), true},
             {QStringLiteral("TAG"), QStringLiteral("排序码")}},
            splitter);
    // Columns 0 and 1 are DTVALUE and DTNOTE in the order given to NewGrid.
    cxGrid1->setColumnWidth(0, 200);
    cxGrid1->setColumnWidth(1, 240);
    splitter->addWidget(TreeView);
    splitter->addWidget(cxGrid1);
    // Index 1 is the grid: extra width goes to it, while the tree keeps about its 180 pixels.
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({180, 600});
    layout->addWidget(splitter);
    lblUnread = NewNamed<QLabel>("lblUnread", QStringLiteral("未能读取数据资料，请按“刷新”重新读取。"), this);
    lblUnread->setAlignment(Qt::AlignCenter);
    lblUnread->setVisible(false);
    layout->addWidget(lblUnread);

}

void TFrmDataDictList::FirstShow()
{
    // The first callback tries to switch the type and may refuse; the second tells the tree which
    // type is really in force, which after a refusal is still the old one.
    TreeView->FollowChoices([this](const QString &type) { return SelectDictType(type); }, [this] { return m_type; });
    // The constructor set this type on the view only; this call marks it in the tree. As it equals
    // m_type, no row is posted.
    SelectDictType(DictTypes().first());
}

bool TFrmDataDictList::SelectDictType(const QString &type)
{
    QTreeWidgetItem *item = TreeView->KindItem(type);
    if (!item)
        return false;
    // The edited row is posted while its own type is still set. If that fails, m_type, the view
    // and the tree all stay on the old type. Choosing the current type again skips the post, so a
    // row in editing is not disturbed.
    if (type != m_type && !m_view->PostRow())
        return false;
    m_type = type;
    m_view->SetType(type);
    TreeView->ShowKind(item);
    return true;
}

void TFrmDataDictList::tbAddClick()
{
    if (!TreeView->currentItem())
        return;
    // An item without a parent is the root, which stands for no type, so a new row would have none
    // to belong to.
    if (!TreeView->currentItem()->parent()) {
        ShowWarning(QStringLiteral("请先选择数据资料类别！"));
        return;
    }
    AddRow();
}

void TFrmDataDictList::tbDeleteClick()
{
    // Runs only when DeleteRow calls it, and reads the current row at that moment. For type 职务 and
    // value 经理 the question names [职务--经理].
    const auto confirm = [this] {
        const QString value = m_view->Table()->value(QStringLiteral("DTVALUE")).toString();
        return ShowQuestion(QStringLiteral("您确定要删除[") + m_type + QStringLiteral("--") + value + QStringLiteral("]吗？"));
    };
    try {
        // An exception from the deletion is caught here, so the user gets the wording for a failed
        // deletion.
        DeleteRow(confirm);
    } catch (const std::exception &e) {
        ReportFailure(QStringLiteral("删除数据资料"), e, QStringLiteral("删除失败，请检查后重试！"));
    }
}

void TFrmDataDictList::tbSaveClick()
{
    // A false result only suppresses the success notice; nothing further is said here.
    if (SaveRows())
        ShowMsg(QStringLiteral("保存成功"), 1);
}

void TFrmDataDictList::tbCloseClick()
{
    CloseHostedWindow(this);
}

void TFrmDataDictList::closeEvent(QCloseEvent *event)
{
    // Yes means closing without the changes and no means staying; this window does not offer to
    // save. A table that is not open skips the question.
    if (m_view->Table()->isOpen() && m_view->Unsaved()) {
        if (!ShowQuestion(QStringLiteral("当前数据还未保存，关闭窗口后数据不被保存，是否继续？"))) {
            // Ignoring the event is what keeps the window open; returning without it could still
            // let the close go through.
            event->ignore();
            return;
        }
        m_view->CancelChanges();
    }
    DataDictForm::closeEvent(event);
}

} // namespace zelkor::client
