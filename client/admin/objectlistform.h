#pragma once
// ObjectListForm: the frame of the role and operator lists, tabs of the main
// window: a tool bar, and one line per object in a list view that shows it as
// large icons, small icons, a list or a report with columns (the four view
// styles under "分组显示"), " 刷新(&R) " and "关闭(&Q)". The window writes
// "进入" and "退出" with its caption to the operation log.

#include "client/admin/adminform.h"

#include <QIcon>
#include <QStringList>

#include <functional>
#include <utility>

class QAction;
class QListWidget;
class QStackedWidget;
class QToolBar;
class QTreeWidget;

namespace zelkor::client {

class ObjectListForm : public AdminForm
{
    Q_OBJECT
public:
    enum ViewStyle { LargeIcons = 0, SmallIcons = 1, List = 2, Report = 3 };

    ObjectListForm(const QString &objectName, const QString &caption, int tag, QWidget *parent = nullptr);

    void SetViewStyle(int style);
    int CurrentViewStyle() const { return m_style; }
    static const QStringList &ViewStyleNames();

    int ItemCount() const;
    // The texts of the selected line (caption first), empty when none is selected.
    QStringList SelectedTexts() const;
    // The same, with a warning when none is selected (none when the warning is empty).
    QStringList SelectedTexts(const QString &noneWarning) const;
    // Selects the first line whose column holds the text; false when none does.
    bool SelectItem(int column, const QString &text);
    // The texts of every line, joined by "|".
    QStringList ItemTexts() const;

    // The add, modify and delete buttons of the list; a double-click on a line modifies it.
    virtual void tbAddClick() = 0;
    virtual void tbModifyClick() = 0;
    virtual void tbDeleteClick() = 0;

    QToolBar *ToolBar = nullptr;
    QAction *tbAdd = nullptr;
    QAction *tbModify = nullptr;
    QAction *tbDelete = nullptr;
    QAction *tbGroup = nullptr;
    QAction *tbRefresh = nullptr;
    QAction *tbClose = nullptr;
    QTreeWidget *cxListView1 = nullptr;   // the report
    QListWidget *cxIconView = nullptr;    // icons and list

protected:
    void SetColumns(const QStringList &captions);
    void ClearItems();
    void AddItem(const QStringList &texts, const QIcon &icon);
    // Shows an object as a save stored it: the line whose key column holds
    // the same text takes the texts, or a new line is added; it is selected.
    void ShowStoredItem(int keyColumn, const QStringList &texts, const QIcon &icon);
    // A button of the subclass, placed before "分组显示".
    QAction *AddToolButton(const char *name, const QString &text, const char *icon, const QKeySequence &key = {});
    struct Button {
        QString text;
        const char *icon;
    };
    // tbAdd, tbModify and tbDelete, wired to their handlers.
    void AddEditButtons(const Button &add, const Button &modify, const Button &remove);
    // Refills the list from a query; line gives a row's texts and image
    // (field reads the row's value of a field as text).
    using FieldText = std::function<QString(const char *field)>;
    void FillFromQuery(const QString &sql, const std::function<std::pair<QStringList, QIcon>(const FieldText &field)> &line);
    // An object of the selected line that could not be read (deleted by
    // another client meanwhile): warns "<what>已不存在或无法读取，请刷新后重试！"
    // and reads the list again. Returns loaded.
    bool StillThere(bool loaded, const QString &what);
    // Asks "您确定要删除 <what> 吗？", runs remove ("0" or what went wrong) and
    // tells "<noun> 数据删除完成！" or "... 数据删除失败！" with the reason.
    enum class Deleted { NotAsked, Failed, Done };
    Deleted DeleteObject(const QString &what, const QString &noun, const std::function<QString()> &remove);
    // Fills the list; run when first shown and by " 刷新(&R) ".
    virtual void Reload() = 0;

    void FirstShow() override;

private:
    int selectedRow() const;
    void selectRow(int row);

    QStackedWidget *m_views = nullptr;
    QAction *m_firstFixed = nullptr;
    int m_style = Report;
    bool m_readAfterLogin = false;  // the last read failed for the lost session
};

} // namespace zelkor::client
