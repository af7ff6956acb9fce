// Account administration on a running server: names refused in any letter
// case, bad names and files, disabling and enabling with immediate effect on
// logins, deletion keeping the file, attaching, and the refresh.
#include "testserver.h"

#include "server/core/accountadministration.h"
#include "server/core/accountdatabase.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace administration_test {

using namespace zelkor::server;
using zelkor::server::testing::TestClient;
using zelkor::server::testing::TestServer;

// Only builds a path below the server's Data directory; the file need not exist, and one test
// passes the name of a missing one on purpose.
QString dataFile(const TestServer &server, const char *name)
{
    return QDir(server.home()).filePath(QStringLiteral("Data/") + QString::fromLatin1(name));
}

TEST(Administration, NamesAreRefusedInAnyCaseOnCreateAttachAndEdit)
{
    TestServer server({QStringLiteral("华东公司"), QStringLiteral("Test")});
    ASSERT_TRUE(server.ok());
    AccountAdministration &admin = server.core().administration();
    const QString data = QDir(server.home()).filePath(QStringLiteral("Data"));

    // The good case: the dialog's create with an empty file name.
    AdminOutcome out = admin.createAccount(QStringLiteral("华南公司"), data, QString());
    ASSERT_TRUE(out.ok) << out.message.toStdString();
    // With no file name given, it is made from the pinyin initials: hua nan gong si gives "hngs".
    EXPECT_EQ(server.core().accounts().rows.back().accountFileName, QDir(data).filePath(QStringLiteral("hngs.ydb")));

    const QString duplicate = QStringLiteral("账套列表中已有账套名称");
    // The copy belongs to no account, so the attach attempts below can only be refused for their
    // name, not because the file is already in use.
    const QString copy = QDir(data).filePath(QStringLiteral("copy.ydb"));
    ASSERT_TRUE(QFile::copy(dataFile(server, "hngs.ydb"), copy));
    out = admin.attachAccount(QStringLiteral("TEST"), copy);
    EXPECT_FALSE(out.ok);
    EXPECT_TRUE(out.message.contains(duplicate)) << out.message.toStdString();
    // The arguments are the present name, the new name, the file, and two flags of which the last
    // one disables the account. Here the new name "test" collides with the other account, "Test".
    out = admin.editAccount(QStringLiteral("华东公司"), QStringLiteral("test"), dataFile(server, "hdgs.ydb"), true, false);
    EXPECT_FALSE(out.ok);
    EXPECT_TRUE(out.message.contains(duplicate)) << out.message.toStdString();
    // Hidden (disabled) rows count too.
    out = admin.editAccount(QStringLiteral("Test"), QStringLiteral("Test"), dataFile(server, "test.ydb"), false, true);
    ASSERT_TRUE(out.ok) << out.message.toStdString();
    // "Test" was disabled just above but keeps its name, so attaching under another spelling of it
    // still fails.
    out = admin.attachAccount(QStringLiteral("tEsT"), copy);
    EXPECT_TRUE(out.message.contains(duplicate)) << out.message.toStdString();
    // Renaming a row to its own name in another case is allowed.
    out = admin.editAccount(QStringLiteral("华南公司"), QStringLiteral("华南公司"), dataFile(server, "hngs.ydb"), true, false);
    // The row being edited is left out of the duplicate check; otherwise no account could be saved
    // without renaming it.
    EXPECT_TRUE(out.ok) << out.message.toStdString();

    struct Case {
        const char *name;
        const char *why;
    };
    // Quotes, slashes, backslashes and two dots in a row share one message. The dots are refused
    // inside a longer name as well, not just on their own.
    const Case badNames[] = {
        {"", "账套名称必须输入"},          {"a'b", "不能包含引号"},  {"a\"b", "不能包含引号"},
        {"a/b", "不能包含引号"},           {"a\\b", "不能包含引号"}, {"..", "不能包含引号"},
        {"华东..公司", "不能包含引号"},
    };
    for (const Case &c : badNames) {
        // The file name is acceptable in every round, which leaves the account name as the only
        // reason for refusal.
        out = admin.createAccount(QString::fromUtf8(c.name), data, QStringLiteral("x.ydb"));
        EXPECT_FALSE(out.ok) << c.name;
        EXPECT_TRUE(out.message.contains(QString::fromUtf8(c.why))) << c.name << " " << out.message.toStdString();
    }
    // 101 copies of one Chinese character, one more than the 100 the message allows.
    out = admin.createAccount(QString(101, QChar(0x4e2d)), data, QStringLiteral("x.ydb"));
    EXPECT_TRUE(out.message.contains(QStringLiteral("100个字符"))) << out.message.toStdString();
    // A name without letters or digits gives no file name: one must be typed.
    out = admin.createAccount(QStringLiteral("！！"), data, QString());
    EXPECT_TRUE(out.message.contains(QStringLiteral("请输入账套文件名"))) << out.message.toStdString();
    // A typed file name has to be a plain name: quotes and any directory part are refused, and so
    // is a base name that is only an underscore.
    for (const char *file : {"a'b.ydb", "../up.ydb", "a/b.ydb", "_.ydb"}) {
        out = admin.createAccount(QStringLiteral("新公司"), data, QString::fromLatin1(file));
        EXPECT_FALSE(out.ok) << file;
    }
    // The extension is accepted in capitals and the file is created with the spelling as typed.
    out = admin.createAccount(QStringLiteral("新公司"), data, QStringLiteral("abc.YDB"));
    ASSERT_TRUE(out.ok) << out.message.toStdString();
    EXPECT_TRUE(QFileInfo::exists(QDir(data).filePath(QStringLiteral("abc.YDB"))));
    // Two accounts from the start, 华南公司 and 新公司; none of the refused attempts left a row.
    EXPECT_EQ(server.core().accounts().rows.size(), 4u);
}

TEST(Administration, DisablingRefusesLoginsAtOnceAndEnablingRestoresThem)
{
    TestServer server({QStringLiteral("华东公司")});
    ASSERT_TRUE(server.ok());
    AccountAdministration &admin = server.core().administration();
    const QString file = dataFile(server, "hdgs.ydb");
    // The last argument disables the account. Its connection name has to vanish before the call
    // returns, because the lookup follows directly.
    AdminOutcome out = admin.editAccount(QStringLiteral("华东公司"), QStringLiteral("华东公司"), file, true, true);
    ASSERT_TRUE(out.ok) << out.message.toStdString();
    EXPECT_TRUE(server.core().registry().getConnName(QStringLiteral("华东公司")).isEmpty());
    TestClient refused(server.core().tcpPort());
    // The server keeps running, so the refusal shows that the change applies without a restart.
    EXPECT_FALSE(refused.logIn(QStringLiteral("华东公司")));

    out = admin.editAccount(QStringLiteral("华东公司"), QStringLiteral("华东公司"), file, true, false);
    ASSERT_TRUE(out.ok) << out.message.toStdString();
    // A new client logs in after the account is enabled. It stays connected to the end of the
    // test, which the refusals of edit and delete below depend on.
    TestClient again(server.core().tcpPort());
    EXPECT_TRUE(again.logIn(QStringLiteral("华东公司")));
    // Edit and delete are refused while a client uses the account.
    ASSERT_TRUE(again.waitFor([&] { return server.core().clientsOn(QStringLiteral("华东公司")); }));
    out = admin.editAccount(QStringLiteral("华东公司"), QStringLiteral("华东"), file, true, false);
    EXPECT_TRUE(out.message.contains(QStringLiteral("已有用户连接此账套"))) << out.message.toStdString();
    out = admin.deleteAccount(QStringLiteral("华东公司"));
    EXPECT_TRUE(out.message.contains(QStringLiteral("已有用户连接此账套"))) << out.message.toStdString();
}

TEST(Administration, DeleteKeepsTheFileAttachChecksItAndRefreshRebuilds)
{
    TestServer server({QStringLiteral("华东公司"), QStringLiteral("华北公司")});
    ASSERT_TRUE(server.ok());
    AccountAdministration &admin = server.core().administration();
    const QString file = dataFile(server, "hdgs.ydb");

    AdminOutcome out = admin.deleteAccount(QStringLiteral("华东公司"));
    ASSERT_TRUE(out.ok);
    EXPECT_EQ(out.message, QStringLiteral("删除账套成功！账套数据文件未删除，如需彻底删除，请到文件夹中进行删除！"));
    // Deleting removes only the row and the connection. The file has to remain, since it is
    // attached again further down.
    EXPECT_TRUE(QFileInfo::exists(file));
    EXPECT_TRUE(server.core().registry().getConnName(QStringLiteral("华东公司")).isEmpty());
    EXPECT_EQ(AccountList::load(server.core().settings().accountListPath).rows.size(), 1u);

    // Bad files: not a database, another account's file, missing.
    const QString text = QDir(server.home()).filePath(QStringLiteral("Data/notes.ydb"));
    {
        // The inner block closes the file, so its content is written out before attachAccount
        // opens it.
        QFile f(text);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("not a database");
    }
    struct Case {
        const char *name;
        QString file;
        const char *why;
    };
    // A file that is no database and a file that does not exist give the same message. For a file
    // already in use, the message must name the account that holds it.
    const Case cases[] = {
        {"甲", text, "获取账套版本失败"},
        {"乙", dataFile(server, "hbgs.ydb"), "华北公司"},
        {"丙", dataFile(server, "missing.ydb"), "获取账套版本失败"},
        {"丁", QString(), "请选择或输入账套数据库文件"},
    };
    for (const Case &c : cases) {
        out = admin.attachAccount(QString::fromUtf8(c.name), c.file);
        EXPECT_FALSE(out.ok) << c.name;
        EXPECT_TRUE(out.message.contains(QString::fromUtf8(c.why))) << c.name << " " << out.message.toStdString();
    }
    EXPECT_EQ(server.core().accounts().rows.size(), 1u);

    // The good case: the deleted account's file comes back under a new name and is usable.
    out = admin.attachAccount(QStringLiteral("华东分公司"), file);
    ASSERT_TRUE(out.ok) << out.message.toStdString();
    const AccountRow &row = server.core().accounts().rows.back();
    EXPECT_EQ(row.status, AccountStatus::kNormal);
    // An attached account starts with automatic backup off, unlike one made by createAccount,
    // which starts with 1.
    EXPECT_EQ(row.autoBackup, 0);
    TestClient client(server.core().tcpPort());
    EXPECT_TRUE(client.logIn(QStringLiteral("华东分公司")));

    // Refresh reads the file again: a row added there behind the server's back gets its connection.
    AccountList onDisk = AccountList::load(server.core().settings().accountListPath);
    // The copy brings along the status and connection name of the first account, so the refresh
    // must work out both anew for the added row.
    AccountRow extra = onDisk.rows.front();
    extra.accountName = QStringLiteral("外加账套");
    // This is the text file from above: it exists but cannot be opened as a database.
    extra.accountFileName = text;
    onDisk.rows.push_back(extra);
    ASSERT_TRUE(onDisk.save(server.core().settings().accountListPath));
    out = admin.refresh();
    ASSERT_TRUE(out.ok) << out.message.toStdString();
    // 华北公司, the attached 华东分公司 and the row written straight to disk.
    EXPECT_EQ(server.core().accounts().rows.size(), 3u);
    // The file is there but unusable, which is a different status from kFileMissing.
    EXPECT_EQ(server.core().accounts().rows.back().status, AccountStatus::kCannotConnect);
    // One unusable account must not cost the others their connections when everything is rebuilt.
    EXPECT_FALSE(server.core().registry().getConnName(QStringLiteral("华东分公司")).isEmpty());
}

} // namespace administration_test
