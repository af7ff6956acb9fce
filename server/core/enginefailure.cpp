// The operator's texts for the engine's failures.
#include "server/core/enginefailure.h"

#include "platform/db/dberror.h"

#include <iberror.h>

#include <algorithm>
#include <array>
#include <cstdint>

namespace zelkor::server {

namespace {

template <std::size_t N>
bool hasAny(const db::DbError &e, const std::array<std::int64_t, N> &codes)
{
    return std::any_of(codes.begin(), codes.end(), [&e](std::int64_t code) { return e.hasStatusCode(code); });
}

// Gives null for an exception of another type, and the three predicates below then answer false.
const db::DbError *engineError(const std::exception &e)
{
    return dynamic_cast<const db::DbError *>(&e);
}

// The engine's failure with the hint of who must be able to do it, or the plain words without one.
QString withHint(const QString &text, const QString &hint, const QString &otherwise)
{
    // The hint goes on a line of its own below the text. An empty hint selects `otherwise`, which
    // carries its own general advice.
    return hint.isEmpty() ? otherwise : text + QStringLiteral("\r\n") + hint;
}

} // namespace

// True if at least one of the codes is among the error's status codes, wherever it stands there.
// isc_gbak_open_bkup_error covers a backup file that could not be opened, the others the database
// engine's own file access.
bool EngineFailure::isAccessFailure(const std::exception &e)
{
    static constexpr std::array<std::int64_t, 5> codes = {isc_io_open_err, isc_io_create_err, isc_io_access_err,
                                                           isc_no_priv, isc_gbak_open_bkup_error};
    const db::DbError *error = engineError(e);
    return error && hasAny(*error, codes);
}

bool EngineFailure::isLoginRefused(const std::exception &e)
{
    const db::DbError *error = engineError(e);
    return error && error->hasStatusCode(isc_login);
}

// Covers a connection that failed as well as a server that reports itself unavailable. ofOpening()
// asks this before it looks at the file, since without a connection nothing is known about the
// file.
bool EngineFailure::isServerUnreachable(const std::exception &e)
{
    static constexpr std::array<std::int64_t, 4> codes = {isc_network_error, isc_net_connect_err,
                                                           isc_net_connect_listen_err, isc_unavailable};
    const db::DbError *error = engineError(e);
    return error && hasAny(*error, codes);
}

// The checks run from the particular to the general and the first match gives the text: a failure
// without engine codes, a bad backup, a file that cannot be created, a failed write. Each code
// that matches none of them ends in the last text, which points to the server log.
QString EngineFailure::ofRestore(const std::exception &e, const QString &folder, const QString &hint)
{
    // The restore's reader failing on what it was given: a file cut short,
    // empty, of another kind, or damaged.
    static constexpr std::array<std::int64_t, 12> badBackup = {
        isc_gbak_read_error,    isc_gbak_missing_bkup_desc, isc_gbak_unk_rec_type, isc_gbak_exp_data_type,
        isc_gbak_inv_rec_len,   isc_gbak_rec_len_exp,       isc_gbak_inv_bkup_ver, isc_gbak_inv_bkup_ver2,
        isc_gbak_unexp_eof,     isc_gbak_invalid_data,      isc_gbak_xdr_len_expected, isc_gbak_db_format_too_old,
    };
    const auto *error = dynamic_cast<const db::DbError *>(&e);
    if (!error)
        return QStringLiteral("恢复过程中出现错误，详细信息已写入服务器日志。");
    // Our own reading of the file: it could not be opened or read at all.
    const bool ours = error->gdsCode() == 0 && error->statusCodes().empty();
    // These two failures carry no code, so they are told apart by how their message begins.
    // Whoever rewords the messages where they are raised must change the prefixes here too, or an
    // unreadable file would be reported as a damaged backup.
    if (ours && (error->message().startsWith(QStringLiteral("无法打开备份文件"))
                 || error->message().startsWith(QStringLiteral("读取备份文件失败"))))
        return QStringLiteral("所选备份文件无法读取，请检查文件是否存在以及是否有读取权限。");
    // Our own finding that the restore ended early, or the reader's complaints.
    if (ours || hasAny(*error, badBackup))
        return QStringLiteral("所选文件不是有效的账套备份文件，或备份文件不完整、已损坏。");
    // The hint, when there is one, names the user and possibly the commands. Without it the text
    // asks for both permissions and disk space, because the code alone does not tell which is the
    // cause.
    if (error->hasStatusCode(isc_io_create_err) || error->hasStatusCode(isc_io_open_err))
        return withHint(QStringLiteral("数据库引擎无法在账套目录%1中创建恢复出的数据库文件。").arg(folder), hint,
                        QStringLiteral("数据库引擎无法在账套目录%1中创建恢复出的数据库文件，请检查该目录的写入权限和磁盘空间。")
                            .arg(folder));
    if (error->hasStatusCode(isc_io_write_err) || error->hasStatusCode(isc_gbak_write_error))
        return QStringLiteral("恢复出的数据库文件无法写入，请检查账套目录的权限和磁盘空间。");
    return QStringLiteral("数据库引擎恢复备份时出现错误，详细信息已写入服务器日志。");
}

// `target` is the backup file and appears in most of the texts. As in ofRestore(), a DbError with
// gdsCode 0 and no status codes did not come from the engine and is handled before any code is
// compared.
QString EngineFailure::ofBackup(const std::exception &e, const QString &target, const QString &hint)
{
    const auto *error = dynamic_cast<const db::DbError *>(&e);
    if (!error)
        return QStringLiteral("备份过程中出现错误，详细信息已写入服务器日志。");
    // Our own step: giving the finished backup its name.
    if (error->gdsCode() == 0 && error->statusCodes().empty())
        return QStringLiteral("备份文件%1无法写入，请检查是否已有同名文件以及备份目录的写入权限。").arg(target);
    // Failing to create the file is kept apart from failing to write it further down: only
    // creation can be explained by the hint, while a failed write points to disk space first.
    if (error->hasStatusCode(isc_gbak_open_bkup_error) || error->hasStatusCode(isc_io_create_err)
        || error->hasStatusCode(isc_io_open_err))
        return withHint(QStringLiteral("数据库引擎无法创建备份文件%1。").arg(target), hint,
                        QStringLiteral("无法创建备份文件%1，请检查备份目录是否存在以及是否有写入权限。").arg(target));
    if (error->hasStatusCode(isc_io_write_err) || error->hasStatusCode(isc_gbak_write_error))
        return QStringLiteral("备份文件%1写入失败，请检查备份目录的磁盘空间和写入权限。").arg(target);
    return QStringLiteral("数据库引擎备份账套时出现错误，详细信息已写入服务器日志。");
}

QString EngineFailure::ofValidation(const std::exception &e)
{
    const auto *error = dynamic_cast<const db::DbError *>(&e);
    // Comes before the open error, so that an exception matching both is reported as a file in use
    // and not as a missing one.
    if (error && error->isHeldByAnotherProcess())
        return QStringLiteral("账套数据库文件正被另一个程序使用，无法校验。");
    if (error && error->hasStatusCode(isc_io_open_err))
        return QStringLiteral("账套数据库文件不存在或无法打开，请检查文件路径和读取权限。");
    return QStringLiteral("数据库引擎无法完成校验，详细信息已写入服务器日志。");
}

// For a validation that ran to its end and found damage. ofValidation() is for one that could not
// be carried out.
QString EngineFailure::validationFoundErrors()
{
    return QStringLiteral("校验发现账套数据库有损坏，详细信息已写入服务器日志，请从备份恢复账套或与系统管理员联系。");
}

// The order matters. The server is ruled out first, then the login, then another program holding
// the file, and only then is the file itself blamed. isc_io_error comes last because the engine
// reports it together with more specific codes such as isc_io_open_err; tested earlier, it would
// call a file that merely lacks permissions damaged.
QString EngineFailure::ofOpening(const std::exception &e, const QString &hint)
{
    const auto *error = dynamic_cast<const db::DbError *>(&e);
    if (!error)
        return QStringLiteral("无法打开账套数据库文件，详细信息已写入服务器日志。");
    if (isServerUnreachable(e))
        return QStringLiteral("无法连接数据库服务器，请检查Firebird服务器是否已启动，以及数据库服务器的地址和端口是否正确。");
    if (isLoginRefused(e))
        return QStringLiteral("数据库服务器拒绝了登录用户或密码，请在“系统参数设置”的“数据库参数”页中填写正确的登录用户和密码。");
    if (error->isHeldByAnotherProcess())
        return QStringLiteral("账套数据库文件正被另一个程序（例如另一个应用服务器）使用，无法打开。");
    // Missing files and missing permissions share these codes. A hint exists only when the file
    // was found and its modes explain the failure; otherwise the text names both possibilities.
    if (error->hasStatusCode(isc_io_open_err) || error->hasStatusCode(isc_no_priv))
        return withHint(QStringLiteral("数据库引擎无法打开账套数据库文件。"), hint,
                        QStringLiteral("账套数据库文件不存在或无法打开，请检查文件路径和读取权限。"));
    // Not a database, or one that ends before its pages do ("File size is less than expected").
    if (error->hasStatusCode(isc_bad_db_format) || error->hasStatusCode(isc_io_error))
        return QStringLiteral("所选文件不是有效的账套数据库文件（文件为空、不完整或已损坏）。");
    return QStringLiteral("无法打开账套数据库文件，详细信息已写入服务器日志。");
}

QString EngineFailure::notAnAccount()
{
    return QStringLiteral("所选数据库不是本系统的账套数据库（没有账套版本信息）。");
}

} // namespace zelkor::server
