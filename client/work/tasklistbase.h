#pragma once
// TaskListBase: what the three task lists share (candidate, all tasks, the
// operator's own): the type tree of the dictionary type "任务类别", the where
// text sent to TASKLIST, the task card and the delete without a question.
// Each list has its own memory table of the data module and form number "0".

#include "client/framework/forms/tzkrdatalist.h"
#include "platform/widgets/datagrid.h"

namespace zelkor::client {

class TaskListBase : public TZKRDataList
{
    Q_OBJECT
public:
    // Runs the window's query for a type name (empty: every typed task).
    void QueryList(const QString &typeName);
    // The where text of the window for a type name: the type condition and,
    // on a team list, its own condition.
    virtual QString BuildWhere(const QString &typeName) const;
    void LoadTypeTree();
    QString TypeName() const { return m_typeName; }
    data::MemTable *Table() const { return m_table; }
    data::MemTable *dtTreeList = nullptr;

    // 增加 and 修改 open the task card (the base's); 查看详情 too, in the list's browse mode.
    void dxBLBDeleteClick() override;
    void dxBLBBrowserClick() override;
    void dxBLBFindClick() override;

protected:
    TaskListBase(const QString &className, const QString &caption, data::MemTable *table, QWidget *parent);
    // The mode of "查看详情" and the grid's double click.
    virtual int BrowseMode() const { return 3; }
    // After the table was read again by QueryList.
    virtual void AfterQuery() {}
    // Whether the table stays open when the window closes (the personal list's does).
    virtual bool KeepsTableOpen() const { return false; }
    void closeEvent(QCloseEvent *event) override;
    QString KeyField() const override { return QStringLiteral("TASKID"); }
    TZKRDataInfo *CreateCard() override;
    void ReloadList() override;
    // After the login again: the tasks of the type chosen in the tree.
    void ReadAgain() override { QueryList(m_typeName); }
    void AfterCard(const CardPresets &presets) override;
    // Makes this a list of everybody's tasks (all and candidate): their
    // columns with the creation time under createdCaption, a footer with the
    // count, and the condition that follows the type condition.
    void SetTeamList(const QString &createdCaption, const QString &condition);
    // The grid's columns, shown once the table first has its fields.
    void SetColumns(const QList<widgets::DataGrid::Column> &columns);
    void FirstShow() override;

private:
    data::MemTable *m_table;
    QString m_typeName;
    QString m_teamCondition;
    QList<widgets::DataGrid::Column> m_columns;
    bool m_columnsShown = false;
    void showColumnsOnce();
};

// The type condition that every list's where text starts with.
QString TaskTypeCondition(const QString &typeName);

} // namespace zelkor::client
