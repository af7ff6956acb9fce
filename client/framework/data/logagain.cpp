// The road back after a lost connection or session.
#include "client/framework/data/logagain.h"

#include "client/framework/data/globals.h"
#include "client/framework/data/tdm.h"
#include "common/messagebox.h"

#include <QApplication>
#include <QScopedValueRollback>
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

// A press outside the guard (a handler a modal window runs of itself) that
// asked: no second question until it has ended (its event handled, back in
// the event loop).
bool &askedOutsidePress()
{
    static bool asked = false;
    return asked;
}

bool quietNow()
{
    const Press *press = Press::Running();
    return press && press->Quiet();
}

} // namespace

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
    Press *press = Press::Running();
    PressRun *run = press ? press->CurrentRun() : nullptr;
    NoteLostConnection();
    // Work the user did not start asks nothing; outside any action only a
    // window the user works in (a modal one) asks.
    if (run ? !run->user : !QApplication::activeModalWidget())
        return false;
    if (!logInAgainHandler())
        return false;
    static bool asking = false;
    if (asking)
        return true;
    // Once per press: the actions it runs inside its own handler count the
    // answer as theirs. The press that opened this window does not: the
    // answer belongs to the press that asked, and the next press asks again.
    if (run && press->AsksNoMore())
        return true;
    if (!run && askedOutsidePress())
        return true;
    const QScopedValueRollback<bool> askingNow(asking, true);
    if (run) {
        press->MarkAsked();
    } else {
        askedOutsidePress() = true;
        QTimer::singleShot(0, [] { askedOutsidePress() = false; });
    }
    if (ShowQuestion(LogInAgainQuestion()) && logInAgainHandler()() && run)
        run->runAgain = true;
    return true;
}

void NoteLostConnection()
{
    if (quietNow())
        return;
    if (Press *press = Press::Running())
        press->NoteLostConnection();
}

QuietAboutLostConnection::QuietAboutLostConnection()
{
    ++m_press.press().m_quiet;
}

QuietAboutLostConnection::~QuietAboutLostConnection()
{
    --m_press.press().m_quiet;
}

bool UserPressRunning()
{
    const Press *press = Press::Running();
    return press && press->User();
}

void UndoBeforeRunAgain(std::function<void()> undo)
{
    if (Press *press = Press::Running(); press && press->CurrentRun())
        press->CurrentRun()->undoBeforeRunAgain.prepend(std::move(undo));
}

bool RunningAgain()
{
    const Press *press = Press::Running();
    return press && press->RunningAgain();
}

void NoteWriteSent()
{
    for (Press *each : Press::Earlier())
        each->NoteWindowWrote();
}

bool ActionMetLostConnection()
{
    const Press *press = Press::Running();
    const PressRun *run = press ? press->CurrentRun() : nullptr;
    return run && run->metLostConnection;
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
