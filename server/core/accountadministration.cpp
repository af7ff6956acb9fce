// Status refresh and account creation.
#include "server/core/accountadministration.h"

#include "common/pinyin.h"
#include "server/core/accountdatabase.h"
#include "server/core/serverlog.h"
#include "server/schema/accounttemplate.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>

#include <grp.h>
#include <pwd.h>
#include <unistd.h>

namespace zelkor::server {

namespace {
// The file-name part of a stored path, whichever separator it was written with.
QString fileNamePart(const QString &path)
{
    QString p = path;
    p.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return p.section(QLatin1Char('/'), -1);
}

// A Firebird server running as its own user must be able to open the new file.
void giveToFirebirdServer(const QString &file)
{
    const passwd *pw = ::getpwnam("firebird");
    if (!pw || ::geteuid() != 0)
        return;
    [[maybe_unused]] const int rc = ::chown(QFile::encodeName(file).constData(), pw->pw_uid, pw->pw_gid);
}
} // namespace

AccountAdministration::AccountAdministration(const ServerSettings &settings, AccountList &list,
                                             AccountRegistry &registry)
    : m_settings(settings), m_list(list), m_registry(registry)
{
}

bool AccountAdministration::isDemoAccount(const QString &accountName)
{
    const QString n = accountName.trimmed();
    return n == QStringLiteral("演示账套") || n == QStringLiteral("演示帐套");
}

void AccountAdministration::refreshRow(AccountRow &row)
{
    if (!QFileInfo::exists(row.accountFileName) && isDemoAccount(row.accountName)) {
        const QString inData = QDir(m_settings.homeFolder).filePath(QStringLiteral("Data/") + fileNamePart(row.accountFileName));
        if (QFileInfo::exists(inData))
            row.accountFileName = inData;
    }
    if (!QFileInfo::exists(row.accountFileName)) {
        row.status = AccountStatus::kFileMissing;
        row.connName.clear();
        return;
    }
    row.accountVer = AccountDatabase::readVersion(AccountDatabase::paramsFor(m_settings, row.accountFileName));
    row.status = AccountDatabase::statusForVersion(row.accountVer);
}

void AccountAdministration::refreshStatuses()
{
    for (AccountRow &row : m_list.rows)
        refreshRow(row);
    QString error;
    if (!m_list.save(m_settings.accountListPath, &error))
        ServerLog::write(QStringLiteral("%1 cannot be written: %2").arg(m_settings.accountListPath, error));
}

bool AccountAdministration::checkAndConnect(QString *message)
{
    QString why;
    if (!AccountDatabase::checkEngine(m_settings, &why)) {
        ServerLog::write(why);
        if (message)
            *message = why;
        return false;
    }
    refreshStatuses();
    m_registry.initConnections(m_list, m_settings);
    m_list.save(m_settings.accountListPath);
    return true;
}

QString AccountAdministration::fileNameFor(const QString &accountName)
{
    QString base = GetPYCode(accountName.trimmed(), 0, 255).toLower();
    if (base.isEmpty())  // a name without any pinyin initial, digit or letter
        base = QStringLiteral("zt") + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddHHmmss"));
    return base + QStringLiteral(".ydb");
}

bool AccountAdministration::createAccount(const QString &accountName, QString *message)
{
    const QString name = accountName.trimmed();
    if (name.isEmpty()) {
        *message = QStringLiteral("账套名称必须输入，请输入账套名称！");
        return false;
    }
    if (m_settings.isSqlServer()) {
        *message = AccountDatabase::sqlServerRefusal();
        return false;
    }
    if (!AccountDatabase::isLocalDbServer(m_settings.dbServer)) {
        *message = QStringLiteral("本机不是数据库服务器(连接参数设置的数据库服务器为：") + m_settings.dbServer
            + QStringLiteral(" 数据库类型为\r\n\r\n") + m_settings.dbType
            + QStringLiteral(")，不支持远程创建账套！请在数据库服务器所在机器创建新账套！");
        return false;
    }
    if (m_list.indexOfName(name) >= 0) {
        *message = QStringLiteral("账套列表中已有账套名称【") + name + QStringLiteral("】，请修改账套名称避免重复！");
        return false;
    }
    const schema::AccountTemplate templ(schema::AccountTemplate::pathIn(m_settings.homeFolder));
    if (!QFileInfo::exists(templ.path())) {
        *message = QStringLiteral("程序所在目录不存在账套模板文件EModel.fmd，不能创建账套，请与系统管理员联系！");
        return false;
    }
    const QString folder = QDir(m_settings.homeFolder).filePath(QStringLiteral("Data"));
    QDir().mkpath(folder);
    const QString fileName = fileNameFor(name);
    const QString path = QDir(folder).filePath(fileName);
    if (QFileInfo::exists(path)) {
        *message = QStringLiteral("目录 ") + folder + QStringLiteral(" 下已有同名账套文件(") + fileName
            + QStringLiteral(")！\r\n\r\n请修改账套文件名，避免重复！");
        return false;
    }
    QString error;
    if (!templ.createAccount(path, &error)) {
        *message = QStringLiteral("新建账套失败！错误信息如下：\r\n") + error;
        return false;
    }
    giveToFirebirdServer(path);

    AccountRow row;
    row.accountName = name;
    row.accountDesc = name;
    row.accountFileName = path;
    row.accountVer = AccountDatabase::readVersion(AccountDatabase::paramsFor(m_settings, path));
    row.createDate = QDateTime::currentDateTime();
    row.autoBackup = 1;
    row.isUse = 1;
    row.status = AccountDatabase::statusForVersion(row.accountVer);
    m_registry.reserveNumbers(m_list);
    row.connName = m_registry.addConnection(name, path, row.status, m_settings);
    m_list.rows.push_back(row);
    if (!m_list.save(m_settings.accountListPath, &error)) {
        *message = QStringLiteral("新建账套失败！错误信息如下：\r\n") + error;
        return false;
    }
    return true;
}

} // namespace zelkor::server
