#pragma once
// TFrmLogin: the login dialog. It points the data module's channel at the
// server and account of the settings, offers the operators of that account
// (fetched again on every drop-down), takes the password and logs in. Only a
// successful login closes it with Accepted; every refusal keeps it open for
// another try, and the exit action closes it with Rejected. The account
// dialog is reached from here.
//
// A login again after a lost connection (sameOperator) is for the operator
// whose windows stay open: he is chosen by his id, under the name the server
// gives him now when it can be read (another client may have renamed him).
// While the dialog is open no failure of its calls is the lost connection:
// it tells them in its own words and never asks to log in again.
//
// The dialog frees itself when it closes: create it with new, or use Execute.

#include "common/tzkrform.h"

#include <QStringList>

#include <optional>

class QAction;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStatusBar;

namespace zelkor::client {

class DropDownCombo;

class TFrmLogin : public TZKRForm
{
    Q_OBJECT
public:
    explicit TFrmLogin(QWidget *parent = nullptr, std::optional<int> sameOperator = std::nullopt);
    ~TFrmLogin() override;

    // Shows the dialog modally; true after a successful login.
    static bool Execute(QWidget *owner = nullptr, std::optional<int> sameOperator = std::nullopt);
    // The operator's name as the server gives it now; nothing when he is not
    // listed or the list cannot be read without connecting anew (the channel
    // is closed: the server may be away, and the question waits for no one).
    static std::optional<QString> NameOnServer(int operId);

    // major.minor.release of the program file's version stamp; nothing when it has none.
    static std::optional<QString> VersionOf(const QString &programFile);

    // Operators by name, with their ids in OperIDs at the same index.
    DropDownCombo *CB_UserName = nullptr;
    QStringList OperIDs;
    QLineEdit *E_UserPWD = nullptr;
    QCheckBox *CB_SavePWD = nullptr;
    // Panel 0 the server, panel 1 the account.
    QStatusBar *StatusBar1 = nullptr;
    QLabel *StatusPanels[2] = {nullptr, nullptr};

    QAction *ActLogin = nullptr;
    QAction *ActExit = nullptr;
    QAction *ActSelAccount = nullptr;
    QPushButton *Btn_Login = nullptr;
    QPushButton *Btn_Exit = nullptr;
    QPushButton *Btn_SelAccount = nullptr;

    // Fetches the operator list of the account and rebuilds the combo.
    // Reloads the operator list from the server; false (with a notice) when it could not.
    bool LoadUserList();
    // The notice when the server at host:port cannot be reached.
    static QString UnreachableServerText(const QString &host, quint16 port);
    void ActLoginExecute();
    void ActSelAccountExecute();
    void ActExitExecute();

    void done(int result) override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    // Enter in the password box logs in; elsewhere it moves on as in every window.
    void FormKeyPress(QKeyEvent *event) override;

private:
    void FormCreate();
    // The operator shown at the start: the one logging in again, else the one of the last login.
    void ShowStartOperator();
    void ShowServerPanels();
    // Fetches the operators into dtLoginUserList and the combo; the reason when it could not.
    std::optional<QString> FetchUserList();
    // Reads the operators into dtLoginUserList from the server the channel points at.
    static std::optional<QString> ReadOperators();
    // Gives the failures of the calls back to the lost connection's road, as before the dialog opened.
    void EndLoginOpen();
    int SelectedOperID() const;
    // The operator the combo names: a listed item, or a typed name, number or
    // 助记码 that fits exactly one operator. 0 when nobody fits (the server
    // says so); nothing when several do (the user was asked to choose).
    std::optional<int> ResolveOperID();

    std::optional<int> m_sameOperator;
    bool m_loginWasOpen = false;
    bool m_selectAfterClick = false;  // the operator box was entered by a click
    bool m_ownsLoginOpen = false;
};

} // namespace zelkor::client
