#pragma once
// WorkItemsPage: the "工作内容" page of the role and operator dialogs: the work
// items of one owner (ROLEWORK by role, OPERWORK by operator) in an editing
// grid with "添加" and "删除". A row names its work by WORKNAME, picked from
// the work catalogue; its WORKID is looked up by that name before it is posted.

#include <QWidget>

#include <memory>

class QPushButton;

namespace zelkor::data {
class MemTable;
}

namespace zelkor::client {

class EditGrid;

class WorkItemsPage : public QWidget
{
    Q_OBJECT
public:
    // logicalName: the dataset; ownerField: the owner's column; paramName: the
    // dataset's parameter that names the owner; deleteQuestion: asked before a row goes.
    WorkItemsPage(const QString &logicalName, const QString &ownerField, const QString &paramName,
                  const QString &deleteQuestion, QWidget *parent = nullptr);
    ~WorkItemsPage() override;

    data::MemTable *Table() const { return m_table.get(); }
    // The names of the work catalogue the grid offers.
    const QStringList &WorkNames() const { return m_workNames; }

    // Reads the owner's rows. Failures are reported to the user; false then.
    bool Open(int ownerId);
    void AddRow();
    void DeleteRow();
    // Looks the WORKID of the row being edited up by its name and posts it.
    // False when the row was refused (the user has been told).
    bool PostRow();
    // Posts and gives every row the owner (a new owner's id arrives at its
    // first save), for a save that sends the table with its owner's. False
    // when the table is not open or a row was refused (told).
    bool Prepare(int ownerId);
    // Prepares and sends the changes. False after a refusal or a failed send
    // (reported; the changes stay so a second save retries).
    bool Apply(int ownerId);

    EditGrid *Grid = nullptr;
    QPushButton *btnAdd = nullptr;
    QPushButton *btnDelete = nullptr;

private:
    void loadWorkNames();

    std::unique_ptr<data::MemTable> m_table;
    QString m_ownerField;
    QString m_paramName;
    QString m_deleteQuestion;
    QStringList m_workNames;
    int m_ownerId = -1;
};

} // namespace zelkor::client
