// Status refresh and account creation.
#include "server/core/accountadministration.h"

#include "common/pinyin.h"
#include "server/core/accountdatabase.h"
#include "server/core/engineaccess.h"
#include "server/core/enginefailure.h"
#include "server/core/serverlog.h"
#include "server/schema/accounttemplate.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>


namespace zelkor::server {

namespace {
// The file-name part of a stored path, whichever separator it was written with.
QString fileNamePart(const QString &path)
{
    QString p = path;
    // A path written on Windows must also split elsewhere: "C:\zt\abc.ydb" becomes "C:/zt/abc.ydb"
    // and gives "abc.ydb".
    p.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return p.section(QLatin1Char('/'), -1);
}

// A file whose version cannot be read: why, in the operator's words, and what was left undone.
QString versionRefusal(const QString &why, const QString &leftAsItWas)
{
    // An empty reason is replaced by the general text that the file is no account.
    return QStringLiteral("获取账套版本失败！错误信息如下：\r\n") + (why.isEmpty() ? EngineFailure::notAnAccount() : why)
        + QStringLiteral("\r\n") + leftAsItWas;
}

} // namespace

// The methods keep three things in step: the rows of m_list, the list file at accountListPath and
// the connections in m_registry. Creating, editing, deleting and attaching check their input first
// and answer with an AdminOutcome, refused or done, that carries the text for the operator.
AccountAdministration::AccountAdministration(const ServerSettings &settings, AccountList &list,
                                             AccountRegistry &registry)
    : m_settings(settings), m_list(list), m_registry(registry)
{
}

bool AccountAdministration::isDemoAccount(const QString &accountName)
{
    // Both spellings of the word for account are accepted, 账套 and 帐套.
    const QString n = accountName.trimmed();
    return n == QStringLiteral("演示账套") || n == QStringLiteral("演示帐套");
}

// Brings one row's path, version and status up to date from its file. Returns the reason when the
// file is there but cannot be read, otherwise an empty string.
QString AccountAdministration::refreshRow(AccountRow &row)
{
    if (!QFileInfo::exists(row.accountFileName) && isDemoAccount(row.accountName)) {
        // The demo account's stored path may come from another folder. When a file of the same
        // name lies in Data under the home folder, the row is pointed to it; refreshStatuses then
        // saves the new path.
        const QString inData = QDir(m_settings.homeFolder).filePath(QStringLiteral("Data/") + fileNamePart(row.accountFileName));
        if (QFileInfo::exists(inData))
            row.accountFileName = inData;
    }
    if (!QFileInfo::exists(row.accountFileName)) {
        row.status = AccountStatus::kFileMissing;
        // Without a file there is nothing to connect to, so the row loses its connection name. The
        // empty return keeps it out of the list of unopened accounts; only its status tells.
        row.connName.clear();
        return {};
    }
    QString why;
    row.accountVer = AccountDatabase::readVersion(m_settings, row.accountFileName, &why);
    // A file that cannot be opened or read is no account to upgrade.
    row.status = why.isEmpty() ? AccountDatabase::statusForVersion(row.accountVer) : AccountStatus::kCannotConnect;
    return why;
}

// Refreshes all rows and saves the list once at the end. Returns a line 【name】reason for each
// account that could not be opened.
QStringList AccountAdministration::refreshStatuses()
{
    QStringList unopened;
    for (AccountRow &row : m_list.rows) {
        const QString why = refreshRow(row);
        if (!why.isEmpty())
            unopened << QStringLiteral("【%1】%2").arg(row.accountName, why);
    }
    QString error;
    // A failed save is only logged: the new statuses still hold in memory and startup goes on.
    if (!m_list.save(m_settings.accountListPath, &error))
        ServerLog::write(QStringLiteral("%1 cannot be written: %2").arg(m_settings.accountListPath, error));
    return unopened;
}

bool AccountAdministration::checkAndConnect(QString *message)
{
    QString why;
    // The engine is checked first. If it does not answer, the rows keep their statuses; otherwise
    // one wrong setting would mark all accounts with an existing file as unable to connect.
    if (!AccountDatabase::checkEngine(m_settings, &why)) {
        ServerLog::write(why);
        if (message)
            *message = why;
        return false;
    }
    // The account files of a Firebird server on this machine are made, restored
    // and swapped in Data by the server's user: Data is its to write.
    const EngineAccess engine(m_settings);
    if (engine.isLocalServer()) {
        const QString data = QDir(m_settings.homeFolder).filePath(QStringLiteral("Data"));
        engine.makeFolder(data);
        engine.give(data);
    }
    // Statuses come before connections, so that initConnections gets rows whose paths and statuses
    // are current. The result is kept for unopenedText().
    m_unopened = refreshStatuses();
    m_registry.initConnections(m_list, m_settings);
    // refreshStatuses saved the list before the connections were set up; this save comes after
    // initConnections has worked with it.
    m_list.save(m_settings.accountListPath);
    return true;
}

// Reports on the last checkAndConnect(); empty when all files found could be opened.
QString AccountAdministration::unopenedText() const
{
    if (m_unopened.isEmpty())
        return {};
    return QStringLiteral("以下账套无法连接（账套状态为“无法连接”，客户端不能登录）：\r\n")
        + m_unopened.join(QStringLiteral("\r\n"));
}

QString AccountAdministration::fileNameFor(const QString &accountName)
{
    QString base = GetPYCode(accountName.trimmed(), 0, 255).toLower();
    // The fallback is "zt" and fourteen digits of the current time, so the name is not empty and
    // differs from one second to the next.
    if (base.isEmpty())  // a name without any pinyin initial, digit or letter
        base = QStringLiteral("zt") + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddHHmmss"));
    return base + QStringLiteral(".ydb");
}

// The short form: the file goes into Data under the home folder with a name made from the account
// name. message must not be null, unlike in checkAndConnect.
bool AccountAdministration::createAccount(const QString &accountName, QString *message)
{
    const QString folder = QDir(m_settings.homeFolder).filePath(QStringLiteral("Data"));
    const AdminOutcome out = createAccount(accountName, folder, fileNameFor(accountName));
    *message = out.message;
    return out.ok;
}

namespace {
using Tell = AdminOutcome::Tell;

const QString kNameRequired = QStringLiteral("账套名称必须输入，请输入账套名称！");

bool samePath(const QString &a, const QString &b)
{
    // canonicalFilePath resolves links and relative parts but is empty for a file that does not
    // exist. When either is missing, the cleaned path texts are compared instead, so "a/./b" and
    // "a/b" still match.
    const QString ca = QFileInfo(a).canonicalFilePath();
    const QString cb = QFileInfo(b).canonicalFilePath();
    if (!ca.isEmpty() && !cb.isEmpty())
        return ca == cb;
    return QDir::cleanPath(a) == QDir::cleanPath(b);
}
} // namespace

// Returns the reason a name cannot be used, or nullopt when it can. exceptIndex leaves out one
// row, so that an account being edited does not clash with its own name.
std::optional<QString> AccountAdministration::nameRefusal(const QString &accountName, int exceptIndex) const
{
    const QString name = accountName.trimmed();
    if (name.isEmpty())
        return kNameRequired;
    if (name.size() > 100)
        return QStringLiteral("账套名称最多不能超过100个字符，请修改账套名称！");
    if (name.contains(QLatin1Char('\'')) || name.contains(QLatin1Char('"')) || name.contains(QLatin1Char('/'))
        || name.contains(QLatin1Char('\\')) || name.contains(QStringLiteral("..")))
        return QStringLiteral("账套名称不能包含引号、斜杠或“..”，请修改账套名称！");
    for (std::size_t i = 0; i < m_list.rows.size(); ++i) {
        // Names are compared trimmed and without regard to case: "Abc" and " abc " count as the
        // same account.
        if (int(i) != exceptIndex && m_list.rows[i].accountName.trimmed().compare(name, Qt::CaseInsensitive) == 0)
            return QStringLiteral("账套列表中已有账套名称【") + name + QStringLiteral("】，请修改账套名称避免重复！");
    }
    return std::nullopt;
}

// The row that already uses this file, or -1. Pass -1 as exceptIndex to check all rows.
int AccountAdministration::indexOfFile(const QString &file, int exceptIndex) const
{
    for (std::size_t i = 0; i < m_list.rows.size(); ++i) {
        if (int(i) != exceptIndex && samePath(m_list.rows[i].accountFileName, file))
            return int(i);
    }
    return -1;
}

// what is the refused action; it is put into the text twice, once for what is not supported and
// once for what to do on the server's machine.
QString AccountAdministration::remoteRefusal(const QString &what) const
{
    return QStringLiteral("本机不是数据库服务器(连接参数设置的数据库服务器为：") + m_settings.dbServer
        + QStringLiteral(" 数据库类型为\r\n\r\n") + m_settings.dbType + QStringLiteral(")，不支持远程") + what
        + QStringLiteral("！请在数据库服务器所在机器") + what + QStringLiteral("！");
}

QString AccountAdministration::newFileName(const QString &accountName, const QString &typed)
{
    // A typed name wins; without one the name is made from the account name. Unlike fileNameFor
    // there is no fallback to the time: an empty result tells createAccount to ask for a file
    // name.
    QString file = typed.trimmed();
    if (file.isEmpty())
        file = GetPYCode(accountName.trimmed(), 0, 255).toLower();
    if (file.isEmpty())
        return {};
    // The extension is compared without regard to case: "A.YDB" stays as it is, "abc" becomes
    // "abc.ydb" and "a.b" becomes "a.b.ydb".
    if (!file.endsWith(QStringLiteral(".YDB"), Qt::CaseInsensitive))
        file += QStringLiteral(".ydb");
    return file;
}

AdminOutcome AccountAdministration::createAccount(const QString &accountName, const QString &folderChosen,
                                                  const QString &fileNameTyped)
{
    const QString name = accountName.trimmed();
    if (m_settings.isSqlServer())
        return AdminOutcome::refused(Tell::Info, AccountDatabase::sqlServerRefusal());
    // The file is made through this machine's file system, so the database server must run here
    // too.
    if (!EngineAccess::isLocalDbServer(m_settings.dbServer))
        return AdminOutcome::refused(
            Tell::Info, QStringLiteral("本机不是数据库服务器(连接参数设置的数据库服务器为：") + m_settings.dbServer
                            + QStringLiteral(" 数据库类型为\r\n\r\n") + m_settings.dbType
                            + QStringLiteral(")，不支持远程创建账套！请在数据库服务器所在机器创建新账套！"));
    const schema::AccountTemplate templ(schema::AccountTemplate::pathIn(m_settings.homeFolder));
    if (!QFileInfo::exists(templ.path()))
        return AdminOutcome::refused(
            Tell::Warning, QStringLiteral("程序所在目录不存在账套模板文件EModel.fmd，不能创建账套，请与系统管理员联系！"));
    if (const auto refusal = nameRefusal(name))
        return AdminOutcome::refused(Tell::Warning, *refusal);
    const QString fileName = newFileName(name, fileNameTyped);
    static const QRegularExpression allowed(QStringLiteral("^[A-Za-z0-9_.%]+$"));
    static const QRegularExpression letterOrDigit(QStringLiteral("[A-Za-z0-9]"));
    // newFileName has made sure of the four characters of the extension, so cutting them leaves
    // the base name. It needs a letter or digit: "_.ydb" is refused.
    if (fileName.isEmpty()
        || !letterOrDigit.match(fileName.left(fileName.size() - 4)).hasMatch())
        return AdminOutcome::refused(Tell::Warning, QStringLiteral("账套名称无法生成文件名，请输入账套文件名（字母或数字）！"));
    // The pattern has no slash or backslash, so the name cannot point out of the chosen folder.
    if (!allowed.match(fileName).hasMatch() || fileName.contains(QStringLiteral("..")))
        return AdminOutcome::refused(Tell::Warning, QStringLiteral("账套文件名只能由字母、数字、下划线和“.”组成，请修改账套文件名！"));
    const QString folder = folderChosen.trimmed();
    if (folder.isEmpty())
        return AdminOutcome::refused(Tell::Warning, QStringLiteral("请选择账套文件存放目录！"));
    // With a local Firebird server, the folder the server restores into must be its own to write.
    const EngineAccess engine(m_settings);
    engine.makeFolder(folder);
    const QString path = QDir(folder).filePath(fileName);
    // An existing file is never written over; the operator has to choose another name.
    if (QFileInfo::exists(path))
        return AdminOutcome::refused(Tell::Warning, QStringLiteral("目录 ") + folder + QStringLiteral(" 下已有同名账套文件(")
                                                        + fileName + QStringLiteral(")！\r\n\r\n请修改账套文件名，避免重复！"));
    QString error;
    if (!templ.createAccount(path, &error))
        return AdminOutcome::refused(Tell::Warning, QStringLiteral("新建账套失败！错误信息如下：\r\n") + error);
    // The file is handed over before readVersion opens it through the engine; the other way round
    // the server might not be able to read it.
    engine.give(path);

    AccountRow row;
    row.accountName = name;
    row.accountDesc = name;
    row.accountFileName = path;
    QString why;
    row.accountVer = AccountDatabase::readVersion(m_settings, path, &why);
    row.createDate = QDateTime::currentDateTime();
    // A new account is backed up automatically from the start; attachAccount leaves that off.
    row.autoBackup = 1;
    row.isUse = 1;
    // A file the engine refuses to open is no account to upgrade: it waits,
    // without a connection, for the settings or the file's owner to be mended.
    row.status = why.isEmpty() ? AccountDatabase::statusForVersion(row.accountVer) : AccountStatus::kCannotConnect;
    // Only a usable row gets a connection. reserveNumbers sees the existing rows before
    // addConnection names the new one, and the row joins the list after that.
    if (row.isUsable()) {
        m_registry.reserveNumbers(m_list);
        row.connName = m_registry.addConnection(name, path, row.status, m_settings);
    }
    m_list.rows.push_back(row);
    if (!m_list.save(m_settings.accountListPath, &error))
        return AdminOutcome::refused(Tell::Warning, QStringLiteral("新建账套失败！错误信息如下：\r\n") + error);
    ServerLog::write(QStringLiteral("账套“%1”已创建：%2").arg(name, path));
    // The account exists and is listed even when the engine cannot open it, so this is a done with
    // a warning, not a refusal.
    if (!why.isEmpty())
        return AdminOutcome::done(Tell::Warning,
                                  QStringLiteral("账套【%1】已创建，但数据库引擎无法打开它，账套状态为“无法连接”：\r\n").arg(name) + why
                                      + QStringLiteral("\r\n修正后请点击“刷新账套”。"));
    return AdminOutcome::done(Tell::None, QString());
}

AdminOutcome AccountAdministration::editAccount(const QString &accountName, const QString &newName,
                                                const QString &fileTyped, bool autoBackup, bool disabled)
{
    const int index = m_list.indexOfName(accountName.trimmed());
    if (m_list.rows.empty() || index < 0)
        return AdminOutcome::refused(Tell::Info, QStringLiteral("当前账套列表中没有账套，无法修改账套属性！"));
    // A reference into the list: the assignments below change the list itself. It holds only while
    // no row is added or removed, and nothing here does so.
    AccountRow &row = m_list.rows[std::size_t(index)];
    // The check for connected clients is skipped when no callback is set.
    if (m_clientsOn && m_clientsOn(row.accountName))
        return AdminOutcome::refused(Tell::Info,
                                     QStringLiteral("已有用户连接此账套，请通知客户端用户退出系统后再修改账套属性！"));
    if (newName.trimmed().isEmpty())
        return AdminOutcome::refused(Tell::Info, kNameRequired);
    if (const auto refusal = nameRefusal(newName, index))
        return AdminOutcome::refused(Tell::Info, *refusal);
    const QString file = fileTyped.trimmed();
    if (file.isEmpty())
        return AdminOutcome::refused(Tell::Info, QStringLiteral("请选择账套数据库文件！"));
    const int other = indexOfFile(file, index);
    if (other >= 0)
        return AdminOutcome::refused(Tell::Info, QStringLiteral("该数据库文件已是账套【%1】的数据库文件，不能重复使用！")
                                                      .arg(m_list.rows[std::size_t(other)].accountName));
    // File existence can be judged only for a local server; the path of a remote one lies on the
    // other machine, and there readVersion decides.
    const bool local = EngineAccess::isLocalDbServer(m_settings.dbServer);
    QString status = AccountStatus::kNormal;
    QString version = row.accountVer;
    if (local && !QFileInfo::exists(file)) {
        // A missing file does not stop the edit: the row is saved with that status and keeps its
        // old version.
        status = AccountStatus::kFileMissing;
    } else if (!samePath(file, row.accountFileName)
               || (row.status != AccountStatus::kNormal && row.status != AccountStatus::kNeedsUpgrade)) {
        // Another file: its version decides whether it can be used as it is.
        QString why;
        version = AccountDatabase::readVersion(m_settings, file, &why);
        // "0" is the version of a file that cannot be read. The row has not been changed yet, so
        // refusing leaves the account as it was.
        if (version == QStringLiteral("0"))
            return AdminOutcome::refused(Tell::Warning, versionRefusal(why, QStringLiteral("账套属性未修改。")));
        status = AccountDatabase::statusForVersion(version);
    } else if (row.status == AccountStatus::kNeedsUpgrade) {
        status = row.status;
    }
    // The old row is kept because its connection is removed under the old account name, which the
    // next lines overwrite.
    const AccountRow before = row;
    row.accountName = newName.trimmed();
    row.accountDesc = row.accountName;
    row.accountFileName = file;
    row.accountVer = version;
    row.autoBackup = autoBackup ? 1 : 0;
    row.isUse = disabled ? 0 : 1;
    row.status = status;
    if (row.isUsable()) {
        m_registry.ensureConnection(row, m_settings);
    } else if (!before.connName.trimmed().isEmpty()) {
        // Logins of a disabled account are refused from now on, not from the next refresh.
        m_registry.deleteConnection(before.connName, before.accountName);
    }
    QString error;
    if (!m_list.save(m_settings.accountListPath, &error))
        return AdminOutcome::refused(Tell::Warning, QStringLiteral("修改账套属性失败！错误信息如下：\r\n") + error);
    return AdminOutcome::done(Tell::None, QString());
}

AdminOutcome AccountAdministration::deleteAccount(const QString &accountName)
{
    const int index = m_list.indexOfName(accountName.trimmed());
    if (m_list.rows.empty() || index < 0)
        return AdminOutcome::refused(Tell::Info, QStringLiteral("当前账套列表中没有账套，无法删除账套！"));
    // A copy, not a reference: the row is erased below, but its fields are still needed for
    // putting it back and for the connection.
    const AccountRow row = m_list.rows[std::size_t(index)];
    if (m_clientsOn && m_clientsOn(row.accountName))
        return AdminOutcome::refused(Tell::Info, QStringLiteral("已有用户连接此账套，请通知客户端用户退出系统后再删除账套！"));
    // Erase, save, then drop the connection. If the save fails, the row returns to its old place
    // and its connection has not been touched.
    m_list.rows.erase(m_list.rows.begin() + index);
    QString error;
    if (!m_list.save(m_settings.accountListPath, &error)) {
        m_list.rows.insert(m_list.rows.begin() + index, row);
        ServerLog::write(QStringLiteral("%1 cannot be written: %2").arg(m_settings.accountListPath, error));
        return AdminOutcome::refused(Tell::Warning, QStringLiteral("删除账套时出现错误，请重试！"));
    }
    if (!row.connName.trimmed().isEmpty())
        m_registry.deleteConnection(row.connName, row.accountName);
    // The note that the data file was left on disk is given only when the file was last found and
    // could be opened.
    if (row.status == AccountStatus::kFileMissing || row.status == AccountStatus::kCannotConnect)
        return AdminOutcome::done(Tell::None, QString());
    return AdminOutcome::done(Tell::Info,
                              QStringLiteral("删除账套成功！账套数据文件未删除，如需彻底删除，请到文件夹中进行删除！"));
}

// Lists an existing account file without making or moving it. Unlike createAccount it does not ask
// for a local server.
AdminOutcome AccountAdministration::attachAccount(const QString &accountName, const QString &fileTyped)
{
    if (m_settings.isSqlServer())
        return AdminOutcome::refused(Tell::Info, AccountDatabase::sqlServerRefusal());
    const QString name = accountName.trimmed();
    if (name.isEmpty())
        return AdminOutcome::refused(Tell::Info, kNameRequired);
    if (const auto refusal = nameRefusal(name))
        return AdminOutcome::refused(Tell::Info, *refusal);
    const QString file = fileTyped.trimmed();
    if (file.isEmpty())
        return AdminOutcome::refused(Tell::Info, QStringLiteral("请选择或输入账套数据库文件！"));
    const int other = indexOfFile(file, -1);
    if (other >= 0)
        return AdminOutcome::refused(Tell::Warning, QStringLiteral("该数据库文件已是账套【%1】的数据库文件，不能重复附加！")
                                                         .arg(m_list.rows[std::size_t(other)].accountName));
    // A file whose version cannot be read is no account database (or cannot be opened now).
    QString why;
    const QString version = AccountDatabase::readVersion(m_settings, file, &why);
    // An unreadable file is refused here, while createAccount keeps the row: there the file was
    // just made from the template, here it may not be an account at all.
    if (version == QStringLiteral("0"))
        return AdminOutcome::refused(Tell::Warning, versionRefusal(why, QStringLiteral("账套未附加。")));
    AccountRow row;
    row.accountName = name;
    row.accountDesc = name;
    row.accountFileName = file;
    row.accountVer = version;
    row.createDate = QDateTime::currentDateTime();
    row.autoBackup = 0;
    row.isUse = 1;
    row.status = AccountDatabase::statusForVersion(version);
    m_registry.reserveNumbers(m_list);
    // The version was read just above, so the connection is added without asking isUsable().
    row.connName = m_registry.addConnection(name, file, row.status, m_settings);
    m_list.rows.push_back(row);
    QString error;
    // When the save fails, both the connection and the row are taken back, so memory matches the
    // file again.
    if (!m_list.save(m_settings.accountListPath, &error)) {
        m_registry.deleteConnection(row.connName, row.accountName);
        m_list.rows.pop_back();
        return AdminOutcome::refused(Tell::Warning, QStringLiteral("附加账套失败！错误信息如下：\r\n") + error);
    }
    return AdminOutcome::done(Tell::None, QString());
}

// Loads the list anew from its file, replacing the rows in memory, and then runs the same check
// and connect. A problem while loading does not stop it; it is reported at the end.
AdminOutcome AccountAdministration::refresh()
{
    QString problem;
    if (QFileInfo::exists(m_settings.accountListPath)) {
        m_list = AccountList::load(m_settings.accountListPath, &problem);
    } else {
        // Without a list file the refresh starts from an empty list and writes one.
        m_list.rows.clear();
        m_list.save(m_settings.accountListPath);
    }
    QString message;
    if (!checkAndConnect(&message))
        return AdminOutcome::refused(Tell::Warning, message);
    // Loading problems and unopened accounts are joined with a blank line between them. They make
    // a warning, not a refusal, since the other accounts are connected.
    QStringList problems;
    if (!problem.isEmpty())
        problems << problem;
    if (!unopenedText().isEmpty())
        problems << unopenedText();
    if (!problems.isEmpty())
        return AdminOutcome::done(Tell::Warning, problems.join(QStringLiteral("\r\n\r\n")));
    return AdminOutcome::done(Tell::None, QString());
}

} // namespace zelkor::server
