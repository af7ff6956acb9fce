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
#include <QList>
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

// One running action (RunAction or RunBackground); nested ones stack up while
// a modal window that an action opened runs its own.
struct ActionFrame {
    bool user = false;
    bool metLostConnection = false;
    bool asked = false;        // the question was put in this action
    bool runAgain = false;     // 是, and the login succeeded: the handler runs once more
};

QList<ActionFrame *> &frames()
{
    static QList<ActionFrame *> stack;
    return stack;
}

class FrameScope
{
public:
    explicit FrameScope(ActionFrame *frame) { frames().append(frame); }
    ~FrameScope() { frames().removeLast(); }
    FrameScope(const FrameScope &) = delete;
    FrameScope &operator=(const FrameScope &) = delete;
};

ActionFrame *currentFrame()
{
    return frames().isEmpty() ? nullptr : frames().last();
}

void reportActionFailure(const QString &purpose, const std::exception &error)
{
    if (!FailedForLostConnection(error)) {
        ReportFailure(purpose, error, FailureAudience::User);
        return;
    }
    ReportFailure(purpose, error, FailureAudience::Log);
    OfferLogInAgain(error);
}

bool run(const std::function<QString()> &purpose, FailureAudience audience, const std::function<void()> &handler)
{
    ActionFrame frame;
    frame.user = audience == FailureAudience::User;
    const FrameScope scope(&frame);
    // After a login again the action runs once more from its start, so that
    // what the person pressed is done (查询 queries, 保存 saves).
    for (;;) {
        frame.runAgain = false;
        bool ran = false;
        try {
            handler();
            ran = true;
        } catch (const ActionAborted &) {
            // told already
        } catch (const std::exception &error) {
            if (audience == FailureAudience::User)
                reportActionFailure(purpose(), error);
            else
                ReportFailure(purpose(), error, audience);
        }
        // A failure the handler kept to itself (a helper that logged it and
        // answered false) asks when the action ends.
        if (frame.user && frame.metLostConnection && !frame.asked)
            OfferLogInAgain();
        if (!frame.runAgain)
            return ran;
        frame.metLostConnection = false;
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

QString LogInAgainQuestion()
{
    const QString name = OperData ? OperData->OperName : QString();
    return QStringLiteral("与应用服务器的连接已断开，是否以操作员「%1」重新登录？（当前窗口中的内容将保留）").arg(name);
}

bool OfferLogInAgain(const std::exception &error)
{
    return FailedForLostConnection(error) && OfferLogInAgain();
}

bool OfferLogInAgain()
{
    if (!DM || !DM->Disconnected())
        return false;
    ActionFrame *frame = currentFrame();
    NoteLostConnection();
    // Work the user did not start asks nothing; outside any action only a
    // window the user works in (a modal one) asks.
    if (frame ? !frame->user : !QApplication::activeModalWidget())
        return false;
    if (!logInAgainHandler())
        return false;
    static bool asking = false;
    if (asking)
        return true;
    // Once per action: the actions around it (a list's 增加 around its card's
    // 保存) count the answer as theirs.
    for (const ActionFrame *each : std::as_const(frames())) {
        if (each->asked)
            return true;
    }
    const QScopedValueRollback<bool> askingNow(asking, true);
    for (ActionFrame *each : std::as_const(frames()))
        each->asked = true;
    if (ShowQuestion(LogInAgainQuestion()) && logInAgainHandler()() && frame)
        frame->runAgain = true;
    // The outer actions go on with the connection back: they may ask again.
    if (DM && !DM->Disconnected()) {
        for (ActionFrame *each : std::as_const(frames())) {
            if (each != frame)
                each->asked = false;
        }
    }
    return true;
}

void StopIfLostConnection()
{
    if (!ActionMetLostConnection())
        return;
    // Asks unless this action asked already; after 是 the guard runs the action again from its start.
    OfferLogInAgain();
    AbortAction();
}

void NoteLostConnection()
{
    for (ActionFrame *each : std::as_const(frames()))
        each->metLostConnection = true;
}

bool ActionMetLostConnection()
{
    const ActionFrame *frame = currentFrame();
    return frame && frame->metLostConnection;
}

LoggedInAgainEvents &LoggedInAgainEvents::Instance()
{
    static LoggedInAgainEvents events;
    return events;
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
