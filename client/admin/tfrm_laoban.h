#pragma once
// TFrm_LaoBan: the managers' boss view of the employee list ("老板管理界面",
// "员工界面" when the main window opens it): no maintenance buttons, fewer
// columns, a double click opens the drill-down, and "群发消息" writes one
// short message to every selected employee.

#include "client/admin/tfrmuserlist.h"

class QPushButton;

namespace zelkor::client {

class TFrm_LaoBan : public TFrmUserList
{
    Q_OBJECT
public:
    explicit TFrm_LaoBan(QWidget *parent = nullptr);

    // 2: the caption becomes "员工界面". Every mode hides add, modify, delete and browse.
    void SetViewMode(int mode);
    void btnOKClick();

    QPushButton *btnOK = nullptr;

protected:
    bool IsBossView() const override { return true; }
    void showEvent(QShowEvent *event) override;

private:
    bool m_bossShown = false;
};

} // namespace zelkor::client
