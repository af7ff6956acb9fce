// An embedded engine locks the database files it opens: another process (here
// Firebird's isql) holding a file makes our attach fail with a recognisable error.
#include "platform/db/attachment.h"
#include "platform/db/tests/tempdatabase.h"
#include "testing/eventwait.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QStandardPaths>

namespace embeddedlock_test {

TEST(EmbeddedLock, FileHeldByAnotherProcessIsRefused)
{
    zelkor::db::testsupport::TempDatabase db;
    const QString isql = QStandardPaths::findExecutable(QStringLiteral("isql-fb"));
    ASSERT_FALSE(isql.isEmpty()) << "firebird3.0-utils is part of scripts/setup";
    QProcess holder;
    holder.setProcessChannelMode(QProcess::MergedChannels);
    holder.start(isql, {QStringLiteral("-q"), QStringLiteral("-user"), QStringLiteral("SYSDBA"), db.params().path()});
    ASSERT_TRUE(holder.waitForStarted());
    holder.write("select 'attached' from rdb$database;\n");
    QByteArray output;
    while (!output.contains("attached") && holder.waitForReadyRead(zelkor::testing::kEventWaitMs))
        output += holder.readAll();
    ASSERT_TRUE(output.contains("attached")) << output.constData();

    try {
        zelkor::db::Attachment::open(db.params());
        ADD_FAILURE() << "opened a file another process holds";
    } catch (const zelkor::db::DbError &e) {
        EXPECT_TRUE(e.isHeldByAnotherProcess()) << e.what();
        EXPECT_FALSE(e.isConnectionLost());
    }
    holder.write("exit;\n");
    holder.closeWriteChannel();
    ASSERT_TRUE(holder.waitForFinished(zelkor::testing::kEventWaitMs));
    db.open().ping();  // free again once the other process let go
}

} // namespace embeddedlock_test
