// The road back after a lost connection or session.
#include "client/framework/data/logagain.h"

#include "client/framework/data/globals.h"
#include "client/framework/data/tdm.h"
#include "common/messagebox.h"

#include <QApplication>
#include <QList>
#include <QScopedValueRollback>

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

ActionFrame *currentFrame()
{
    return frames().isEmpty() ? nullptr : frames().last();
}

} // namespace

ActionFrameScope::ActionFrameScope(ActionFrame *frame)
{
    frames().append(frame);
}

ActionFrameScope::~ActionFrameScope()
{
    frames().removeLast();
}

QString LogInAgainQuestion()
{
    const QString name = operatorNameOf() ? operatorNameOf()() : QString();
    return QStringLiteral("与应用服务器的连接已断开，是否以操作员「%1」重新登录？（当前窗口中的内容将保留）").arg(name);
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

void SetLogInAgain(std::function<bool()> logInAgain, std::function<QString()> operatorName)
{
    logInAgainHandler() = std::move(logInAgain);
    operatorNameOf() = std::move(operatorName);
}

} // namespace zelkor::client
