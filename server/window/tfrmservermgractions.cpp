// The server window's commands: the account administration of the first page,
// cut-off and notices of the second, the settings dialog.
#include "server/window/tfrmservermgr.h"

#include "common/messagebox.h"
#include "common/msgform.h"
#include "server/core/accountdatabase.h"
#include "server/core/backupschedule.h"
#include "server/core/engineaccess.h"
#include "server/core/servercore.h"
#include "server/dialogs/outcomebox.h"
#include "server/dialogs/tfrmdbattach.h"
#include "server/dialogs/tfrmdbbackup.h"
#include "server/dialogs/tfrmdbcreate.h"
#include "server/dialogs/tfrmdbedit.h"
#include "server/dialogs/tfrmdbrestore.h"
#include "server/dialogs/tfrmsendmsg.h"
#include "server/dialogs/tfrmsysparm.h"
#include "server/schema/accounttemplate.h"
#include "server/window/accountsmodel.h"
#include "server/window/clientsmodel.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QTableView>

namespace zelkor::server {

// A true answer means the command must stop: the text has been shown already, so callers return
// without a message of their own. False means that no client is on the account and nothing was
// shown.
bool TFrmServerMgr::refuseWhenClientsOn(const QString &account, const QString &text)
{
    if (!m_core.clientsOn(account))
        return false;
    ShowInfo(text);
    return true;
}

// Gives the folder the backup and restore dialogs start from. A backup path that is empty or only
// blanks counts as not set: with home folder D:/app, a setting of two spaces gives
// D:/app/DBBackup. A path that is set is used with its outer blanks removed.
QString TFrmServerMgr::backupStartFolder() const
{
    const QString path = m_core.settings().backupPath.trimmed();
    const QString folder = path.isEmpty() ? QDir(m_core.settings().homeFolder).filePath(QStringLiteral("DBBackup")) : path;
    // Made now, as the engine's own (a Firebird server writes its backups as its
    // user): the file dialogs open in it, and the proposed file can be written.
    EngineAccess(m_core.settings()).makeFolder(folder);
    return folder;
}

// Both refusals come before the dialog, so nobody fills it in for an account that cannot be made
// here. The creation itself runs in the callback given to the dialog, not after exec().
void TFrmServerMgr::tbCreateDBClick()
{
    const ServerSettings &s = m_core.settings();
    if (!EngineAccess::isLocalDbServer(s.dbServer)) {
        ShowInfo(QStringLiteral("本机不是数据库服务器(连接参数设置的数据库服务器为：") + s.dbServer
                 + QStringLiteral(" 数据库类型为\r\n\r\n") + s.dbType
                 + QStringLiteral(")，不支持远程创建账套！请在数据库服务器所在机器创建新账套！"));
        return;
    }
    if (!QFileInfo::exists(schema::AccountTemplate::pathIn(s.homeFolder))) {
        ShowWarning(QStringLiteral("程序所在目录不存在账套模板文件EModel.fmd，不能创建账套，请与系统管理员联系！"));
        return;
    }
    // Data is made here, before the dialog shows it: with a Firebird server on
    // this machine it goes to the server's user, who restores accounts into it.
    const QString data = QDir(s.homeFolder).filePath(QStringLiteral("Data"));
    EngineAccess(s).makeFolder(data);
    // Filled by the callback through its reference capture, so it is declared before the dialog
    // and outlives it.
    QString created;
    TFrmDBCreate dialog(data,
                        [&](const QString &name, const QString &folder, const QString &file) {
                            created = name.trimmed();
                            return m_core.administration().createAccount(name, folder, file);
                        },
                        this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // The list is read again first: the new account has to be in it before it can be selected.
    reloadAccounts();
    selectAccount(created);
}

// The account is addressed by the name it had when the command began. The callback passes that old
// name along with the new one, so a rename still finds its account.
void TFrmServerMgr::tbEditDBClick()
{
    const QString account = currentAccount();
    if (account.isEmpty()) {
        ShowInfo(QStringLiteral("当前账套列表中没有账套，无法修改账套属性！"));
        return;
    }
    if (refuseWhenClientsOn(account, QStringLiteral("已有用户连接此账套，请通知客户端用户退出系统后再修改账套属性！")))
        return;
    // A reference into the core's list, not a copy. It is read only for the dialog's starting
    // values, before any edit can run.
    const AccountRow &row = m_core.accounts().rows[std::size_t(m_core.accounts().indexOfName(account))];
    const bool remote = !EngineAccess::isLocalDbServer(m_core.settings().dbServer);
    // Starts as the old name, so the selection returns to the same account if the callback never
    // sets another.
    QString renamed = account;
    // The row stores "in use" while the dialog takes "disabled", hence the reversed test: isUse 1
    // passes false, 0 passes true.
    TFrmDBEdit dialog(row.accountName, row.accountFileName, row.autoBackup == 1, row.isUse != 1, remote,
                      [&](const QString &name, const QString &file, bool autoBackup, bool disabled) {
                          renamed = name.trimmed();
                          return m_core.administration().editAccount(account, name, file, autoBackup, disabled);
                      },
                      this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    reloadAccounts();
    selectAccount(renamed);
}

void TFrmServerMgr::tbDeleteDBClick()
{
    const QString account = currentAccount();
    if (account.isEmpty()) {
        ShowInfo(QStringLiteral("当前账套列表中没有账套，无法删除账套！"));
        return;
    }
    if (refuseWhenClientsOn(account, QStringLiteral("已有用户连接此账套，请通知客户端用户退出系统后再删除账套！")))
        return;
    if (!ShowQuestion(QStringLiteral("是否要删除账套【") + account + QStringLiteral("】？")))
        return;
    // The outcome is shown but not tested; the list is read again after a failure too.
    TellOutcome(m_core.administration().deleteAccount(account));
    reloadAccounts();
}

// A database server on another machine is no reason to refuse here, as it is for creating and
// restoring; the dialog is told of it by its second argument.
void TFrmServerMgr::tbAttachDBClick()
{
    const ServerSettings &s = m_core.settings();
    QString attached;
    TFrmDBAttach dialog(QDir(s.homeFolder).filePath(QStringLiteral("Data")), !EngineAccess::isLocalDbServer(s.dbServer),
                        [&](const QString &name, const QString &file) {
                            attached = name.trimmed();
                            return m_core.administration().attachAccount(name, file);
                        },
                        this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    reloadAccounts();
    selectAccount(attached);
}

// Here the dialog only chooses the file; the backup runs after it has closed. Clients on the
// account do not stop the command.
void TFrmServerMgr::tbBackupDBClick()
{
    const QString account = currentAccount();
    if (account.isEmpty()) {
        ShowMsg(QStringLiteral("当前账套列表中没有账套数据库，无法备份账套！"), 2);
        return;
    }
    const AccountRow &row = m_core.accounts().rows[std::size_t(m_core.accounts().indexOfName(account))];
    // This call also makes the folder, so it comes before the isDir() test that decides whether a
    // file name is proposed.
    const QString folder = backupStartFolder();
    TFrmDBBackup dialog(account, row.backupDate.isValid() ? row.backupDate.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) : QString(),
                        folder, this);
    // A file the engine can write is proposed: 备份 alone makes a backup.
    if (QFileInfo(folder).isDir())
        dialog.EdtFile->setText(BackupSchedule::freeBackupFile(folder, account, QDateTime::currentDateTime()));
    // Accepting with no file name ends the command just as cancelling does.
    if (dialog.exec() != QDialog::Accepted || dialog.file().isEmpty())
        return;
    TellOutcome(m_core.maintenance().backupAccount(account, BackupKind::Manual, dialog.file()));
    reloadAccounts();
}

// Refuses in turn when there is no account, when clients are on it, and when the database server
// is another machine. Only then is a file asked for, and the restore starts once the dialog has
// closed.
void TFrmServerMgr::tbRestoreDBClick()
{
    const QString account = currentAccount();
    if (account.isEmpty()) {
        ShowMsg(QStringLiteral("当前账套列表中没有账套数据库，无法恢复账套！"), 2);
        return;
    }
    if (refuseWhenClientsOn(account, QStringLiteral("已有用户连接此账套，请通知客户端用户退出系统后再进行恢复账套操作！")))
        return;
    const ServerSettings &s = m_core.settings();
    if (!EngineAccess::isLocalDbServer(s.dbServer)) {
        ShowInfo(QStringLiteral("本机不是数据库服务器(连接参数设置的数据库服务器为：") + s.dbServer
                 + QStringLiteral(" 数据库类型为\r\n\r\n") + s.dbType
                 + QStringLiteral(")，不支持远程恢复账套！请在数据库服务器所在机器恢复账套！"));
        return;
    }
    TFrmDBRestore dialog(account, backupStartFolder(), this);
    if (dialog.exec() != QDialog::Accepted || dialog.file().isEmpty())
        return;
    TellOutcome(m_core.maintenance().restoreAccount(account, dialog.file()));
    reloadAccounts();
}

void TFrmServerMgr::tbUpdateDBClick()
{
    const QString account = currentAccount();
    if (account.isEmpty()) {
        ShowInfo(QStringLiteral("当前账套列表中没有账套，无法升级账套！"));
        return;
    }
    // Starts at once, with no question before it.
    TellOutcome(m_core.upgrade().upgradeAccount(account));
    reloadAccounts();
}

void TFrmServerMgr::tbRefalshDBClick()
{
    // The outcome is held back until the end, so the window already shows the refreshed state when
    // the message appears.
    const AdminOutcome out = m_core.administration().refresh();
    const ServerSettings &s = m_core.settings();
    m_accountsModel->reload(s.hideDB);
    // An empty server name is shown as the embedded local engine: with type T the panel reads
    // 数据库服务器：本机(嵌入式)(T).
    m_panels[3]->setText(QStringLiteral(" 数据库服务器：") + (s.dbServer.isEmpty() ? QStringLiteral("本机(嵌入式)") : s.dbServer)
                         + QStringLiteral("(") + s.dbType + QStringLiteral(")"));
    reloadAccounts();
    TellOutcome(out);
}

void TFrmServerMgr::tbStopClick()
{
    showClientCount();
    const QModelIndex index = m_clientGrid->currentIndex();
    if (m_clientsModel->rows().empty()) {
        ShowInfo(QStringLiteral("当前没有客户端连接，无法断开用户连接！"));
        return;
    }
    // With no current row the first one is taken, which exists because the empty case has returned
    // above. The row is copied, so the session cut off is the one named in the question, even if
    // the model changes while the question is open.
    const ClientRow row = m_clientsModel->rows()[std::size_t(index.isValid() ? index.row() : 0)];
    if (!ShowQuestion(QStringLiteral("是否要断开当前用户连接？（断开后该客户端将自动下线）\r\n\r\n登录用户：") + row.userName
                      + QStringLiteral("\r\n\r\n客户端IP：") + row.loginIp))
        return;
    m_core.cutOff(row.sessionId);
}

void TFrmServerMgr::tbSendMsgClick()
{
    showClientCount();
    const std::vector<ClientRow> rows = m_clientsModel->rows();
    if (rows.empty()) {
        ShowInfo(QStringLiteral("当前没有客户端连接，无法向客户端用户发送消息通知！"));
        return;
    }
    // Two parallel lists: the text at position i belongs to the session id at position i, so both
    // must be filled in the same pass.
    QStringList texts;
    QStringList ids;
    for (const ClientRow &row : rows) {
        texts << row.loginIp + QStringLiteral(" ") + row.userName;
        ids << row.sessionId;
    }
    // The grid stays disabled while the dialog is open. Sending or cancelling both lead to the
    // line that enables it again, so no return may be put between the two.
    m_clientGrid->setEnabled(false);
    TFrmSendMsg dialog(this);
    dialog.setRecipients(texts, ids);
    if (dialog.exec() == QDialog::Accepted)
        m_core.sendNotice(dialog.sessionId(), dialog.messageType(), dialog.message());
    m_clientGrid->setEnabled(true);
}

// The dialog works on the core itself; the accounts are read again only when it is accepted.
void TFrmServerMgr::openSettings()
{
    TFrmSysParm dialog(m_core, currentAccount(), this);
    if (dialog.exec() == QDialog::Accepted)
        reloadAccounts();
}

} // namespace zelkor::server
