// The drill-down from one employee to his work.
#include "client/admin/employeework.h"

#include "client/framework/data/failurereport.h"
#include "client/framework/data/globals.h"
#include "client/framework/data/remotehelpers.h"
#include "client/framework/data/tdm.h"
#include "client/framework/mainwindow/tabhost.h"
#include "client/framework/registry/formregistry.h"
#include "platform/data/memtable.h"

#include <QTabWidget>
#include <QWidget>

namespace zelkor::client {

namespace {

using namespace employeework;

// The key of the tab of a class: the boss view's look-only lists are tabs of
// their own, so the menu's and the centre's lists keep their buttons and the
// boss view's never gain them.
QString tabKey(const QString &className, bool ownWindow)
{
    return className.toUpper() + (ownWindow ? QStringLiteral("#BOSSVIEW") : QString());
}

// The window hosted in the open tab of that key, or nullptr.
QWidget *hostedWindow(const QString &key)
{
    if (!MainPageControl)
        return nullptr;
    for (int i = 0; i < MainPageControl->count(); ++i) {
        auto *sheet = qobject_cast<TMycxTabSheet *>(MainPageControl->widget(i));
        if (sheet && sheet->ControlFormName == key)
            return sheet->ControlForm();
    }
    return nullptr;
}

// Activates the open tab of the class (true), or creates the window for the request in a new tab.
bool activateOrCreate(const QString &className, const QString &caption, const WindowRequest &request)
{
    const QString key = tabKey(className, request.extra.value(QLatin1String(kOwnWindow)).toBool());
    if (MainPageControl && ActivateFormTab(key, MainPageControl))
        return true;
    if (!FormRegistry::HasTab(className)) {
        FormRegistry::ShowNotAvailable(caption);
        return false;
    }
    try {
        QWidget *form = FormRegistry::CreateTab(className, request);
        if (form && MainPageControl)
            ShowFormInTab(key, form, MainPageControl, true, -1);
    } catch (const std::exception &error) {
        ReportFailure(QStringLiteral("打开「%1」窗口").arg(caption), error, FailureAudience::User);
    }
    return false;
}

// Plans and summaries: the list searches by the employee's name; an open tab is
// only activated from the employee list, and searched again from the boss view.
void openSearchedList(const QString &className, const QString &caption, const QString &userName, bool bossView)
{
    WindowRequest request;
    request.extra.insert(QLatin1String(kFindText), userName);
    if (bossView) {
        request.extra.insert(QLatin1String(kHideEditButtons), true);
        request.extra.insert(QLatin1String(kOwnWindow), true);
    }
    if (activateOrCreate(className, caption, request) && bossView) {
        if (QWidget *list = hostedWindow(tabKey(className, true)))
            QMetaObject::invokeMethod(list, "SearchByUserName", Q_ARG(QString, userName));
    }
}

void runPopup(const QString &className, const QString &caption, int userId, QWidget *owner)
{
    WindowRequest request;
    if (userId > 0) {
        request.recordId = userId;
        request.extra.insert(QLatin1String(kUserID), userId);
    }
    FormRegistry::RunModalOrSayNotAvailable(className, caption, owner, request);
}

} // namespace

void OpenEmployeeWork(const QString &workKind, int userId, const QString &userName, bool bossView, QWidget *owner)
{
    if (workKind == QStringLiteral("工作计划")) {
        openSearchedList(QStringLiteral("TFrmWorkPlanList"), QStringLiteral("工作计划"), userName, bossView);
    } else if (workKind == QStringLiteral("工作总结")) {
        openSearchedList(QStringLiteral("TFrmWorkSummaryList"), QStringLiteral("工作总结"), userName, bossView);
    } else if (workKind == QStringLiteral("客户情况")) {
        WindowRequest request;
        request.extra.insert(QLatin1String(kUserName), userName);
        if (bossView)
            request.extra.insert(QLatin1String(kHideEditButtons), true);
        activateOrCreate(QStringLiteral("TFrmClientList"), QStringLiteral("客户情况"), request);
    } else if (workKind == QStringLiteral("待办事件")) {
        runPopup(QStringLiteral("TFrm_ForTodo"), QStringLiteral("待办事件"), userId, owner);
    } else if (workKind == QStringLiteral("短消息")) {
        runPopup(QStringLiteral("TFrm_UserSMS"), QStringLiteral("短消息"), userId, owner);
    } else if (workKind == QStringLiteral("提醒事件")) {
        // The operator's own due reminders: no employee is passed.
        runPopup(QStringLiteral("TFrm_Reminder"), QStringLiteral("提醒事件"), 0, owner);
    } else if (workKind == QStringLiteral("任务情况")) {
        WindowRequest request;
        request.extra.insert(QLatin1String(kExtraCondition), QStringLiteral(" And  ownerid = %1").arg(userId));
        activateOrCreate(QStringLiteral("TFrm_AllTaskList"), QStringLiteral("任务情况"), request);
    }
}

void WriteShortMessage(const QString &receivers, QWidget *owner)
{
    WindowRequest request;
    request.recordId = 0;
    request.mode = 1;
    request.extra.insert(QLatin1String(kReceiver), receivers);
    if (!FormRegistry::RunModalOrSayNotAvailable(QStringLiteral("TFrmNewsCommInfo"), QStringLiteral("短消息"), owner,
                                                 request))
        return;
    if (!DM)
        return;
    try {
        RefreshCachedTable(QStringLiteral("SMSINFO"));
        const data::ControlsDisabled off(DM->dtSMSList);
        if (DM->dtSMSList->isOpen()) {
            DM->dtSMSList->close();
            DM->dtSMSList->open();
            DM->dtSMSList->last();
        }
    } catch (const std::exception &error) {
        ReportFailure(QStringLiteral("刷新短消息列表"), error, FailureAudience::Log);
    }
}

} // namespace zelkor::client
