#pragma once
// TFrmOperList: the operator list ("操作员权限管理"), a tab of the main window.
// It owns an operator object of its own (not the logged-in operator's) and
// hands it to the operator dialog.

#include "client/admin/objectlistform.h"
#include "client/framework/data/toperdata.h"

namespace zelkor::client {

class TFrmOperList : public ObjectListForm
{
    Q_OBJECT
public:
    explicit TFrmOperList(QWidget *parent = nullptr);

    // The default password of a new operator, as typed.
    static QString DefaultPassword() { return QStringLiteral("415306"); }

    void LoadOperators();
    void tbAddClick() override;
    void tbModifyClick() override;
    void tbDeleteClick() override;
    void tbClearPassClick();

    TOperData &Oper() { return m_oper; }

    QAction *tbClearPass = nullptr;

protected:
    void Reload() override { LoadOperators(); }

private:
    void runDialog(bool adding);

    TOperData m_oper;
};

} // namespace zelkor::client
