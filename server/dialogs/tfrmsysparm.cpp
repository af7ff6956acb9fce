// The server's settings dialog.
#include "server/dialogs/tfrmsysparm.h"

#include "common/messagebox.h"
#include "server/core/accountdatabase.h"
#include "server/core/engineaccess.h"
#include "server/core/localaddress.h"
#include "server/core/servercore.h"
#include "server/dialogs/outcomebox.h"
#include "server/schema/accounttemplate.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QHostInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTabWidget>
#include <QTimeEdit>
#include <QTreeWidget>
#include <QUrl>
#include <QVBoxLayout>

namespace zelkor::server {

namespace {
// Shows the server's settings on three tabs and saves them through the core in one call. The page
// builders fill their widgets from the current settings; on OK the input is checked, a copy of the
// settings is overwritten with what the widgets hold, and the copy goes to saveSettings() together
// with one backup flag per listed account. The connection test and the engine check also work on
// copies, so typed values can be tried before they are saved. On the backup tab the day type
// decides what the day name list offers, so it has to be set first.
QLineEdit *portBox(QWidget *parent)
{
    // The parent owns the box and the box owns its validator, so neither needs deleting.
    auto *box = new QLineEdit(parent);
    // Only digits are taken as typed.
    box->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,5}")), box));
    return box;
}

// The layout is returned without a parent; the form it is added to takes it over. The remark label
// belongs to the given parent, and an empty remark adds none.
QHBoxLayout *row(QWidget *editor, const QString &remark, QWidget *parent)
{
    auto *layout = new QHBoxLayout;
    layout->addWidget(editor);
    if (!remark.isEmpty())
        layout->addWidget(new QLabel(remark, parent));
    return layout;
}
} // namespace

// currentAccount serves only the connection test, which uses it to pick a database on a server
// that is not local.
TFrmSysParm::TFrmSysParm(ServerCore &core, const QString &currentAccount, QWidget *parent)
    : TZKRForm(parent), m_core(core), m_currentAccount(currentAccount)
{
    setBorderStyle(BorderStyle::Dialog);
    setWindowTitle(QStringLiteral("系统参数设置"));
    pages = new QTabWidget(this);
    // CheckInput() addresses the tabs by number, 0 for this one and 1 for the database tab, so a
    // change in their order must be made there too.
    pages->addTab(basicPage(), QStringLiteral("基本参数"));
    pages->addTab(databasePage(), QStringLiteral("数据库参数"));
    pages->addTab(backupPage(), QStringLiteral(" 账套备份设置 "));
    auto *buttons = new QDialogButtonBox(this);
    buttons->addButton(QStringLiteral("保存(&S)"), QDialogButtonBox::AcceptRole)->setDefault(true);
    buttons->addButton(QStringLiteral("取消(&C)"), QDialogButtonBox::RejectRole);
    // The button goes through bntOKClick() first; a false from it leaves the dialog open with the
    // entries intact.
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        if (bntOKClick())
            TZKRForm::accept();
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &TFrmSysParm::reject);
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(new QLabel(QStringLiteral("参数保存成功后，下次启动生效"), this));
    bottom->addWidget(buttons);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(pages);
    layout->addLayout(bottom);
    resize(640, 480);
    pages->setCurrentIndex(0);
}

QWidget *TFrmSysParm::basicPage()
{
    const ServerSettings &s = m_core.settings();
    auto *page = new QWidget(this);
    // The choice is kept in Corvane.ini only: on Linux the system's service
    // manager starts a server at boot, which this program does not change.
    CB_AutoRun = new QCheckBox(QStringLiteral("开机自动启动本程序（仅保存此选项，本程序不会修改系统的启动设置；\n"
                                              "需要开机启动时，请由系统管理员将“Corvane --headless”配置为系统服务）"),
                               page);
    CB_AutoRun->setChecked(s.autoRun);
    E_Port = portBox(page);
    E_Port->setText(QString::number(s.port));
    E_IP = new QLineEdit(page);
    E_IP->setReadOnly(true);
    // When no address is found, the loopback address is shown. The box is for display only: saving
    // does not read it.
    const QString ip = LocalAddress::ipv4();
    E_IP->setText(ip.isEmpty() ? QStringLiteral("127.0.0.1") : ip);
    E_WebPort = portBox(page);
    E_WebPort->setText(QString::number(s.webPort));
    CB_AccountUse = new QCheckBox(QStringLiteral("不显示已停用账套(在账套列表中不显示)"), page);
    CB_AccountUse->setChecked(s.hideDB);
    edtSaveRecPath = new QLineEdit(s.docSavePath, page);
    edtSaveRecPath->setReadOnly(true);
    auto *browse = new QPushButton(QStringLiteral("..."), page);
    connect(browse, &QPushButton::clicked, this, [this] {
        // Browsing starts in the folder now shown, and cancelling keeps it.
        const QString folder = QFileDialog::getExistingDirectory(this, QStringLiteral("请选择文档保存路径"), edtSaveRecPath->text());
        if (!folder.isEmpty())
            edtSaveRecPath->setText(folder);
    });
    auto *form = new QFormLayout(page);
    form->addRow(CB_AutoRun);
    form->addRow(QStringLiteral("TCP网络端口："), row(E_Port, QStringLiteral("客户端应与此端口一致，默认9098一般不需修改"), page));
    form->addRow(QStringLiteral("应用服务器IP："), row(E_IP, QStringLiteral("本机IP地址，自动获取不允许修改"), page));
    form->addRow(QStringLiteral("WEB网络端口："), row(E_WebPort, QStringLiteral("WEB端应与此端口一致，默认9099一般不需修改"), page));
    form->addRow(CB_AccountUse);
    auto *docRow = new QHBoxLayout;
    docRow->addWidget(edtSaveRecPath);
    docRow->addWidget(browse);
    form->addRow(QStringLiteral("文档存放路径："), docRow);
    return page;
}

QWidget *TFrmSysParm::databasePage()
{
    const ServerSettings &s = m_core.settings();
    auto *page = new QWidget(this);
    CB_DBServer = new QComboBox(page);
    CB_DBServer->setEditable(true);
    CB_DBServer->addItems({QHostInfo::localHostName(), QStringLiteral("127.0.0.1"), QStringLiteral(".\\SqlExpress"),
                           QStringLiteral("(local)"), QStringLiteral(".")});
    // Set as free text, since the configured server need not be among the listed names. This works
    // only because the box was made editable above.
    CB_DBServer->setEditText(s.dbServer);
    CB_DBServer->setEnabled(false);  // the server is set in Corvane.ini; empty: the embedded engine
    CB_DBType = new QComboBox(page);
    CB_DBType->addItems({QStringLiteral("FireBird"), QStringLiteral("SQLServer")});
    // The index follows the order of the items above: 0 is FireBird, 1 is SQLServer. Saving stores
    // the item's text, so these strings are also the stored values.
    CB_DBType->setCurrentIndex(s.isSqlServer() ? 1 : 0);
    CB_DBType->setEnabled(false);
    E_DBUser = new QLineEdit(s.dbUser, page);
    E_DBPwd = new QLineEdit(s.dbPwd, page);
    E_DBPwd->setMaxLength(50);
    E_DBPwd->setEchoMode(QLineEdit::Password);
    sbTestDB = new QPushButton(QStringLiteral("点击测试数据库连接"), page);
    L_StartService = new QPushButton(QStringLiteral("检测并启动数据库引擎"), page);
    L_StartService->setFlat(true);
    connect(sbTestDB, &QPushButton::clicked, this, &TFrmSysParm::sbTestDBClick);
    connect(L_StartService, &QPushButton::clicked, this, &TFrmSysParm::L_StartServiceClick);
    auto *group = new QGroupBox(QStringLiteral(" 数据库引擎及连接参数 "), page);
    auto *form = new QFormLayout(group);
    form->addRow(QStringLiteral("数据库服务器："), row(CB_DBServer, QStringLiteral("数据库服务器IP地址"), page));
    form->addRow(QStringLiteral("数据库类型："), CB_DBType);
    form->addRow(QStringLiteral("登录用户："), row(E_DBUser, QStringLiteral("数据库登录用户"), page));
    form->addRow(QStringLiteral("密码："), row(E_DBPwd, QStringLiteral("登录用户密码"), page));
    form->addRow(QStringLiteral("测试数据库连接："), row(sbTestDB, QStringLiteral("测试是否能够连接数据库"), page));
    form->addRow(QString(), L_StartService);
    auto *layout = new QVBoxLayout(page);
    layout->addWidget(group);
    layout->addStretch();
    return page;
}

QWidget *TFrmSysParm::backupPage()
{
    const ServerSettings &s = m_core.settings();
    auto *page = new QWidget(this);
    CheckBox4 = new QCheckBox(QStringLiteral("启用自动备份"), page);
    cbDayType = new QComboBox(page);
    cbDayType->addItems({QStringLiteral("天"), QStringLiteral("周"), QStringLiteral("月")});
    cbDayName = new QComboBox(page);
    cbDayName->setMaxVisibleItems(20);
    DateTimePicker1 = new QTimeEdit(page);
    DateTimePicker1->setDisplayFormat(QStringLiteral("HH:mm"));
    lbLastBackupdate = new QLabel(s.lastBackupDate, page);
    ListView1 = new QTreeWidget(page);
    ListView1->setHeaderLabels({QStringLiteral("账套名称"), QStringLiteral("上次备份时间")});
    ListView1->setRootIsDecorated(false);
    ListView1->setColumnWidth(0, 150);
    ListView1->setColumnWidth(1, 250);
    edtBackupPath = new QLineEdit(page);
    edtBackupPath->setReadOnly(true);
    edtBackupPath->setToolTip(QStringLiteral("建议您将备份帐套文件存放到非系统盘"));
    // Stands in for a blank backup path: a home folder of /opt/srv gives /opt/srv/DBBackup. Since
    // saving reads the box, pressing OK stores this default as an explicit path.
    const QString programBackup = QDir(s.homeFolder).filePath(QStringLiteral("DBBackup"));
    edtBackupPath->setText(s.backupPath.trimmed().isEmpty() ? programBackup : s.backupPath);
    auto *choose = new QPushButton(QStringLiteral("..."), page);
    sbOpenBackup = new QPushButton(QStringLiteral("打开备份目录"), page);
    // Capturing s by value copies the settings themselves, although s is a reference here, so the
    // lambda keeps the home folder as it was when the page was built.
    connect(choose, &QPushButton::clicked, this, [this, s] {
        const QString folder = QFileDialog::getExistingDirectory(this, QStringLiteral("请选择帐套文件保存路径"), s.homeFolder);
        if (!folder.isEmpty())
            edtBackupPath->setText(folder);
    });
    connect(sbOpenBackup, &QPushButton::clicked, this, [programBackup, s] {
        QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(programBackup).isDir() ? programBackup : s.homeFolder));
    });
    // Connected before the stored values are loaded, so that selecting another day type below
    // already refills the day names. An unknown stored type falls back to the first entry, "天".
    connect(cbDayType, &QComboBox::currentIndexChanged, this, &TFrmSysParm::cbDayTypeChange);
    connect(CheckBox4, &QCheckBox::toggled, this, &TFrmSysParm::CheckBox4Click);

    // The day type first, its list filled, then the day name.
    cbDayType->setCurrentIndex(std::max(0, cbDayType->findText(s.dayType)));
    // Needed although the signal is connected: "天" is already current after addItems(), so
    // selecting it again emits nothing, and without this call the empty day name box would stay
    // visible.
    cbDayTypeChange();
    // Works only after the list has been filled for the right type. A name that is not in it, such
    // as "5号" with "周", leaves the first entry selected.
    const int day = cbDayName->findText(s.dayName);
    if (day >= 0)
        cbDayName->setCurrentIndex(day);
    // A day time that is no time shows 12:00, the time the due test then uses.
    QTime at = QTime::fromString(s.dayTime.trimmed(), QStringLiteral("H:mm"));
    // A stored "8:05" is accepted by the short hour pattern and is written back as "08:05" on
    // saving.
    DateTimePicker1->setTime(at.isValid() ? at : QTime(12, 0));
    // The flag is stored as text and compared exactly: anything but "True", even "true", shows as
    // off.
    CheckBox4->setChecked(s.autoBackupDB == QStringLiteral("True"));
    // The box starts unticked, so loading an "off" emits no toggled signal; this call is what
    // greys out the schedule in that case.
    CheckBox4Click();
    LoadBackupAccounts();

    auto *schedule = new QHBoxLayout;
    schedule->addWidget(CheckBox4);
    schedule->addWidget(cbDayType);
    schedule->addWidget(cbDayName);
    schedule->addWidget(DateTimePicker1);
    schedule->addStretch();
    auto *last = new QHBoxLayout;
    last->addWidget(new QLabel(QStringLiteral("上次自动备份时间："), page));
    last->addWidget(lbLastBackupdate);
    last->addStretch();
    auto *folder = new QHBoxLayout;
    folder->addWidget(edtBackupPath);
    folder->addWidget(choose);
    folder->addWidget(sbOpenBackup);
    auto *layout = new QVBoxLayout(page);
    layout->addLayout(schedule);
    layout->addLayout(last);
    layout->addWidget(new QLabel(QStringLiteral("请打勾选择需要自动备份的账套："), page));
    layout->addWidget(ListView1, 1);
    layout->addWidget(new QLabel(QStringLiteral("设置备份账套的存放目录："), page));
    layout->addLayout(folder);
    return page;
}

void TFrmSysParm::cbDayTypeChange()
{
    // Every change of type discards the day chosen before; switching from "周" to "月" and back ends
    // at "星期一".
    cbDayName->clear();
    const QString type = cbDayType->currentText();
    if (type == QStringLiteral("周")) {
        cbDayName->addItems({QStringLiteral("星期一"), QStringLiteral("星期二"), QStringLiteral("星期三"), QStringLiteral("星期四"),
                             QStringLiteral("星期五"), QStringLiteral("星期六"), QStringLiteral("星期日")});
    } else if (type == QStringLiteral("月")) {
        // Entry d - 1 holds day d, from "1号" to "30号"; the 31st is not offered.
        for (int d = 1; d <= 30; ++d)
            cbDayName->addItem(QString::number(d) + QStringLiteral("号"));
    }
    // A daily schedule has no day name: the list stays empty and hidden, and saving writes an
    // empty string for it.
    cbDayName->setVisible(type != QStringLiteral("天"));
    if (cbDayName->count() > 0)
        cbDayName->setCurrentIndex(0);
}

void TFrmSysParm::CheckBox4Click()
{
    // Only the editing is switched. The schedule keeps its values while off and is still saved, so
    // turning it on later brings it back.
    const bool on = CheckBox4->isChecked();
    cbDayType->setEnabled(on);
    cbDayName->setEnabled(on);
    DateTimePicker1->setEnabled(on);
}

void TFrmSysParm::LoadBackupAccounts()
{
    // Cleared first, so a repeated call rebuilds the list instead of doubling it.
    ListView1->clear();
    // Rows are listed in the account list's own order, and an account without a valid backup date
    // shows an empty second column.
    for (const AccountRow &row : m_core.accounts().rows) {
        auto *item = new QTreeWidgetItem(ListView1, {row.accountName, row.backupDate.isValid()
                                                                          ? row.backupDate.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))
                                                                          : QString()});
        // Setting a state is also what makes the tick box appear in the row, so it is done for
        // unticked accounts too. Only the value 1 counts as ticked.
        item->setCheckState(0, row.autoBackup == 1 ? Qt::Checked : Qt::Unchecked);
    }
}

bool TFrmSysParm::CheckInput()
{
    auto refuse = [this](int page, QWidget *field, const QString &text) {
        // The tab is changed before the focus is set, because a field on a hidden page cannot take
        // it. The message comes last, so closing it leaves the operator at the field.
        pages->setCurrentIndex(page);
        field->setFocus();
        ShowWarning(text);
        return false;
    };
    // Checks run in tab order and stop at the first failure, so one message appears at a time.
    // Blank ports must be caught here, as the validator lets an empty box through.
    if (E_Port->text().trimmed().isEmpty())
        return refuse(0, E_Port, QStringLiteral("请输入TCP网络端口！"));
    if (E_WebPort->text().trimmed().isEmpty())
        return refuse(0, E_WebPort, QStringLiteral("请输入WEB网络端口！"));
    // An empty server is the embedded engine and passes.
    if (E_DBUser->text().trimmed().isEmpty())
        return refuse(1, E_DBUser, QStringLiteral("您输入数据库登录用户！"));
    return true;
}

bool TFrmSysParm::bntOKClick()
{
    if (!CheckInput())
        return false;
    // Starts from the current settings so that values without an editor here, such as the home
    // folder and the last backup date, are passed on unchanged.
    ServerSettings values = m_core.settings();
    values.autoRun = CB_AutoRun->isChecked();
    // toInt() would give 0 for a blank text; CheckInput() has ruled that out, and the validator
    // admits digits only.
    values.port = E_Port->text().trimmed().toInt();
    values.webPort = E_WebPort->text().trimmed().toInt();
    values.hideDB = CB_AccountUse->isChecked();
    // The fallback applies only when no type is selected.
    values.dbType = CB_DBType->currentText().trimmed().isEmpty() ? QStringLiteral("FireBird") : CB_DBType->currentText().trimmed();
    values.dbServer = CB_DBServer->currentText().trimmed();
    values.dbUser = E_DBUser->text().trimmed();
    values.dbPwd = E_DBPwd->text().trimmed();
    values.autoBackupDB = CheckBox4->isChecked() ? QStringLiteral("True") : QStringLiteral("False");
    values.dayType = cbDayType->currentText().trimmed();
    // Depends on the type: "月" with the fifth day saves "5号", while "天" saves an empty name.
    values.dayName = cbDayType->currentText() == QStringLiteral("天") ? QString() : cbDayName->currentText().trimmed();
    values.dayTime = DateTimePicker1->time().toString(QStringLiteral("HH:mm"));
    values.backupPath = edtBackupPath->text().trimmed();
    values.docSavePath = edtSaveRecPath->text();
    std::vector<std::pair<QString, bool>> flags;
    // Every listed row is sent, ticked or not, since an unticked one has to switch its backup off.
    // The account is identified by the name in column 0, so that column must hold the plain
    // account name.
    for (int i = 0; i < ListView1->topLevelItemCount(); ++i) {
        const QTreeWidgetItem *item = ListView1->topLevelItem(i);
        flags.emplace_back(item->text(0), item->checkState(0) == Qt::Checked);
    }
    // Settings and flags go in one call, so there is a single outcome to judge. A success message,
    // if there is one, is not shown.
    const AdminOutcome out = m_core.saveSettings(values, flags);
    if (!out.ok) {
        TellOutcome(out);
        return false;
    }
    return true;
}

void TFrmSysParm::sbTestDBClick()
{
    if (E_DBUser->text().trimmed().isEmpty()) {
        ShowInfo(QStringLiteral("您输入数据库登录用户！"));
        E_DBUser->setFocus();
        return;
    }
    // The typed server, user and password are laid over a copy, so a failed trial changes nothing.
    // The other values, the database type among them, are the stored ones.
    ServerSettings trial = m_core.settings();
    trial.dbServer = CB_DBServer->currentText().trimmed();
    trial.dbUser = E_DBUser->text().trimmed();
    trial.dbPwd = E_DBPwd->text().trimmed();
    QString database;
    // A local server is tested against the account template in the home folder, so no account has
    // to exist yet. Any other server needs the file name of an existing account.
    if (EngineAccess::isLocalDbServer(trial.dbServer)) {
        database = schema::AccountTemplate::pathIn(trial.homeFolder);
        // Checked first so that a missing template gets its own message instead of appearing as a
        // failed connection.
        if (!QFileInfo::exists(database)) {
            ShowInfo(QStringLiteral("账套数据库模板文件不存在，无法测试连接！"));
            return;
        }
    } else {
        const AccountList &list = m_core.accounts();
        const int index = list.indexOfName(m_currentAccount);
        // Must come before the row is read: with no rows, even the fallback index 0 would be out
        // of range.
        if (list.rows.empty()) {
            ShowInfo(QStringLiteral("数据库引擎为Firebird，请在主窗口账套列表中新增账套后再进行测试！"));
            return;
        }
        // A negative index falls back to the first account: -1 becomes row 0, while 2 stays row 2.
        database = list.rows[std::size_t(std::max(0, index))].accountFileName;
    }
    // The test reports through the message in both cases; its return value only selects the kind
    // of box.
    QString message;
    if (AccountDatabase::testConnection(trial, database, &message))
        ShowInfo(message);
    else
        ShowWarning(message);
}

void TFrmSysParm::L_StartServiceClick()
{
    // Only the server is taken from the screen. User and password are those of the stored
    // settings, even if others have been typed.
    ServerSettings shown = m_core.settings();
    shown.dbServer = CB_DBServer->currentText().trimmed();
    ShowInfo(AccountDatabase::engineFindings(shown));
}

} // namespace zelkor::server
