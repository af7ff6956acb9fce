// What the tests of the collaboration windows share.
#include "client/collaboration/tests/collaborationtesting.h"

#include "client/framework/data/globals.h"
#include "client/framework/data/remotehelpers.h"
#include "client/framework/data/tdm.h"
#include "platform/data/memtable.h"
#include "platform/data/sqltext.h"

#include <gtest/gtest.h>

namespace zelkor::client::collaboration::testing {

// Gives the tests a way into the account's tables that bypasses the windows. Reads go through the
// data module's remote adapter, while the seeding functions run their INSERT statements through
// the fixture. The message seeding uses the read function to learn the id it has just created. A
// failed read is reported as a test failure but does not stop the caller.
QList<QVariantList> ReadRows(const QString &sql, const QStringList &fields)
{
    data::MemTable table;
    table.setDataSource(&DM->RemoteDataAdapter());
    EXPECT_TRUE(OpenTableBySQL(sql, &table)) << sql.toStdString();
    QList<QVariantList> rows;
    for (int row = 0; row < table.rowCount(); ++row) {
        QVariantList values;
        for (const QString &field : fields)
            values << table.value(row, table.fieldIndex(field));
        rows << values;
    }
    return rows;
}

void AddOperator(client::testing::ClientFixture &f, int id, const QString &number, const QString &name,
                 const QString &weixin)
{
    using data::QuotedStr;
    // The id is filled in first, then the texts in one call. That call replaces all its markers in
    // a single pass, so a name containing something like %3 stays intact. QuotedStr adds the
    // quotes, so the markers stand bare.
    f.execOnAccount(QStringLiteral("INSERT INTO USERINFO (USERID, USERNO, USERNAME, USERPYM, USERSTATE, USERTYPE, "
                                   "CREATEDATE, WEIXIN) VALUES (%1, %2, %3, 'X', 1, 1, '2026-01-01 00:00:00', %4)")
                        .arg(id)
                        .arg(QuotedStr(number), QuotedStr(name), QuotedStr(weixin)));
    // Copies the password from operator 1 as stored. If that operator were absent, the SELECT
    // would yield no row and nothing would be inserted.
    f.execOnAccount(QStringLiteral("INSERT INTO OPERINFO (OPERID, OPERNO, OPERNAME, OPERPYM, OPERPWD, ISUSE) "
                                   "SELECT %1, %2, %3, 'X', OPERPWD, 1 FROM OPERINFO WHERE OPERID = 1")
                        .arg(id)
                        .arg(QuotedStr(number), QuotedStr(name)));
}

int SeedMessage(client::testing::ClientFixture &f, int sender, const QList<int> &receivers, const QString &content,
                const QString &createTime, bool read)
{
    f.execOnAccount(QStringLiteral("INSERT INTO SMSINFO (ID, SENDUSER, CREATETIME, RECVUSERNAME, SMCONTEXT, ISDELETE) "
                                   "VALUES (GEN_ID(GEN_SMSINFO, 1), %1, %2, '', %3, 0)")
                        .arg(sender)
                        .arg(data::QuotedStr(createTime), data::QuotedStr(content)));
    // The highest id is taken as the new message's, which holds as long as no other row has a
    // higher one.
    const auto rows = ReadRows(QStringLiteral("SELECT MAX(ID) AS ID FROM SMSINFO"), {QStringLiteral("ID")});
    const int id = rows.isEmpty() ? 0 : rows[0][0].toInt();
    // One row per receiver, all with the same read state; an empty list leaves the message without
    // receivers.
    for (int receiver : receivers)
        f.execOnAccount(QStringLiteral("INSERT INTO SMSRECVINFO (ID, SMSID, RECVUSER, ISREAD) "
                                       "VALUES (GEN_ID(GEN_SMSRECVINFO, 1), %1, %2, %3)")
                            .arg(id)
                            .arg(receiver)
                            .arg(read ? 1 : 0));
    return id;
}

} // namespace zelkor::client::collaboration::testing
