// The public-pool job.
#include "server/core/publicpooljob.h"

#include "platform/dataservice/appliedwrite.h"
#include "platform/db/attachment.h"
#include "platform/db/resultset.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"
#include "server/core/accountdatabase.h"
#include "server/core/accountlocks.h"
#include "server/core/serverlog.h"
#include "server/core/serversettings.h"

#include <QFileInfo>

#include <exception>
#include <optional>

namespace zelkor::server {

namespace {

// Moves customers without a closed deal into a public pool once their term has run out, account by
// account. For each account that takes part it tries the account's lock, opens the database,
// forgets old write ids, reads the parameters named here and turns the mode into steps. Each step
// selects the due customers and hands them to a stored procedure in one transaction. Failures
// inside an account's work are logged and end that account only, so the round goes on with the
// next.
const QString kEnabled = QStringLiteral("启动客户自动归入公海");
const QString kMode = QStringLiteral("未成交客户归入公海方式");
const QString kCompanyDays = QStringLiteral("未成交客户直接归入公司公海天数");
const QString kDeptDays = QStringLiteral("未成交客户首先归入部门公海天数");
const QString kDeptToCompanyDays = QStringLiteral("未成交客户归入部门公海此后归入公司公海天数");

// These two go to the procedure as its first argument and also choose the wording of the log line.
constexpr int kToDepartmentPool = 1;
constexpr int kToCompanyPool = 2;
// Marks a pool in place of a real id. CREATEUSER -2 with another department is that department's
// pool; -2 in both CREATEUSER and CLIENTDEPT is the company's pool.
constexpr int kPool = -2;

// Carries a text for the log as a QString; what() is only a fixed stand-by for handlers that know
// nothing of this type.
struct BadParameter : std::exception {
    QString message;
    explicit BadParameter(QString m) : message(std::move(m)) {}
    const char *what() const noexcept override { return "bad pool parameter"; }
};

// A missing row gives nullopt, so callers can tell it from a stored value. Each read has its own
// short transaction, which is over before a hand-over begins.
std::optional<QString> readParameter(db::Attachment &a, const QString &name)
{
    db::Transaction t = a.begin(db::TransactionOptions{db::TransactionOptions::Isolation::ReadCommitted, true, 10});
    db::Statement s = a.prepare(t, QStringLiteral("Select SYSPARAMVALUE From SYSPARAMINFO Where SYSPARAMNAME = ?"),
                                QStringLiteral("read a public-pool parameter"));
    s.params().setText(0, name);
    db::ResultSet rs = s.openCursor(t);
    std::optional<QString> value;
    if (rs.fetch())
        value = rs.row().text(0);
    rs.close();
    t.commit();
    return value;
}

// A whole number, blanks around it allowed; anything else stops the account.
int wholeNumber(const std::optional<QString> &value, const QString &name)
{
    if (!value)
        throw BadParameter(QStringLiteral("系统参数“%1”不存在").arg(name));
    bool ok = false;
    // " 30 " gives 30, while "30.5" or "30 days" fails and stops the account.
    const int number = value->trimmed().toInt(&ok);
    if (!ok)
        throw BadParameter(QStringLiteral("系统参数“%1”的值“%2”不是整数").arg(name, *value));
    return number;
}

} // namespace

PublicPoolJob::PublicPoolJob(const ServerSettings &settings, AccountLocks &locks) : m_settings(settings), m_locks(locks)
{
}

void PublicPoolJob::log(const QString &account, const QString &text)
{
    const QString line = QStringLiteral("客户自动归入公海［%1］：%2").arg(account, text);
    // The line is kept for the current round as well as written to the log; run and forgetWriteIds
    // both start by emptying m_lines.
    m_lines << line;
    ServerLog::write(line);
}

// Returns the longest run of leading ids whose comma-separated text fits kMaxIdListLength. If the
// limit were 7, the ids 12, 345, 6789 would give "12", then "12,345" with 6 characters, then 11
// characters, so "12,345" is returned. Ids are never cut in the middle. Those left out are not
// handed over by this step; a later round can select them again while they are still due.
QString PublicPoolJob::acceptedIdList(const std::vector<qint64> &ids)
{
    QString list;
    QString accepted;
    for (const qint64 id : ids) {
        if (!list.isEmpty())
            list += QLatin1Char(',');
        list += QString::number(id);
        if (list.size() > kMaxIdListLength)
            break;
        accepted = list;
    }
    return accepted;
}

void PublicPoolJob::run(const std::vector<AccountRow> &accounts)
{
    m_lines.clear();
    for (const AccountRow &account : accounts) {
        if (takesPart(account))
            runAccount(account);
    }
}

bool PublicPoolJob::takesPart(const AccountRow &account) const
{
    // The version must be exactly the required one; other accounts are passed over without a log
    // line.
    if (account.accountVer != AccountDatabase::requiredVersion())
        return false;
    // With the embedded engine the file must be there; with a database
    // server the attach itself tells whether the account can be reached.
    return !m_settings.dbServer.trimmed().isEmpty() || QFileInfo::exists(account.accountFileName);
}

void PublicPoolJob::forgetWriteIds(const std::vector<AccountRow> &accounts)
{
    m_lines.clear();
    for (const AccountRow &account : accounts) {
        if (!takesPart(account))
            continue;
        // Without the lock the account is passed over silently. The attachment is declared after
        // the guard and inside the try block, so it is closed before the lock is released.
        const AccountLocks::Guard guard = m_locks.tryLock(account.accountName);
        if (!guard.ownsLock())
            continue;  // the next round forgets them
        try {
            db::Attachment a = db::Attachment::open(AccountDatabase::paramsFor(m_settings, account.accountFileName));
            data::AppliedWrite::forgetOlderThan(a);
        } catch (const std::exception &e) {
            log(account.accountName, QStringLiteral("清除过期的写操作标识失败：") + QString::fromUtf8(e.what()));
        }
    }
}

void PublicPoolJob::runAccount(const AccountRow &account)
{
    // The guard lives until the method returns, so the lock covers every step and not just the
    // opening of the database.
    const AccountLocks::Guard guard = m_locks.tryLock(account.accountName);
    if (!guard.ownsLock()) {
        log(account.accountName, QStringLiteral("帐套正在备份、恢复或升级，本次跳过"));
        return;
    }
    try {
        db::Attachment a = db::Attachment::open(AccountDatabase::paramsFor(m_settings, account.accountFileName));
        // The job's round is also where the account forgets old write ids (docs/decisions.md).
        data::AppliedWrite::forgetOlderThan(a);
        // The comparison is exact: a missing parameter, "true" or "1" leaves the job off for this
        // account. Old write ids have been forgotten by then in any case.
        if (readParameter(a, kEnabled).value_or(QString()) != QLatin1String("True"))
            return;
        // A mode other than 0 or 1 adds no step, so nothing is moved.
        const int mode = wholeNumber(readParameter(a, kMode), kMode);
        struct Step {
            QString daysName;
            QString where;
            bool delayDays;
            int type;
        };
        std::vector<Step> steps;
        // A customer without a state is no deal either. Only -2 is a pool: a
        // customer without a department (0; NULL in rows no write has
        // normalised yet) is still its employee's.
        const QString notDeal = QStringLiteral(" And COALESCE(CLIENTSTATE, '') <> '成交客户'");
        if (mode == 0) {
            // Leaves out only customers with -2 in both columns, who are in the company's pool
            // already. IS DISTINCT FROM counts NULL as different from -2; with <> a NULL would
            // make the comparison unknown and could drop the row.
            steps.push_back(
                {kCompanyDays,
                 notDeal + QStringLiteral(" And (CREATEUSER IS DISTINCT FROM %1 Or CLIENTDEPT IS DISTINCT FROM %1)").arg(kPool),
                 true, kToCompanyPool});
        } else if (mode == 1) {
            // CLIENTDEPT > 0 keeps out the pool mark -2 as well as 0 and NULL; the next step takes
            // the customers with 0 or NULL.
            steps.push_back({kDeptDays,
                             notDeal + QStringLiteral(" And CREATEUSER IS DISTINCT FROM %1 And CLIENTDEPT > 0").arg(kPool),
                             true, kToDepartmentPool});
            // Without a department there is no department pool to go to first:
            // such a customer goes to the company's when the first term ends.
            steps.push_back({kDeptDays,
                             notDeal + QStringLiteral(" And CREATEUSER IS DISTINCT FROM %1 And COALESCE(CLIENTDEPT, 0) = 0").arg(kPool),
                             true, kToCompanyPool});
            // Takes customers who are in a department's pool. The customer's own delay is not
            // subtracted for this second term.
            steps.push_back({kDeptToCompanyDays,
                             notDeal + QStringLiteral(" And CREATEUSER =%1 And CLIENTDEPT IS DISTINCT FROM %1").arg(kPool),
                             false, kToCompanyPool});
        }
        for (const Step &step : steps) {
            // Read step by step, so a bad value in a later step stops the account after the
            // earlier steps have been committed.
            const int days = wholeNumber(readParameter(a, step.daysName), step.daysName);
            // Subtracting timestamps gives days, and the result must exceed the term. With a term
            // of 30 and a delay of 5, 36 days since the hand-over give 31 and the customer is due;
            // exactly 35 give 30 and it is not. A NULL HANDOVERDATE never qualifies.
            const QString select =
                QStringLiteral(" Select CLIENTID From CLIENTINFO Where CURRENT_TIMESTAMP - HANDOVERDATE") +
                (step.delayDays ? QStringLiteral(" - COALESCE(GOSEADELAYDAYS, 0)") : QString()) +
                QStringLiteral(" >%1").arg(days) + step.where;
            // The selection and the hand-over share one snapshot: a customer
            // changed meanwhile (closed, handed over by hand) makes the
            // hand-over fail with a conflict instead of moving it anyway.
            db::Transaction t = a.begin(db::TransactionOptions{db::TransactionOptions::Isolation::Snapshot, false, 10});
            std::vector<qint64> ids;
            {
                // All ids are read and the cursor is closed before the procedure runs in the same
                // transaction.
                db::Statement s = a.prepare(t, select, QStringLiteral("select the customers due for the public pool"));
                db::ResultSet rs = s.openCursor(t);
                while (rs.fetch())
                    ids.push_back(rs.row().integer(0));
                rs.close();
            }
            const QString idList = acceptedIdList(ids);
            if (idList.isEmpty()) {
                t.commit();
                continue;
            }
            db::Statement call = a.prepare(
                t, QStringLiteral("EXECUTE PROCEDURE PR_HANDOVERCLIENTINFO(?, ?, ?, ?)"),
                QStringLiteral("hand customers over to the public pool"));
            call.params().setInt64(0, step.type);
            call.params().setText(1, idList);
            call.params().setInt64(2, kPool);
            call.params().setInt64(3, kPool);
            call.execute(t);
            // The procedure's outcome is read before the commit and logged as it stands. An
            // exception skips the commit and goes to the handlers below.
            const QString success = call.output().text(0);
            const QString message = call.output().text(1);
            t.commit();
            // The count comes from the accepted list and not from all selected ids: "12,345" has
            // one comma, so 2 customers. The last two values go into one arg call so that a %4
            // inside the first is not taken for a placeholder.
            log(account.accountName, QStringLiteral("%1 %2 个客户：ISUCCESS=%3，SMSG=%4")
                                         .arg(step.type == kToDepartmentPool ? QStringLiteral("归入部门公海")
                                                                             : QStringLiteral("归入公司公海"))
                                         .arg(idList.count(QLatin1Char(',')) + 1)
                                         .arg(success, message));
        }
    } catch (const BadParameter &e) {
        // This handler has to come before the general one, which would also catch BadParameter but
        // log only its fixed what() text instead of the parameter's name and value.
        log(account.accountName, e.message);
    } catch (const std::exception &e) {
        log(account.accountName, QString::fromUtf8(e.what()));
    }
}

} // namespace zelkor::server
