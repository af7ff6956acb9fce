// The dialog that chooses the server and the account set.
#include "client/framework/data/actionguard.h"
#include "client/framework/dialogs/tfrmselaccount.h"

#include "client/framework/controls/digitkeys.h"
#include "client/framework/controls/dropdowncombo.h"
#include "client/framework/data/failurereport.h"
#include "client/framework/data/globals.h"
#include "client/framework/data/tdm.h"
#include "client/framework/data/tpubvars.h"
#include "common/messagebox.h"
#include "common/msgform.h"
#include "platform/rpc/rpcerror.h"

#include <QApplication>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QSysInfo>
#include <QVBoxLayout>

#include <exception>
#include <optional>

namespace zelkor::client {

namespace {

// Lets the user name a server and port, pick one of that server's account sets and store the
// choice. The constructor builds the widgets and FormCreate fills them from PubVars. Fetching the
// list and testing an account both go through CheckServerInput and pointChannelAtInput before they
// call the login service, so the shared DM channel follows what the fields hold. Confirming runs
// the same test, then writes PubVars, saves it and accepts the dialog. An exception from a server
// call is logged and becomes a warning.
const QString kServerConnectFailed =
    QStringLiteral("连接服务器失败，请检查应用服务器是否已启动及\r\n\r\n服务器地址和端口配置是否正确！");

} // namespace

TFrmSelAccount::TFrmSelAccount(QWidget *parent)
    : TZKRForm(parent)
{
    setBorderStyle(BorderStyle::Dialog);
    setWindowTitle(QStringLiteral("配置服务器连接及选择帐套"));

    CB_AppServer = new QComboBox(this);
    CB_AppServer->setObjectName(QStringLiteral("CB_AppServer"));
    CB_AppServer->setEditable(true);
    // A typed address becomes an item only once it is confirmed and stored.
    CB_AppServer->setInsertPolicy(QComboBox::NoInsert);
    CB_AppServer->setToolTip(QStringLiteral("业务应用服务器所在机器的IP地址"));

    E_Port = new QLineEdit(this);
    E_Port->setObjectName(QStringLiteral("E_Port"));
    E_Port->setEnabled(false);
    // Without this registration eventFilter would not see the edit's key presses.
    E_Port->installEventFilter(this);

    CB_AccountList = new DropDownCombo(this);
    CB_AccountList->setObjectName(QStringLiteral("CB_AccountList"));
    CB_AccountList->setMaxVisibleItems(20);
    CB_AccountList->setToolTip(QStringLiteral("请选择要连接的帐套"));
    // The address and port are read when the callback runs, so an edit made since the last
    // drop-down needs no refresh step.
    CB_AccountList->setBeforeDropDown([this] { return LoadAccountList(); });

    Btn_TestDB = new QPushButton(QStringLiteral("连接测试"), this);
    btn_OK = new QPushButton(QStringLiteral("确认(&S)"), this);
    Btn_Close = new QPushButton(QStringLiteral("取消(&C)"), this);
    connect(Btn_TestDB, &QPushButton::clicked, this, Guarded(this, &TFrmSelAccount::Btn_TestDBClick));
    connect(btn_OK, &QPushButton::clicked, this, Guarded(this, &TFrmSelAccount::btn_OKClick));
    connect(Btn_Close, &QPushButton::clicked, this, Guarded(this, &TFrmSelAccount::Btn_CloseClick));

    auto *fields = new QGridLayout;
    fields->setContentsMargins(24, 20, 24, 12);
    fields->setHorizontalSpacing(8);
    fields->setVerticalSpacing(12);
    fields->addWidget(new QLabel(QStringLiteral("服务器地址："), this), 0, 0);
    fields->addWidget(CB_AppServer, 0, 1);
    fields->addWidget(new QLabel(QStringLiteral("端口："), this), 0, 2);
    fields->addWidget(E_Port, 0, 3);
    fields->addWidget(new QLabel(QStringLiteral("选择帐套："), this), 1, 0);
    fields->addWidget(CB_AccountList, 1, 1, 1, 3);
    fields->setColumnStretch(1, 1);
    E_Port->setFixedWidth(64);
    auto *line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    auto *buttons = new QHBoxLayout;
    buttons->setContentsMargins(24, 4, 24, 16);
    buttons->addWidget(Btn_TestDB);
    buttons->addStretch();
    buttons->addWidget(btn_OK);
    buttons->addWidget(Btn_Close);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(fields);
    layout->addWidget(line);
    layout->addLayout(buttons);

    // FormCreate writes into the widgets, so it runs once they all exist. The size is fixed last,
    // at 440 wide and the height the finished layout asks for.
    FormCreate();
    resize(440, sizeHint().height());
    setFixedSize(size());
}

TFrmSelAccount::~TFrmSelAccount() = default;

// Surrounding spaces are ignored: " 8080 " gives 8080. Letters, an empty text, 0 and 70000 all
// give kDefaultPort; cut to 16 bits, 70000 would have become 4464.
quint16 TFrmSelAccount::PortOf(const QString &text)
{
    bool ok = false;
    const int port = text.trimmed().toInt(&ok);
    // A number that is no port would be cut to 16 bits and reach another server.
    return ok && port > 0 && port <= 65535 ? quint16(port) : quint16(kDefaultPort);
}

void TFrmSelAccount::FormCreate()
{
    // The setting is one comma-separated string. Empty parts are skipped, so "a,,b" gives two
    // entries and an empty setting gives none, which leads to the two local entries below.
    const QStringList servers = PubVars->AppServerList.split(QLatin1Char(','), Qt::SkipEmptyParts);
    if (!servers.isEmpty()) {
        for (const QString &server : servers)
            CB_AppServer->addItem(server.trimmed());
    } else {
        CB_AppServer->addItems({QStringLiteral("127.0.0.1"), QSysInfo::machineHostName()});
    }
    // The combo is editable, so this sets the text even when the stored server is not among the
    // items.
    CB_AppServer->setCurrentText(PubVars->AppServer.isEmpty() ? QStringLiteral("127.0.0.1") : PubVars->AppServer);

    // A stored port of 0 counts as not set.
    E_Port->setText(PubVars->Port == 0 ? QString::number(kDefaultPort) : QString::number(PubVars->Port));

    // Only the stored name goes in, without asking the server, so opening the dialog needs no
    // connection. LoadAccountList replaces this single item.
    if (!PubVars->AccountName.isEmpty()) {
        CB_AccountList->addItem(PubVars->AccountName);
        CB_AccountList->setCurrentIndex(0);
    }
}

// Returning true swallows the key before the edit handles it; all other events go on to the base
// class.
bool TFrmSelAccount::eventFilter(QObject *watched, QEvent *event)
{
    // Only digits, Backspace, Tab, Enter and Escape reach the port edit.
    if (watched == E_Port && event->type() == QEvent::KeyPress && !DigitKeyAllowed(static_cast<QKeyEvent *>(event), false))
        return true;
    return TZKRForm::eventFilter(watched, event);
}

// Only emptiness is checked, and the field at fault gets the focus. A port text that is no number
// passes here and becomes kDefaultPort in PortOf.
bool TFrmSelAccount::CheckServerInput()
{
    if (CB_AppServer->currentText().trimmed().isEmpty()) {
        ShowWarning(QStringLiteral("请输入或选择服务器地址！"));
        CB_AppServer->setFocus();
        return false;
    }
    if (E_Port->text().trimmed().isEmpty()) {
        ShowWarning(QStringLiteral("请输入服务器通讯端口号！"));
        E_Port->setFocus();
        return false;
    }
    return true;
}

// An active channel is closed before the server changes. Callers run CheckServerInput first, so
// the host is not empty.
void TFrmSelAccount::pointChannelAtInput()
{
    if (DM->ChannelActive())
        DM->DeactivateChannel();
    DM->SetServer(CB_AppServer->currentText().trimmed(), PortOf(E_Port->text()));
}

// There are three endings after the input check: an exception keeps the combo's items, a reply of
// false empties them, and a list replaces them.
bool TFrmSelAccount::LoadAccountList()
{
    if (!CheckServerInput())
        return false;
    pointChannelAtInput();

    contract::AccountInfoArr accounts;
    bool listed = false;
    std::optional<QString> failure;
    {
        // The guard restores the cursor at the end of this block, also after an exception, so the
        // messages below appear without the wait cursor.
        QApplication::setOverrideCursor(Qt::WaitCursor);
        const auto restoreCursor = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
        try {
            listed = DM->LoginService().GetAccountList(accounts);
        } catch (const std::exception &e) {
            ReportFailure(QStringLiteral("读取应用服务器的账套列表"), e, FailureAudience::Log);
            failure = ServerUnreachable(e) ? UnreachableServerText(DM->Host(), DM->Port())
                                           : QStringLiteral("连接应用服务器失败，请检查服务器地址和端口是否正确！");
        }
    }
    // A list that could not be read changes nothing: the account chosen before stays.
    if (failure) {
        ShowWarning(*failure);
        return false;
    }
    // Read before clear() wipes it. If the new list lacks this name, findText gives -1 and no
    // account is selected.
    const QString current = CB_AccountList->currentText();
    CB_AccountList->clear();
    if (!listed) {
        ShowMsg(QStringLiteral("应用服务器无有效账套，请检查账套列表有效性！"), 1);
        return false;
    }
    for (int i = 0; i < accounts.Count(); ++i)
        CB_AccountList->addItem(accounts.Items(i).AccountName);
    // The account chosen before stays chosen when the server still offers it.
    CB_AccountList->setCurrentIndex(CB_AccountList->findText(current));
    return true;
}

bool TFrmSelAccount::ServerUnreachable(const std::exception &error)
{
    // The pointer cast gives null for any other exception type, so such errors count as not
    // unreachable, as do RpcErrors of other kinds.
    const auto *rpc = dynamic_cast<const rpc::RpcError *>(&error);
    return rpc && (rpc->kind() == rpc::RpcError::Kind::NoConnection || rpc->kind() == rpc::RpcError::Kind::Timeout);
}

QString TFrmSelAccount::UnreachableServerText(const QString &host, quint16 port)
{
    return QStringLiteral("无法连接应用服务器 %1:%2，请确认应用服务器已启动后再试，或修改服务器地址和端口！")
        .arg(host)
        .arg(port);
}

bool TFrmSelAccount::TestConnection()
{
    if (!CheckServerInput())
        return false;
    QString message;
    bool usable = false;
    // Tells a call that threw from a reply of no: the first shows the fixed connection text, the
    // second the message that came with the reply.
    bool called = false;
    {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        const auto restoreCursor = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
        try {
            // Inside the try, so an exception while switching the channel is also reported as a
            // failed connection.
            pointChannelAtInput();
            usable = DM->LoginService().CheckConnect(CB_AccountList->currentText(), message);
            called = true;
        } catch (const std::exception &e) {
            ReportFailure(QStringLiteral("测试账套连接"), e, FailureAudience::Log);
            called = false;
        }
    }
    if (!called) {
        ShowWarning(kServerConnectFailed);
        return false;
    }
    if (!usable)
        ShowWarning(message);
    return usable;
}

void TFrmSelAccount::Btn_TestDBClick()
{
    if (TestConnection())
        ShowInfo(QStringLiteral("测试连接服务器账套成功！"));
}

// Nothing is stored unless the server and account pass the test at this moment, whatever an
// earlier test said.
void TFrmSelAccount::btn_OKClick()
{
    if (!TestConnection())
        return;
    const QString server = CB_AppServer->currentText().trimmed();
    PubVars->AppServer = server;
    // Only an address missing from the combo's items is appended: "a,b" and a typed "c" give
    // "a,b,c", and an empty setting gives "c" without a comma.
    if (CB_AppServer->findText(server) < 0) {
        PubVars->AppServerList = PubVars->AppServerList.isEmpty()
                                     ? server
                                     : PubVars->AppServerList + QLatin1Char(',') + server;
    }
    PubVars->Port = PortOf(E_Port->text());
    PubVars->AccountName = CB_AccountList->currentText();
    // If saving throws, the user is told and the dialog stays open, since accept() is not reached.
    try {
        PubVars->SaveSettings();
    } catch (const std::exception &e) {
        ReportFailure(QStringLiteral("保存账套设置"), e, FailureAudience::User);
        return;
    }
    accept();
}

void TFrmSelAccount::Btn_CloseClick()
{
    reject();
}

} // namespace zelkor::client
