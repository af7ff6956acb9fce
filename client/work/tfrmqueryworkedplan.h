#pragma once
// TFrmQueryWorkedPlan: "员工计划完成情况分析", per department and summary the
// summary items done, not done and beyond the plan (PR_QUERY_USERPLANPERCENT),
// restricted to the summaries created in the chosen date range.

#include "client/framework/forms/tzkrqueryform.h"

namespace zelkor::data {
class MemTable;
}

namespace zelkor::client {

class TFrmQueryWorkedPlan : public TZKRQueryForm
{
    Q_OBJECT
public:
    explicit TFrmQueryWorkedPlan(QWidget *parent = nullptr);

    data::MemTable *dtQueryWorkPlan = nullptr;

    void DoQuery(const QString &where) override;
};

} // namespace zelkor::client
