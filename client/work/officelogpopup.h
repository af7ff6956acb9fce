#pragma once
// OfficeLogPopup: what the two pop-ups of the operator's rows share: rows of
// OFFICELOGINFO (ID, SUBJECT) in one column, a double click opening the row
// in the office-log card. The reminder pop-up and the to-do pop-up differ
// only in their caption, column and statement.

#include "client/framework/forms/rowspopup.h"

#include <QDateTime>

#include <functional>

namespace zelkor::client {

class OfficeLogPopup : public RowsPopup
{
    Q_OBJECT
public:
    // The clock the statements are built with (the computer's by default).
    std::function<QDateTime()> Clock = [] { return QDateTime::currentDateTime(); };

protected:
    OfficeLogPopup(const QString &caption, const char *tableName, QWidget *parent);
    QList<widgets::DataGrid::Column> Columns() const override;
    // The row in the office-log card (mode 2).
    void OpenRow() override;

private:
    QString m_caption;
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
