// The parts the base list and query windows share.
#include "client/framework/forms/browsepane.h"

#include "platform/widgets/datagrid.h"
#include "platform/widgets/datatreelist.h"

#include <QAction>
#include <QHeaderView>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QScrollArea>
#include <QScrollBar>
#include <QSplitter>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTabWidget>
#include <QToolBar>
#include <QVBoxLayout>

namespace zelkor::client {

namespace {

// Holds a row of condition controls that scrolls sideways when there is too little width for it.
// The height comes from stripHeight through both size hints and the Fixed policy. The strip
// follows the panel's visibility, so showing or hiding the panel is enough.
class ConditionStrip : public QScrollArea
{
public:
    ConditionStrip(QWidget *owner, QWidget *conditions) : QScrollArea(owner)
    {
        setObjectName(conditions->objectName() + QStringLiteral("Strip"));
        setFrameShape(QFrame::NoFrame);
        setWidgetResizable(true);
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        // Read before setWidget, which shows the panel and would lose a hidden state. isHidden is
        // used because isVisible is also false while merely a parent is not shown yet.
        const bool shown = !conditions->isHidden();
        setWidget(conditions); // shows the panel
        keepNaturalWidth();
        conditions->setVisible(shown);
        setVisible(shown);
        conditions->installEventFilter(this);
    }

    QSize sizeHint() const override { return QSize(QScrollArea::sizeHint().width(), stripHeight()); }
    // The width of 0 lets a layout make the strip narrower than its controls; scrolling then
    // reaches the rest.
    QSize minimumSizeHint() const override { return QSize(0, stripHeight()); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == widget()) {
            switch (event->type()) {
            // The ToParent events report the panel's own show and hide and arrive even while the
            // strip is hidden. A plain Show event would not, so the strip could not come back.
            case QEvent::ShowToParent:
                setVisible(true);
                break;
            case QEvent::HideToParent:
                setVisible(false);
                break;
            case QEvent::LayoutRequest:
                keepNaturalWidth();
                updateGeometry();
                break;
            default:
                break;
            }
        }
        // The events go on to the base class, which filters the same widget to keep its scroll
        // bars up to date.
        return QScrollArea::eventFilter(watched, event);
    }

    void resizeEvent(QResizeEvent *event) override
    {
        QScrollArea::resizeEvent(event);
        // The wanted height depends on the width, so a resize can change it. Once both heights
        // agree, no further layout round is asked for.
        if (height() != stripHeight())
            updateGeometry(); // the scroll bar came or went
    }

private:
    // The row keeps the width its controls ask for (a search box stays wide
    // enough to read) and scrolls, rather than squeezing them.
    void keepNaturalWidth()
    {
        if (QLayout *row = widget()->layout())
            widget()->setMinimumWidth(row->sizeHint().width());
    }

    // For example, with a size hint 40 high, a minimum hint 700 wide and a scroll bar 16 high, a
    // strip 500 wide gives 40 + 16 = 56 and one 800 wide gives 40. Without a panel the height is
    // 0.
    int stripHeight() const
    {
        const QWidget *conditions = widget();
        int height = conditions ? conditions->sizeHint().height() : 0;
        if (conditions && width() > 0 && conditions->minimumSizeHint().width() > width())
            height += horizontalScrollBar()->sizeHint().height();
        return height;
    }
};

// Shows a separator only where visible buttons stand on both sides of it, and works this out again
// when an action of the bar is added, changed or removed. The bar is its parent and deletes it.
class SeparatorTidier : public QObject
{
public:
    explicit SeparatorTidier(QToolBar *bar) : QObject(bar), m_bar(bar)
    {
        bar->installEventFilter(this);
        tidy();
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        const QEvent::Type type = event->type();
        if (watched == m_bar && !m_tidying &&
            (type == QEvent::ActionAdded || type == QEvent::ActionChanged || type == QEvent::ActionRemoved))
            tidy();
        return QObject::eventFilter(watched, event);
    }

private:
    // The separators' own changes come back as ActionChanged: the flag keeps
    // them from starting another round.
    void tidy()
    {
        m_tidying = true;
        // Each separator is hidden first, and the first one after a button is shown once another
        // visible button follows. In "| A | | B |" the leading one stays hidden, the second is
        // shown when B is reached, the third is skipped because one is pending, and the last finds
        // no button after it.
        QAction *pending = nullptr; // the separator after the last visible button
        bool buttonBefore = false;
        for (QAction *action : m_bar->actions()) {
            if (action->isSeparator()) {
                action->setVisible(false);
                if (buttonBefore && !pending)
                    pending = action;
            } else if (action->isVisible()) {
                if (pending)
                    pending->setVisible(true);
                pending = nullptr;
                buttonBefore = true;
            }
        }
        m_tidying = false;
    }

    QToolBar *m_bar;
    bool m_tidying = false;
};

} // namespace

void KeepSeparatorsTidy(QToolBar *bar)
{
    new SeparatorTidier(bar);
}

QWidget *NewConditionStrip(QWidget *owner, QWidget *conditions)
{
    return new ConditionStrip(owner, conditions);
}

// The width is worked out once from the present placeholder, font and margins, so call this after
// they are set and again when they change.
void KeepPlaceholderWhole(QLineEdit *box)
{
    // As QLineEdit sizes itself: the text, its side margins, the frame of the style.
    constexpr int kSideMargin = 2;
    const QMargins margins = box->textMargins() + box->contentsMargins();
    const QSize text(box->fontMetrics().horizontalAdvance(box->placeholderText()) + 2 * kSideMargin + margins.left() +
                         margins.right(),
                     box->sizeHint().height());
    QStyleOptionFrame option;
    option.initFrom(box);
    option.lineWidth = box->hasFrame() ? box->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, box) : 0;
    box->setMinimumWidth(box->style()->sizeFromContents(QStyle::CT_LineEdit, &option, text, box).width());
}

QToolBar *NewLargeButtonBar(QWidget *owner, const char *name)
{
    auto *bar = new QToolBar(owner);
    bar->setObjectName(QLatin1String(name));
    bar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    return bar;
}

QAction *AddLargeButton(QToolBar *bar, const char *name, const char *icon, const QString &caption)
{
    QAction *action = bar->addAction(QIcon::fromTheme(QLatin1String(icon)), caption);
    action->setObjectName(QLatin1String(name));
    return action;
}

QAction *NewToolAction(QWidget *owner, const char *name, const QString &caption, const QKeySequence &key,
                       const char *icon)
{
    auto *action = new QAction(caption, owner);
    action->setObjectName(QLatin1String(name));
    if (!key.isEmpty()) {
        action->setShortcut(key);
        // The key works while the focus is in owner or one of its children, so two windows can use
        // the same key. This also needs the addAction below, which ties the action to owner.
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    }
    if (*icon)
        action->setIcon(QIcon::fromTheme(QLatin1String(icon)));
    owner->addAction(action);
    return action;
}

// The menu does not take ownership of the three actions, and a change to one of them, such as
// disabling it, shows in the menu too.
QMenu *NewPrintMenu(QWidget *owner, QAction *print, QAction *preview, QAction *design)
{
    auto *menu = new QMenu(owner);
    menu->addAction(print);
    menu->addAction(preview);
    menu->addSeparator();
    menu->addAction(design);
    return menu;
}

BrowsePane NewBrowsePane(QWidget *owner, const std::function<int(int level, bool selected)> &imageIndex)
{
    BrowsePane pane;
    pane.splitter = new QSplitter(Qt::Horizontal, owner);
    pane.splitter->setObjectName(QStringLiteral("cxSplitter1"));
    pane.left = new QWidget(pane.splitter);
    pane.left->setObjectName(QStringLiteral("pnlLeft"));
    auto *leftLayout = new QVBoxLayout(pane.left);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    pane.heading = new QLabel(QStringLiteral("分类列表"), pane.left);
    leftLayout->addWidget(pane.heading);
    pane.tree = new widgets::DataTreeList(pane.left);
    pane.tree->setObjectName(QStringLiteral("TreeList"));
    const QStyle *style = owner->style();
    // imageIndex answers a position in this list: 0 home, 1 folder, 2 closed folder, 3 open
    // folder. The function is captured by copy because the tree calls it after this one has
    // returned.
    pane.tree->setImages({style->standardIcon(QStyle::SP_DirHomeIcon), style->standardIcon(QStyle::SP_DirIcon),
                          style->standardIcon(QStyle::SP_DirClosedIcon), style->standardIcon(QStyle::SP_DirOpenIcon)},
                         [imageIndex](int level, bool, bool selected) { return imageIndex(level, selected); });
    // Every column as wide as its deepest name (the last one fills what is
    // left): a narrow pane scrolls sideways rather than cutting names.
    pane.tree->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    leftLayout->addWidget(pane.tree, 1);
    pane.pages = new QTabWidget(pane.splitter);
    pane.pages->setObjectName(QStringLiteral("PageCtrlList"));
    pane.browsePage = new QWidget;
    pane.browsePage->setObjectName(QStringLiteral("tsBrowse"));
    auto *browseLayout = new QVBoxLayout(pane.browsePage);
    browseLayout->setContentsMargins(0, 0, 0, 0);
    pane.grid = new widgets::DataGrid(pane.browsePage);
    pane.grid->setObjectName(QStringLiteral("cxGrid1DBTableView1"));
    pane.grid->setFooterVisible(true);
    pane.grid->setRowIndicatorVisible(true);
    pane.grid->setHeaderMenuEnabled(true);
    pane.grid->setHeaderSorting(true);
    browseLayout->addWidget(pane.grid);
    pane.pages->addTab(pane.browsePage, QStringLiteral("浏览"));
    pane.splitter->addWidget(pane.left);
    pane.splitter->addWidget(pane.pages);
    pane.splitter->setStretchFactor(1, 1);
    // The sizes act as proportions, one fifth to four fifths of the actual width. On later resizes
    // the stretch factor gives the extra width to the pages.
    pane.splitter->setSizes({200, 800});
    return pane;
}

int ListTreeImageIndex(int level, bool selected)
{
    if (level == 0)
        return 0;
    return selected ? 3 : 2;
}

// Meant to be called from an event filter: true means the key has moved the focus and must go no
// further, false leaves the event to its receiver.
bool HandleSearchKeys(QObject *watched, QEvent *event, QLineEdit *box, QAbstractItemView *grid)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    const int key = static_cast<QKeyEvent *>(event)->key();
    if (watched == box && key == Qt::Key_Down) {
        grid->setFocus(Qt::OtherFocusReason);
        return true;
    }
    // The row is 0 on the first row and -1 when there is no current one, so Up leaves the grid in
    // both cases.
    if (watched == grid && key == Qt::Key_Up && grid->currentIndex().row() <= 0) {
        box->setFocus(Qt::OtherFocusReason);
        return true;
    }
    return false;
}

} // namespace zelkor::client
