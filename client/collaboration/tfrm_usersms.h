#pragma once
// TFrm_UserSMS: the unread short messages of one employee ("短消息"), opened by
// the employee list and the boss view for the employee they show. Read again
// each time it shows; a double click opens the message in the card (mode 2)
// and marks the line read.

#include "client/framework/forms/rowspopup.h"

namespace zelkor::client {

class TFrm_UserSMS : public RowsPopup
{
    Q_OBJECT
public:
    explicit TFrm_UserSMS(QWidget *parent = nullptr);

    int UserID = -1;  // the employee, set by the opener
    data::MemTable *dtSMS1 = nullptr;

protected:
    QString Statement() const override;
    QList<widgets::DataGrid::Column> Columns() const override;
    void OpenRow() override;
};

} // namespace zelkor::client
