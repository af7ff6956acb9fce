// The one guard of the client's actions.
#include "client/framework/data/actionguard.h"

#include "client/framework/data/failurereport.h"
#include "client/framework/data/globals.h"
#include "client/framework/data/tdm.h"
#include "client/framework/data/toperdata.h"
#include "common/guardedapplication.h"
#include "common/messagebox.h"
#include "common/tzkrform.h"

#include <QAction>
#include <QApplication>
#include <QScopedValueRollback>
#include <QSet>
#include <QThread>

namespace zelkor::client {

namespace {

std::function<bool()> &logInAgainHandler()
{
    static std::function<bool()> handler;
    return handler;
}

void reportActionFailure(const QString &purpose, const std::exception &error)
{
    if (!FailedForLostConnection(error)) {
        ReportFailure(purpose, error, FailureAudience::User);
        return;
    }
    // The disconnected state's notice has said how to go on; a card or dialog asks here.
    ReportFailure(purpose, error, FailureAudience::Log);
    OfferLogInAgain(purpose + QStringLiteral("失败！"), error);
}

bool run(const std::function<QString()> &purpose, FailureAudience audience, const std::function<void()> &handler)
{
    try {
        handler();
        return true;
    } catch (const ActionAborted &) {
        return false;  // told already
    } catch (const std::exception &error) {
        if (audience == FailureAudience::User)
            reportActionFailure(purpose(), error);
        else
            ReportFailure(purpose(), error, audience);
        return false;
    }
}

// The last guard: what escaped every handler is logged with the receiver's
// name; the user is told once of each failure of each receiver, never in a
// stack of boxes.
void reportEscape(const GuardedApplication::Escape &escape)
{
    const QString purpose = escape.caption.isEmpty() ? QStringLiteral("操作") : escape.caption;
    const QString logged = purpose + QStringLiteral("（未处理，") + escape.receiverName + QStringLiteral("）");
    if (!escape.error) {
        ReportFailure(logged, QStringLiteral("未知的异常"), FailureAudience::Log);
        return;
    }
    ReportFailure(logged, *escape.error, FailureAudience::Log);
    static QSet<QString> told;
    static bool telling = false;
    const QString text = UserFailureText(purpose, *escape.error);
    const QString key = escape.receiverName + QLatin1Char('|') + text;
    if (telling || told.contains(key) || FailedForLostConnection(*escape.error) || !qApp ||
        QThread::currentThread() != qApp->thread())
        return;
    told.insert(key);
    const QScopedValueRollback<bool> tellingNow(telling, true);
    ShowWarning(text);
}

} // namespace

void AbortAction()
{
    throw ActionAborted();
}

bool OfferLogInAgain(const QString &failureText, const std::exception &error)
{
    // Inside a card or dialog the tool bar's 更换操作员 cannot be reached.
    static bool asking = false;
    if (asking || !logInAgainHandler() || !QApplication::activeModalWidget() || !FailedForLostConnection(error))
        return false;
    const QScopedValueRollback<bool> askingNow(asking, true);
    const QString name = OperData ? OperData->OperName : QString();
    if (ShowQuestion(failureText + QStringLiteral("\r\n\r\n与应用服务器的连接已断开，是否以操作员「%1」重新登录？"
                                                  "（当前窗口中的内容将保留）")
                                       .arg(name)))
        logInAgainHandler()();
    return true;
}

QString CurrentActionPurpose()
{
    const QString caption = GuardedApplication::CurrentActionCaption();
    if (!caption.isEmpty())
        return caption;
    if (QWidget *widget = GuardedApplication::CurrentWidget()) {
        if (const TZKRForm *form = TZKRForm::FormOf(widget); form && !form->windowTitle().isEmpty())
            return QStringLiteral("「%1」中的操作").arg(PlainCaption(form->windowTitle()));
    }
    return QStringLiteral("操作");
}

bool RunAction(const std::function<void()> &handler)
{
    return run(&CurrentActionPurpose, FailureAudience::User, handler);
}

bool RunAction(const QString &purpose, const std::function<void()> &handler)
{
    return run([&purpose] { return purpose; }, FailureAudience::User, handler);
}

bool RunBackground(const QString &purpose, const std::function<void()> &handler)
{
    return run([&purpose] { return purpose; }, FailureAudience::Log, handler);
}

void ConnectAction(QAction *action, QObject *context, std::function<void()> handler)
{
    QObject::connect(action, &QAction::triggered, context, [action, handler = std::move(handler)] {
        const QString caption = PlainCaption(action->text());
        RunAction(caption.isEmpty() ? CurrentActionPurpose() : caption, handler);
    });
}

void SetLogInAgain(std::function<bool()> logInAgain)
{
    logInAgainHandler() = std::move(logInAgain);
}

void InstallLastGuard()
{
    GuardedApplication::SetEscapeHandler(&reportEscape);
}

void RemoveLastGuard()
{
    GuardedApplication::SetEscapeHandler({});
}

} // namespace zelkor::client
