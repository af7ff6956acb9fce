#pragma once
// TFrmDeptSheetList: the departments in a list ("部门一览", form 1090), a
// window of the tests alone. It is built by the steps of "Adding a list and
// its card" in docs/client-framework.md and nothing else, so that the sweeps
// of client/app/tests prove a new list and its card join the save road and
// the road back without a line of their own.

#include "client/framework/forms/tzkrdatalist.h"

namespace zelkor::client::testing {

class TFrmDeptSheetList : public TZKRDataList
{
    Q_OBJECT
public:
    explicit TFrmDeptSheetList(QWidget *parent = nullptr);

    // 删除 deletes the chosen rows (the base's handler only gates).
    void dxBLBDeleteClick() override;

protected:
    QString KeyField() const override { return QStringLiteral("DEPTID"); }
    TZKRDataInfo *CreateCard() override;
    void FirstShow() override;
};

} // namespace zelkor::client::testing
