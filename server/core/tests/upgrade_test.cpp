// The account database upgrade with a test template: the scripts' order, the
// template's applied marks, Base64 scripts recorded as stored, skipping what is
// recorded, resuming after a failed script, the version write checked, and the
// versions refused; and the real template's scripts bringing an older account
// the objects that changed since.
#include "schemametadata.h"
#include "testserver.h"

#include "platform/data/delta.h"
#include "platform/data/schema.h"
#include "platform/data/tablestream.h"
#include "platform/db/attachment.h"
#include "platform/db/resultset.h"
#include "server/core/accountdatabase.h"
#include "server/core/accountupgrade.h"
#include "server/core/serverlog.h"
#include "server/schema/accounttemplate.h"
#include "testing/testpaths.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QSet>

namespace upgrade_test {

using namespace zelkor;
using namespace zelkor::server;
using server::testing::TestClient;
using server::testing::TestServer;
namespace fixture = server::testing;

const QString kEast = QStringLiteral("华东公司");

struct Script {
    qint64 id;
    const char *verNum;
    int type;
    int state;
    QByteArray content;
};

// A value of the field's type for a column that must hold one.
QVariant someValueOf(data::FieldType type)
{
    switch (type) {
    case data::FieldType::SmallInt:
    case data::FieldType::Integer:
    case data::FieldType::LargeInt: return 1;
    case data::FieldType::Float: return 1.0;
    case data::FieldType::Boolean: return true;
    case data::FieldType::Text:
    case data::FieldType::Memo: return QStringLiteral("写");
    case data::FieldType::Blob: return QByteArray("x");
    case data::FieldType::Date: return QDate::currentDate();
    case data::FieldType::Time: return QTime(9, 0);
    case data::FieldType::DateTime: return QDateTime::currentDateTime();
    }
    return {};
}

// A new row in every table a generator keys, saved through the data service
// as a client saves a new record: the key is taken from the table's
// generator, the columns that must hold a value get one of their type. What
// went wrong, table by table (empty when every row was stored under a key
// past the table's rows), and every generator of the account that keys a
// table (the numbering of PR_GETNUM keys none) must have been written through.
QStringList writeThroughEveryGenerator(TestClient &client, const data::Schema &schema, const db::ConnectionParams &account)
{
    QStringList failures;
    QSet<QString> tables, written;
    for (const data::DatasetDef *d : schema.datasets()) {
        if (!d->canSave() || d->generators.isEmpty() || tables.contains(d->table.toUpper()))
            continue;
        const QString table = d->table.toUpper();
        tables.insert(table);
        const QString key = d->columnOf(d->generators.front().first);
        const QString generator = d->generators.front().second.toUpper();
        const QString keys = QStringLiteral("SELECT COUNT(*), COALESCE(MAX(%1), 0) FROM %2").arg(key, table);
        const QStringList before = fixture::rowsOf(account, keys).value(0).split(u'|');
        contract::StringArray names;
        names.push_back(d->name);
        contract::TableRequestInfoArray requests;
        requests.push_back(contract::TableRequestInfo{QStringLiteral("1 = 0"), true, -1, {}});
        try {
            const data::DataTable shape = data::TableStreamReader::decode(client.data.GetData(names, requests).bytes()).front();
            data::Row row(shape.fields.size());
            for (int i = 0; i < shape.fields.size(); ++i) {
                const data::FieldDef &f = shape.fields[i];
                if (f.has(data::FieldRequired) && !f.has(data::FieldGenerated) && f.writable())
                    row[i] = someValueOf(f.type);
            }
            data::DatasetDelta delta{d->name, shape.fields, {}};
            delta.changes.append(data::DeltaChange{1, data::ChangeKind::Insert, data::ChangeStatus::Pending, {}, {}, row});
            client.data.UpdateData(data::DeltaCodec::encode({delta}));
        } catch (const std::exception &e) {
            failures << QStringLiteral("%1 (%2): %3").arg(table, generator, QString::fromUtf8(e.what()));
            continue;
        }
        const QStringList after = fixture::rowsOf(account, keys).value(0).split(u'|');
        if (after.value(0).toLongLong() != before.value(0).toLongLong() + 1
            || after.value(1).toLongLong() <= before.value(1).toLongLong())
            failures << QStringLiteral("%1 (%2): rows and highest key %3 became %4")
                            .arg(table, generator, before.join(u'/'), after.join(u'/'));
        written.insert(generator);
    }
    for (const QString &generator : fixture::rowsOf(account, QStringLiteral(
             "SELECT TRIM(RDB$GENERATOR_NAME) FROM RDB$GENERATORS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 "
             "AND RDB$GENERATOR_NAME NOT STARTING WITH 'GEN_GETNUM_' ORDER BY 1"))) {
        if (!written.contains(generator.toUpper()))
            failures << generator + QStringLiteral(": no table was written through it");
    }
    return failures;
}

class Upgrade : public ::testing::Test
{
protected:
    TestServer server{{kEast}, false, {}, {kEast}};

    db::ConnectionParams params(const QString &file) { return AccountDatabase::paramsFor(server.core().settings(), file); }
    QString templateFile() { return QDir(server.home()).filePath(QStringLiteral("EModel.fmd")); }
    QString accountFile() { return server.core().accounts().rows.front().accountFileName; }
    AccountRow &row() { return server.core().accounts().rows.front(); }

    // The mechanism's tests bring their own scripts in place of the template's
    // (whose rows the account, made from the template, holds as well).
    void onlyTestScripts()
    {
        runOn(templateFile(), QStringLiteral("DELETE FROM UPDATEINFO"));
        runOn(accountFile(), QStringLiteral("DELETE FROM UPDATEINFO"));
    }
    void addScripts(const std::vector<Script> &scripts)
    {
        db::Attachment a = db::Attachment::open(params(templateFile()));
        db::Transaction t = a.begin();
        for (const Script &s : scripts) {
            db::Statement st = a.prepare(t, QStringLiteral("INSERT INTO UPDATEINFO (ID, VerNum, Note, Content, Type, Tag, State) "
                                                           "VALUES (?, ?, 'test', ?, ?, 0, ?)"),
                                         QStringLiteral("add a template script"));
            st.params().setInt64(0, s.id);
            st.params().setText(1, QString::fromLatin1(s.verNum));
            st.params().setBytes(2, s.content);
            st.params().setInt64(3, s.type);
            st.params().setInt64(4, s.state);
            st.execute(t);
        }
        t.commit();
    }
    void runOn(const QString &file, const QString &sql)
    {
        db::Attachment a = db::Attachment::open(params(file));
        db::Transaction t = a.begin();
        a.execute(t, sql, QStringLiteral("change a test database"));
        t.commit();
    }
    QStringList column(const QString &file, const QString &sql)
    {
        db::Attachment a = db::Attachment::open(params(file));
        db::Transaction t = a.begin();
        db::Statement s = a.prepare(t, sql, QStringLiteral("read a test database"));
        db::ResultSet rs = s.openCursor(t);
        QStringList values;
        while (rs.fetch())
            values << (rs.row().columns()[0].type == db::SqlType::Blob ? QString::fromUtf8(rs.readBlob(0)) : rs.row().text(0));
        return values;
    }
    QStringList recorded() { return column(accountFile(), QStringLiteral("SELECT ID FROM UPDATEINFO ORDER BY ID")); }
    // The account's database replaced by one of the first release, as a
    // company that installed it then still has.
    void makeFirstRelease()
    {
        ASSERT_TRUE(QFile::remove(accountFile()));
        fixture::createFirstReleaseAccount(params(accountFile()));
        row().accountVer = QStringLiteral("1.117");
    }
    // A new account made from today's template.
    QString freshAccount()
    {
        const QString file = QDir(server.home()).filePath(QStringLiteral("Data/fresh.ydb"));
        QString error;
        EXPECT_TRUE(schema::AccountTemplate(templateFile()).createAccount(file, &error)) << error.toStdString();
        return file;
    }
    QString dbVersion()
    {
        const QStringList v = column(accountFile(), QStringLiteral("SELECT SYSPARAMVALUE FROM SYSPARAMINFO WHERE SYSPARAMNAME = 'DBVER'"));
        return v.isEmpty() ? QString() : v.front();
    }
};

TEST_F(Upgrade, RunsTheScriptsInOrderResumesAfterAFailureAndWritesTheVersion)
{
    ASSERT_TRUE(server.ok());
    ASSERT_EQ(row().status, AccountStatus::kNeedsUpgrade);
    ASSERT_EQ(server.core().registry().getConnName(kEast), AccountRegistry::upgradeMarker());
    onlyTestScripts();
    // ID 5 before ID 7 (same VerNum); 7 is Base64; 3 is marked applied in the template; 9 fails at first.
    addScripts({
        {7, "1.116", 2, 0, QByteArray("INSERT INTO T5 (A) VALUES (7);").toBase64()},
        {5, "1.116", 1, 0, "CREATE TABLE T5 (A INTEGER);"},
        {3, "1.110", 1, 1, "CREATE TABLE T3 (A INTEGER);"},
        {9, "1.117", 1, 0, "INSERT INTO NO_SUCH_TABLE VALUES (1);"},
        {1, "1.050", 1, 0, "CREATE TABLE T1 (A INTEGER);"},  // below the account's version
    });
    AdminOutcome out = server.core().upgrade().upgradeAccount(kEast);
    EXPECT_FALSE(out.ok);
    EXPECT_TRUE(out.message.startsWith(QStringLiteral("账套升级失败，请稍候重试！升级步骤9（版本1.117"))) << out.message.toStdString();
    EXPECT_TRUE(out.message.contains(QStringLiteral("账套停在已完成的升级步骤7"))) << out.message.toStdString();
    EXPECT_FALSE(out.message.contains(QStringLiteral("NO_SUCH_TABLE"))) << out.message.toStdString();
    EXPECT_EQ(recorded(), (QStringList{QStringLiteral("5"), QStringLiteral("7")}));
    EXPECT_EQ(column(accountFile(), QStringLiteral("SELECT A FROM T5")), QStringList{QStringLiteral("7")});
    // Recorded as the template stores it: still Base64.
    EXPECT_EQ(column(accountFile(), QStringLiteral("SELECT Content FROM UPDATEINFO WHERE ID = 7")).front(),
              QString::fromLatin1(QByteArray("INSERT INTO T5 (A) VALUES (7);").toBase64()));
    EXPECT_EQ(dbVersion(), QStringLiteral("1.100"));
    EXPECT_EQ(row().status, AccountStatus::kNeedsUpgrade);

    // The failing script mended in the template: the next run starts with it.
    runOn(templateFile(), QStringLiteral("UPDATE UPDATEINFO SET Content = 'CREATE TABLE T9 (A INTEGER);' WHERE ID = 9"));
    out = server.core().upgrade().upgradeAccount(kEast);
    ASSERT_TRUE(out.ok) << out.message.toStdString();
    EXPECT_EQ(out.message, QStringLiteral("账套升级完成！"));
    EXPECT_EQ(recorded(), (QStringList{QStringLiteral("5"), QStringLiteral("7"), QStringLiteral("9")}));
    EXPECT_EQ(column(accountFile(), QStringLiteral("SELECT A FROM T5")), QStringList{QStringLiteral("7")});  // 7 ran once
    EXPECT_EQ(dbVersion(), AccountDatabase::requiredVersion());
    EXPECT_EQ(row().accountVer, AccountDatabase::requiredVersion());
    EXPECT_EQ(row().status, AccountStatus::kNormal);
    EXPECT_EQ(AccountList::load(server.core().settings().accountListPath).rows.front().status, AccountStatus::kNormal);
    EXPECT_TRUE(column(accountFile(), QStringLiteral("SELECT RDB$PROCEDURE_SOURCE FROM RDB$PROCEDURES WHERE RDB$PROCEDURE_SOURCE IS NOT NULL")).isEmpty());
    // Procedures still run and the account takes logins.
    TestClient client(server.core().tcpPort());
    EXPECT_TRUE(client.logIn(kEast));

    // Up to date now, and a version above the required one as text, are refused.
    out = server.core().upgrade().upgradeAccount(kEast);
    EXPECT_EQ(out.message, QStringLiteral("当前账套数据库版本已经为最新版，不需要升级！"));
    row().accountVer = QStringLiteral("1.2");
    EXPECT_EQ(server.core().upgrade().upgradeAccount(kEast).message, QStringLiteral("当前账套数据库版本已经为最新版，不需要升级！"));
}

TEST_F(Upgrade, AMissingVersionRowGetsOneAndEveryScript)
{
    ASSERT_TRUE(server.ok());
    runOn(accountFile(), QStringLiteral("DELETE FROM SYSPARAMINFO WHERE SYSPARAMNAME = 'DBVER'"));
    row().accountVer = QStringLiteral("0");
    onlyTestScripts();
    addScripts({{2, "1.010", 1, 0, "CREATE TABLE T2 (A INTEGER);"}, {4, "1.117", 1, 0, "CREATE TABLE T4 (A INTEGER);"}});
    const AdminOutcome out = server.core().upgrade().upgradeAccount(kEast);
    ASSERT_TRUE(out.ok) << out.message.toStdString();
    EXPECT_EQ(recorded(), (QStringList{QStringLiteral("2"), QStringLiteral("4")}));
    EXPECT_EQ(dbVersion(), AccountDatabase::requiredVersion());
}

TEST_F(Upgrade, RefusalsAndFailuresLeaveTheRowUnchanged)
{
    ASSERT_TRUE(server.ok());
    onlyTestScripts();
    struct Case {
        const char *name;
        std::function<void()> arrange;
        const char *message;
    };
    const Case cases[] = {
        {"nothing to apply", [] {}, "当前账套版本没有更新信息，请重新安装应用服务器后再试！"},
        {"invalid Base64",
         [&] { addScripts({{11, "1.117", 2, 0, "@@@ not base64 @@@"}}); },
         "账套升级失败，请稍候重试！升级步骤11（版本1.117"},
        {"a version that is no number",
         [&] { runOn(accountFile(), QStringLiteral("UPDATE SYSPARAMINFO SET SYSPARAMVALUE = '1.1 OR 1=1' WHERE SYSPARAMNAME = 'DBVER'")); },
         "不是有效的版本号"},
        // A script adds a trigger that refuses the version write: the upgrade must say so.
        {"the version write fails",
         [&] {
             runOn(accountFile(), QStringLiteral("UPDATE SYSPARAMINFO SET SYSPARAMVALUE = '1.100' WHERE SYSPARAMNAME = 'DBVER'"));
             runOn(templateFile(), QStringLiteral("DELETE FROM UPDATEINFO"));
             addScripts({{12, "1.117", 1, 0,
                          "CREATE EXCEPTION E_NO_VERSION 'no';\n"
                          "SET TERM ^ ;\n"
                          "CREATE TRIGGER TR_NO_VERSION FOR SYSPARAMINFO BEFORE UPDATE AS BEGIN\n"
                          "  IF (NEW.SYSPARAMVALUE = '1.121') THEN EXCEPTION E_NO_VERSION;\n"
                          "END^\n"
                          "SET TERM ; ^\n"}});
         },
         "更新账套版本失败，请重试！"},
    };
    for (const Case &c : cases) {
        c.arrange();
        const AdminOutcome out = server.core().upgrade().upgradeAccount(kEast);
        EXPECT_FALSE(out.ok) << c.name;
        EXPECT_TRUE(out.message.contains(QString::fromUtf8(c.message))) << c.name << ": " << out.message.toStdString();
        EXPECT_EQ(row().accountVer, QStringLiteral("1.100")) << c.name;
        EXPECT_EQ(row().status, AccountStatus::kNeedsUpgrade) << c.name;
        EXPECT_EQ(server.core().registry().getConnName(kEast), AccountRegistry::upgradeMarker()) << c.name;
    }
    EXPECT_EQ(dbVersion(), QStringLiteral("1.100"));
    // The template missing.
    QFile::remove(templateFile());
    EXPECT_EQ(server.core().upgrade().upgradeAccount(kEast).message,
              QStringLiteral("程序所在目录不存在账套模板文件EModel.fmd或EModel.pmd，不能升级账套，请与系统管理员联系！"));
}

// An account of version 1.117 still has the delay step command without the
// caller's view and no guard of the step, and none of the template's newer
// scripts recorded; the template's scripts bring both.
TEST_F(Upgrade, AnOlderAccountGetsTheDelayStepGuard)
{
    ASSERT_TRUE(server.ok());
    runOn(accountFile(), QStringLiteral("DELETE FROM UPDATEINFO"));
    runOn(accountFile(), QStringLiteral("UPDATE SYSPARAMINFO SET SYSPARAMVALUE = '1.117' WHERE SYSPARAMNAME = 'DBVER'"));
    row().accountVer = QStringLiteral("1.117");
    runOn(accountFile(), QStringLiteral("CREATE OR ALTER TRIGGER TR_GOSEAAPPROVALINFO_BU FOR GOSEAAPPROVALINFO "
                                        "ACTIVE BEFORE UPDATE POSITION 0 AS BEGIN END"));
    runOn(accountFile(), QStringLiteral("DROP EXCEPTION E_APPLICATION_STEP"));
    runOn(accountFile(), QStringLiteral("CREATE OR ALTER PROCEDURE PR_AFTERGOSEAAPPAPPLY (ID INTEGER, DATATYPE INTEGER, "
                                        "FLAG INTEGER, USERID INTEGER, APPROVALIDEA VARCHAR(1000)) RETURNS (ISUCCESS INTEGER, "
                                        "SMSG VARCHAR(200)) AS BEGIN ISUCCESS = 1; END"));
    const AdminOutcome out = server.core().upgrade().upgradeAccount(kEast);
    ASSERT_TRUE(out.ok) << out.message.toStdString();
    EXPECT_EQ(recorded(), (QStringList{QStringLiteral("1181"), QStringLiteral("1182"), QStringLiteral("1183"),
                                       QStringLiteral("11804"), QStringLiteral("11805"), QStringLiteral("11806"),
                                       QStringLiteral("11807"), QStringLiteral("11808"), QStringLiteral("11809"),
                                       QStringLiteral("11810"), QStringLiteral("11811"), QStringLiteral("11812"),
                                       QStringLiteral("11901"), QStringLiteral("11902"), QStringLiteral("11903"),
                                       QStringLiteral("11904"), QStringLiteral("11905"), QStringLiteral("11906"),
                                       QStringLiteral("11951"), QStringLiteral("11952"), QStringLiteral("11953"),
                                       QStringLiteral("11954"), QStringLiteral("11955"), QStringLiteral("11956"),
                                       QStringLiteral("11957"), QStringLiteral("11958"), QStringLiteral("11959"),
                                       QStringLiteral("11960"), QStringLiteral("11961"), QStringLiteral("11962"),
                                       QStringLiteral("11963"), QStringLiteral("11964"), QStringLiteral("12001"),
                                       QStringLiteral("12002"), QStringLiteral("12003"), QStringLiteral("12004"),
                                       QStringLiteral("12101"), QStringLiteral("12102")}));
    EXPECT_EQ(dbVersion(), AccountDatabase::requiredVersion());

    // The command answers on the caller's view, through a logged-in session.
    runOn(accountFile(), QStringLiteral("INSERT INTO CLIENTINFO (CLIENTID, CLIENTNO, CLIENTNAME, CABBR, CREATEUSER, CLIENTDEPT) "
                                        "VALUES (1, 'P1', '甲', '甲', 1, 0)"));
    runOn(accountFile(), QStringLiteral("INSERT INTO GOSEAAPPROVALINFO (ID, CLIENTID, APPLYUSERID, APPLYSTATE, CURPHASENUM, "
                                        "CURPHASENAME, APPLYDAYS) VALUES (1, 1, 1, 3, 0, '已作废', 7)"));
    TestClient client(server.core().tcpPort());
    ASSERT_TRUE(client.logIn(kEast));
    using contract::DataParameter;
    const contract::DataParameterArray in = {
        DataParameter{QStringLiteral("ID"), 1},          DataParameter{QStringLiteral("DATATYPE"), 1},
        DataParameter{QStringLiteral("FLAG"), 2},        DataParameter{QStringLiteral("USERID"), 1},
        DataParameter{QStringLiteral("APPROVALIDEA"), QStringLiteral("同意")},
        DataParameter{QStringLiteral("EXPECTSTATE"), 1}, DataParameter{QStringLiteral("EXPECTPHASE"), 0}};
    contract::DataParameterArray outs;
    client.data.ExecuteCommandEx(QStringLiteral("PR_AFTERGOSEAAPPAPPLY"), in, outs);
    QStringList answer;
    for (const DataParameter &p : outs)
        answer << p.Value.toString();
    EXPECT_EQ(answer, (QStringList{QStringLiteral("0"), QStringLiteral("该申请已被他人处理，请刷新后重试！")}));
    // And a row written back as read earlier cannot undo the void.
    EXPECT_THROW(runOn(accountFile(), QStringLiteral("UPDATE GOSEAAPPROVALINFO SET APPLYSTATE = 1 WHERE ID = 1")),
                 std::exception);
}

// The first release's schema upgraded is today's schema: every table,
// column, index, generator, procedure and trigger, and the seed rows.
TEST_F(Upgrade, AFirstReleaseAccountBecomesWhatANewAccountIs)
{
    ASSERT_TRUE(server.ok());
    makeFirstRelease();
    EXPECT_EQ(dbVersion(), QStringLiteral("1.117"));
    fixture::fillWithWork(params(accountFile()), 30);
    const QString fresh = freshAccount();
    // Before the upgrade the diff names what the first release lacks.
    const QStringList lacking = fixture::difference(fixture::schemaLines(params(fresh)), fixture::schemaLines(params(accountFile())));
    for (const char *line : {"- index IX_CLIENTINFO_CLIENTNO on CLIENTINFO(CLIENTNO)", "- index IX_USERINFO_HOMEPHONE_T on USERINFO()",
                             "- trigger TR_CLIENTINFO_NODEPT on CLIENTINFO", "- parameter PR_QUERY_CLIENTINFO.LASTLINKTIME",
                             "- exception E_WORK_FIXED"})
        EXPECT_TRUE(std::any_of(lacking.begin(), lacking.end(), [&](const QString &l) { return l.startsWith(QString::fromUtf8(line)); }))
            << line << "\n" << lacking.join(u'\n').toStdString();
    const AdminOutcome out = server.core().upgrade().upgradeAccount(kEast);
    ASSERT_TRUE(out.ok) << out.message.toStdString();
    EXPECT_EQ(dbVersion(), AccountDatabase::requiredVersion());
    EXPECT_EQ(row().status, AccountStatus::kNormal);

    const QStringList schemaDiff = fixture::difference(fixture::schemaLines(params(fresh)), fixture::schemaLines(params(accountFile())));
    EXPECT_TRUE(schemaDiff.isEmpty()) << "a change to the schema without its upgrade step (- new account, + upgraded):\n"
                                      << schemaDiff.join(u'\n').toStdString();
    const QStringList seedDiff = fixture::difference(fixture::seedRows(params(fresh)), fixture::seedRows(params(accountFile())));
    EXPECT_TRUE(seedDiff.isEmpty()) << "seed rows differ (- new account, + upgraded):\n" << seedDiff.join(u'\n').toStdString();
    // Every step recorded, as the template carries them.
    EXPECT_EQ(recorded(), column(templateFile(), QStringLiteral("SELECT ID FROM UPDATEINFO WHERE State = 0 ORDER BY ID")));

    // "No department" is 0; the pool of "department 0" became the company's.
    EXPECT_EQ(column(accountFile(), QStringLiteral("SELECT COUNT(*) FROM CLIENTINFO WHERE CLIENTDEPT IS NULL")), QStringList{QStringLiteral("0")});
    EXPECT_EQ(column(accountFile(), QStringLiteral("SELECT CLIENTDEPT FROM CLIENTINFO WHERE CLIENTID IN (7, 10, 11) ORDER BY CLIENTID")),
              (QStringList{QStringLiteral("-2"), QStringLiteral("0"), QStringLiteral("1")}));
    EXPECT_EQ(column(accountFile(), QStringLiteral("SELECT COUNT(*) FROM CLIENTINFO WHERE CREATEUSER = -2 AND CLIENTDEPT <> -2")),
              QStringList{QStringLiteral("0")});
}

// Every kind of row the first release could hold passes every step: the data
// steps that triggers of earlier steps guard run inside the guard, the rows
// the steps do not mean to change stay as they were, and the upgraded
// account takes the commands of today on the older rows.
TEST_F(Upgrade, EveryKindOfFirstReleaseRowPassesEveryStep)
{
    ASSERT_TRUE(server.ok());
    makeFirstRelease();
    fixture::fillWithFirstReleaseRows(params(accountFile()));
    const auto rows = [&](const char *select) { return fixture::rowsOf(params(accountFile()), QString::fromUtf8(select)); };
    const char *applications = "SELECT ID, APPLYSTATE, CURPHASENUM, CURPHASENAME, CURPHASEUSERID, "
                               "IIF(CURPHASEDATE IS NULL, 'no time', 'time'), APPROVALIDEA FROM GOSEAAPPROVALINFO ORDER BY ID";
    // The fixture as the first release's commands wrote it.
    EXPECT_EQ(rows(applications), (QStringList{
                                      QStringLiteral("1|<null>|<null>|<null>|<null>|no time|<null>"),
                                      QStringLiteral("2|1|0|待审核|<null>|time|<null>"),
                                      QStringLiteral("3|1|1|部门审核|2|time|同意"),
                                      QStringLiteral("4|2|2|总经理审批|1|time|同意"),
                                      QStringLiteral("5|3|0|已作废|1|time|不同意"),
                                      QStringLiteral("6|1|0|待审核|<null>|time|<null>"),
                                  }));
    const char *fixed[] = {
        "SELECT ID, PLANSTATE, CURPHASENUM, CURPHASENAME, PLANSUBJECT, PLANDESCRIPTION FROM WORKPLANINFO ORDER BY ID",
        "SELECT ID, SUMMSTATE, CURPHASENUM, CURPHASENAME, SUMMSUBJECT, PLANID FROM WORKSUMMARYINFO ORDER BY ID",
        "SELECT ID, WORKID, WORKTYPE, DETAILCONTEXT, DETAILSTATE, FINISHRATE FROM WORKDETAILINFO ORDER BY ID",
        "SELECT ID, WORKID, DETAILCONTEXT FROM WORKDETAILINFOOLD ORDER BY ID",
        "SELECT ID, DATAID, DATATYPE, PHASENUM, PHASENAME, WORKUSERID, ISRETURN FROM WORKPHASE ORDER BY ID",
        "SELECT CLIENTID, GOSEADELAYDAYS, CLIENTSTATE FROM CLIENTINFO ORDER BY CLIENTID",
    };
    std::vector<QStringList> fixedBefore;
    for (const char *select : fixed)
        fixedBefore.push_back(rows(select));
    EXPECT_EQ(rows("SELECT PLANSTATE FROM WORKPLANINFO ORDER BY ID"),
              (QStringList{QStringLiteral("<null>"), QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")}));
    QStringList countsBefore = fixture::rowCounts(params(accountFile()));

    const AdminOutcome out = server.core().upgrade().upgradeAccount(kEast);
    ASSERT_TRUE(out.ok) << out.message.toStdString();
    EXPECT_EQ(recorded(), column(templateFile(), QStringLiteral("SELECT ID FROM UPDATEINFO WHERE State = 0 ORDER BY ID")));
    EXPECT_EQ(dbVersion(), AccountDatabase::requiredVersion());

    // Pending applications lost their approval time, and only that.
    EXPECT_EQ(rows(applications), (QStringList{
                                      QStringLiteral("1|<null>|<null>|<null>|<null>|no time|<null>"),
                                      QStringLiteral("2|1|0|待审核|<null>|no time|<null>"),
                                      QStringLiteral("3|1|1|部门审核|2|time|同意"),
                                      QStringLiteral("4|2|2|总经理审批|1|time|同意"),
                                      QStringLiteral("5|3|0|已作废|1|time|不同意"),
                                      QStringLiteral("6|1|0|待审核|<null>|no time|<null>"),
                                  }));
    for (std::size_t i = 0; i < std::size(fixed); ++i)
        EXPECT_EQ(rows(fixed[i]), fixedBefore[i]) << fixed[i];
    EXPECT_EQ(rows("SELECT CLIENTID, CLIENTDEPT FROM CLIENTINFO WHERE CLIENTID IN (2, 4, 5) ORDER BY CLIENTID"),
              (QStringList{QStringLiteral("2|0"), QStringLiteral("4|-2"), QStringLiteral("5|-2")}));
    // No row lost or added; the newer versions' tables start empty.
    QStringList countsAfter = fixture::rowCounts(params(accountFile()));
    countsAfter.removeAll(QStringLiteral("APPLIEDWRITE 0"));
    EXPECT_EQ(countsAfter, countsBefore);
    // The guard is in force again once the step is done.
    EXPECT_THROW(runOn(accountFile(), QStringLiteral("UPDATE GOSEAAPPROVALINFO SET APPLYSTATE = 2 WHERE ID = 2")), std::exception);

    // The submitted application is approved through a session, by today's command.
    TestClient client(server.core().tcpPort());
    ASSERT_TRUE(client.logIn(kEast));
    using contract::DataParameter;
    const contract::DataParameterArray in = {
        DataParameter{QStringLiteral("ID"), 2},          DataParameter{QStringLiteral("DATATYPE"), 1},
        DataParameter{QStringLiteral("FLAG"), 2},        DataParameter{QStringLiteral("USERID"), 1},
        DataParameter{QStringLiteral("APPROVALIDEA"), QStringLiteral("同意")},
        DataParameter{QStringLiteral("EXPECTSTATE"), 1}, DataParameter{QStringLiteral("EXPECTPHASE"), 0}};
    contract::DataParameterArray outs;
    client.data.ExecuteCommandEx(QStringLiteral("PR_AFTERGOSEAAPPAPPLY"), in, outs);
    QStringList answer;
    for (const DataParameter &p : outs)
        answer << p.Value.toString();
    EXPECT_EQ(answer, (QStringList{QStringLiteral("1"), QString()}));
    EXPECT_EQ(rows("SELECT CURPHASENUM, CURPHASENAME FROM GOSEAAPPROVALINFO WHERE ID = 2"), QStringList{QStringLiteral("1|部门审核")});

    // The account goes on as the first release left it: every generator
    // stands past its rows, so the first new row of every table (the
    // operation log's too) is stored under a key of its own.
    const QStringList failed = writeThroughEveryGenerator(client, server.core().dataSchema(), params(accountFile()));
    EXPECT_TRUE(failed.isEmpty()) << failed.join(u'\n').toStdString();
}

// The fixture takes today's region rows: they must still be the first release's.
TEST(FirstRelease, RegionRowsAreUnchangedSinceTheFirstRelease)
{
    QFile regions(zelkor::testing::sourcePath(QStringLiteral("server/schema/sql/regiondata.sql")));
    ASSERT_TRUE(regions.open(QIODevice::ReadOnly));
    EXPECT_EQ(QCryptographicHash::hash(regions.readAll(), QCryptographicHash::Sha256).toHex(),
              QByteArray("71aeb4aa2f0f502a73b0eb80a937ddf7409636ebfad9a4e5b5a07aa93bed49a1"))
        << "regiondata.sql changed: keep the first release's copy in " << fixture::firstReleaseFolder().toStdString()
        << " and bring the change to older accounts with a data step";
}

// A step that fails is rolled back whole; the account stays at the step
// before it, the user is told which step in Chinese and the engine's words
// go to the log; mended, the next upgrade resumes with that step.
TEST_F(Upgrade, AFailingStepLeavesTheAccountAtItsLastCompleteStep)
{
    ASSERT_TRUE(server.ok());
    makeFirstRelease();
    fixture::fillWithWork(params(accountFile()), 20);
    const QString good = column(templateFile(), QStringLiteral("SELECT Content FROM UPDATEINFO WHERE ID = 11904")).front();
    runOn(templateFile(), QStringLiteral("UPDATE UPDATEINFO SET Content = 'CREATE TABLE T_HALF (A INTEGER);\n"
                                         "INSERT INTO NO_SUCH_TABLE VALUES (1);' WHERE ID = 11904"));
    QStringList logged;
    const ServerLog::Sink before = ServerLog::setSink([&](const QString &line) { logged << line; });
    AdminOutcome out = server.core().upgrade().upgradeAccount(kEast);
    ServerLog::setSink(before);
    EXPECT_FALSE(out.ok);
    EXPECT_EQ(out.message, QStringLiteral("账套升级失败，请稍候重试！升级步骤11904（版本1.119：更新数据库对象TR_CLIENTINFO_NODEPT）未能完成，"
                                          "账套停在已完成的升级步骤11903，升级完成前此账套不能登录使用。详细原因已记入服务器日志，"
                                          "排除后再次升级账套，将从升级步骤11904继续。"));
    EXPECT_TRUE(logged.join(u'\n').contains(QStringLiteral("NO_SUCH_TABLE"))) << logged.join(u'\n').toStdString();
    // As the message says: no login until the upgrade is complete.
    {
        TestClient client(server.core().tcpPort());
        EXPECT_FALSE(client.logIn(kEast));
    }
    // Nothing of the failed step stayed; the steps before it did.
    EXPECT_EQ(recorded().back(), QStringLiteral("11903"));
    EXPECT_FALSE(recorded().contains(QStringLiteral("11904")));
    EXPECT_TRUE(column(accountFile(), QStringLiteral("SELECT 1 FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = 'T_HALF'")).isEmpty());
    EXPECT_EQ(column(accountFile(), QStringLiteral("SELECT 1 FROM RDB$INDICES WHERE RDB$INDEX_NAME = 'IX_CLIENTINFO_CLIENTNO'")),
              QStringList{QStringLiteral("1")});
    EXPECT_EQ(dbVersion(), QStringLiteral("1.117"));
    EXPECT_EQ(row().status, AccountStatus::kNeedsUpgrade);
    // The account works at that step: its data reads, the query of step 11903 answers.
    EXPECT_EQ(column(accountFile(), QStringLiteral("SELECT COUNT(*) FROM PR_QUERY_CLIENTINFO('')")), QStringList{QStringLiteral("20")});

    runOn(templateFile(), QStringLiteral("UPDATE UPDATEINFO SET Content = '%1' WHERE ID = 11904").arg(QString(good).replace(u'\'', QStringLiteral("''"))));
    logged.clear();
    const ServerLog::Sink kept = ServerLog::setSink([&](const QString &line) { logged << line; });
    out = server.core().upgrade().upgradeAccount(kEast);
    ServerLog::setSink(kept);
    ASSERT_TRUE(out.ok) << out.message.toStdString();
    // The run that resumes fails nowhere, not even in the log.
    EXPECT_FALSE(logged.join(u'\n').contains(QStringLiteral("fail"), Qt::CaseInsensitive)) << logged.join(u'\n').toStdString();
    EXPECT_EQ(recorded(), column(templateFile(), QStringLiteral("SELECT ID FROM UPDATEINFO WHERE State = 0 ORDER BY ID")));
    EXPECT_EQ(dbVersion(), AccountDatabase::requiredVersion());
}

} // namespace upgrade_test
