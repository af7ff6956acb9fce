// The definitions as the server uses them: loaded by the data platform's own
// loader and run by its data service on a fresh account. Keys and generators
// are the target tables', every dataset opens, saves write the target table
// only and announce the datasets that must be announced, the generated
// datasets filter by the WHERE text, and the commands answer the way the
// client calls them.
#include "server/schema/tests/testaccount.h"

#include "platform/dataservice/dataservice.h"
#include "platform/data/delta.h"
#include "platform/data/schemaloader.h"
#include "platform/data/tablestream.h"
#include "testing/testpaths.h"

#include <gtest/gtest.h>

#include <QSet>

#include <exception>

namespace servicedefinitions_test {

using schema_testing::TestAccount;
namespace data = zelkor::data;

QString sourceOf(const char *relative)
{
    return zelkor::testing::sourcePath(QStringLiteral("server/schema/") + QLatin1String(relative));
}

data::Schema serviceSchema()
{
    return data::SchemaLoader::loadDirectory(sourceOf("datasets"));
}

// The expected lists must be written in the order this sort gives. It compares character codes,
// and '1' comes before '>', so CLIENTOFFICELOG1>OFFICELOGINFO stands ahead of
// CLIENTOFFICELOG>OFFICELOGINFO.
QStringList sortedNames(QStringList names)
{
    names.sort(Qt::CaseInsensitive);
    return names;
}

// The generator that fills each table's key, as the tables give it; the other
// tables are keyed by their writer.
const char *const kTableGenerators[][2] = {
    {"CLIENTINFO", "GEN_CLIENTINFO"}, {"CLIENTVISIBLERIGHT", "GEN_CLIENTVISIBLERIGHT"},
    {"CLIENTFOLLOWINFO", "GEN_CLIENTFOLLOWINFO"}, {"GOSEAAPPROVALINFO", "GEN_GOSEAAPPROVALINFO"},
    {"USERINFO", "GEN_USERINFO"}, {"DEPTINFO", "GEN_DEPTINFO"}, {"DATADICTINFO", "GEN_DATADICTINFO"},
    {"EDUCATIONWORKINFO", "GEN_EDUCATIONWORKINFO"}, {"FOREIGNLANGLEVEL", "GEN_FOREIGNLANGLEVEL"},
    {"RELATIONRECORD", "GEN_RELATIONRECORD"}, {"WORKPLANINFO", "GEN_WORKPLANINFO"},
    {"WORKSUMMARYINFO", "GEN_WORKSUMMARYINFO"}, {"WORKDETAILINFO", "GEN_WORKDETAILINFO"},
    {"WORKDETAILINFOOLD", "GEN_WORKDETAILINFOOLD_ID"}, {"OFFICELOGINFO", "GEN_OFFICELOGINFO"},
    {"OFFICEPROBLEM", "GEN_OFFICEPROBLEM_ID"}, {"TASKINFO", "GEN_TASKINFO_ID"}, {"FLOWINFO", "GEN_FLOWINFO"},
    {"FLOWPHASE", "GEN_FLOWPHASE"}, {"USERFLOWPHASE", "GEN_USERFLOWPHASE"}, {"WORKPHASE", "GEN_WORKPHASE"},
    {"OPERLOGINFO", "GEN_OPERLOGINFO"}, {"BILLCONFIG", "GEN_BILLCONFIG"}, {"REPORTINFO", "GEN_REPORTINFO"},
    {"REPORTDATASET", "GEN_REPORTDATASET"}, {"REPORTDATAFIELD", "GEN_REPORTDATAFIELD"},
    {"IMPORTSCHEME", "GEN_IMPORTSCHEME"}, {"IMPORTFIELD", "GEN_IMPORTFIELD"}, {"ANNOUNCEINFO", "GEN_ANNOUNCEINFO"},
    {"SMSINFO", "GEN_SMSINFO"}, {"SMSRECVINFO", "GEN_SMSRECVINFO"}, {"DOCMGRINFO", "GEN_DOCMGRINFO"},
    {"DOCDETAILINFO", "GEN_DOCDETAILINFO"}, {"THESAURUSINFO", "GEN_THESAURUSINFO"},
    {"THEDETAIL", "GEN_THEDETAIL_ID"}, {"BUGINFO", "GEN_BUGINFO_ID"}, {"BUGDETAIL", "GEN_BUGDETAIL_ID"},
    {"BUGOWN", "GEN_BUGOWN_ID"}, {"BUGFLOW", "GEN_BUGFLOW_ID"}, {"SUGGESTINFO", "GEN_SUGGESTINFO_ID"},
    {"SUGOWN", "GEN_SUGOWN_ID"}, {"SUGFLOW", "GEN_SUGFLOW_ID"}, {"CALLLOG", "GEN_CALLLOG_ID"},
};

// Answers an empty string for a table that is not listed, which the key test reads as "must
// declare no generator". The pairs are spelled out because the names follow no single pattern:
// USERINFO has GEN_USERINFO, but TASKINFO has GEN_TASKINFO_ID.
QString generatorOfTable(const QString &table)
{
    for (const auto &pair : kTableGenerators) {
        if (table.compare(QLatin1String(pair[0]), Qt::CaseInsensitive) == 0)
            return QLatin1String(pair[1]);
    }
    return {};
}

// A few rows for the saves and the commands.
const char *const kRows = R"(
INSERT INTO DEPTINFO (DEPTID, DEPTNO, DEPTNAME) VALUES (10, '01', '销售部');
INSERT INTO USERINFO (USERID, USERNO, USERNAME, USERDEPT, USERTYPE, USERSTATE) VALUES (101, 'E101', '张三', 10, 1, 1);
INSERT INTO CLIENTINFO (CLIENTID, CLIENTNO, CLIENTNAME, CABBR, CREATEUSER, CLIENTDEPT)
  VALUES (1001, '000000000001', '甲公司', '甲', 101, 10);
INSERT INTO SMSINFO (ID, SENDUSER, SMCONTEXT, ISDELETE) VALUES (1, 101, '你好', 0);
INSERT INTO SMSRECVINFO (ID, SMSID, RECVUSER, ISREAD) VALUES (11, 1, 1, 0);
INSERT INTO TASKINFO (TASKID, TASKSUBJECT, OWNERID) VALUES (1, '任务一', 101);
INSERT INTO TASKINFO (TASKID, TASKSUBJECT, OWNERID) VALUES (2, '任务二', 1);
INSERT INTO BILLCONFIG (ID, BTYPE, FORMNO, COLUMNNAME) VALUES (1, 0, '2001', 'CLIENTNAME');
INSERT INTO BILLCONFIG (ID, BTYPE, FORMNO, COLUMNNAME) VALUES (2, 0, '3001', 'SUBJECT');
INSERT INTO CALLLOG (ID, CALL_PHONE, RECTOTAL) VALUES (1, '01066660001', '0:01:05');
INSERT INTO CALLLOG (ID, CALL_PHONE) VALUES (2, '13800000101');
)";

// Test fixture that gives every test its own loaded definitions and its own account with the rows
// of kRows, so the writes of one test are not seen by another. The tests rely on the ids in those
// rows, such as employee 101, customer 1001 and task 1; a change there has to be carried into the
// expectations.
class ServiceDefinitions : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The account must be usable before the rows go in. A failed assertion in SetUp keeps the
        // test body from running, so no test works on a half-filled account.
        ASSERT_TRUE(account.ok()) << account.error().toStdString();
        ASSERT_EQ(account.exec(QString::fromUtf8(kRows)), QString());
    }

    // Fetches one dataset the way a client does, as an encoded stream that is decoded again, so
    // the stream format is exercised as well. The where text is handed to the service as it
    // stands; from replaces the fixture's definitions, which the call log test uses for a second
    // file. Errors of the service leave as exceptions.
    data::DataTable read(const QString &dataset, const QString &where = {}, const data::DataParameterList &params = {},
                         const data::Schema *from = nullptr)
    {
        data::DataService service(from ? *from : schema, account.attachment());
        const auto tables = data::TableStreamReader::decode(
            service.getData({dataset}, {data::TableRequest{where, true, -1, params}}));
        // An answer without tables becomes a table without rows, so the callers' checks on the row
        // count fail instead of front() being called on an empty list.
        return tables.isEmpty() ? data::DataTable{} : tables.front();
    }

    // Opens a dataset; answers the error text, empty when it opened.
    QString openError(const QString &dataset, const QString &where)
    {
        // The rows are dropped; what counts is whether reading threw. Something thrown that is not
        // a std::exception passes through and fails the test by itself.
        try {
            read(dataset, where);
        } catch (const std::exception &e) {
            return QString::fromStdString(e.what());
        }
        return {};
    }

    // Sends one delta through the codec, as a client's save would arrive, and hands back the
    // service's answer, whose changedDatasets the tests compare. The service is made anew for each
    // call, so successive saves share nothing but the database.
    data::UpdateResult apply(const data::DatasetDelta &delta)
    {
        data::DataService service(schema, account.attachment());
        return service.updateData(data::DeltaCodec::encode({delta}));
    }

    // Members are built in the order they are declared: if the definitions do not load, no account
    // is made.
    data::Schema schema = serviceSchema();
    TestAccount account;
};

// A row number out of range gives an empty row and so an invalid QVariant, whose toInt() is 0 and
// whose toString() is empty; a comparison with a real value then fails without a crash.
QVariant valueOf(const data::DataTable &table, int row, const char *field)
{
    return table.rows.value(row).value(data::fieldIndex(table.fields, QString::fromLatin1(field)));
}

// Pins the loaded definitions as a whole: who announces, who cannot save, what is generated, and
// how many of each kind there are. Adding or removing a dataset, command or relationship therefore
// means changing the numbers here, and for a saving dataset also the total in the key test.
TEST_F(ServiceDefinitions, LoadedAsTheServerLoadsThem)
{
    QStringList announced, readOnly, generated;
    for (const data::DatasetDef *d : schema.datasets()) {
        // A dataset that announces under another name is written as name>announced name, so the
        // expected list pins the name the clients receive and not just the fact that something is
        // announced.
        if (d->announce)
            announced << (d->announceName.isEmpty() ? d->name : d->name + QStringLiteral(">") + d->announceName);
        if (!d->canSave())
            readOnly << d->name;
        if (d->kind == data::DatasetDef::Kind::Generated)
            generated << d->name;
    }
    // Exactly these saves reach every client as onDataTableChange.
    // Every dataset that writes the office logs announces the one name the clients flag.
    EXPECT_EQ(sortedNames(announced),
              (QStringList{QStringLiteral("CLASSIFYINFO"), QStringLiteral("CLIENTINFO"), QStringLiteral("CLIENTOFFICELOG1>OFFICELOGINFO"),
                           QStringLiteral("CLIENTOFFICELOG>OFFICELOGINFO"), QStringLiteral("DATADICTINFO"),
                           QStringLiteral("DEPTINFO"),
                           QStringLiteral("OFFICELOGINFO1>OFFICELOGINFO"), QStringLiteral("OFFICELOGINFO>OFFICELOGINFO"),
                           QStringLiteral("OFFICELOGLIST>OFFICELOGINFO"), QStringLiteral("SMSINFO"), QStringLiteral("THESAURUSINFO"),
                           QStringLiteral("USERINFO"), QStringLiteral("USERLIST")}));
    EXPECT_EQ(sortedNames(generated), (QStringList{QStringLiteral("BILLCONFIG"), QStringLiteral("CALLLOG")}));
    // The procedure datasets, the field list of a report data set and the
    // progress view's tasks are read only.
    EXPECT_EQ(readOnly.size(), 15);
    // The count alone would let one dataset become read only while another stopped being so; the
    // names limit which ones may be.
    for (const QString &name : readOnly) {
        EXPECT_TRUE(name.startsWith(QStringLiteral("PR_")) || name == QStringLiteral("REPORTDATASETFIELD") ||
                    name == QStringLiteral("TASKPROGRESS"))
            << name.toStdString();
    }
    EXPECT_EQ(schema.datasets().size(), 98);
    EXPECT_EQ(schema.commands().size(), 8);
    // Clients call a command by its name, and this keeps that name equal to the procedure that is
    // run.
    for (const data::CommandDef *c : schema.commands())
        EXPECT_EQ(c->procedure, c->name) << c->name.toStdString();
    EXPECT_EQ(schema.relationships().size(), 18);

    // These two files are loaded on their own, apart from the datasets directory. The datasets of
    // the login file must all refuse to save.
    const data::Schema login = data::SchemaLoader::loadFiles({sourceOf("login/login.sql")});
    const data::Schema comm = data::SchemaLoader::loadFiles({sourceOf("comm/calllog.sql")});
    EXPECT_EQ(login.datasets().size(), 3);
    for (const data::DatasetDef *d : login.datasets())
        EXPECT_FALSE(d->canSave()) << d->name.toStdString();
    // Stops before the next line would follow a null pointer.
    ASSERT_NE(comm.dataset(QStringLiteral("CALLLOG")), nullptr);
    EXPECT_EQ(comm.dataset(QStringLiteral("CALLLOG"))->kind, data::DatasetDef::Kind::Generated);
}

// Compares each saving dataset with the catalog instead of a second hand-written list of keys: the
// key columns must be the primary key of the target table, and the generator must be the one in
// kTableGenerators.
TEST_F(ServiceDefinitions, KeysAndGeneratorsAreTheTargetTables)
{
    QHash<QString, QStringList> primaryKeys;
    for (const QString &row : account.rows(QStringLiteral(
             "SELECT TRIM(C.RDB$RELATION_NAME) || '|' || TRIM(S.RDB$FIELD_NAME) FROM RDB$RELATION_CONSTRAINTS C "
             "JOIN RDB$INDEX_SEGMENTS S ON S.RDB$INDEX_NAME = C.RDB$INDEX_NAME "
             "WHERE C.RDB$CONSTRAINT_TYPE = 'PRIMARY KEY' ORDER BY C.RDB$RELATION_NAME, S.RDB$FIELD_POSITION"))) {
        // The first segment of a table creates its list and the later ones are appended. The query
        // sorts by position, so a composite key keeps its column order, which the comparison below
        // depends on.
        primaryKeys[row.section(QLatin1Char('|'), 0, 0)] << row.section(QLatin1Char('|'), 1);
    }
    ASSERT_GT(primaryKeys.size(), 50);
    int saving = 0;
    // The braces hold copies of both schemas that live until the loop ends, so the dataset
    // pointers taken from s stay valid inside it.
    for (const data::Schema &s : {schema, data::SchemaLoader::loadFiles({sourceOf("comm/calllog.sql")})}) {
        for (const data::DatasetDef *d : s.datasets()) {
            if (!d->canSave())
                continue;
            ++saving;
            // The catalog holds names in upper case, while a definition may be written in any
            // case; without toUpper the lookup in primaryKeys could miss.
            const QString table = d->table.toUpper();
            QStringList keyColumns;
            // Key fields are named as the dataset calls them; columnOf leads back to the column of
            // the target table, which may have another name.
            for (const QString &field : d->keyFields)
                keyColumns << d->columnOf(field).toUpper();
            EXPECT_EQ(keyColumns, primaryKeys.value(table)) << d->name.toStdString();
            // A table with a generator fills its key from it through every dataset.
            const QString generator = generatorOfTable(table);
            // A generator is written as generator@column, for CLIENTINFO GEN_CLIENTINFO@CLIENTID.
            // This catches a right generator on the wrong field as well as a wrong generator.
            QStringList declared;
            for (const auto &g : d->generators)
                declared << g.second.toUpper() + QLatin1Char('@') + d->columnOf(g.first).toUpper();
            // A listed table must have exactly one generator, on the first column of its key. For
            // a table keyed by its writer the list must be empty, so an additional generator fails
            // too.
            const QStringList expected = generator.isEmpty()
                                             ? QStringList{}
                                             : QStringList{generator + QLatin1Char('@') + primaryKeys.value(table).value(0)};
            EXPECT_EQ(declared, expected) << d->name.toStdString();
        }
    }
    // Of the 98 datasets 15 are read only, which leaves 83, and the separate call log file adds
    // one more.
    EXPECT_EQ(saving, 84);
}

TEST_F(ServiceDefinitions, EveryDatasetOpensOnTheDataService)
{
    // Without datasets the loop below would pass without having opened anything.
    ASSERT_FALSE(schema.datasets().isEmpty());
    for (const data::DatasetDef *d : schema.datasets()) {
        // Each dataset is opened without a condition and with one that contains an Or, to prove
        // that its SQL takes both. No parameters are sent, so datasets that have some must open
        // without values. Only errors are looked at, not the rows that come back.
        for (const QString &where : {QString(), QStringLiteral("1 = 0 Or 2 = 2")}) {
            EXPECT_EQ(openError(d->name, where), QString()) << d->name.toStdString() << " with WHERE \"" << where.toStdString() << '"';
        }
    }
}

TEST_F(ServiceDefinitions, SavesWriteTheTargetTableAndAnnounceOnce)
{
    // Two new customers: keys from the generator, the joined names not written,
    // one announcement for the whole delta.
    const data::DataTable customers = read(QStringLiteral("CLIENTINFO"), QStringLiteral("1 = 0"));
    // The condition 1 = 0 lets no row through but still brings the field list, so the delta has
    // the dataset's own layout.
    data::DatasetDelta inserts{QStringLiteral("CLIENTINFO"), customers.fields, {}};
    for (quint32 i = 1; i <= 2; ++i) {
        // The row starts with empty values. CLIENTID is left that way on purpose: filling it is
        // the generator's part.
        data::Row row(customers.fields.size());
        row[data::fieldIndex(customers.fields, QStringLiteral("CLIENTNO"))] = QStringLiteral("N%1").arg(i);
        row[data::fieldIndex(customers.fields, QStringLiteral("CLIENTNAME"))] = QStringLiteral("新客户%1").arg(i);
        row[data::fieldIndex(customers.fields, QStringLiteral("CABBR"))] = QStringLiteral("新%1").arg(i);
        row[data::fieldIndex(customers.fields, QStringLiteral("DEPTNAME"))] = QStringLiteral("不写入");
        // The last two members are the row before and the row after the change. An insert has no
        // row before, the update below sends both, and the delete at the end has no row after.
        inserts.changes.append({i, data::ChangeKind::Insert, data::ChangeStatus::Pending, {}, {}, row});
    }
    const data::UpdateResult added = apply(inserts);
    EXPECT_EQ(added.changedDatasets, QStringList{QStringLiteral("CLIENTINFO")});
    // The prefix N leaves out the fixture's customer. His id 1001 was written directly and did not
    // move the generator, so the new customers get 1 and 2.
    EXPECT_EQ(account.rows(QStringLiteral("SELECT CLIENTID FROM CLIENTINFO WHERE CLIENTNO STARTING WITH 'N' ORDER BY 1")),
              (QStringList{QStringLiteral("1"), QStringLiteral("2")}));
    // Still the one department of the fixture: the DEPTNAME sent with both customers created
    // nothing.
    EXPECT_EQ(account.value(QStringLiteral("SELECT COUNT(*) FROM DEPTINFO")), QStringLiteral("1"));

    // An employee renamed through the employee list: USERINFO changes, the
    // department's name does not.
    const data::DataTable employees = read(QStringLiteral("USERLIST"));
    const int row = 1; // after the administrator
    // The fixed row number relies on the order in which the dataset returns its rows. This check
    // stops the test if another employee stands there, or none, before the row is accessed.
    ASSERT_EQ(valueOf(employees, row, "USERID").toInt(), 101);
    // A copy of the row as read, so the old and the new row differ in just the two fields changed
    // below: one that belongs to USERINFO and one that is joined from DEPTINFO.
    data::Row renamed = employees.rows[row];
    renamed[data::fieldIndex(employees.fields, QStringLiteral("USERNAME"))] = QStringLiteral("张三丰");
    renamed[data::fieldIndex(employees.fields, QStringLiteral("DEPTNAME"))] = QStringLiteral("改名部");
    data::DatasetDelta rename{QStringLiteral("USERLIST"), employees.fields, {}};
    rename.changes.append({1, data::ChangeKind::Update, data::ChangeStatus::Pending, {}, employees.rows[row], renamed});
    // The announcement carries the name of the dataset saved through, USERLIST, although the table
    // written is USERINFO.
    EXPECT_EQ(apply(rename).changedDatasets, QStringList{QStringLiteral("USERLIST")});
    EXPECT_EQ(account.value(QStringLiteral("SELECT USERNAME FROM USERINFO WHERE USERID = 101")), QStringLiteral("张三丰"));
    EXPECT_EQ(account.value(QStringLiteral("SELECT DEPTNAME FROM DEPTINFO WHERE DEPTID = 10")), QStringLiteral("销售部"));

    // A message marked read through the receivers' list writes the receiver
    // row only, and the list is not announced.
    const data::DataTable messages = read(QStringLiteral("SMSLIST"));
    ASSERT_EQ(messages.rows.size(), 1);
    data::Row marked = messages.rows[0];
    marked[data::fieldIndex(messages.fields, QStringLiteral("ISREAD"))] = 1;
    // The text belongs to SMSINFO, not to the receiver's row. It is changed along with ISREAD to
    // show that the save leaves it alone.
    marked[data::fieldIndex(messages.fields, QStringLiteral("SMCONTEXT"))] = QStringLiteral("改过");
    data::DatasetDelta markRead{QStringLiteral("SMSLIST"), messages.fields, {}};
    markRead.changes.append({1, data::ChangeKind::Update, data::ChangeStatus::Pending, {}, messages.rows[0], marked});
    EXPECT_EQ(apply(markRead).changedDatasets, QStringList());
    EXPECT_EQ(account.value(QStringLiteral("SELECT ISREAD FROM SMSRECVINFO WHERE ID = 11")), QStringLiteral("1"));
    EXPECT_EQ(account.value(QStringLiteral("SELECT SMCONTEXT FROM SMSINFO WHERE ID = 1")), QStringLiteral("你好"));

    // Deleting through the task list deletes the task.
    const data::DataTable tasks = read(QStringLiteral("TASKLIST"), QStringLiteral("c.OWNERID = 101"));
    ASSERT_EQ(tasks.rows.size(), 1);
    data::DatasetDelta removal{QStringLiteral("TASKLIST"), tasks.fields, {}};
    removal.changes.append({1, data::ChangeKind::Delete, data::ChangeStatus::Pending, {}, tasks.rows[0], {}});
    EXPECT_EQ(apply(removal).changedDatasets, QStringList());
    // Task 2 of the other owner remains, so the delete went by the key of the row that was sent.
    EXPECT_EQ(account.rows(QStringLiteral("SELECT TASKID FROM TASKINFO")), QStringList{QStringLiteral("2")});
}

TEST_F(ServiceDefinitions, GeneratedDatasetsFilterByTheWhereText)
{
    const data::DataTable columns = read(QStringLiteral("BILLCONFIG"), QStringLiteral("FORMNO = '2001'"));
    // The fixture has one column for form 2001 and one for form 3001. The read without a condition
    // further down returns both, so it is the text that narrows the result.
    ASSERT_EQ(columns.rows.size(), 1);
    EXPECT_EQ(valueOf(columns, 0, "COLUMNNAME").toString(), QStringLiteral("CLIENTNAME"));
    EXPECT_EQ(read(QStringLiteral("BILLCONFIG")).rows.size(), 2);

    const data::Schema comm = data::SchemaLoader::loadFiles({sourceOf("comm/calllog.sql")});
    // The call log is defined in both schemas, and the two must answer alike. The cast gives both
    // list entries the same pointer type, without which the braces would not compile.
    for (const data::Schema *s : {static_cast<const data::Schema *>(&schema), &comm}) {
        const data::DataTable calls = read(QStringLiteral("CALLLOG"), QStringLiteral("CALL_PHONE = '01066660001'"), {}, s);
        ASSERT_EQ(calls.rows.size(), 1);
        EXPECT_EQ(valueOf(calls, 0, "RECTOTAL").toString(), QStringLiteral("0:01:05"));
        // The value read has 7 characters, so a size of 40 does not come from the data. Both
        // definitions have to report it.
        EXPECT_EQ(calls.fields[data::fieldIndex(calls.fields, QStringLiteral("RECTOTAL"))].size, 40u);
    }
}

TEST_F(ServiceDefinitions, CommandsAnswerAsTheClientCallsThem)
{
    data::DataService service(schema, account.attachment());
    // The client sends the outputs' names with empty values after the inputs.
    data::DataParameterList outputs;
    service.executeCommandEx(QStringLiteral("PR_HANDOVERCLIENTINFO"),
                             {{QStringLiteral("HANDOVERTYPE"), 2}, {QStringLiteral("IDLIST"), QStringLiteral("1001")},
                              {QStringLiteral("NEWUSERID"), -2}, {QStringLiteral("NEWDEPTID"), -2},
                              {QStringLiteral("ISUCCESS"), QString()}, {QStringLiteral("SMSG"), QString()}},
                             &outputs);
    // Only the outputs come back, in the order in which they were sent: ISUCCESS, then SMSG. The
    // size is asserted first because the next lines access them by index.
    ASSERT_EQ(outputs.size(), 2);
    EXPECT_EQ(outputs[0].value.toInt(), 1);
    EXPECT_EQ(outputs[1].value.toString(), QStringLiteral("移交成功！"));
    // The customer belonged to employee 101 and department 10; both columns now hold the values
    // sent as NEWUSERID and NEWDEPTID.
    EXPECT_EQ(account.value(QStringLiteral("SELECT CREATEUSER || '/' || CLIENTDEPT FROM CLIENTINFO WHERE CLIENTID = 1001")),
              QStringLiteral("-2/-2"));

    // The number helper writes its names in lower case.
    service.executeCommandEx(QStringLiteral("PR_GETNUM"), {{QStringLiteral("typeid"), 1}, {QStringLiteral("num"), QString()}},
                             &outputs);
    // The same list is passed again, so a size of 1 also shows that a call replaces the earlier
    // outputs and does not add to them.
    ASSERT_EQ(outputs.size(), 1);
    EXPECT_EQ(outputs[0].value.toString().size(), 14);

    // The approval step answers by position, its refusal in words.
    service.executeCommandEx(QStringLiteral("PR_AFTERWORKAPPLY"),
                             {{QStringLiteral("ID"), 999}, {QStringLiteral("DATATYPE"), 2}, {QStringLiteral("FLAG"), 2},
                              {QStringLiteral("USERID"), 101}, {QStringLiteral("APPROVALIDEA"), QStringLiteral("同意")},
                              {QStringLiteral("ISUCCESS"), QString()}, {QStringLiteral("SMSG"), QString()},
                              {QStringLiteral("PHASENUM"), QString()}, {QStringLiteral("PHASENAME"), QString()},
                              {QStringLiteral("FINSHSTATE"), QString()}},
                             &outputs);
    // Ten parameters were sent, five inputs and five outputs. All five outputs come back even
    // though the step was refused.
    ASSERT_EQ(outputs.size(), 5);
    // No work plan 999 exists on this account. The refusal arrives as ISUCCESS 0 with a text in
    // SMSG, not as an exception, so a caller has to look at the first output.
    EXPECT_EQ(outputs[0].value.toInt(), 0);
    EXPECT_EQ(outputs[1].value.toString(), QStringLiteral("当前工作计划不存在，可能已被他人删除！"));
}

} // namespace servicedefinitions_test
