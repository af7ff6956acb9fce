#pragma once
// The whole client for the tests that sweep its windows: the real server in
// the test process, every module's windows registered as the program
// registers them, and the main window started and logged in as the program
// starts it (operator 1). The server can be stopped and started again under
// the client; ToldUser records what the user is told meanwhile.

#include "client/framework/testing/clientfixture.h"
#include "client/framework/testing/modaldriver.h"

#include <QDialog>
#include <QPointer>
#include <QTimer>
#include <QSet>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

class QAbstractButton;
class QAction;
class QWidget;

namespace zelkor {
class TMsgForm;
}

namespace zelkor::client {
class TFrmMainForm;
}

namespace zelkor::client::testing {

class PellardFixture
{
public:
    // seed writes the rows a test needs into the account before the client starts.
    explicit PellardFixture(const std::function<void(ClientFixture &)> &seed = {});
    ~PellardFixture();
    PellardFixture(const PellardFixture &) = delete;
    PellardFixture &operator=(const PellardFixture &) = delete;

    bool ok() const;
    ClientFixture &client() { return m_client; }
    TFrmMainForm &mainForm() { return *m_main; }

    // Every registered tabbed window's class (upper case).
    static QStringList TabClasses();
    // The same, and every registered modal window's class, as a sweep's
    // parameters: one test (one ctest entry) per window, so that a fault in
    // one window names it and the windows run side by side.
    static std::vector<std::string> TabParams(const QSet<QString> &except = {});
    static std::vector<std::string> ModalParams();
    // A window's class as a test's name (letters, digits and _ only).
    static std::string ParamName(const ::testing::TestParamInfo<std::string> &info);
    // Opens a registered tabbed window as the main window's menus do; the
    // window its new tab hosts, or null when none opened.
    QWidget *OpenTab(const QString &className);
    // Closes every tab but the workbench, as 关闭所有窗口 does.
    void CloseTabs();

    // The server's ports close under the client without a word to it (a
    // crash, a pulled cable); waits until the client shows it disconnected.
    void StopServer();
    // The server listens again on the same port and knows no session of before.
    void StartServer();
    // Both: the session the client logged in with is gone; waits until the
    // client shows it disconnected.
    void RestartServer();
    // Who the login dialog logs in from now on (operator 1 with the empty
    // password at first): the fixture stands in for the dialog and does what
    // its 登录 does, the main window the rest.
    void LoginDialogLogsIn(int operId, const QString &password);
    // The main window's login again of the same operator; true when logged in.
    bool LogInAgain();
    // From now on the program's own login dialog logs in, as the program
    // registers it: a test drives it as the person does.
    void UseTheLoginDialog();

private:
    bool logInAsTheDialogDoes();

    ClientFixture m_client;
    quint16 m_port = 0;
    int m_operId = 1;
    QString m_password;
    std::unique_ptr<TFrmMainForm> m_main;
};

// Presses the button that shows the action, as a person clicks it (a window's
// tool bar or the main window's); the action itself when none shows it.
void Press(QAction *action);
void Press(QAbstractButton *button);
// The window's own action whose caption reads caption (accelerator and
// blanks ignored), not one of a window it embeds; null when it has none.
QAction *OwnAction(QWidget *window, const QString &caption);

// What the user is told while it lives: message boxes (answered: a question
// Yes or No as answerYes says, any other box OK) and the corner notices that
// came up. Other modal windows go to the handler (without one they are rejected).
class ToldUser
{
public:
    explicit ToldUser(bool answerYes = false, std::function<void(QDialog *)> otherModal = {});
    ~ToldUser();
    ToldUser(const ToldUser &) = delete;
    ToldUser &operator=(const ToldUser &) = delete;

    // Every box so far, then every notice; handles what the running handler
    // left queued first, so that a box shown after it returns is counted too.
    QStringList texts();
    // The message boxes alone (questions, then the others).
    QStringList boxes();
    // The questions alone.
    QStringList questions();
    // The texts that hold a Latin letter (the channel's or the engine's words).
    QStringList english();
    // The question to log in again after a lost connection is answered so
    // (the other questions as answerYes says).
    void AnswerLogInAgain(bool yes);
    // The questions to log in again alone.
    QStringList logInQuestions();
    // The boxes other than questions shown before the first question to log in again.
    QStringList warningsBeforeLogInQuestion() const;
    // The corner notices on the screen (sliding in or shown, not on their way
    // out) whenever a question to log in again was put, but those shown before
    // this lived.
    QStringList noticesBesideLogInQuestions() const { return m_noticesBesideQuestion; }

private:
    void noteNotices();
    // Notes the notices beside a question to log in again; its answer when the test chose one.
    std::optional<bool> onQuestion(const QString &question);

    ModalDriver<QDialog> m_driver;
    QTimer m_timer;
    QList<QPointer<TMsgForm>> m_seen;
    QList<QPointer<TMsgForm>> m_before;
    QStringList m_notices;
    QStringList m_noticesBesideQuestion;
    std::optional<bool> m_logInAnswer;
    int m_warningsBeforeQuestion = -1;
};

// The keys (the first column) a query of the account answers, read on a
// connection of the test's own.
QList<int> KeysOf(ClientFixture &f, const QString &sql);

} // namespace zelkor::client::testing
