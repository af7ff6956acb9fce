#pragma once
// TFrm_MemberCenter: the employee centre ("员工中心"). On the left the tree of
// departments with their active employees and a bar of five groups of
// modules; on the right the chosen module's list window, embedded. Each
// module is the single instance of its list window: one open in a main-window
// tab moves into the centre (its tab closes), and the main window's action
// later moves it back into a tab. Picking an employee in the tree narrows the
// office logs, plans, summaries and customers to him. The centre reaches the
// modules only through the form registry and their invokable methods.

#include <QPointer>
#include <QString>
#include <QWidget>

class QAction;
class QGroupBox;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace zelkor::data {
class MemTable;
}

namespace zelkor::client {

class TFrm_MemberCenter : public QWidget
{
    Q_OBJECT
public:
    explicit TFrm_MemberCenter(QWidget *parent = nullptr);
    ~TFrm_MemberCenter() override;

    static TFrm_MemberCenter *Instance();
    // The window of a module class that the centre holds or held last (the
    // one instance the registry's factory answers), or null.
    static QWidget *ModuleWindow(const QString &className);
    static void SetModuleWindow(const QString &className, QWidget *window);
    // The main window takes a module window back into a tab of its own: it
    // leaves the centre's panel as the menu's list, with its close button and
    // without the centre's narrowing to the picked employee.
    static void ReturnToMenu(const QString &className, QWidget *window);
    // Frees the module windows that no tab or centre holds any more (they
    // outlive the centre); done before the data module goes.
    static void FreeLooseModuleWindows();

    QTreeWidget *TreeView = nullptr;
    QWidget *RzGroupBar1 = nullptr;
    QWidget *Panel2 = nullptr;
    QList<QGroupBox *> Groups;           // 日常工作, 扩展功能, 消息提醒, 基本信息, 查询中心
    QList<QAction *> ActionMember;       // the group items' actions, right codes as "tag"

    int CurrentModule() const { return m_module; }
    QString PickedName() const { return m_pickedName; }
    QAction *FindAction(const QString &name) const;
    QToolButton *ItemButton(int module) const;
    // The module window shown in the right-hand panel, or null.
    QWidget *CurrentWindow() const;

    void FormShow();
    void LoadDeptTree();
    void LoadOwnDeptTree();
    void ApplyMenuControl();
    void ApplyViewRights();
    void HideEmptyGroups();
    void OpenModuleForUser();
    // Opens the module of that number (an item's handler).
    void OpenModule(int module);
    void TreeViewClick(QTreeWidgetItem *item);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void buildUi();
    void addEmployees(QTreeWidgetItem *node, const QString &sql);
    QWidget *takeWindow(const QString &className, const QString &caption);
    void embed(QWidget *window, bool keepCloseButton);
    void highlight(int module);

    data::MemTable *m_scratch = nullptr;
    int m_module = 0;
    int m_previousModule = 0;
    QString m_pickedName;
    QList<QPair<int, QToolButton *>> m_buttons;
};

} // namespace zelkor::client
