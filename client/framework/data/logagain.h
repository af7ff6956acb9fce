#pragma once
// The road back after a lost connection or session: the question put once per
// action the user started, the login again of the same operator, and the note
// that the action runs once more. The action guard (actionguard.h) holds the
// presses; the failure path (failurereport.h) takes the road without knowing the
// guard. The press itself, what it asked and what it chose, is press.h.

#include "client/framework/data/press.h"

#include <QObject>
#include <QString>

#include <functional>

namespace zelkor::client {

// Whether the press running now is one the user started (a question to log
// in again would be his).
bool UserPressRunning();

// How the client logs the same operator in again while windows stay open
// (registered by the main window); true after a successful login. The
// operator's name is the one the question names.
void SetLogInAgain(std::function<bool()> logInAgain, std::function<QString()> operatorName = {});
// After a failure: when it is the lost connection or session (or, without an
// error, when the client is in the disconnected state) and the user started
// the running action, asks once per action "与应用服务器的连接已断开，是否以操作员
// 「X」重新登录？（已打开的窗口将保留）" and logs in on 是; the running action
// then runs again when its handler has returned. True when the failure took
// this road (asked now or before in this action): the caller says nothing
// more. False, without a word, for background work and where no main window
// can log in. (actionguard.h has the overload that first asks whether an
// error is the lost connection.)
bool OfferLogInAgain();
// The question's text for the operator of the session that was lost.
QString LogInAgainQuestion();
// The one wording of that question, wherever the client asks it (the action
// road, the main window's 更换操作员 while disconnected): the open windows
// stay open, whatever the window asking.
QString LogInAgainQuestionFor(const QString &operatorName);
// Whether the running action met the lost connection (asked, or would have).
bool ActionMetLostConnection();
// A failure of the lost connection seen in the running press (the failure
// path notes each one it logs): a user's action that kept it to itself asks
// when it ends.
void NoteLostConnection();

// While it lives, the lost connection met by the running press asks nothing
// and is not noted for the press: what follows a window's close reads again
// what the window may have changed, and closing sends nothing the person
// pressed. Lists keep their rows, marked as not current. Outside every press
// it holds a press of its own open, quiet, that what runs through the guard
// meanwhile joins.
class QuietAboutLostConnection
{
public:
    QuietAboutLostConnection();
    ~QuietAboutLostConnection();
    QuietAboutLostConnection(const QuietAboutLostConnection &) = delete;
    QuietAboutLostConnection &operator=(const QuietAboutLostConnection &) = delete;

private:
    PressScope m_press;
};

// What the running press chose is kept under typed keys (press.h: ChoiceKey,
// KeptChoice, ChosenBefore).
// Whether the running press runs again after a login.
bool RunningAgain();
// What the running action left that its run again makes anew: a window it
// opened whose first read met the lost connection is closed before the run
// again opens it, so that it reads its rows and columns with the server. The
// undo runs only when the action runs again; outside an action, never.
void UndoBeforeRunAgain(std::function<void()> undo);
// A write is being sent: the presses whose windows are open now (an earlier
// loop's) wrote through them, so a later run of theirs does not open the
// window again over what it wrote. A write whose answer is lost is settled
// by the channel before the press runs again (tdm.h), never by the press.
void NoteWriteSent();

// Announces a login of the same operator while windows stayed open: windows
// whose rows a lost session left behind read them again.
class LoggedInAgainEvents : public QObject
{
    Q_OBJECT
public:
    static LoggedInAgainEvents &Instance();
    // Called by the main window after every login again of the same operator.
    void Announce() { emit loggedInAgain(); }

signals:
    void loggedInAgain();
};

} // namespace zelkor::client
