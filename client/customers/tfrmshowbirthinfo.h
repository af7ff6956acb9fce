#pragma once
// TFrmShowBirthInfo: "生日提醒详情", the contacts whose birthday falls in one
// of the three windows of the birthday reminder (today, tomorrow, the seven
// days after today), among the customers the operator may see.

#include "common/tzkrform.h"

#include <QDate>

namespace zelkor::data {
class MemTable;
}

namespace zelkor::widgets {
class DataGrid;
}

class QToolButton;

namespace zelkor::client {

class TFrmShowBirthInfo : public TZKRForm
{
    Q_OBJECT
public:
    explicit TFrmShowBirthInfo(QWidget *parent = nullptr);
    ~TFrmShowBirthInfo() override;

    // 0 today, 1 tomorrow, 2 the next seven days; a failed read leaves the list empty.
    void LoadBirthdays(int window);
    // The day the windows are counted from (today unless a test sets it).
    void SetToday(const QDate &today);

    data::MemTable *dtBirthInfo = nullptr;
    widgets::DataGrid *cxGrid1DBTableView1 = nullptr;
    QToolButton *imgClose = nullptr;

private:
    QDate m_today;
};

// The contacts' visibility for the birthday reminder: the customer rule in
// its shape without grants, columns prefixed "C.".
QString BirthdayVisibilityClause();

} // namespace zelkor::client
