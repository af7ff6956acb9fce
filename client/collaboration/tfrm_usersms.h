#pragma once
// TFrm_UserSMS: the unread short messages of one employee ("短消息"), opened by
// the employee list and the boss view for the employee they show. Read again
// each time it shows; a double click opens the message in the card (mode 2)
// and marks the line read.

#include "common/tzkrform.h"

namespace zelkor::data {
class MemTable;
}

namespace zelkor::widgets {
class DataGrid;
}

namespace zelkor::client {

class TFrm_UserSMS : public TZKRForm
{
    Q_OBJECT
public:
    explicit TFrm_UserSMS(QWidget *parent = nullptr);
    ~TFrm_UserSMS() override;

    int UserID = -1;  // the employee, set by the opener
    data::MemTable *dtSMS1 = nullptr;
    widgets::DataGrid *cxGrid1DBTableView1 = nullptr;

    void LoadRows();
    void cxGrid1DBTableView1DblClick();

protected:
    void showEvent(QShowEvent *event) override;
};

} // namespace zelkor::client
