// A press, as the action guard holds it.
#include "client/framework/data/press.h"

#include <QThread>

namespace zelkor::client {

namespace {

// The guard's stack of open presses, the first pressed first. A press opened
// in a modal window's event loop lies above the press that opened the window;
// each ends before the one below it does.
QList<Press *> &openPresses()
{
    static QList<Press *> presses;
    return presses;
}

int runningLoop()
{
    return QThread::currentThread()->loopLevel();
}

} // namespace

Press *Press::Running()
{
    const QList<Press *> &presses = openPresses();
    if (presses.isEmpty())
        return nullptr;
    Press *top = presses.last();
    return top->m_loop == runningLoop() ? top : nullptr;
}

QList<Press *> Press::Earlier()
{
    QList<Press *> earlier;
    const int loop = runningLoop();
    for (Press *each : std::as_const(openPresses())) {
        if (each->m_loop < loop)
            earlier.append(each);
    }
    return earlier;
}

bool Press::AsksNoMore() const
{
    if (m_windowWrote)
        return true;
    for (const PressRun *each : m_runs) {
        if (each->asked)
            return true;
    }
    return false;
}

void Press::MarkAsked()
{
    for (PressRun *each : std::as_const(m_runs))
        each->asked = true;
}

void Press::NoteLostConnection()
{
    for (PressRun *each : std::as_const(m_runs))
        each->metLostConnection = true;
}

bool Press::RunningAgain() const
{
    for (const PressRun *each : m_runs) {
        if (each->again)
            return true;
    }
    return false;
}

void Press::StartAgain(PressRun &run)
{
    run.again = true;
    m_windowsOpened = run.windowsBefore;
}

PressScope::PressScope()
{
    m_press = Press::Running();
    if (m_press)
        return;
    m_press = &m_own.emplace();
    m_press->m_loop = runningLoop();
    openPresses().append(m_press);
}

PressScope::~PressScope()
{
    if (m_own)
        openPresses().removeOne(&*m_own);
}

PressRunScope::PressRunScope(Press &press, PressRun *run) : m_press(press)
{
    if (press.m_runs.isEmpty()) {
        press.m_kept.clear();
        press.m_windowWrote = false;
        press.m_windowsOpened = 0;
    }
    run->windowsBefore = press.m_windowsOpened;
    press.m_runs.append(run);
}

PressRunScope::~PressRunScope()
{
    m_press.m_runs.removeLast();
}

} // namespace zelkor::client
