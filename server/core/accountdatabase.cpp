// Reaching account databases: connection texts, locality, versions, engine check.
#include "server/core/accountdatabase.h"

#include "platform/db/attachment.h"
#include "platform/db/fbstatus.h"
#include "platform/db/dberror.h"
#include "platform/db/resultset.h"
#include "server/core/accountrow.h"
#include "server/core/engineaccess.h"
#include "server/core/enginefailure.h"
#include "server/schema/accounttemplate.h"
#include "server/core/serverlog.h"

#include <QDir>
#include <QFileInfo>
#include <QTcpSocket>
#include <QUuid>

#include <dlfcn.h>
#include <firebird/Interface.h>
#include <iberror.h>

namespace zelkor::server {

// Turns an account file and the server settings into a Firebird connection, and reports what can
// be learned through it: the stored schema version, the state of the engine, and the outcome of a
// trial connection. Every attachment opened here gets its parameters from paramsFor, so an empty
// dbServer leads to the embedded engine throughout. Failures are caught, sorted by EngineFailure
// and returned as text for the operator, with "0" or false as the result. The status rule compares
// character by character: "1.117" sorts before "1.121" because '1' precedes '2' at the fourth
// character, so that account needs an upgrade.
QString AccountDatabase::statusForVersion(const QString &version)
{
    // Ordinal text comparison, as the account list has always done: "1.2" is newer than "1.117".
    return QString::compare(version, requiredVersion(), Qt::CaseSensitive) < 0 ? AccountStatus::kNeedsUpgrade
                                                                              : AccountStatus::kNormal;
}

db::ConnectionParams AccountDatabase::paramsFor(const ServerSettings &settings, const QString &file)
{
    db::ConnectionParams p;
    // Trimming makes a dbServer of blanks count as empty, which leaves the bare file path. With
    // "db1/3051" and "/data/a.ydb" the result is "db1/3051:/data/a.ydb".
    p.database = settings.dbServer.trimmed().isEmpty() ? file : settings.dbServer.trimmed() + QLatin1Char(':') + file;
    p.user = settings.dbUser;
    p.password = settings.dbPwd;
    return p;
}

namespace {

QString versionIn(db::Attachment &a)
{
    db::Transaction t = a.begin(db::TransactionOptions{db::TransactionOptions::Isolation::ReadCommitted, true, 10});
    db::Statement s = a.prepare(t, QStringLiteral("Select SYSPARAMVALUE From SYSPARAMINFO Where SYSPARAMNAME = 'DBVER'"),
                                QStringLiteral("read the account version"));
    db::ResultSet rs = s.openCursor(t);
    // This default stands when the query returns no row, and the last line maps a blank value to
    // the same "0". Since "0" sorts before the required version, statusForVersion reports such an
    // account as needing an upgrade.
    QString version = QStringLiteral("0");
    if (rs.fetch())
        version = rs.row().text(0).trimmed();
    // The cursor runs inside the transaction, so it is closed before the commit. The value is
    // already held in version by then.
    rs.close();
    t.commit();
    return version.isEmpty() ? QStringLiteral("0") : version;
}

} // namespace

QString AccountDatabase::readVersion(const ServerSettings &settings, const QString &file, QString *error)
{
    const db::ConnectionParams params = paramsFor(settings, file);
    // The engine's text goes to the log, once; *error gets the operator's words.
    const auto failed = [&](const std::exception &e, const QString &why) {
        ServerLog::write(QStringLiteral("获取账套版本失败（%1）：%2").arg(params.path(), QString::fromUtf8(e.what())));
        if (error)
            *error = why;
        return QStringLiteral("0");
    };
    try {
        db::Attachment a = db::Attachment::open(params);
        // The inner try separates two failures: once the attachment is open, an error can only
        // come from reading the version, so the file is reported as not being an account. Errors
        // from the open itself reach the outer catch.
        try {
            return versionIn(a);
        } catch (const std::exception &e) {
            return failed(e, EngineFailure::notAnAccount());
        }
    } catch (const std::exception &e) {
        // The hint about who must be able to open the file is worked out only for access failures;
        // for other errors ofOpening receives an empty string.
        const QString hint = EngineFailure::isAccessFailure(e) ? EngineAccess(settings).openHint(file) : QString();
        return failed(e, EngineFailure::ofOpening(e, hint));
    }
}

QString AccountDatabase::engineFindings(const ServerSettings &settings)
{
    // The directories are asked of the client library loaded in this process, so they describe the
    // installation actually in use, not a fixed path.
    Firebird::IConfigManager *config = db::FbStatus::master()->getConfigManager();
    const QString root = QString::fromLocal8Bit(config->getRootDirectory());
    const QString plugins = QString::fromLocal8Bit(config->getDirectory(Firebird::IConfigManager::DIR_PLUGINS));
    const QString engine = QDir(plugins).filePath(QStringLiteral("libEngine12.so"));
    const QString gap = QStringLiteral("\r\n\r\n");
    // The client library this process loaded, found by one of its functions.
    Dl_info library {};
    // dladdr returns zero when no loaded object contains the address, and the bare library name is
    // then shown instead of a path.
    const QString client = ::dladdr(reinterpret_cast<void *>(&Firebird::fb_get_master_interface), &library) && library.dli_fname
        ? QString::fromLocal8Bit(library.dli_fname)
        : QStringLiteral("libfbclient.so.2");
    QString text = QStringLiteral("是否已安装Firebird数据库引擎：已安装") + gap + QStringLiteral("安装目录：") + root + gap
        + QStringLiteral("Firebird客户端库：") + client + gap
        + (QFileInfo::exists(engine) ? QStringLiteral("是否存在数据库引擎文件：存在（") + engine + QStringLiteral("）")
                                     : QStringLiteral("是否存在数据库引擎文件：不存在（") + engine + QStringLiteral("）"));
    const QString server = settings.dbServer.trimmed();
    if (server.isEmpty())
        return text + gap + QStringLiteral("数据库引擎：本机嵌入式引擎（随应用服务器运行，无需启动服务）");
    // checkEngine writes its reason through the pointer without a null test, so a variable is
    // needed although only the yes or no is shown.
    QString why;
    const bool answers = checkEngine(settings, &why);
    return text + gap + QStringLiteral("数据库服务器：") + server + gap
        + (answers ? QStringLiteral("数据库引擎服务状态：正在运行") : QStringLiteral("数据库引擎服务状态：无法连接"));
}

bool AccountDatabase::testConnection(const ServerSettings &settings, const QString &file, QString *message)
{
    try {
        // Success means that open did not throw; the attachment is closed at once and nothing is
        // read, so a file that opens but is no account also passes. The message pointer must not
        // be null.
        db::Attachment::open(paramsFor(settings, file)).close();
        *message = QStringLiteral("数据库连接成功！");
        return true;
    } catch (const std::exception &e) {
        ServerLog::write(QStringLiteral("数据库连接测试失败（%1）：%2").arg(file, QString::fromUtf8(e.what())));
        const QString failed = QStringLiteral("数据库连接失败！请检查数据库连接参数是否正确！");
        const QString server = settings.dbServer.trimmed();
        // The cases run from the narrowest cause to the widest. The file is blamed only after a
        // refused login and an unreachable server are ruled out, and only with a named server,
        // since the embedded engine gives no such proof that the login was accepted.
        if (EngineFailure::isLoginRefused(e)) {
            *message = failed + QStringLiteral("\r\n\r\n数据库服务器拒绝了登录用户或密码。");
        } else if (EngineFailure::isServerUnreachable(e)) {
            *message = failed + QStringLiteral("\r\n\r\n无法连接数据库服务器%1，请检查Firebird服务器是否已启动。").arg(server);
        } else if (!server.isEmpty() && EngineFailure::isAccessFailure(e)) {
            // A Firebird server checks the user and the password before it opens a
            // file: it took them, only the file is out of its reach.
            const bool isTemplate = QFileInfo(file) == QFileInfo(schema::AccountTemplate::pathIn(settings.homeFolder));
            const QString hint = EngineAccess(settings).openHint(file);
            *message = QStringLiteral("数据库连接成功，登录用户和密码正确。\r\n\r\n但数据库引擎无法打开")
                + (isTemplate ? QStringLiteral("账套模板文件（升级账套时要用到它）：\r\n")
                              : QStringLiteral("账套数据库文件：\r\n"))
                + file + (hint.isEmpty() ? QString() : QStringLiteral("\r\n\r\n") + hint);
        } else {
            *message = failed;
        }
        return false;
    }
}

bool AccountDatabase::checkEngine(const ServerSettings &settings, QString *message)
{
    // This comes first so that SQL Server settings are refused before dbServer is read as a
    // Firebird host.
    if (settings.isSqlServer()) {
        *message = sqlServerRefusal();
        return false;
    }
    const QString server = settings.dbServer.trimmed();
    if (!server.isEmpty()) {
        // "db1/3051" splits at index 3 into host "db1" and port 3051. Without a slash the whole
        // text is the host and the port is 3050, Firebird's default.
        const int slash = server.indexOf(QLatin1Char('/'));
        const QString host = slash > 0 ? server.left(slash) : server;
        const quint16 port = slash > 0 ? quint16(server.mid(slash + 1).toUInt()) : quint16(3050);
        QTcpSocket socket;
        socket.connectToHost(host, port);
        // Blocks the calling thread for up to five seconds. A TCP connection is all that is
        // tested: no login is made and no database is opened, which testConnection does.
        if (!socket.waitForConnected(5000)) {
            *message = QStringLiteral("连接账套失败，请检查Firebird数据库引擎是否已启动\r\n\r\n以及连接参数是否正确！");
            return false;
        }
        return true;
    }
    const QString engineFailure = QStringLiteral("连接账套失败，请检查Firebird数据库引擎是否已启动\r\n\r\n以及连接参数是否正确！");
    const QString templateFile = schema::AccountTemplate::pathIn(settings.homeFolder);
    // dbServer is empty from here on, so paramsFor yields the plain path and the open exercises
    // the embedded engine itself.
    if (QFileInfo::exists(templateFile)) {
        try {
            db::Attachment::open(paramsFor(settings, templateFile)).close();
            return true;
        } catch (const std::exception &e) {
            *message = engineFailure + QStringLiteral(" ") + QString::fromUtf8(e.what());
            return false;
        }
    }
    // Without a template the engine is asked for a file that does not exist:
    // an engine that is there answers that it cannot open it; without the
    // engine library no provider answers at all.
    const QString probe = QDir(settings.homeFolder).filePath(QStringLiteral(".corvane-engine-probe-%1.ydb")
                                                                  .arg(QUuid::createUuid().toString(QUuid::Id128)));
    try {
        // The random UUID in the name keeps the probe from hitting an existing file, so the
        // expected outcome is the exception below.
        db::Attachment::open(paramsFor(settings, probe)).close();
        return true;
    } catch (const db::DbError &e) {
        // isc_io_error is the engine's own report that it could not open the file, which proves
        // that it is running. Any other database error counts as a failed check.
        if (e.hasStatusCode(isc_io_error))
            return true;
        *message = engineFailure + QStringLiteral(" ") + e.message();
        return false;
    }
}

} // namespace zelkor::server
