#pragma once
// TFrm_TaskListSelf: the task list "个人任务界面" (the operator's active tasks) over the data module's dtTaskList1.

#include "client/work/tasklistbase.h"

#include <QDateTime>

#include <functional>

namespace zelkor::client {

class TFrm_TaskListSelf : public TaskListBase
{
    Q_OBJECT
public:
    explicit TFrm_TaskListSelf(QWidget *parent = nullptr);
    ~TFrm_TaskListSelf() override;

    // The one open personal list (null when none).
    static TFrm_TaskListSelf *Instance;

    // The deadline view: 1 overdue, 2 current, 3 within a week, 4 within a
    // month, as a local filter that stays over later queries until another
    // kind is set or the window closes. Other kinds do nothing.
    void ShowByDeadline(int kind);
    // The local filter of a deadline kind for a day ("" for an unknown kind).
    static QString DeadlineFilter(int kind, const QDateTime &now);
    int DeadlineKind() const { return m_deadlineKind; }
    // The clock of the deadline views (the client's clock unless a test sets another).
    static std::function<QDateTime()> Clock;

    QString BuildWhere(const QString &typeName) const override;

protected:
    void AfterQuery() override;
    bool KeepsTableOpen() const override { return true; }
    void closeEvent(QCloseEvent *event) override;

private:
    void applyDeadline();
    int m_deadlineKind = 0;
};

} // namespace zelkor::client
