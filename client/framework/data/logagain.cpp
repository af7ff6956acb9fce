// The road back after a lost connection or session.
#include "client/framework/data/logagain.h"

#include "client/framework/data/globals.h"
#include "client/framework/data/tdm.h"
#include "common/messagebox.h"

#include <QApplication>
#include <QList>
#include <QScopedValueRollback>
#include <QThread>
#include <QTimer>

namespace zelkor::client {

namespace {

std::function<bool()> &logInAgainHandler()
{
    static std::function<bool()> handler;
    return handler;
}

std::function<QString()> &operatorNameOf()
{
    static std::function<QString()> name;
    return name;
}

QList<ActionFrame *> &frames()
{
    static QList<ActionFrame *> stack;
    return stack;
}

int currentLoopLevel()
{
    return QThread::currentThread()->loopLevel();
}

// The frames of the press running now: those of the current event loop. None
// while a window an earlier press opened runs a handler outside the guard.
QList<ActionFrame *> pressFrames()
{
    QList<ActionFrame *> press;
    const int level = currentLoopLevel();
    for (ActionFrame *each : std::as_const(frames())) {
        if (each->loopLevel == level)
            press.append(each);
    }
    return press;
}

ActionFrame *currentFrame()
{
    const QList<ActionFrame *> press = pressFrames();
    return press.isEmpty() ? nullptr : press.last();
}

// The first frame of the running press: what the press chose and wrote is kept there.
ActionFrame *firstPressFrame()
{
    const QList<ActionFrame *> press = pressFrames();
    return press.isEmpty() ? nullptr : press.first();
}

// The event loops whose press is quiet about the lost connection now.
QList<int> &quietLevels()
{
    static QList<int> levels;
    return levels;
}

bool quietNow()
{
    return quietLevels().contains(currentLoopLevel());
}

// A press outside the guard that asked: no second question until it has ended
// (its event handled, back in the event loop).
bool &askedOutsideFrames()
{
    static bool asked = false;
    return asked;
}

} // namespace

ActionFrameScope::ActionFrameScope(ActionFrame *frame)
{
    frame->loopLevel = currentLoopLevel();
    frames().append(frame);
}

ActionFrameScope::~ActionFrameScope()
{
    frames().removeLast();
}

QString LogInAgainQuestionFor(const QString &operatorName)
{
    return QStringLiteral("与应用服务器的连接已断开，是否以操作员「%1」重新登录？（已打开的窗口将保留）").arg(operatorName);
}

QString LogInAgainQuestion()
{
    const QString name = operatorNameOf() ? operatorNameOf()() : QString();
    return LogInAgainQuestionFor(name);
}

bool OfferLogInAgain()
{
    if (!DM || !DM->Disconnected())
        return false;
    if (quietNow())
        return true;
    const QList<ActionFrame *> press = pressFrames();
    ActionFrame *frame = press.isEmpty() ? nullptr : press.last();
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
    // Once per press: the actions it runs inside its own handler count the
    // answer as theirs. The press that opened this window does not: the
    // answer belongs to the press that asked, and the next press asks again.
    for (const ActionFrame *each : press) {
        if (each->asked || each->windowWrote)
            return true;
    }
    if (!frame && askedOutsideFrames())
        return true;
    const QScopedValueRollback<bool> askingNow(asking, true);
    for (ActionFrame *each : press)
        each->asked = true;
    if (!frame) {
        askedOutsideFrames() = true;
        QTimer::singleShot(0, [] { askedOutsideFrames() = false; });
    }
    if (ShowQuestion(LogInAgainQuestion()) && logInAgainHandler()() && frame)
        frame->runAgain = true;
    return true;
}

void NoteLostConnection()
{
    if (quietNow())
        return;
    for (ActionFrame *each : pressFrames())
        each->metLostConnection = true;
}

QuietAboutLostConnection::QuietAboutLostConnection()
{
    quietLevels().append(currentLoopLevel());
}

QuietAboutLostConnection::~QuietAboutLostConnection()
{
    quietLevels().removeLast();
}

bool UserPressRunning()
{
    const ActionFrame *first = firstPressFrame();
    return first && first->user;
}

ActionFrame *FirstFrameOfPress()
{
    return firstPressFrame();
}

QVariant KeptChoice(const QString &name, const QVariant &now)
{
    ActionFrame *first = firstPressFrame();
    if (!first)
        return now;
    if (RunningAgain() && first->kept.contains(name))
        return first->kept.value(name);
    first->kept.insert(name, now);
    return now;
}

QVariant ChosenBefore(const QString &name)
{
    const ActionFrame *first = firstPressFrame();
    return first && RunningAgain() ? first->kept.value(name) : QVariant();
}

void UndoBeforeRunAgain(std::function<void()> undo)
{
    if (ActionFrame *frame = currentFrame())
        frame->undoBeforeRunAgain.prepend(std::move(undo));
}

bool RunningAgain()
{
    for (const ActionFrame *each : pressFrames()) {
        if (each->again)
            return true;
    }
    return false;
}

void NoteWriteSent()
{
    const int level = currentLoopLevel();
    for (ActionFrame *each : std::as_const(frames())) {
        if (each->loopLevel < level)
            each->windowWrote = true;
    }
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

void SetLogInAgain(std::function<bool()> logInAgain, std::function<QString()> operatorName)
{
    logInAgainHandler() = std::move(logInAgain);
    operatorNameOf() = std::move(operatorName);
}

} // namespace zelkor::client
