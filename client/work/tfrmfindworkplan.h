#pragma once
// TFrmFindWorkPlan: "查找工作计划信息", the picker of one work plan (the
// summary card links a summary to it). It reads the plans the operator may
// see whose subject holds the search text and narrows them locally to the
// creation dates set. One picker is created at start-up and kept; users that
// find none create one.

#include "client/framework/forms/datefilter.h"
#include "client/framework/forms/tzkrfindform.h"

namespace zelkor::client {

class TFrmFindWorkPlan : public TZKRFindForm
{
    Q_OBJECT
public:
    explicit TFrmFindWorkPlan(QWidget *parent = nullptr);
    ~TFrmFindWorkPlan() override;

    static TFrmFindWorkPlan *Instance();
    static void RegisterKeptAlive();

    DateFilterEdits Period;  // the creation dates: cbxDate, cxDT1, cxDT2
    int PickedID = -1;

    // The plan chosen for the text: at once for no or one match, else by the
    // user in the dialog placed at (left, top); -1 when none.
    int PickPlan(int left, int top, const QString &text);
    void DoSearch(const QString &text) override;
    int GetSelectedID();
    // The statement of the search (the typed text quoted).
    static QString SearchSql(const QString &text);

protected:
    void showEvent(QShowEvent *event) override;
};

} // namespace zelkor::client
