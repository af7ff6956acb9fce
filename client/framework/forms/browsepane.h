#pragma once
// The parts the base list and query windows share: tool-bar actions made
// alike, the print drop-down, and the browse pane (the category tree under
// its heading on the left, the page "浏览" with the list grid on the right).

#include <QKeySequence>
#include <QString>

#include <functional>

class QAbstractItemView;
class QAction;
class QEvent;
class QLabel;
class QLineEdit;
class QMenu;
class QObject;
class QSplitter;
class QTabWidget;
class QToolBar;
class QWidget;

namespace zelkor::widgets {
class DataGrid;
class DataTreeList;
}

namespace zelkor::client {

// An action of a window's tool bar: its name, caption, short cut (working
// while the window has the focus) and an icon of the theme (none when empty).
QAction *NewToolAction(QWidget *owner, const char *name, const QString &caption, const QKeySequence &key = {},
                       const char *icon = "");

// A window's tool bar of large buttons (the caption under the icon) and its
// buttons, each named, with an icon of the theme.
QToolBar *NewLargeButtonBar(QWidget *owner, const char *name);
QAction *AddLargeButton(QToolBar *bar, const char *name, const char *icon, const QString &caption);

// The drop-down of "打印列表": 打印, 打印预览, then 打印模板设置 as a group.
QMenu *NewPrintMenu(QWidget *owner, QAction *print, QAction *preview, QAction *design);

struct BrowsePane {
    QSplitter *splitter = nullptr;
    QWidget *left = nullptr;
    QLabel *heading = nullptr;  // 分类列表
    widgets::DataTreeList *tree = nullptr;
    QTabWidget *pages = nullptr;
    QWidget *browsePage = nullptr;  // 浏览
    widgets::DataGrid *grid = nullptr;
};
// The pane with the category tree's images (level, selected) -> index of
// home, folder, closed folder, open folder.
BrowsePane NewBrowsePane(QWidget *owner, const std::function<int(int level, bool selected)> &imageIndex);

// Keeps the separators of a window's tool bar tidy while its buttons come and
// go: a separator shows only between two visible buttons, so hidden groups
// leave no doubled or dangling bars.
void KeepSeparatorsTidy(QToolBar *bar);

// The strip that holds a window's search conditions (a row of labels and
// editors) under its tool bar. On a window narrower than the row (1024×700
// with the side panel open) the row scrolls sideways instead of widening the
// window; the strip is as tall as the row (and its scroll bar when shown) and
// shows or hides with the conditions panel itself.
QWidget *NewConditionStrip(QWidget *owner, QWidget *conditions);

// A search box as wide as its hint needs, so the hint shows whole.
void KeepPlaceholderWhole(QLineEdit *box);

// The category tree's image of the list and query windows: 0 at the top; 2
// deeper, 3 when that node is selected.
int ListTreeImageIndex(int level, bool selected);

// The keys between a search box and its result grid: Down in the box goes to
// the grid, Up on the grid's first row back to the box. True when it took the key.
bool HandleSearchKeys(QObject *watched, QEvent *event, QLineEdit *box, QAbstractItemView *grid);

} // namespace zelkor::client
