#pragma once
// OfficeLogPopup: what the two pop-ups of the operator's rows share: a
// one-column grid over a raw read of OFFICELOGINFO rows (ID, SUBJECT), read
// again each time the pop-up shows (a failed read leaves the list empty),
// and a double click that opens the row in the office-log card. The
// reminder pop-up and the to-do pop-up differ only in their caption, column
// and statement.

#include "common/tzkrform.h"

#include <QDateTime>

#include <functional>

namespace zelkor::data {
class MemTable;
}

namespace zelkor::widgets {
class DataGrid;
}

namespace zelkor::client {

class OfficeLogPopup : public TZKRForm
{
    Q_OBJECT
public:
    // The clock the statements are built with (the computer's by default).
    std::function<QDateTime()> Clock = [] { return QDateTime::currentDateTime(); };

    widgets::DataGrid *cxGrid1DBTableView1 = nullptr;
    data::MemTable *Rows() const { return m_rows; }

    // Reads the rows again.
    void LoadRows();
    // Opens the current row in the office-log card (mode 2); nothing on an empty list.
    void cxGrid1DBTableView1DblClick();

protected:
    OfficeLogPopup(const QString &caption, const QString &column, const char *tableName, QWidget *parent);
    // The statement of the rows.
    virtual QString Statement() const = 0;
    void showEvent(QShowEvent *event) override;

private:
    data::MemTable *m_rows = nullptr;
};

// TFrm_Reminder: "提醒事件", the operator's reminders due now.
class TFrm_Reminder : public OfficeLogPopup
{
    Q_OBJECT
public:
    explicit TFrm_Reminder(QWidget *parent = nullptr);

protected:
    QString Statement() const override;
};

// TFrm_ForTodo: "待办事件", the open to-dos of one employee.
class TFrm_ForTodo : public OfficeLogPopup
{
    Q_OBJECT
public:
    explicit TFrm_ForTodo(QWidget *parent = nullptr);
    int UserID = -1;

protected:
    QString Statement() const override;
};

} // namespace zelkor::client
