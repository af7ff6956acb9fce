// The account database upgrade from the template's UPDATEINFO scripts.
#include "server/core/accountupgrade.h"

#include "platform/db/dberror.h"
#include "platform/db/resultset.h"
#include "platform/db/scriptrunner.h"
#include "server/core/accountdatabase.h"
#include "server/core/adminwork.h"
#include "server/core/serverlog.h"
#include "server/schema/accounttemplate.h"

#include <QDateTime>
#include <QFileInfo>
#include <QRegularExpression>

#include <set>
#include <stdexcept>

namespace zelkor::server {

namespace {

using Tell = AdminOutcome::Tell;

// The eight columns are the ones record() fills. ID is the primary key, so an account can hold one
// record per script: a second insert of the same ID fails, and the step it belongs to is not
// committed.
const QString kCreateUpdateInfo = QStringLiteral(
    " Create Table UPDATEINFO(  ID        Bigint Not Null Primary Key , VerNum    Numeric(18,4), Note      "
    "Varchar(300),  Content   Blob, Type      Integer, Tag       Integer, State     Integer, Opdate    TimeStamp);");
// Shown both when DBVER cannot be written in the database and when the account list cannot be
// saved. The log line written beside each use tells the two cases apart.
const QString kVersionFailed = QStringLiteral("更新账套版本失败，请重试！");

// Used for every transaction on the account. The template is read with options of its own in
// templateScripts().
db::TransactionOptions readCommitted()
{
    return db::TransactionOptions{db::TransactionOptions::Isolation::ReadCommitted, false, 10};
}


// type and tag are QVariant so that a NULL in the template stays an invalid value and does not
// turn into 0. verNum stays text, so the NUMERIC value does not pass through a floating point
// number on its way to the account's record.
struct ScriptRow {
    qint64 id = 0;
    QString verNum;
    QString note;
    QByteArray content;
    QVariant type;
    QVariant tag;
};

// The account's version; the DBVER row is added as "1.0" when there is none.
QString currentVersion(db::Attachment &a)
{
    // The read and the possible insert share one transaction. The inner block ends the cursor and
    // its statement before the insert and the commit follow.
    db::Transaction t = a.begin(readCommitted());
    QString v;
    bool found = false;
    {
        db::Statement s = a.prepare(t, QStringLiteral("SELECT SYSPARAMVALUE From SYSPARAMINFO WHERE Upper(SYSPARAMNAME) = 'DBVER'"),
                                    QStringLiteral("read the account version"));
        db::ResultSet rs = s.openCursor(t);
        if (rs.fetch()) {
            found = true;
            v = rs.row().text(0).trimmed();
        }
        rs.close();
    }
    // Covers a missing row as well as a row whose value is NULL or blank. In the second case the
    // row is left as it is, and the version write at the end of the upgrade fills it.
    if (v.isEmpty())
        v = QStringLiteral("1.0");
    // The row has to exist because the new version is later written with an UPDATE, which would
    // match nothing and still report success. This insert is committed here and stays even if the
    // upgrade fails afterwards.
    if (!found)
        a.execute(t,
                  QStringLiteral("INSERT INTO SYSPARAMINFO (SYSPARAMNAME, SYSPARAMVALUE, SYSPARAMNOTE) VALUES ('DBVER', '1.0', '')"),
                  QStringLiteral("add the account version"));
    t.commit();
    return v;
}

void ensureUpdateInfo(db::Attachment &a)
{
    // The check and the CREATE TABLE have a transaction to themselves, committed before
    // recordedIds() prepares its SELECT. Firebird makes a new table usable only after the commit
    // that created it.
    db::Transaction t = a.begin(readCommitted());
    qint64 n = 0;
    {
        db::Statement s = a.prepare(
            t,
            QStringLiteral(" SELECT Count(RDB$RELATION_NAME) AS FD from RDB$RELATIONS WHERE RDB$SYSTEM_FLAG = 0 AND "
                           "RDB$VIEW_SOURCE IS NULL AND RDB$RELATION_NAME='UPDATEINFO'"),
            QStringLiteral("look for UPDATEINFO"));
        db::ResultSet rs = s.openCursor(t);
        if (rs.fetch())
            n = rs.row().integer(0);
        rs.close();
    }
    if (n == 0)
        a.execute(t, kCreateUpdateInfo, QStringLiteral("create UPDATEINFO"));
    t.commit();
}

std::set<qint64> recordedIds(db::Attachment &a, const QString &version)
{
    // The bound is the same strict "greater than the version" as in templateScripts(), so the two
    // results can be compared by ID. version is joined into the SQL as a bare number, so the
    // caller must have passed it through isDecimal() first.
    std::set<qint64> ids;
    db::Transaction t = a.begin(readCommitted());
    db::Statement s = a.prepare(t, QStringLiteral(" SELECT ID From UPDATEINFO WHERE VerNum > ") + version,
                                QStringLiteral("read the recorded upgrade scripts"));
    db::ResultSet rs = s.openCursor(t);
    while (rs.fetch())
        ids.insert(rs.row().integer(0));
    t.commit();
    return ids;
}

std::vector<ScriptRow> templateScripts(db::Attachment &model, const QString &version)
{
    std::vector<ScriptRow> rows;
    db::Transaction t = model.begin(db::TransactionOptions{db::TransactionOptions::Isolation::Snapshot, true, 10});
    // VerNum is compared and sorted as a number. With an account at 1.120, a script stored as
    // 1.1200 is left out and one at 1.1210 is taken. ID decides the order among scripts of the
    // same version.
    db::Statement s = model.prepare(
        t,
        QStringLiteral(" SELECT ID, VerNum, Note, Content, Type, Tag From UPDATEINFO WHERE State=0 And  VerNum>") + version
            + QStringLiteral(" Order By Vernum, ID "),
        QStringLiteral("read the template's upgrade scripts"));
    db::ResultSet rs = s.openCursor(t);
    while (rs.fetch()) {
        const db::RowView r = rs.row();
        ScriptRow row;
        row.id = r.integer(0);
        row.verNum = r.text(1);
        row.note = r.text(2);
        // A NULL content leaves the byte array empty. The blob is read before the next fetch
        // because it belongs to the row the cursor stands on.
        if (!r.isNull(3))
            row.content = rs.readBlob(3);
        if (!r.isNull(4))
            row.type = qint64(r.integer(4));
        if (!r.isNull(5))
            row.tag = qint64(r.integer(5));
        rows.push_back(std::move(row));
    }
    t.commit();
    return rows;
}

// The script as it runs: type 2 is Base64 (MIME: line breaks allowed).
QString scriptText(const ScriptRow &row)
{
    // A NULL type, or any type other than 2, means the content already is the script in UTF-8.
    if (row.type.toLongLong() != 2 || row.type.isNull())
        return QString::fromUtf8(row.content);
    QByteArray compact = row.content;
    // The strict decoding below rejects every character outside the Base64 alphabet, line breaks
    // included, so white space has to go first. For example "U0VM", a line break and "RUNU" become
    // "U0VMRUNU", which decodes to "SELECT".
    compact.replace('\r', "").replace('\n', "").replace(' ', "").replace('\t', "");
    const auto decoded = QByteArray::fromBase64Encoding(compact, QByteArray::AbortOnBase64DecodingErrors);
    // The exception leaves runStep() before its commit and is caught in UpgradeAccountDB(), so
    // undecodable content counts as a failed step like any SQL error.
    if (!decoded)
        throw std::runtime_error(QStringLiteral("升级脚本不是有效的Base64编码").toStdString());
    return QString::fromUtf8(*decoded);
}

void record(db::Attachment &a, db::Transaction &t, const ScriptRow &row)
{
    db::Statement s = a.prepare(
        t,
        QStringLiteral("INSERT INTO UPDATEINFO (ID, VerNum, Note, Content, Type, Tag, State, Opdate) "
                       "VALUES (?, ?, ?, ?, ?, ?, 1, ?)"),
        QStringLiteral("record an upgrade script"));
    db::Parameters &p = s.params();
    p.setInt64(0, row.id);
    p.setText(1, row.verNum);
    p.setText(2, row.note);
    // The bytes go in as the template holds them, so a Base64 script is recorded still encoded and
    // not as the text that ran.
    p.setBytes(3, row.content);
    p.setValue(4, row.type);
    p.setValue(5, row.tag);
    p.setDateTime(6, QDateTime::currentDateTime());
    s.execute(t);
}

// One step and its record in one transaction: the engine applies a step's DDL
// and data at its commit, so an account is always at the end of a whole step.
void runStep(db::Attachment &a, const ScriptRow &row)
{
    db::Transaction t = a.begin(readCommitted());
    db::ScriptRunner(a).runIn(t, scriptText(row), QStringLiteral("UPDATEINFO %1").arg(row.id));
    // The record comes after the script in the same transaction, so it exists only for a script
    // that ran to its end. recordedIds() relies on this when the next upgrade skips what is done.
    record(a, t, row);
    t.commit();
}

// A step's version as the account grid and the template write versions
// ("1.120"): NUMERIC(18,4) reads "1.1200", whose zeros past the third
// decimal go, and only those.
QString shownVersion(QString version)
{
    const qsizetype point = version.indexOf(u'.');
    if (point < 0)
        return version;
    // point + 4 is the length with exactly three decimals. "1.1200" has its point at 1 and length
    // 6, so one zero goes and "1.120" stops the loop at length 5. "1.1205" is unchanged, and
    // "2.0000" becomes "2.000".
    while (version.size() > point + 4 && version.endsWith(u'0'))
        version.chop(1);
    return version;
}

// The user is told which step stopped the upgrade, that the account cannot be
// logged into until the upgrade is complete (its version is still the old
// one), and that the next upgrade resumes with that step; the engine's words
// go to the log.
QString stepFailure(const ScriptRow &row, qint64 lastDone)
{
    QString text = QStringLiteral("账套升级失败，请稍候重试！升级步骤%1（版本%2").arg(row.id).arg(shownVersion(row.verNum));
    // The note is appended only after the arg() calls above, and the arg() at the end applies to
    // its own literal alone. A note that contains "%1" is therefore shown as written and not taken
    // for a placeholder.
    if (!row.note.trimmed().isEmpty())
        text += QStringLiteral("：") + row.note.trimmed();
    text += QStringLiteral("）未能完成，");
    text += lastDone > 0 ? QStringLiteral("账套停在已完成的升级步骤%1，").arg(lastDone)
                         : QStringLiteral("本次没有完成任何升级步骤，");
    return text
           + QStringLiteral("升级完成前此账套不能登录使用。详细原因已记入服务器日志，排除后再次升级账套，将从升级步骤%1继续。")
                 .arg(row.id);
}

// Firebird 3 still lets the procedure sources be cleared (the procedures keep
// running), but only a source that is there: setting NULL over NULL counts as
// writing a system table and is refused, so a second upgrade would fail here.
void clearProcedureSources(db::Attachment &a, const QString &accountFile)
{
    // The account stored at this one path keeps its procedure sources. Both sides are in upper
    // case, so the spelling of the path in the list does not matter.
    if (accountFile.toUpper() == QStringLiteral("E:\\CRMSOURCE\\BIN\\DATA\\EDEMO.YDB"))
        return;
    // A failure here is only logged. It does not change the result of the upgrade, whose steps are
    // already committed.
    try {
        db::Transaction t = a.begin(readCommitted());
        a.execute(t, QStringLiteral("UPDATE RDB$PROCEDURES SET RDB$PROCEDURE_SOURCE = NULL WHERE RDB$PROCEDURE_SOURCE IS NOT NULL"),
                  QStringLiteral("clear the procedure sources"));
        t.commit();
    } catch (const std::exception &e) {
        ServerLog::write(QStringLiteral("clearing the procedure sources failed: ") + AdminWork::errorText(e));
    }
}

bool isDecimal(const QString &text)
{
    // Accepts "1" or "1.120" and refuses an empty text, a sign, an exponent, "1." and ".5". The
    // whole text must match, because it is joined into the SELECT statements of recordedIds() and
    // templateScripts().
    static const QRegularExpression decimal(QStringLiteral("^[0-9]{1,9}(\\.[0-9]{1,9})?$"));
    return decimal.match(text).hasMatch();
}

} // namespace

// Only references are kept, so the settings, list, registry and locks must outlive this object. A
// finished upgrade changes the caller's own list and registry.
AccountUpgrade::AccountUpgrade(const ServerSettings &settings, AccountList &list, AccountRegistry &registry,
                               AccountLocks &locks)
    : m_settings(settings), m_list(list), m_registry(registry), m_locks(locks)
{
}

std::optional<db::Attachment> AccountUpgrade::ConnectModelDB(const db::ConnectionParams &templateParams)
{
    // A failure becomes an empty result with the reason in the log, and the caller chooses the
    // text for the user.
    try {
        return db::Attachment::open(templateParams);
    } catch (const std::exception &e) {
        ServerLog::write(QStringLiteral("template cannot be opened: ") + AdminWork::errorText(e));
        return std::nullopt;
    }
}

QString AccountUpgrade::ExecUpdateSQL(db::Attachment &account, const QString &sql)
{
    const QString text = sql.trimmed();
    if (text.isEmpty())
        return {};
    try {
        // The statement has a transaction of its own, committed before the return, so an empty
        // answer means the change is permanent. The error is returned and not logged here; that is
        // left to the caller.
        db::Transaction t = account.begin(readCommitted());
        account.execute(t, text, QStringLiteral("run an upgrade statement"));
        t.commit();
        return {};
    } catch (const std::exception &e) {
        return AdminWork::errorText(e);
    }
}

bool AccountUpgrade::UpgradeAccountDB(db::Attachment &account, db::Attachment &model, const QString &accountFile,
                                      QString *message)
{
    bool ok = false;
    try {
        const QString version = currentVersion(account);
        // The version goes into the statements as a number: anything else stops here.
        if (!isDecimal(version)) {
            *message = QStringLiteral("账套版本“%1”不是有效的版本号，无法升级账套！").arg(version);
            return false;
        }
        ensureUpdateInfo(account);
        const std::set<qint64> recorded = recordedIds(account, version);
        const std::vector<ScriptRow> scripts = templateScripts(model, version);
        // Only a template with no script above the version ends here. If there are scripts but all
        // are recorded, the loop skips each one and the method answers true. So when an earlier
        // run did every step but failed to write the version, the next run only has to write it.
        if (scripts.empty()) {
            *message = QStringLiteral("当前账套版本没有更新信息，请重新安装应用服务器后再试！");
            return false;
        }
        ok = true;
        // Used only for the failure message. With 101 and 102 recorded and scripts 101 to 104 in
        // the template, a failure in 103 names 102 as the last step done. 0 means that no step is
        // done.
        qint64 lastDone = recorded.empty() ? 0 : *recorded.rbegin();
        for (const ScriptRow &row : scripts) {
            if (recorded.count(row.id))
                continue;
            try {
                runStep(account, row);
                lastDone = row.id;
            } catch (const std::exception &e) {
                ServerLog::write(QStringLiteral("upgrade step %1 (%2) failed on %3: %4")
                                     .arg(row.id)
                                     .arg(row.verNum, accountFile, AdminWork::errorText(e)));
                *message = stepFailure(row, lastDone);
                ok = false;
                // Later scripts may build on the failed one, so none of them is tried. The steps
                // before it are committed and stay.
                break;
            }
        }
    } catch (const std::exception &e) {
        // Catches what goes wrong outside the single steps, such as reading the version or the
        // template. No step can be named then, so the message is the general one.
        ServerLog::write(QStringLiteral("upgrade of %1 failed: %2").arg(accountFile, AdminWork::errorText(e)));
        *message = QStringLiteral("账套升级失败，请稍候重试！详细原因已记入服务器日志。");
        return false;
    }
    // Reached when all steps ran and also when one of them failed, but not after the early returns
    // above.
    clearProcedureSources(account, accountFile);
    return ok;
}

AdminOutcome AccountUpgrade::upgradeAccount(const QString &accountName)
{
    const int index = m_list.indexOfName(accountName.trimmed());
    if (m_list.rows.empty() || index < 0)
        return AdminOutcome::refused(Tell::Info, QStringLiteral("当前账套列表中没有账套，无法升级账套！"));
    // A reference, so the new version and status set at the end go into the list itself, which
    // save() then writes.
    AccountRow &row = m_list.rows[std::size_t(index)];
    // This is the version in the account list, not DBVER in the database, and it is compared as
    // text: "1.119" comes before "1.120" at the fourth character. An empty version comes before
    // any other and goes on to the upgrade.
    if (QString::compare(row.accountVer, AccountDatabase::requiredVersion()) >= 0)
        return AdminOutcome::refused(Tell::Info, QStringLiteral("当前账套数据库版本已经为最新版，不需要升级！"));
    if (m_settings.isSqlServer())
        return AdminOutcome::refused(Tell::Info, AccountDatabase::sqlServerRefusal());
    const QString templ = schema::AccountTemplate::pathIn(m_settings.homeFolder);
    if (!QFileInfo::exists(templ))
        return AdminOutcome::refused(
            Tell::Info,
            QStringLiteral("程序所在目录不存在账套模板文件EModel.fmd或EModel.pmd，不能升级账套，请与系统管理员联系！"));

    const db::ConnectionParams accountParams = AccountDatabase::paramsFor(m_settings, row.accountFileName);
    const db::ConnectionParams modelParams = AccountDatabase::paramsFor(m_settings, templ);
    const QString conn = row.connName.trimmed();
    AdminOutcome outcome;
    bool versionWritten = false;
    const QString name = row.accountName;
    const QString accountFile = row.accountFileName;
    AdminWork::run(QStringLiteral("系统正在升级账套，请稍候..."), [&] {
        // Declared first and so destroyed last: the two attachments opened below are gone before
        // the account's lock is given up.
        const AccountLocks::Guard guard = m_locks.lock(name);
        if (!conn.isEmpty()) {
            // Suspending comes before waiting, because acquire() then refuses new borrowers and
            // the number of borrowed connections can only fall.
            m_registry.suspend(conn);
            m_registry.waitUntilIdle(conn, 30000);
        }
        std::optional<db::Attachment> account;
        // The exception is caught here so that control still reaches resume() at the end of this
        // block. The empty account then selects the first refusal below.
        try {
            account = db::Attachment::open(accountParams);
        } catch (const std::exception &e) {
            ServerLog::write(QStringLiteral("账套“%1”无法连接：%2").arg(name, AdminWork::errorText(e)));
        }
        // The template is opened only when the account is open, so a missing model below means
        // that the template alone failed.
        std::optional<db::Attachment> model = account ? ConnectModelDB(modelParams) : std::nullopt;
        QString message;
        // An upgrade that could not run or stopped is a failure, with the warning's icon.
        if (!account) {
            outcome = AdminOutcome::refused(Tell::Warning, QStringLiteral("连接账套失败，无法升级账套，请检查Firebird数据库引擎是否已启动\r\n\r\n以及连接参数是否正确！"));
        } else if (!model) {
            outcome = AdminOutcome::refused(Tell::Warning, QStringLiteral("连接账套失败，无法升级账套，请检查Firebird数据库引擎是否已启动！"));
        } else if (!UpgradeAccountDB(*account, *model, accountFile, &message)) {
            outcome = AdminOutcome::refused(Tell::Warning, message);
        } else {
            // Reached only when no step is left to do. After a partial run DBVER keeps the old
            // version, so the next upgrade selects the same scripts and skips the recorded ones.
            const QString error = ExecUpdateSQL(
                *account, QStringLiteral("UPDATE SYSPARAMINFO SET SYSPARAMVALUE='") + AccountDatabase::requiredVersion()
                              + QStringLiteral("' WHERE Upper(SYSPARAMNAME) = 'DBVER'"));
            versionWritten = error.isEmpty();
            if (!versionWritten) {
                ServerLog::write(QStringLiteral("账套“%1”版本写入失败：%2").arg(name, error));
                outcome = AdminOutcome::refused(Tell::Warning, kVersionFailed);
            }
        }
        // Runs after success and after each refusal above. Without it acquire() would go on
        // refusing this account.
        if (!conn.isEmpty())
            m_registry.resume(conn);
    });
    // Each path that leaves versionWritten false has filled outcome, so the refusal is returned as
    // it stands and neither the list nor the registry changes.
    if (!versionWritten)
        return outcome;
    // The copy lets a failed save put the row back, so that the list in memory does not differ
    // from the file.
    const AccountRow before = row;
    row.accountVer = AccountDatabase::requiredVersion();
    row.status = AccountStatus::kNormal;
    QString error;
    if (!m_list.save(m_settings.accountListPath, &error)) {
        row = before;
        ServerLog::write(QStringLiteral("%1 cannot be written: %2").arg(m_settings.accountListPath, error));
        return AdminOutcome::refused(Tell::Warning, kVersionFailed);
    }
    // Done only after the list is saved. Until then the definition is still marked as needing an
    // upgrade, and getConnName() answers "-100" for the account.
    if (!conn.isEmpty())
        m_registry.modifyConnection(conn, row.accountName, AccountStatus::kNormal, row.accountFileName, m_settings);
    ServerLog::write(QStringLiteral("账套“%1”已升级到%2").arg(row.accountName, row.accountVer));
    return AdminOutcome::done(Tell::Info, QStringLiteral("账套升级完成！"));
}

} // namespace zelkor::server
