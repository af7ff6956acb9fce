#pragma once
// RowsPopup: a small dialog of rows read by one statement: a grid over a raw
// read, read again each time the window shows (a failed read leaves the list
// empty), and a double click that opens the current row. The operator's
// reminder and to-do pop-ups are such windows (the unread-message pop-up of
// an employee has the same shape).

#include "common/tzkrform.h"
#include "platform/widgets/datagrid.h"

namespace zelkor::data {
class MemTable;
}

namespace zelkor::client {

class RowsPopup : public TZKRForm
{
    Q_OBJECT
public:
    widgets::DataGrid *cxGrid1DBTableView1 = nullptr;
    data::MemTable *Rows() const { return m_rows; }

    // Reads the rows again; the columns show once the read succeeded.
    void LoadRows();
    // Opens the current row; nothing on an empty list.
    void cxGrid1DBTableView1DblClick();

protected:
    // tableName: the object name of the rows' table.
    RowsPopup(const QString &caption, const char *tableName, QWidget *parent);
    // The statement of the rows.
    virtual QString Statement() const = 0;
    // The grid's columns.
    virtual QList<widgets::DataGrid::Column> Columns() const = 0;
    // What a double click does with the current row.
    virtual void OpenRow() = 0;
    void showEvent(QShowEvent *event) override;

private:
    data::MemTable *m_rows = nullptr;
};

} // namespace zelkor::client
