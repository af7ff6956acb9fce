// The one guard of the client's actions.
#include "client/framework/data/actionguard.h"

#include "client/framework/data/failurereport.h"
#include "client/framework/data/logagain.h"
#include "client/framework/data/globals.h"
#include "client/framework/data/press.h"
#include "client/framework/data/tdm.h"
#include "common/guardedapplication.h"
#include "common/messagebox.h"
#include "common/tzkrform.h"

#include <QAction>
#include <QList>
#include <QApplication>
#include <QHash>
#include <QScopeGuard>
#include <QScopedValueRollback>
#include <QSet>
#include <QThread>

namespace zelkor::client {

namespace {

void reportActionFailure(const QString &purpose, const std::exception &error)
{
    if (!FailedForLostConnection(error)) {
        ReportFailure(purpose, error, FailureAudience::User);
        return;
    }
    ReportFailure(purpose, error, FailureAudience::Log);
    OfferLogInAgain(error);
}

// One run of the handler: true when it ran to its end. A handler that stopped
// itself (AbortAction) told the person why before it stopped.
bool runOnce(const std::function<QString()> &purpose, FailureAudience audience, const std::function<void()> &handler)
{
    try {
        handler();
        return true;
    } catch (const ActionAborted &) {
        return false;
    } catch (const std::exception &error) {
        if (audience == FailureAudience::User)
            reportActionFailure(purpose(), error);
        else
            ReportFailure(purpose(), error, audience);
        return false;
    }
}

bool run(const std::function<QString()> &purpose, FailureAudience audience, const std::function<void()> &handler)
{
    // The press of this event loop: a handler run inside another's joins its
    // press; one a modal window of a press runs opens a press of its own.
    const PressScope held;
    Press &press = held.press();
    PressRun run;
    // Work the person did not start stays his press's neither when it runs a
    // guarded handler of its own (a timer's read that resets a list whose
    // choice runs an action): only a person's press asks.
    const PressRun *first = press.FirstRun();
    run.user = audience == FailureAudience::User && (!first || first->user);
    const PressRunScope running(press, &run);
    // After a login again the action runs once more from its start, so that
    // what the person pressed is done (查询 queries, 保存 saves), on what he
    // chose; the writes whose answers were lost were settled before it runs
    // (tdm.h), so it sends only what is still to be sent.
    // What the login of this press settled belongs to its run again alone.
    const auto forgetSettled = qScopeGuard([&press, &run] {
        if (press.FirstRun() == &run && DM)
            DM->ForgetSettledWrites();
    });
    for (;;) {
        run.runAgain = false;
        run.undoBeforeRunAgain.clear();
        const bool ran = runOnce(purpose, audience, handler);
        // A failure the handler kept to itself (a helper that logged it and
        // answered false) asks when the action ends.
        if (run.user && run.metLostConnection && !run.asked)
            OfferLogInAgain();
        if (!run.runAgain)
            return ran;
        run.metLostConnection = false;
        run.asked = false;
        press.StartAgain(run);
        // What the first run left to be made anew (a window opened without its rows) goes first.
        const QList<std::function<void()>> undo = std::exchange(run.undoBeforeRunAgain, {});
        for (const std::function<void()> &each : undo)
            runOnce(purpose, audience, each);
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

bool OfferLogInAgain(const std::exception &error)
{
    return FailedForLostConnection(error) && OfferLogInAgain();
}

void StopIfLostConnection()
{
    if (!ActionMetLostConnection())
        return;
    // Asks unless this action asked already; after 是 the guard runs the action again from its start.
    OfferLogInAgain();
    AbortAction();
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

void InstallLastGuard()
{
    GuardedApplication::SetEscapeHandler(&reportEscape);
}

void RemoveLastGuard()
{
    GuardedApplication::SetEscapeHandler({});
}

} // namespace zelkor::client
