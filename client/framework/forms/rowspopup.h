#pragma once
// RowsPopup: a small dialog listing the rows of one read in a grid, such as
// an employee's unread messages or the operator's reminders. The rows are
// read again each time the dialog shows (a failed read, logged by the
// reader, leaves the list empty); a double click on a row hands it to the
// subclass. The subclass names the read, the columns and what a chosen row does.

#include "common/tzkrform.h"

namespace zelkor::data {
class MemTable;
}

namespace zelkor::widgets {
class DataGrid;
}

namespace zelkor::client {

class RowsPopup : public TZKRForm
{
    Q_OBJECT
public:
    // tableName names the table of the rows (for tests and the layout).
    explicit RowsPopup(const char *tableName, QWidget *parent = nullptr);

    widgets::DataGrid *cxGrid1DBTableView1 = nullptr;

    // Reads the rows and shows the columns.
    void LoadRows();
    // The double click: RowChosen() when the list has a current row.
    void cxGrid1DBTableView1DblClick();

protected:
    data::MemTable *Rows() const { return m_rows; }
    // The statement that reads the rows.
    virtual QString Statement() const = 0;
    // The columns shown after a successful read.
    virtual void ShowColumns() = 0;
    // The current row was double-clicked.
    virtual void RowChosen() = 0;
    void showEvent(QShowEvent *event) override;

private:
    data::MemTable *m_rows = nullptr;
};

} // namespace zelkor::client
