// The frame of the role and operator lists.
#include "client/admin/objectlistform.h"

#include "client/admin/toolbutton.h"

#include "client/framework/data/actionguard.h"
#include "client/framework/data/failurereport.h"
#include "client/framework/data/globals.h"
#include "client/framework/data/remotehelpers.h"
#include "client/framework/data/rightgate.h"
#include "client/framework/data/tdm.h"
#include "common/messagebox.h"
#include "platform/data/memtable.h"

#include <QAction>
#include <QActionGroup>
#include <QHeaderView>
#include <QListWidget>
#include <QMenu>
#include <QStackedWidget>
#include <QToolBar>
#include <QToolButton>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace zelkor::client {

namespace {

// Keeps each object as one line at the same index in two widgets, a tree for the report and an
// icon list for the other three styles, and shows one of them at a time. Counts, texts and
// searches read the tree, while the selection is read from the widget on show. The row number is
// the only link between the two, so lines must be added and cleared in both together. A subclass
// fills the list in Reload, for which FillFromQuery replaces the lines from SQL; ShowStoredItem
// changes or adds a single one.
constexpr int kTextsRole = Qt::UserRole + 1;

} // namespace

const QStringList &ObjectListForm::ViewStyleNames()
{
    // The order must match ViewStyle, because the constructor hands the index of a name to
    // SetViewStyle: index 2, "列表", is List.
    static const QStringList names = {QStringLiteral("大图标"), QStringLiteral("小图标"), QStringLiteral("列表"),
                                      QStringLiteral("详细信息")};
    return names;
}

ObjectListForm::ObjectListForm(const QString &objectName, const QString &caption, int tag, QWidget *parent)
    : AdminForm(objectName, caption, Kind::Tab, tag, parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    ToolBar = NewWindowToolBar(this);
    tbGroup = ToolBar->addAction(QIcon::fromTheme(QStringLiteral("view-list-icons")), QStringLiteral("分组显示"));
    tbGroup->setObjectName(QStringLiteral("tbGroup"));
    // Marks where the fixed buttons begin; AddToolButton inserts in front of it, so the action
    // must exist before a subclass adds its own.
    m_firstFixed = tbGroup;
    auto *menu = new QMenu(this);
    auto *group = new QActionGroup(menu);
    for (int style = 0; style < ViewStyleNames().size(); ++style) {
        QAction *choice = menu->addAction(ViewStyleNames()[style]);
        choice->setCheckable(true);
        choice->setChecked(style == m_style);
        group->addAction(choice);
        connect(choice, &QAction::triggered, this, Guarded([this, style] { SetViewStyle(style); }));
    }
    tbGroup->setMenu(menu);
    // The action has no handler of its own, so a click anywhere on the button opens the menu of
    // styles.
    if (auto *button = qobject_cast<QToolButton *>(ToolBar->widgetForAction(tbGroup)))
        button->setPopupMode(QToolButton::InstantPopup);
    tbRefresh = ToolBar->addAction(QIcon::fromTheme(QStringLiteral("view-refresh")), QStringLiteral(" 刷新(&R) "));
    tbRefresh->setObjectName(QStringLiteral("tbRefresh"));
    tbRefresh->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_R));
    tbClose = ToolBar->addAction(QIcon::fromTheme(QStringLiteral("window-close")), QStringLiteral("关闭(&Q)"));
    tbClose->setObjectName(QStringLiteral("tbClose"));
    tbClose->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    layout->addWidget(ToolBar);

    m_views = new QStackedWidget(this);
    cxIconView = NewNamed<QListWidget>("cxIconView", m_views);
    cxListView1 = NewNamed<QTreeWidget>("cxListView1", m_views);
    cxListView1->setRootIsDecorated(false);
    cxListView1->setAllColumnsShowFocus(true);
    cxListView1->header()->setStretchLastSection(true);
    m_views->addWidget(cxIconView);
    m_views->addWidget(cxListView1);
    layout->addWidget(m_views);
    // Has to wait until both widgets exist and stand in the stack, since it reads and sets the
    // selection in them.
    SetViewStyle(Report);

    ConnectAction(tbRefresh, this, [this] { Reload(); });
    // After a new login only a list whose last read failed for the lost session is read again. The
    // flag is tested inside the deferred call, so a read that succeeds in between makes this one
    // unnecessary.
    connect(&LoggedInAgainEvents::Instance(), &LoggedInAgainEvents::loggedInAgain, this, [this] {
        QTimer::singleShot(0, this, [this] {
            if (m_readAfterLogin)
                RunBackground(QStringLiteral("登录后重新读取") + windowTitle(), [this] { Reload(); });
        });
    });
    ConnectAction(tbClose, this, [this] { CloseHostedWindow(this); });
    connect(cxListView1, &QTreeWidget::itemDoubleClicked, this, [this] { RunAction([this] { tbModifyClick(); }); });
    connect(cxIconView, &QListWidget::itemDoubleClicked, this, [this] { RunAction([this] { tbModifyClick(); }); });
}

// Each button goes directly before the fixed ones, so several calls leave their buttons in the
// order of the calls: add, modify, delete.
QAction *ObjectListForm::AddToolButton(const char *name, const QString &text, const char *icon, const QKeySequence &key)
{
    auto *action = NewNamed<QAction>(name, QIcon::fromTheme(QLatin1String(icon)), text, this);
    if (!key.isEmpty())
        action->setShortcut(key);
    ToolBar->insertAction(m_firstFixed, action);
    return action;
}

// Until this has run, tbAdd, tbModify and tbDelete are null. A double-click does not depend on
// them, as it calls tbModifyClick directly.
void ObjectListForm::AddEditButtons(const Button &add, const Button &modify, const Button &remove)
{
    tbAdd = AddToolButton("tbAdd", add.text, add.icon);
    tbModify = AddToolButton("tbModify", modify.text, modify.icon);
    tbDelete = AddToolButton("tbDelete", remove.text, remove.icon);
    ConnectAction(tbAdd, this, [this] { tbAddClick(); });
    ConnectAction(tbModify, this, [this] { tbModifyClick(); });
    ConnectAction(tbDelete, this, [this] { tbDeleteClick(); });
}

void ObjectListForm::FillFromQuery(const QString &sql,
                                   const std::function<std::pair<QStringList, QIcon>(const FieldText &field)> &line)
{
    data::MemTable table;
    table.setDataSource(&DM->DADataAdapter());
    // A read that fails keeps the lines shown; one the lost session failed is
    // done again after the login (the question to log in is the action's).
    if (!OpenTableBySQL(sql, &table)) {
        // Taken before the question to log in, which can change the connection's state; the
        // handler of the login event relies on this flag.
        m_readAfterLogin = DM->Disconnected();
        OfferLogInAgain();
        return;
    }
    m_readAfterLogin = false;
    ClearItems();
    for (int row = 0; row < table.rowCount(); ++row) {
        // The accessor passed to line refers to this table and this row, so line must use it
        // before returning and not keep it.
        const auto [texts, icon] =
            line([&](const char *field) { return table.value(row, table.fieldIndex(QLatin1String(field))).toString(); });
        AddItem(texts, icon);
    }
}

// Any result of remove other than "0" counts as a failure, an empty one included. When the failure
// leads to the offer to log in again, that takes the place of the warning. No line is taken out of
// the list here; Done tells the caller that the object is gone.
ObjectListForm::Deleted ObjectListForm::DeleteObject(const QString &what, const QString &noun,
                                                     const std::function<QString()> &remove)
{
    if (!ShowQuestion(QStringLiteral("您确定要删除 %1 吗？").arg(what)))
        return Deleted::NotAsked;
    const QString result = remove();
    if (result != QLatin1String("0")) {
        if (OfferLogInAgain())
            return Deleted::Failed;
        ShowWarning(QStringLiteral("%1 数据删除失败！").arg(noun) + QStringLiteral("\n\r") + result);
        return Deleted::Failed;
    }
    ShowInfo(QStringLiteral("%1 数据删除完成！").arg(noun));
    return Deleted::Done;
}

void ObjectListForm::SetViewStyle(int style)
{
    // The selection lives in the widget on show, so the row is read under the old style and set
    // again under the new one; m_style must change between the two steps.
    const int row = selectedRow();
    // A style outside the range is drawn to the nearest end: 7 becomes Report and -1 becomes
    // LargeIcons.
    m_style = std::clamp(style, 0, int(Report));
    switch (m_style) {
    case LargeIcons:
        cxIconView->setViewMode(QListView::IconMode);
        cxIconView->setIconSize(QSize(32, 32));
        cxIconView->setGridSize(QSize(96, 72));
        break;
    case SmallIcons:
        cxIconView->setViewMode(QListView::IconMode);
        cxIconView->setIconSize(QSize(16, 16));
        cxIconView->setGridSize(QSize(120, 24));
        break;
    case List:
        cxIconView->setViewMode(QListView::ListMode);
        cxIconView->setIconSize(QSize(16, 16));
        // An empty size switches off the fixed grid that an icon style may have left, so the lines
        // take their natural size.
        cxIconView->setGridSize(QSize());
        break;
    default: break;
    }
    // Once the flow has been set explicitly, setViewMode no longer adjusts it, so each switch to
    // an icon style or the list sets it again.
    if (m_style != Report)
        cxIconView->setFlow(m_style == List ? QListView::TopToBottom : QListView::LeftToRight);
    m_views->setCurrentWidget(m_style == Report ? static_cast<QWidget *>(cxListView1) : cxIconView);
    selectRow(row);
}

void ObjectListForm::SetColumns(const QStringList &captions)
{
    cxListView1->setHeaderLabels(captions);
}

void ObjectListForm::ClearItems()
{
    cxListView1->clear();
    cxIconView->clear();
}

// Appends to both widgets, which keeps their row numbers equal. The icon list shows the first text
// only; value(0) yields an empty caption when there are no texts.
void ObjectListForm::AddItem(const QStringList &texts, const QIcon &icon)
{
    auto *line = new QTreeWidgetItem(cxListView1, texts);
    line->setIcon(0, icon);
    auto *item = new QListWidgetItem(icon, texts.value(0), cxIconView);
    item->setData(kTextsRole, texts);
}

void ObjectListForm::ShowStoredItem(int keyColumn, const QStringList &texts, const QIcon &icon)
{
    // The search ends at ItemCount() when no line matches, and that value then means "not found".
    // With keyColumn 1 and texts {"A", "7"}, the first line whose column 1 reads "7" takes the new
    // texts, so a renamed object keeps its place.
    int row = 0;
    while (row < ItemCount() && cxListView1->topLevelItem(row)->text(keyColumn) != texts.value(keyColumn))
        ++row;
    if (row == ItemCount()) {
        AddItem(texts, icon);
    } else {
        QTreeWidgetItem *line = cxListView1->topLevelItem(row);
        for (int column = 0; column < texts.size(); ++column)
            line->setText(column, texts[column]);
        QListWidgetItem *item = cxIconView->item(row);
        item->setText(texts.value(0));
        item->setData(kTextsRole, texts);
    }
    selectRow(row);
}

int ObjectListForm::ItemCount() const
{
    return cxListView1->topLevelItemCount();
}

// The current item alone does not count: it can remain current after its selection was cleared, so
// an unselected one gives -1, the same as no item.
int ObjectListForm::selectedRow() const
{
    if (m_style == Report) {
        QTreeWidgetItem *item = cxListView1->currentItem();
        return item && item->isSelected() ? cxListView1->indexOfTopLevelItem(item) : -1;
    }
    QListWidgetItem *item = cxIconView->currentItem();
    return item && item->isSelected() ? cxIconView->row(item) : -1;
}

void ObjectListForm::selectRow(int row)
{
    // Both widgets are cleared, so that the hidden one cannot bring back an old selection after a
    // change of style. A row out of range, such as the -1 of selectedRow, leaves nothing selected.
    cxListView1->clearSelection();
    cxIconView->clearSelection();
    if (row < 0 || row >= ItemCount())
        return;
    if (m_style == Report)
        cxListView1->setCurrentItem(cxListView1->topLevelItem(row));
    else
        cxIconView->setCurrentRow(row);
}

// Reads the tree in every style, as the icon list shows only the caption. A selected line gives
// one entry per column, blank ones included, so an empty result can only mean that nothing is
// selected.
QStringList ObjectListForm::SelectedTexts() const
{
    const int row = selectedRow();
    if (row < 0)
        return {};
    QStringList texts;
    const QTreeWidgetItem *line = cxListView1->topLevelItem(row);
    for (int column = 0; column < cxListView1->columnCount(); ++column)
        texts << line->text(column);
    return texts;
}

QStringList ObjectListForm::SelectedTexts(const QString &noneWarning) const
{
    const QStringList texts = SelectedTexts();
    if (texts.isEmpty() && !noneWarning.isEmpty())
        ShowWarning(noneWarning);
    return texts;
}

bool ObjectListForm::StillThere(bool loaded, const QString &what)
{
    if (!loaded) {
        // The lost session reads nothing: that is no deleted object.
        if (OfferLogInAgain())
            return false;
        ShowWarning(what + QStringLiteral("已不存在或无法读取，请刷新后重试！"));
        Reload();
    }
    return loaded;
}

// Compares the whole text, case included. When no line matches, the present selection stays as it
// was.
bool ObjectListForm::SelectItem(int column, const QString &text)
{
    for (int row = 0; row < ItemCount(); ++row) {
        if (cxListView1->topLevelItem(row)->text(column) == text) {
            selectRow(row);
            return true;
        }
    }
    return false;
}

QStringList ObjectListForm::ItemTexts() const
{
    QStringList lines;
    for (int row = 0; row < ItemCount(); ++row) {
        QStringList texts;
        for (int column = 0; column < cxListView1->columnCount(); ++column)
            texts << cxListView1->topLevelItem(row)->text(column);
        // Blank columns keep their place: the texts "A", "" and "7" become "A||7".
        lines << texts.join(QLatin1Char('|'));
    }
    return lines;
}

void ObjectListForm::FirstShow()
{
    // The first read waits for the window to be shown because Reload is pure virtual here and
    // cannot be reached in the subclass while this constructor runs.
    RunAction([this] { Reload(); });
}

} // namespace zelkor::client
