#pragma once
// DataDictForm: what the dictionary window and the dictionary editor share:
// a view of the dictionary of their own, the editing grid "cxGrid1" over it,
// the tool-bar buttons 增加, 删除, 保存, 刷新 and 关闭, and what those buttons do
// alike. Each window keeps its own captions, columns and closing rules.

#include "client/admin/adminform.h"
#include "client/admin/editgrid.h"

#include <functional>

class QAction;

namespace zelkor::client {

class DataDictView;

class DataDictForm : public AdminForm
{
    Q_OBJECT
public:
    DataDictView *View() const { return m_view; }
    const QString &DictType() const { return m_type; }

    // 刷新: asks before unsaved changes are dropped, then reads the dictionary again.
    void tbRefreshClick();
    // 保存: the open cell's value first (a tool-bar button takes no focus
    // from it), then the rows. False when something was refused or failed (told).
    bool SaveRows();

    EditGrid *cxGrid1 = nullptr;
    QAction *tbAdd = nullptr;
    QAction *tbDelete = nullptr;
    QAction *tbSave = nullptr;
    QAction *tbRefresh = nullptr;
    QAction *tbClose = nullptr;

protected:
    DataDictForm(const QString &objectName, const QString &caption, Kind kind, int tag, QWidget *parent);

    // The grid over the view's rows: a row is posted through the view's rule.
    void NewGrid(const QList<EditGridModel::Column> &columns, QWidget *parent);
    // 增加: a new row of the view's type with its first cell in edit.
    void AddRow();
    // 删除: a row being added is dropped; otherwise, when confirm agrees, the
    // current row is deleted (sent with the next save). Throws the table's error.
    void DeleteRow(const std::function<bool()> &confirm);
    // After a read (刷新 too): what the window shows of whether it holds the dictionary.
    virtual void ShowReadState() {}

    DataDictView *m_view = nullptr;
    QString m_type;
};

} // namespace zelkor::client
