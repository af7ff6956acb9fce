// Customer insert and search of the web and mobile calls.
#include "server/core/webclientcalls.h"

#include "common/pinyin.h"
#include "platform/db/attachment.h"
#include "platform/db/fbstatus.h"
#include "platform/db/resultset.h"
#include "server/core/clientnumbercheck.h"
#include "server/core/serverlog.h"

#include <nlohmann/json.hpp>

#include <QDateTime>

#include <cmath>
#include <cstdint>

namespace zelkor::server {

namespace {
using ordered_json = nlohmann::ordered_json;

// Adds a customer from a JSON object and searches customers into a JSON array, answering with a
// short code when there is no array to give. Both calls open a connection, then check that the
// object has its full member list, and only then run SQL. The insert goes on under the account's
// lock with the duplicate check, the number, the owner and the new row, in that order. The search
// appends one condition per filled member to a fixed SELECT and turns each fetched row into an
// object.
constexpr int kPinyinColumnSize = 20;  // CLIENTPYM and CLIENTNO

// A text compared with a column is bound as this wide text, so that a value
// longer than the column simply matches nothing (as the same text written into
// the statement would) instead of failing the binding.
const QString kWideText = QStringLiteral("CAST(? AS VARCHAR(8191))");

// Each of these must be present and not null or the insert is refused with badInput(). An empty
// string passes here; only the name and the abbreviation are later required to hold text.
const char *const kInsertMembers[] = {"clientname", "cabbr", "clientno", "ausername", "caddress", "postcode",
                                      "linkman", "contactphone", "telephone", "clientqq", "fax", "homepage",
                                      "email", "busiarea", "bank", "taxno", "accountno", "ctype"};
// The same rule for a search: a member the caller does not want to filter by is sent as an empty
// string, not left out.
const char *const kSearchMembers[] = {"clientname", "cabbr", "clientpym", "linkman",
                                      "contactphone", "telephone", "clientqq", "userid"};

// Any JSON value read as text; strings as they are.
QString textOf(const ordered_json &v)
{
    if (v.is_string())
        return QString::fromStdString(v.get<std::string>());
    // Other kinds give their JSON spelling, so the number 123 becomes "123" and true becomes
    // "true".
    return QString::fromStdString(v.dump());
}

// ctype read as an integer: only 1 (a supplier) counts; any other value,
// however large or odd, is a customer.
bool isSupplier(const ordered_json &v)
{
    // Unsigned comes first because is_number_integer() is also true for unsigned values, and a
    // huge one read as int64 could change its value.
    if (v.is_number_unsigned())
        return v.get<std::uint64_t>() == 1;
    if (v.is_number_integer())
        return v.get<std::int64_t>() == 1;
    // The fraction is dropped, so 1.9 counts as 1 while 2.0 does not.
    if (v.is_number_float())
        return std::trunc(v.get<double>()) == 1.0;
    bool ok = false;
    // " 1 " is a supplier; "1.0", "true" and an empty text do not parse as an integer and so mean
    // a customer.
    return textOf(v).trimmed().toLongLong(&ok) == 1 && ok;
}

// The object with every listed member present and not null; none otherwise.
template <std::size_t N>
std::optional<ordered_json> readObject(const QString &text, const char *const (&members)[N])
{
    // The last argument turns parse exceptions off; malformed text comes back as a discarded
    // value, which the next check refuses together with arrays and plain values.
    ordered_json j = ordered_json::parse(text.toStdString(), nullptr, false);
    if (j.is_discarded() || !j.is_object())
        return std::nullopt;
    for (const char *m : members) {
        auto it = j.find(m);
        if (it == j.end() || it->is_null())
            return std::nullopt;
    }
    return j;
}

QString member(const ordered_json &j, const char *name)
{
    // at() throws for a missing name, so ask only for members that readObject() has already
    // checked.
    return textOf(j.at(name));
}

std::optional<db::Attachment> openAccount(const db::ConnectionParams &account)
{
    // Turns a failed open into an empty result, so callers can answer accountUnusable() without
    // handling the exception; the reason goes only to the log.
    try {
        return db::Attachment::open(account);
    } catch (const std::exception &e) {
        ServerLog::write(QStringLiteral("web call: %1 cannot be opened: %2").arg(account.database, QString::fromUtf8(e.what())));
        return std::nullopt;
    }
}

// Runs a query and gives the first column of its first row; further rows are not read. params are
// bound by position and must follow the order of the question marks. An empty result can mean no
// row or an empty value, and found tells the two apart.
QString readOneText(db::Attachment &a, db::Transaction &t, const QString &sql, const QString &purpose,
                    const QList<QVariant> &params, bool *found = nullptr)
{
    db::Statement s = a.prepare(t, sql, purpose);
    for (int i = 0; i < params.size(); ++i)
        s.params().setValue(i, params[i]);
    db::ResultSet rs = s.openCursor(t);
    const bool has = rs.fetch();
    if (found)
        *found = has;
    // The text is taken while the cursor is still open, before close() ends the row.
    const QString v = has ? rs.row().text(0) : QString();
    rs.close();
    return v;
}

ordered_json jsonValue(const db::ResultSet &rs, int i)
{
    // NULL is handled before the type switch, so the typed reads below meet only real values.
    const db::RowView row = rs.row();
    if (row.isNull(i))
        return nullptr;
    switch (row.column(i).type) {
    case db::SqlType::Blob: {
        // A blob that arrives as a string is encoded from its UTF-8 bytes, any other from its raw
        // bytes.
        const QVariant v = rs.value(i);
        return WebClientCalls::base64Lines(v.typeId() == QMetaType::QString ? v.toString().toUtf8() : v.toByteArray());
    }
    case db::SqlType::Date:
        // A date without a time counts as midnight in the server's local zone: in UTC+8,
        // 1970-01-02 gives 57600000, not 86400000.
        return QDateTime(row.date(i), QTime(0, 0)).toMSecsSinceEpoch();
    case db::SqlType::Timestamp:
        return row.dateTime(i).toMSecsSinceEpoch();
    case db::SqlType::Text:
    case db::SqlType::Varying:
        return row.text(i).toStdString();
    default:
        break;
    }
    // The remaining types are sorted out at compile time: integers, doubles and booleans pass
    // through, scaled integers become doubles, and a type not listed here becomes null.
    return row.visit(i, [](const auto &v) -> ordered_json {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, std::int64_t> || std::is_same_v<T, double> || std::is_same_v<T, bool>)
            return v;
        else if constexpr (std::is_same_v<T, db::ScaledInteger>)
            return v.toDouble();
        else
            return nullptr;
    });
}

// The closing "WHERE 1 > 0" is true for every row, so each condition can be appended as "And ...".
// The left joins keep a customer whose owner, department or classification has no match. Aliases
// such as REGIONNAME keep the four joined NAME columns apart, since they become the JSON member
// names.
const QString kSearchSql = QStringLiteral(
    "SELECT C.CLIENTID, C.CLIENTNO, C.CLIENTNAME, C.CABBR, C.CLIENTPYM, C.CTYPE,\n"
    "C.REGION, C.CADDRESS, C.POSTCODE, C.LINKMAN, C.CONTACTPHONE,\n"
    "C.CLIENTQQ, C.TELEPHONE, C.FAX, C.HOMEPAGE,\n"
    "C.EMAIL, C.BUSIAREA, C.CLIENTNOTE, C.CLIENTTYPE, C.ECONOMYTYPE,\n"
    "C.WORKTYPE, C.TRADETYPE, C.CLIENTSOURCE, C.WORKERSCOPE, C.REQUIREDPRODUCTS,\n"
    "C.YEAROFSALES, C.SETTLEDCURRENCY, C.PAYMENTTYPE, C.RECEIPTTYPE,\n"
    "C.DISPATCHTYPE, C.REGISTERMONEY, C.CREDITLIMIT, C.ARTIFICIALPERSON,\n"
    "C.CORPORATENAME, C.CORPORATEADDRESS, C.TAXNO, C.BANK, C.ACCOUNTNO,\n"
    "C.CLIENTSTATE, C.ECONOMYPOWER, C.WORKAREA, C.TRADEDEGREE, C.CREDITLEVEL,\n"
    "C.DEVELOPMENT, C.IMPORTANCEDEGREE, C.EXOPTION1, C.EXOPTION2,\n"
    "C.EXOPTION3, C.EXOPTION4, C.EXTEXT1, C.EXTEXT2, C.EXTEXT3, C.EXTEXT4,\n"
    "C.EXVALUE1, C.EXVALUE2, C.EXVALUE3, C.EXVALUE4, C.EXDATE1, C.EXDATE2,\n"
    "C.CREATEDATE, C.CREATEUSER, C.HANDOVERDATE,\n"
    "Case When C.CTYPE = 0 Then '客户' When C.CTYPE = 1 Then '供货商' When C.CTYPE = 2 Then '本单位' When C.CTYPE = 3 Then '其他' End CTYPENAME,\n"
    "Case When C.CREATEUSER = -2 Then '公海客户' Else U.USERNAME End USERNAME, C.CLIENTDEPT,\n"
    "Case When C.CLIENTDEPT = -2 Then '公海客户' Else D.DEPTNAME End DEPTNAME, C.GOSEADELAYDAYS,\n"
    "FR.NAME REGIONNAME, FC.NAME CLIENTTYPENAME, FT.NAME TRADETYPENAME, FS.NAME CLIENTSOURCENAME\n"
    "FROM   CLIENTINFO  C\n"
    "LEFT JOIN USERINFO U ON U.USERID = C.CREATEUSER\n"
    "LEFT JOIN DEPTINFO D ON C.CLIENTDEPT = D.DEPTID\n"
    "LEFT JOIN CLASSIFYINFO FR ON FR.CLASSIFY = '地区编码' AND FR.CODE = C.REGION\n"
    "LEFT JOIN CLASSIFYINFO FC ON FC.CLASSIFY = '客户分类' AND FC.CODE = C.CLIENTTYPE\n"
    "LEFT JOIN CLASSIFYINFO FT ON FT.CLASSIFY = '行业分类' AND FT.CODE = C.TRADETYPE\n"
    "LEFT JOIN CLASSIFYINFO FS ON FS.CLASSIFY = '客户来源' AND FS.CODE = C.CLIENTSOURCE\n"
    "WHERE 1 > 0");
} // namespace

// The break goes before each line but the first, so the text never ends in one: 57 bytes give 76
// characters on one line, 60 bytes give 80, split into 76 and 4. Empty input gives an empty
// string.
std::string WebClientCalls::base64Lines(const QByteArray &bytes)
{
    const QByteArray b64 = bytes.toBase64();
    std::string out;
    for (qsizetype i = 0; i < b64.size(); i += 76) {
        if (i > 0)
            out += "\r\n";
        out.append(b64.constData() + i, std::size_t(std::min<qsizetype>(76, b64.size() - i)));
    }
    return out;
}

// m_locksMutex guards only the map; the returned mutex is not locked yet. The key is the exact
// database text, so callers share a lock only when they pass the same spelling.
std::shared_ptr<std::mutex> WebClientCalls::accountLock(const QString &database)
{
    std::lock_guard lock(m_locksMutex);
    auto &slot = m_locks[database];
    if (!slot)
        slot = std::make_shared<std::mutex>();
    return slot;
}

QString WebClientCalls::insertClient(const db::ConnectionParams &account, const QString &clientJson)
{
    // The connection is tried before the JSON is read, so an unreachable account answers
    // accountUnusable() even when the input is bad too.
    auto connection = openAccount(account);
    if (!connection)
        return accountUnusable();
    const auto j = readObject(clientJson, kInsertMembers);
    if (!j)
        return badInput();
    const QString name = member(*j, "clientname");
    const QString abbr = member(*j, "cabbr");
    if (name.trimmed().isEmpty() || abbr.trimmed().isEmpty())
        return badInput();
    // Stored in upper case and cut to the column's width.
    const QString pinyin = GetPYCode(name.trimmed(), 0, 255).toUpper().left(kPinyinColumnSize);
    const int ctype = isSupplier(j->at("ctype")) ? 1 : 0;

    // The shared pointer is declared before the guard and the transaction after it, so on every
    // return the transaction goes out of scope first, then the mutex is released.
    const auto lock = accountLock(account.database);
    std::lock_guard guard(*lock);
    db::Attachment &a = *connection;
    db::Transaction t = a.begin();

    bool exists = false;
    // arg() replaces both %1 marks, leaving two parameters: the name is compared only with names,
    // the abbreviation only with abbreviations. A match on either one refuses the insert.
    readOneText(a, t, QStringLiteral("Select ClientID From ClientInfo\nWhere 1 > 0\nAnd ((ClientName = %1)\nOr (CABBR = %1))").arg(kWideText),
                QStringLiteral("check for a customer of the same name"), {name, abbr}, &exists);
    if (exists)
        return duplicate();

    QString number;
    const QString autoNumber = readOneText(a, t, QStringLiteral("Select SYSPARAMVALUE From SYSPARAMINFO\nWhere SYSPARAMNAME = '客户编码自动生成'"),
                                           QStringLiteral("read the customer numbering rule"), {});
    // Only the exact text "True" turns automatic numbering on; a missing row or any other value
    // uses the caller's number.
    if (autoNumber == QStringLiteral("True")) {
        number = NextClientNumber(a, t);
    } else {
        number = member(*j, "clientno");
        // A blank number falls back to the name's pinyin code, here in lower case and cut to the
        // column's width.
        if (number.trimmed().isEmpty())
            number = GetPYCode(name.trimmed(), 0, 255).toLower().left(kPinyinColumnSize);
    }
    // A highest number without a digit or letter left to count up ("ZZ", "客户",
    // "99") has no next number, nor has a name without a pinyin code: the call
    // fails rather than store a customer without a number.
    if (number.trimmed().isEmpty()) {
        ServerLog::write(QStringLiteral("web call: no customer number could be made for ") + name);
        return failed();
    }

    QString owner = member(*j, "ausername");
    if (owner.trimmed() == QStringLiteral("超级用户"))
        owner = QStringLiteral("管理员");
    db::Statement ownerQuery = a.prepare(t, QStringLiteral("SELECT USERID, USERDEPT FROM USERINFO\nWHERE USERTYPE = 1 And USERNAME = ") + kWideText,
                                         QStringLiteral("find the customer's owner"));
    ownerQuery.params().setValue(0, owner);
    // An owner that is not found leaves both at -2, which the search shows as "公海客户". An owner
    // found without a department gets department 0 instead.
    qint64 createUser = -2;
    qint64 clientDept = -2;
    {
        db::ResultSet rs = ownerQuery.openCursor(t);
        if (rs.fetch()) {
            createUser = rs.row().integer(0);
            clientDept = rs.row().isNull(1) ? 0 : rs.row().integer(1);
        }
        rs.close();
    }

    // Read once, so CREATEDATE and HANDOVERDATE of the new row are equal.
    const QString now = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    try {
        // The id comes from a generator, which a rollback does not turn back, so a failed insert
        // can leave a gap in the ids.
        db::Statement insert = a.prepare(t, QStringLiteral(
            "Insert Into CLIENTINFO(CLIENTID, CLIENTNAME, CLIENTNO, CABBR, CLIENTPYM, CTYPE, CLIENTSTATE,\n"
            "CADDRESS, POSTCODE, LINKMAN, CONTACTPHONE, TELEPHONE, CLIENTQQ, FAX,\n"
            "HOMEPAGE, EMAIL, BUSIAREA, CREATEDATE, HANDOVERDATE, BANK, TAXNO,ACCOUNTNO, CREATEUSER, CLIENTDEPT) Values "
            "(Gen_ID(GEN_CLIENTINFO, 1), ?, ?, ?, ?, ?, '成交客户', ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
            QStringLiteral("add the customer"));
        // The order must match the question marks, not the full column list: CLIENTID and
        // CLIENTSTATE are written in the statement, so the sixth value is the address.
        const QList<QVariant> values = {
            name, number, abbr, pinyin, ctype,
            member(*j, "caddress"), member(*j, "postcode"), member(*j, "linkman"), member(*j, "contactphone"),
            member(*j, "telephone"), member(*j, "clientqq"), member(*j, "fax"), member(*j, "homepage"),
            member(*j, "email"), member(*j, "busiarea"), now, now,
            member(*j, "bank"), member(*j, "taxno"), member(*j, "accountno"), createUser, clientDept};
        for (int i = 0; i < values.size(); ++i)
            insert.params().setValue(i, values[i]);
        insert.execute(t);
        // The commit is inside the try, so a failure here also answers failed() and not added().
        t.commit();
    } catch (const std::exception &e) {
        ServerLog::write(QStringLiteral("web call: the customer insert failed: ") + QString::fromUtf8(e.what()));
        return failed();
    }
    return added();
}

QString WebClientCalls::queryClient(const db::ConnectionParams &account, const QString &whereJson,
                                    std::optional<int> ownerOperId)
{
    auto connection = openAccount(account);
    if (!connection)
        return accountUnusable();
    const auto j = readObject(whereJson, kSearchMembers);
    if (!j)
        return badInput();

    QString sql = kSearchSql;
    QList<QVariant> params;
    // The owner condition is appended first, so its value is parameter 0, ahead of the text
    // conditions.
    if (ownerOperId) {
        sql += QStringLiteral("\nAnd C.CREATEUSER = ?");
        params << *ownerOperId;
    }
    // upper marks a condition whose column is compared in upper case, so the typed text must be
    // raised as well.
    struct Condition {
        const char *member;
        const char *text;
        bool upper;
    };
    static const Condition conditions[] = {
        {"clientname", "And C.CLIENTNAME Like ", false},
        {"cabbr", "And C.CABBR Like ", false},
        {"clientpym", "And Upper(C.CLIENTPYM) Like ", true},
        {"linkman", "And C.LINKMAN Like ", false},
        {"contactphone", "And C.CONTACTPHONE Like ", false},
        {"telephone", "And C.TELEPHONE Like ", false},
        {"clientqq", "And C.CLIENTQQ Like ", false},
    };
    // SQL text and parameter are added in the same pass, which keeps their positions in step. For
    // clientname " ab " the value bound is "%ab%", a match anywhere in the name; blank members add
    // nothing, and all conditions must hold together.
    for (const Condition &c : conditions) {
        const QString v = member(*j, c.member).trimmed();
        if (v.isEmpty())
            continue;
        sql += QLatin1Char('\n') + QLatin1String(c.text) + kWideText;
        params << QStringLiteral("%") + (c.upper ? v.toUpper() : v) + QStringLiteral("%");
    }

    try {
        db::Attachment &a = *connection;
        db::Transaction t = a.begin(db::TransactionOptions{db::TransactionOptions::Isolation::ReadCommitted, true, 10});
        db::Statement s = a.prepare(t, sql, QStringLiteral("search customers"));
        for (int i = 0; i < params.size(); ++i)
            s.params().setValue(i, params[i]);
        db::ResultSet rs = s.openCursor(t);
        std::vector<std::string> names;
        // The names are prepared once, in column order, and index i below picks both the name and
        // the value.
        for (const db::ColumnInfo &c : rs.columns())
            names.push_back((c.alias.isEmpty() ? c.name : c.alias).toLower().toStdString());
        ordered_json rows = ordered_json::array();
        while (rs.fetch()) {
            ordered_json row = ordered_json::object();
            for (int i = 0; i < int(names.size()); ++i)
                row[names[std::size_t(i)]] = jsonValue(rs, i);
            rows.push_back(std::move(row));
        }
        rs.close();
        t.commit();
        // An empty search answers with a code, not with "[]", so a caller must tell a code from an
        // array.
        if (rows.empty())
            return noRows();
        return QString::fromStdString(rows.dump());
    } catch (const std::exception &e) {
        ServerLog::write(QStringLiteral("web call: the customer search failed: ") + QString::fromUtf8(e.what()));
        return failed();
    }
}

} // namespace zelkor::server
