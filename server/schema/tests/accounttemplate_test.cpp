// A new account database is a working copy of the template, and making one
// never overwrites or half-writes a file.
#include "server/schema/accounttemplate.h"
#include "server/schema/tests/testaccount.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace accounttemplate_test {

using zelkor::schema::AccountTemplate;

TEST(AccountTemplate, NewAccountOpensWithTheTemplatesVersion)
{
    // ok() is asserted, not expected, since the queries below mean nothing without an open
    // account.
    schema_testing::TestAccount account;
    ASSERT_TRUE(account.ok()) << account.error().toStdString();
    EXPECT_EQ(account.value(QStringLiteral("SELECT SYSPARAMVALUE FROM SYSPARAMINFO WHERE SYSPARAMNAME = 'DBVER'")),
              QStringLiteral("1.121"));
    // A committed change is on the disk when the commit returns, not in the system's cache only.
    EXPECT_EQ(account.value(QStringLiteral("SELECT MON$FORCED_WRITES FROM MON$DATABASE")), QStringLiteral("1"));
    // The copy is an independent database: a change stays in it.
    EXPECT_EQ(account.exec(QStringLiteral("INSERT INTO DEPTINFO (DEPTID, DEPTNO, DEPTNAME) VALUES (7, '07', '销售部');")),
              QString());
    // Reading the Chinese name back also checks that the text encoding survives the way in and
    // out.
    EXPECT_EQ(account.value(QStringLiteral("SELECT DEPTNAME FROM DEPTINFO WHERE DEPTID = 7")), QStringLiteral("销售部"));
    // The second account is made after the insert into the first, while the first is still open.
    // Its count of 0 therefore shows that the row did not reach the template either.
    schema_testing::TestAccount other;
    ASSERT_TRUE(other.ok());
    EXPECT_EQ(other.value(QStringLiteral("SELECT COUNT(*) FROM DEPTINFO")), QStringLiteral("0"));
    // The masked permissions must be empty: users outside the file's owner and group may neither
    // read nor write the account.
    EXPECT_EQ(QFileInfo(account.path()).permissions() & (QFileDevice::ReadOther | QFileDevice::WriteOther),
              QFileDevice::Permissions());
}

TEST(AccountTemplate, MakesMissingFolders)
{
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("Data/sub/new.ydb"));
    QString error;
    EXPECT_TRUE(AccountTemplate(QStringLiteral(ZELKOR_SCHEMA_TEMPLATE)).createAccount(target, &error))
        << error.toStdString();
    // An equal size rules out a copy that stopped early.
    EXPECT_EQ(QFileInfo(target).size(), QFileInfo(QStringLiteral(ZELKOR_SCHEMA_TEMPLATE)).size());
    // A file with the suffix .part beside the target would be the remains of an unfinished copy.
    EXPECT_FALSE(QFileInfo::exists(target + QStringLiteral(".part")));
}

TEST(AccountTemplate, RefusesWithoutDamage)
{
    QTemporaryDir dir;
    const QString existing = dir.filePath(QStringLiteral("existing.ydb"));
    {
        // The inner scope closes the file, so its bytes are written before createAccount() looks
        // at it.
        QFile f(existing);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("keep me");
    }
    // An empty plain file. No folder can be made below it, which the last case needs.
    const QString blocker = dir.filePath(QStringLiteral("afile"));
    {
        QFile f(blocker);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    const QString realTemplate = QStringLiteral(ZELKOR_SCHEMA_TEMPLATE);
    // Each case spoils one thing and keeps the rest usable, so the reason can be tied to it. A
    // target of two blanks has to count as no name. Only the start of the message is compared,
    // which leaves room for details such as a path after it.
    const struct { const char *name; QString templatePath; QString target; QString reasonStart; } cases[] = {
        {"existing account", realTemplate, existing, QStringLiteral("账套数据库文件已存在")},
        {"missing template", dir.filePath(QStringLiteral("none.fmd")), dir.filePath(QStringLiteral("a.ydb")),
         QStringLiteral("账套模板文件不存在")},
        {"no file name", realTemplate, QStringLiteral("  "), QStringLiteral("未指定账套数据库文件")},
        {"folder below a file", realTemplate, blocker + QStringLiteral("/x/a.ydb"), QStringLiteral("无法创建账套文件夹")},
    };
    for (const auto &c : cases) {
        QString error;
        EXPECT_FALSE(AccountTemplate(c.templatePath).createAccount(c.target, &error)) << c.name;
        EXPECT_TRUE(error.startsWith(c.reasonStart)) << c.name << ": " << error.toStdString();
    }
    QFile kept(existing);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("keep me"));
    // The two files are existing.ydb and afile, made above. A third would be something a refused
    // call left behind, such as a.ydb or its partial copy.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::NoDotAndDotDot).size(), 2);
}

TEST(AccountTemplate, TemplateLivesInTheHomeFolder)
{
    EXPECT_EQ(AccountTemplate::pathIn(QStringLiteral("/opt/corvane")), QStringLiteral("/opt/corvane/EModel.fmd"));
}

} // namespace accounttemplate_test
