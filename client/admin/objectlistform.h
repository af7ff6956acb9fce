#pragma once
// ObjectListForm: the frame of the role and operator lists, tabs of the main
// window: a tool bar, and one line per object in a list view that shows it as
// large icons, small icons, a list or a report with columns (the four view
// styles under "分组显示"), " 刷新(&R) " and "关闭(&Q)". The window writes
// "进入" and "退出" with its caption to the operation log.

#include "client/framework/data/tlogdata.h"
#include "common/tzkrform.h"

#include <QIcon>
#include <QStringList>

class QAction;
class QListWidget;
class QStackedWidget;
class QToolBar;
class QTreeWidget;

namespace zelkor::client {

class ObjectListForm : public TZKRForm
{
    Q_OBJECT
public:
    enum ViewStyle { LargeIcons = 0, SmallIcons = 1, List = 2, Report = 3 };

    ObjectListForm(const QString &objectName, const QString &caption, int tag, QWidget *parent = nullptr);
    ~ObjectListForm() override;

    void SetViewStyle(int style);
    int CurrentViewStyle() const { return m_style; }
    static const QStringList &ViewStyleNames();

    int ItemCount() const;
    // The texts of the selected line (caption first), empty when none is selected.
    QStringList SelectedTexts() const;
    // Selects the first line whose column holds the text; false when none does.
    bool SelectItem(int column, const QString &text);
    // The texts of every line, joined by "|".
    QStringList ItemTexts() const;

    QToolBar *ToolBar = nullptr;
    QAction *tbGroup = nullptr;
    QAction *tbRefresh = nullptr;
    QAction *tbClose = nullptr;
    QTreeWidget *cxListView1 = nullptr;   // the report
    QListWidget *cxIconView = nullptr;    // icons and list

protected:
    void SetColumns(const QStringList &captions);
    void ClearItems();
    void AddItem(const QStringList &texts, const QIcon &icon);
    // A button of the subclass, placed before "分组显示".
    QAction *AddToolButton(const char *name, const QString &text, const char *icon, const QKeySequence &key = {});
    // Fills the list; run when first shown and by " 刷新(&R) ".
    virtual void Reload() = 0;
    // A double-click on a line.
    virtual void ItemActivated() {}

    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    int selectedRow() const;
    void selectRow(int row);

    QStackedWidget *m_views = nullptr;
    QAction *m_firstFixed = nullptr;
    int m_style = Report;
    bool m_shown = false;
    WindowEntryLog m_entryLog;
};

} // namespace zelkor::client
