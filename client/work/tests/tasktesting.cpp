// What the task tests share.
#include "client/work/tests/tasktesting.h"

#include "client/work/tests/worktesting.h"
#include "platform/data/sqltext.h"

namespace zelkor::client::work::testing {

// Seeds task and dictionary rows by SQL and reads values back for the tests to compare. Column
// values go into the INSERT unquoted, so a caller passes SQL text, such as what Stamp returns for
// a time. The new TASKID is read back as the highest in the table, which holds while the generator
// runs ahead of the ids already there; with no rows the answer is 0.
int SeedTask(client::testing::ClientFixture &f, const QList<std::pair<QString, QString>> &columns)
{
    QStringList names{QStringLiteral("TASKID")}, values{QStringLiteral("GEN_ID(GEN_TASKINFO_ID, 1)")};
    for (const auto &[name, value] : columns) {
        names << name;
        values << value;
    }
    f.execOnAccount(QStringLiteral("INSERT INTO TASKINFO (%1) VALUES (%2)").arg(names.join(','), values.join(',')));
    const auto rows = ReadRows(QStringLiteral("SELECT MAX(TASKID) AS TASKID FROM TASKINFO"), {QStringLiteral("TASKID")});
    return rows.isEmpty() ? 0 : rows[0][0].toInt();
}

QVariant TaskValue(int taskId, const QString &field)
{
    const auto rows =
        ReadRows(QStringLiteral("SELECT %1 FROM TASKINFO WHERE TASKID = %2").arg(field).arg(taskId), {field});
    return rows.isEmpty() ? QVariant() : rows[0][0];
}

void SeedDictValue(client::testing::ClientFixture &f, int id, const QString &type, const QString &value, int tag)
{
    f.execOnAccount(QStringLiteral("INSERT INTO DATADICTINFO (DTID, DTTYPE, DTVALUE, DTPYM, TAG) VALUES (%1, %2, %3, 'X', %4)")
                        .arg(id)
                        .arg(data::QuotedStr(type), data::QuotedStr(value))
                        .arg(tag));
}

QDate DatabaseToday()
{
    // RDB$DATABASE holds exactly one row, so this yields one date, the server's, which can differ
    // from this machine's around midnight.
    const auto rows = ReadRows(QStringLiteral("SELECT CURRENT_DATE AS D FROM RDB$DATABASE"), {QStringLiteral("D")});
    return rows.isEmpty() ? QDate() : rows[0][0].toDate();
}

QString Stamp(const QDateTime &at)
{
    return data::QuotedStr(at.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
}

} // namespace zelkor::client::work::testing
