#pragma once
// The road back after a lost connection or session: the question put once per
// action the user started, the login again of the same operator, and the note
// that the action runs once more. The action guard (actionguard.h) keeps the
// frames; the failure path (failurereport.h) takes the road without knowing the
// guard.

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>

namespace zelkor::client {

// One running action (RunAction or RunBackground); nested ones stack up while
// a modal window that an action opened runs its own. The frames of one event
// loop are one press (a handler that runs another through the guard); a
// frame of a deeper loop is a later press, in a window the earlier one opened.
// A question answered belongs to the press that asked it.
struct ActionFrame {
    bool user = false;
    int loopLevel = 0;         // the event loop the press came from
    bool metLostConnection = false;
    bool asked = false;        // the question was put in this press
    bool runAgain = false;     // 是, and the login succeeded: the handler runs once more
    bool again = false;        // the handler runs once more now
    bool windowWrote = false;  // a window this press opened sent writes of its own
    // What the press chose (KeptChoice), kept in its first frame for a run again.
    QHash<QString, QVariant> kept;
    // What this run left that its run again makes anew (UndoBeforeRunAgain), latest first.
    QList<std::function<void()>> undoBeforeRunAgain;
};

// Puts a frame on the stack of running actions for its lifetime.
class ActionFrameScope
{
public:
    explicit ActionFrameScope(ActionFrame *frame);
    ~ActionFrameScope();
    ActionFrameScope(const ActionFrameScope &) = delete;
    ActionFrameScope &operator=(const ActionFrameScope &) = delete;
};

// Whether the press running now is an action the user started (a question
// to log in again would be his).
bool UserPressRunning();
// The first frame of the press running now (the one the guard's run put on
// the stack last when none of this press came before it).
ActionFrame *FirstFrameOfPress();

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
// pressed. Lists keep their rows, marked as not current.
class QuietAboutLostConnection
{
public:
    QuietAboutLostConnection();
    ~QuietAboutLostConnection();
    QuietAboutLostConnection(const QuietAboutLostConnection &) = delete;
    QuietAboutLostConnection &operator=(const QuietAboutLostConnection &) = delete;
};

// What the running press chose, bound for its run again: the first run keeps
// now under name, a run again after the login gets that value back whatever
// the windows show by then (the keys of the rows to delete, a typed opinion).
// Outside an action: now.
QVariant KeptChoice(const QString &name, const QVariant &now);
// What the first run of the running press kept under name, when the press
// runs again now; null otherwise (the first run asks the person for it).
QVariant ChosenBefore(const QString &name);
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
