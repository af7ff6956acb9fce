// The login dialog.
#include "client/framework/data/actionguard.h"
#include "client/framework/dialogs/tfrmlogin.h"
#include "common/applicationtitle.h"

#include "client/framework/controls/dropdowncombo.h"
#include "client/framework/data/failurereport.h"
#include "client/framework/data/globals.h"
#include "client/framework/data/tdm.h"
#include "client/framework/data/toperdata.h"
#include "client/framework/dialogs/tfrmselaccount.h"
#include "client/framework/data/tpubvars.h"
#include "common/fileversion.h"
#include "common/messagebox.h"
#include "common/msgform.h"
#include "common/scrambler.h"
#include "common/uilook.h"
#include "contract/constants.h"
#include "platform/rpc/rpcerror.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProxyStyle>
#include <QPushButton>
#include <QScopeGuard>
#include <QStatusBar>
#include <QTimer>
#include <QVBoxLayout>

#include <exception>

namespace zelkor::client {

namespace {

const QString kConnectFailed =
    QStringLiteral("连接服务器失败，请检查应用服务器是否已启动及\r\n\r\n服务器地址和端口配置是否正确！");

// The password edit echoes '*' whatever the style would draw.
class LoginPasswordStyle : public QProxyStyle
{
public:
    int styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                  QStyleHintReturn *returnData) const override
    {
        if (hint == SH_LineEdit_PasswordCharacter)
            return '*';
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

// Points the channel at the server of the settings: the account dialog may
// have pointed it elsewhere for its own calls.
void pointChannelAtSettings()
{
    DM->SetServer(PubVars->AppServer.trimmed(), TFrmSelAccount::PortOf(QString::number(PubVars->Port)));
}

// The name of the operator shown before the list is read: the one whose
// windows stay open by the name he logged in with, else the last login's.
QString rememberedName(int operId, bool sameOperator)
{
    if (sameOperator && OperData && OperData->OperID == operId)
        return OperData->OperName;
    return PubVars->DefaultUserID == operId ? PubVars->DefaultUserName : QString();
}

} // namespace

TFrmLogin::TFrmLogin(QWidget *parent, std::optional<int> sameOperator)
    : TZKRForm(parent), m_sameOperator(sameOperator)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setBorderStyle(BorderStyle::Dialog);
    setWindowTitle(QStringLiteral("登录系统"));

    auto *banner = new QLabel(QStringLiteral("Zelkor客户关系管理软件"), this);
    banner->setFont(HeiFont(20, true));
    banner->setAlignment(Qt::AlignCenter);
    banner->setContentsMargins(0, 18, 0, 0);

    auto *userLabel = new QLabel(QStringLiteral("操作员："), this);
    CB_UserName = new DropDownCombo(this);
    CB_UserName->setObjectName(QStringLiteral("CB_UserName"));
    CB_UserName->setEditable(true);
    CB_UserName->setInsertPolicy(QComboBox::NoInsert);
    CB_UserName->setMaxVisibleItems(20);
    CB_UserName->setToolTip(QStringLiteral("请输入操作员编号或从下拉列表框中选择操作员"));
    // The list opens only over a fresh load: a failed one has said why.
    CB_UserName->setBeforeDropDown([this] { return LoadUserList(); });
    userLabel->setBuddy(CB_UserName);

    auto *pwdLabel = new QLabel(QStringLiteral("密  码："), this);
    E_UserPWD = new QLineEdit(this);
    E_UserPWD->setObjectName(QStringLiteral("E_UserPWD"));
    // The dialog owns the style; the edit, created first, is freed before it.
    auto *passwordStyle = new LoginPasswordStyle;
    passwordStyle->setParent(this);
    E_UserPWD->setStyle(passwordStyle);
    E_UserPWD->setEchoMode(QLineEdit::Password);
    E_UserPWD->setToolTip(
        QStringLiteral("请输入用户密码（区分大小写，如提示密码错误请检查是否打开了Caps Lock键）"));
    pwdLabel->setBuddy(E_UserPWD);

    CB_SavePWD = new QCheckBox(QStringLiteral("记住密码    "), this);
    CB_SavePWD->setObjectName(QStringLiteral("CB_SavePWD"));
    CB_SavePWD->setToolTip(QStringLiteral("记住密码后，下次不用输入密码"));

    const auto makeAction = [this](const QString &text, const QKeySequence &shortcut, void (TFrmLogin::*handler)()) {
        auto *action = new QAction(text, this);
        action->setShortcut(shortcut);
        action->setShortcutContext(Qt::WindowShortcut);
        addAction(action);
        connect(action, &QAction::triggered, this, Guarded(this, handler));
        return action;
    };
    ActLogin = makeAction(QStringLiteral("登录(&O)"), QKeySequence(Qt::CTRL | Qt::Key_O), &TFrmLogin::ActLoginExecute);
    ActExit = makeAction(QStringLiteral("退出(&X)"), QKeySequence(Qt::CTRL | Qt::Key_X), &TFrmLogin::ActExitExecute);
    ActSelAccount = makeAction(QStringLiteral("帐套(&S)"), QKeySequence(Qt::CTRL | Qt::Key_S),
                               &TFrmLogin::ActSelAccountExecute);
    ActSelAccount->setToolTip(QStringLiteral("配置服务器连接及选择帐套"));
    const auto makeButton = [this](QAction *action) {
        auto *button = new QPushButton(action->text(), this);
        button->setToolTip(action->toolTip());
        connect(button, &QPushButton::clicked, action, &QAction::trigger);
        return button;
    };
    Btn_Login = makeButton(ActLogin);
    Btn_Exit = makeButton(ActExit);
    Btn_SelAccount = makeButton(ActSelAccount);

    StatusBar1 = new QStatusBar(this);
    StatusBar1->setSizeGripEnabled(false);
    for (QLabel *&panel : StatusPanels)
        panel = new QLabel(this);
    StatusPanels[0]->setFixedWidth(195);
    StatusBar1->addWidget(StatusPanels[0]);
    StatusBar1->addWidget(StatusPanels[1], 1);

    auto *fields = new QGridLayout;
    fields->setContentsMargins(40, 16, 40, 8);
    fields->setHorizontalSpacing(8);
    fields->setVerticalSpacing(12);
    fields->addWidget(userLabel, 0, 0);
    fields->addWidget(CB_UserName, 0, 1);
    fields->addWidget(pwdLabel, 1, 0);
    fields->addWidget(E_UserPWD, 1, 1);
    fields->addWidget(CB_SavePWD, 2, 1);
    auto *buttons = new QHBoxLayout;
    buttons->setContentsMargins(24, 4, 24, 12);
    buttons->addWidget(Btn_SelAccount);
    buttons->addStretch();
    buttons->addWidget(Btn_Login);
    buttons->addWidget(Btn_Exit);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(banner);
    layout->addLayout(fields);
    layout->addLayout(buttons);
    layout->addWidget(StatusBar1);
    setTabOrder(CB_UserName, E_UserPWD);
    setTabOrder(E_UserPWD, CB_SavePWD);
    setTabOrder(CB_SavePWD, Btn_Login);

    // The dialog's short cuts win over the edits' own (Ctrl+X would cut).
    for (QWidget *editor : {static_cast<QWidget *>(CB_UserName), static_cast<QWidget *>(CB_UserName->lineEdit()),
                            static_cast<QWidget *>(E_UserPWD)})
        editor->installEventFilter(this);

    FormCreate();
    resize(400, sizeHint().height());
    setFixedSize(size());
}

TFrmLogin::~TFrmLogin()
{
    EndLoginOpen();
}

bool TFrmLogin::Execute(QWidget *owner, std::optional<int> sameOperator)
{
    auto *dialog = new TFrmLogin(owner, sameOperator);
    return dialog->exec() == QDialog::Accepted;
}

void TFrmLogin::done(int result)
{
    // What follows a login (the operator's record, his rights) is the main window's again.
    EndLoginOpen();
    TZKRForm::done(result);
}

void TFrmLogin::EndLoginOpen()
{
    if (!m_ownsLoginOpen || !DM)
        return;
    m_ownsLoginOpen = false;
    DM->SetLoginOpen(m_loginWasOpen);
}

std::optional<QString> TFrmLogin::VersionOf(const QString &programFile)
{
    int major = 0, minor = 0, release = 0, build = 0;
    if (!GetFileVersion(programFile, major, minor, release, build))
        return std::nullopt;
    return QStringLiteral("%1.%2.%3").arg(major).arg(minor).arg(release);
}

void TFrmLogin::FormCreate()
{
    SetApplicationTitle(QStringLiteral("Zelkor客户关系管理软件"));
    if (const auto version = VersionOf(QCoreApplication::applicationFilePath())) {
        ClientVersion = *version;
        setWindowTitle(QStringLiteral("登录Zelkor客户关系管理软件") + QStringLiteral(" V") + ClientVersion);
    } else {
        ClientVersion = QStringLiteral("1.0.0");
    }

    // Until this dialog succeeds the channel's failures are its own to report,
    // also when it runs again for a change of operator or after a lost connection.
    DM->SetLoggedIn(false);
    m_loginWasOpen = DM->LoginOpen();
    m_ownsLoginOpen = true;
    DM->SetLoginOpen(true);
    pointChannelAtSettings();
    DM->SetWaits(TDM::kLoginWaitMs);

    ShowServerPanels();
    ShowStartOperator();

    CB_SavePWD->setChecked(PubVars->SavePWD);
    // The remembered password is the last login's operator's.
    const bool rememberedOperator = !m_sameOperator || *m_sameOperator == PubVars->DefaultUserID;
    if (CB_SavePWD->isChecked() && rememberedOperator && !PubVars->DefaultUserPwd.trimmed().isEmpty()) {
        // A damaged stored value leaves the edit empty rather than showing garbage.
        E_UserPWD->setText(UnscrambleText(PubVars->DefaultUserPwd.trimmed()).value_or(QString()));
    }
}

bool TFrmLogin::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FocusIn && (watched == CB_UserName || watched == CB_UserName->lineEdit())) {
        // Entering the box selects the operator it shows, so that typing replaces him.
        // A click that enters it selects him once the click is over (the press
        // itself puts the cursor where it lands); a drag keeps what it chose.
        if (static_cast<QFocusEvent *>(event)->reason() == Qt::MouseFocusReason)
            m_selectAfterClick = true;
        else
            CB_UserName->lineEdit()->selectAll();
    }
    if (watched == CB_UserName->lineEdit() && event->type() == QEvent::FocusOut)
        m_selectAfterClick = false;
    if (watched == CB_UserName->lineEdit() && event->type() == QEvent::MouseButtonRelease && m_selectAfterClick) {
        m_selectAfterClick = false;
        QTimer::singleShot(0, CB_UserName->lineEdit(), [edit = CB_UserName->lineEdit()] {
            if (!edit->hasSelectedText())
                edit->selectAll();
        });
    }
    if (event->type() == QEvent::ShortcutOverride) {
        const QKeySequence pressed(static_cast<QKeyEvent *>(event)->keyCombination());
        for (const QAction *action : {ActLogin, ActExit, ActSelAccount}) {
            // Left unaccepted, the key goes on to the action's short cut.
            if (action->shortcut() == pressed)
                return true;
        }
    }
    return TZKRForm::eventFilter(watched, event);
}

void TFrmLogin::FormKeyPress(QKeyEvent *event)
{
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && !(event->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier)) && focusWidget() == E_UserPWD) {
        ActLogin->trigger();
        return;
    }
    TZKRForm::FormKeyPress(event);
}

void TFrmLogin::ShowStartOperator()
{
    const int operId = m_sameOperator.value_or(PubVars->DefaultUserID);
    if (operId == 0)
        return;
    CB_UserName->addItem(rememberedName(operId, m_sameOperator.has_value()));
    OperIDs = QStringList{QString::number(operId)};
    CB_UserName->setCurrentIndex(0);
    // A login again reads the list at once, so that the operator shows by his
    // name of now; a server still away leaves the remembered name (and says
    // why at 登录), the id is the same.
    if (m_sameOperator)
        FetchUserList();
}

void TFrmLogin::ShowServerPanels()
{
    StatusPanels[0]->setText(QStringLiteral(" 应用服务器：") + PubVars->AppServer);
    StatusPanels[1]->setText(QStringLiteral(" 连接账套：") + PubVars->AccountName);
}

bool TFrmLogin::LoadUserList()
{
    if (const std::optional<QString> failure = FetchUserList()) {
        ShowMsg(*failure, 1);
        return false;
    }
    return true;
}

std::optional<QString> TFrmLogin::ReadOperators()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const auto restoreCursor = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
    try {
        QString message;
        const QByteArray stream = DM->LoginService().GetUserList(contract::AKey, PubVars->AccountName, message);
        if (!message.isEmpty())
            return message;
        DM->dtLoginUserList->loadFromStream(stream);
    } catch (const rpc::RpcError &error) {
        ReportFailure(QStringLiteral("读取操作员列表"), error, FailureAudience::Log);
        return TFrmSelAccount::ServerUnreachable(error)
                   ? UnreachableServerText(DM->Host(), DM->Port())
                   : QStringLiteral("连接默认账套数据库获取用户列表失败，请重新设置账套连接信息！");
    } catch (const std::exception &error) {
        ReportFailure(QStringLiteral("读取操作员列表"), error, FailureAudience::Log);
        return QStringLiteral("连接默认账套数据库获取用户列表失败，请重新设置账套连接信息！");
    }
    return std::nullopt;
}

std::optional<QString> TFrmLogin::NameOnServer(int operId)
{
    if (!DM || !DM->ChannelActive() || ReadOperators())
        return std::nullopt;
    const data::MemTable &users = *DM->dtLoginUserList;
    const int idField = users.fieldIndex(QStringLiteral("OPERID"));
    const int nameField = users.fieldIndex(QStringLiteral("OPERNAME"));
    for (int row = 0; row < users.rowCount(); ++row) {
        if (users.value(row, idField).toInt() == operId)
            return users.value(row, nameField).toString();
    }
    return std::nullopt;
}

std::optional<QString> TFrmLogin::FetchUserList()
{
    pointChannelAtSettings();
    if (std::optional<QString> failure = ReadOperators())
        return failure;

    // The list is rebuilt under the user's eyes: an operator he chose stays
    // chosen by his id (another client may have renamed him meanwhile), a
    // text he typed stays typed.
    const QString typed = CB_UserName->currentText();
    const int chosen = CB_UserName->currentIndex();
    const bool picked = chosen >= 0 && chosen < OperIDs.size() && CB_UserName->itemText(chosen) == typed;
    const QString chosenId = picked ? OperIDs.at(chosen) : QString();
    CB_UserName->clear();
    OperIDs.clear();
    data::MemTable &users = *DM->dtLoginUserList;
    const int idField = users.fieldIndex(QStringLiteral("OPERID"));
    const int nameField = users.fieldIndex(QStringLiteral("OPERNAME"));
    for (int row = 0; row < users.rowCount(); ++row) {
        OperIDs << users.value(row, idField).toString();
        CB_UserName->addItem(users.value(row, nameField).toString());
    }
    int keep = picked ? int(OperIDs.indexOf(chosenId)) : -1;
    if (keep < 0)
        keep = CB_UserName->findText(typed);
    CB_UserName->setCurrentIndex(keep);
    if (keep < 0)
        CB_UserName->setEditText(typed);
    return std::nullopt;
}

QString TFrmLogin::UnreachableServerText(const QString &host, quint16 port)
{
    return QStringLiteral("无法连接应用服务器 %1:%2，请确认服务器已启动，或点击「帐套」重新设置服务器地址和端口！")
        .arg(host)
        .arg(port);
}

int TFrmLogin::SelectedOperID() const
{
    const QString text = CB_UserName->currentText();
    int index = CB_UserName->currentIndex();
    if (index < 0 || CB_UserName->itemText(index) != text)
        index = CB_UserName->findText(text);
    if (index < 0 || index >= OperIDs.size())
        return 0;
    return OperIDs.at(index).toInt();
}

std::optional<int> TFrmLogin::ResolveOperID()
{
    if (const int listed = SelectedOperID())
        return listed;
    // Typed rather than picked: the list may hold only the last operator, so
    // it is fetched afresh. A failed fetch leaves the refusal to the login.
    const QString typed = CB_UserName->currentText().trimmed();
    if (FetchUserList())
        return 0;
    const data::MemTable &users = *DM->dtLoginUserList;
    const int idField = users.fieldIndex(QStringLiteral("OPERID"));
    // A name fits before a number, a number before a 助记码; letters in any case.
    const struct {
        const char *field;
        Qt::CaseSensitivity cs;
    } ways[] = {{"OPERNAME", Qt::CaseSensitive}, {"OPERNO", Qt::CaseInsensitive}, {"OPERPYM", Qt::CaseInsensitive}};
    for (const auto &way : ways) {
        const int field = users.fieldIndex(QLatin1String(way.field));
        if (field < 0)
            continue;
        QList<int> fits;
        for (int row = 0; row < users.rowCount(); ++row) {
            if (users.value(row, field).toString().trimmed().compare(typed, way.cs) == 0)
                fits << users.value(row, idField).toInt();
        }
        if (fits.size() > 1) {
            CB_UserName->setFocus();
            ShowMsg(QStringLiteral("有多个操作员与「%1」相符，请从下拉列表中选择操作员！").arg(typed), 1);
            return std::nullopt;
        }
        if (fits.size() == 1) {
            // The combo shows whom the login is for.
            CB_UserName->setCurrentIndex(int(OperIDs.indexOf(QString::number(fits.front()))));
            return fits.front();
        }
    }
    return 0;
}

void TFrmLogin::ActLoginExecute()
{
    if (CB_UserName->currentText().trimmed().isEmpty()) {
        CB_UserName->setFocus();
        ShowMsg(QStringLiteral("请选择或输入的操作员！"), 1);
        return;
    }
    const std::optional<int> resolved = ResolveOperID();
    if (!resolved)
        return;
    const int operId = *resolved;
    const QString password = E_UserPWD->text().trimmed();

    contract::TOperInfo info;
    bool success = false;
    bool called = false;
    {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        const auto restoreCursor = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
        try {
            pointChannelAtSettings();
            DM->ActivateChannel();
            DM->LoginService().Login(PubVars->AccountName, operId, password, ClientVersion, info, success);
            called = true;
        } catch (const std::exception &e) {
            ReportFailure(QStringLiteral("登录"), e, FailureAudience::Log);
            called = false;
        }
    }
    // Every message waits until the call has returned and the cursor is back.
    if (!called) {
        ShowWarning(kConnectFailed);
        return;
    }
    DM->SetLoginOperInfo(info);
    if (!success) {
        ShowWarning(info.LogMsg);
        if (CB_UserName->currentText().isEmpty())
            CB_UserName->setFocus();
        else
            E_UserPWD->setFocus();
        return;
    }

    // What a lost connection left in doubt is settled before anything else is sent.
    if (!DM->SettleWritesInDoubt(PubVars->AccountName, info.OperID)) {
        ShowWarning(kConnectFailed);
        return;
    }
    DM->SetLoggedIn(true);
    DM->SetWaits(TDM::kSessionWaitMs);
    PubVars->DefaultUserID = info.OperID;
    PubVars->DefaultUserName = info.OperName;
    PubVars->SavePWD = CB_SavePWD->isChecked();
    // The server gives the password in its stored, scrambled form: only that is kept.
    PubVars->DefaultUserPwd = PubVars->SavePWD ? info.OperPWD : QString();
    try {
        PubVars->SaveSettings();
    } catch (const std::exception &e) {
        // The operator is logged in all the same; only the remembered choices are lost.
        ReportFailure(QStringLiteral("保存登录设置"), e, FailureAudience::User);
    }
    accept();
}

void TFrmLogin::ActSelAccountExecute()
{
    {
        TFrmSelAccount dialog(this);
        if (dialog.exec() == QDialog::Accepted)
            ShowServerPanels();
    }
    CB_UserName->setFocus();
}

void TFrmLogin::ActExitExecute()
{
    reject();
}

} // namespace zelkor::client
