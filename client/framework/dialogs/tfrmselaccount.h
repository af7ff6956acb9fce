#pragma once
// TFrmSelAccount: chooses the application server and the account set. The
// account list is fetched from the server on every drop-down, the choice can
// be tested, and confirming tests it once more and stores server, port and
// account in the settings. Its calls point the data module's channel at the
// dialog's server; the login dialog points it back before its own calls.

#include "common/tzkrform.h"

#include <exception>

class QComboBox;
class QLineEdit;
class QPushButton;

namespace zelkor::client {

class DropDownCombo;

class TFrmSelAccount : public TZKRForm
{
    Q_OBJECT
public:
    explicit TFrmSelAccount(QWidget *parent = nullptr);
    ~TFrmSelAccount() override;

    static constexpr int kDefaultPort = 9098;
    // The port a text names; kDefaultPort for a text that is not a port number.
    static quint16 PortOf(const QString &text);

    QComboBox *CB_AppServer = nullptr;
    QLineEdit *E_Port = nullptr;
    DropDownCombo *CB_AccountList = nullptr;
    QPushButton *Btn_TestDB = nullptr;
    QPushButton *btn_OK = nullptr;
    QPushButton *Btn_Close = nullptr;

    // False, after a warning, when the server address or the port is empty.
    bool CheckServerInput();
    // Refills the account combo from the server; false when nothing usable
    // came. A list that could not be read leaves the combo as it was.
    bool LoadAccountList();
    // The server could not be reached at all, as opposed to refusing the request.
    static bool ServerUnreachable(const std::exception &error);
    // The warning when the server at host:port cannot be reached.
    static QString UnreachableServerText(const QString &host, quint16 port);
    // Asks the server whether the chosen account can be used; false after a warning.
    bool TestConnection();
    void Btn_TestDBClick();
    void btn_OKClick();
    void Btn_CloseClick();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void FormCreate();
    // Closes the channel and points it at the dialog's server and port.
    void pointChannelAtInput();
};

} // namespace zelkor::client
