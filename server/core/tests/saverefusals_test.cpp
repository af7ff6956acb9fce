// Refused writes through the real server over TCP: each refusal arrives as an
// RpcError of kind Refused with its code and facts (and, for a row changed by
// another user, the stored row), whatever the words. Every changed column is
// compared, blobs too, and a save that merged with another session's change
// of other fields answers the row as stored.
#include "testserver.h"

#include "platform/data/dataerror.h"
#include "platform/data/delta.h"
#include "platform/data/tablestream.h"
#include "platform/db/attachment.h"
#include "platform/db/transaction.h"
#include "platform/rpc/rpcerror.h"
#include "server/core/accountdatabase.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>

namespace saverefusals_test {

using namespace zelkor;
using server::testing::TestClient;
using server::testing::TestServer;
using Facts = QList<std::pair<QString, QString>>;

// The fixture creates the server with this account, and both clients log in to it, so the two
// sessions work on one database and can collide.
const QString kAccount = QStringLiteral("演示帐套");

// The tests share one pattern: `mine` reads a row, `other` changes it, then `mine` saves from its
// outdated read. The two clients are separate logged-in sessions, so the server sees two users
// rather than one user saving twice.
class SaveRefusals : public ::testing::Test
{
protected:
    // A failed ASSERT here makes gtest skip the test body, so no test runs against a server that
    // did not start or a session that did not log in.
    void SetUp() override
    {
        ASSERT_TRUE(server.ok());
        ASSERT_TRUE(mine.logIn(kAccount));
        ASSERT_TRUE(other.logIn(kAccount));
    }

    // Gives a test its own way into the account's database, past the server. It takes the first
    // account of the server's list, so the list must not be empty; the fixture creates the server
    // with one account.
    db::ConnectionParams params()
    {
        return server::AccountDatabase::paramsFor(server.core().settings(),
                                                  server.core().accounts().rows.front().accountFileName);
    }

    // Rows of a dataset as the desktop client reads them.
    data::DataTable read(TestClient &client, const QString &dataset, const QString &where,
                         const contract::DataParameterArray &parameters = {})
    {
        // The dataset names and the requests travel as two lists of the same length. One of each
        // is sent here, so the decoded answer is expected to start with the table asked for, and
        // front() takes it.
        contract::StringArray names;
        names.push_back(dataset);
        contract::TableRequestInfoArray requests;
        requests.push_back(contract::TableRequestInfo{where, true, -1, parameters});
        return data::TableStreamReader::decode(client.data.GetData(names, requests).bytes()).front();
    }

    // The check is an EXPECT because gtest's ASSERT returns without a value, which a function
    // returning int cannot do. An unknown name therefore records a failure with that name and
    // still returns the negative index.
    static int field(const data::DataTable &table, const char *name)
    {
        const int i = data::fieldIndex(table.fields, QString::fromUtf8(name));
        EXPECT_GE(i, 0) << name;
        return i;
    }

    // The first row of the table changed as `changes` says, as a card saves it.
    static QByteArray update(const data::DataTable &table, const QMap<QString, QVariant> &changes)
    {
        data::DatasetDelta delta{table.name, table.fields, {}};
        // The row as read goes along whole beside the changed one. That is how the server can tell
        // what the caller saw: a refusal's "read" fact of 111 comes from this row. The table must
        // hold at least one row.
        const data::Row old = table.rows.front();
        data::Row changed = old;
        // The keys must be fields of the table, since the index found is used without a check.
        // Fields not named keep the value read, so old and new differ just where the caller made a
        // change.
        for (auto it = changes.begin(); it != changes.end(); ++it)
            changed[data::fieldIndex(table.fields, it.key())] = it.value();
        // The delta holds a single change with the number 1, as does the one built by insert().
        // The refusals are expected to name it, as the fact "change" = "1" or as "#1" in the
        // message.
        delta.changes.append(data::DeltaChange{1, data::ChangeKind::Update, data::ChangeStatus::Pending, {}, old, changed});
        return data::DeltaCodec::encode({delta});
    }

    // A new row of the dataset with the values named, the others NULL.
    QByteArray insert(const QString &dataset, const QMap<QString, QVariant> &values,
                      const std::function<void(data::FieldList &)> &retype = {})
    {
        // The condition is false for every row, so the read brings back the dataset's field list
        // without data. The insert is then built from the columns the server really has.
        data::DataTable table = read(mine, dataset, QStringLiteral("1 = 0"));
        // The types are altered before the delta is made, so the changed field list is what gets
        // encoded. A test can send a value in a type that the column itself does not have.
        if (retype)
            retype(table.fields);
        data::DatasetDelta delta{dataset, table.fields, {}};
        data::Row row;
        // The values follow the order of the field list, as decoding goes by position. Field names
        // are put in upper case for the lookup, so the caller's keys must be upper case too; a
        // name not found gives an invalid QVariant, which stands for NULL.
        for (const data::FieldDef &f : delta.fields)
            row << values.value(f.name.toUpper());
        delta.changes.append(data::DeltaChange{1, data::ChangeKind::Insert, data::ChangeStatus::Pending, {}, {}, row});
        return data::DeltaCodec::encode({delta});
    }

    // An empty result means the call went through. Exceptions other than RpcError are not caught
    // here, so they end the test as a failure instead of passing for a refusal.
    static std::optional<rpc::RpcError> refusalOf(const std::function<void()> &call)
    {
        try {
            call();
        } catch (const rpc::RpcError &e) {
            return e;
        }
        return std::nullopt;
    }

    // Runs in the session of `other`, so to `mine` a row changed through it is a row changed by
    // another user.
    void sql(const QString &statement) { other.data.SQLExecuteCommand(statement); }

    // The order of these members matters: the clients take the server's port when they are
    // constructed, so the server must come first. Destruction runs the other way, and the clients
    // are gone before the server.
    TestServer server{{kAccount}};
    TestClient mine{server.core().tcpPort()};
    TestClient other{server.core().tcpPort()};
};

// The cases run in order on the same three seeded rows, and what the other user does in one stays
// for the next. TELEPHONE, for example, goes from 111 to 222 in the first case and is still 222 in
// the closing check. A new case must not disturb the values checked at the end.
TEST_F(SaveRefusals, EachRefusalKindMadeByTheRealServer)
{
    // K71 is the number a later case tries to take again. FAX is left out here and filled by the
    // good save below; the closing check joins it with ||, which gives NULL as soon as one part is
    // NULL.
    sql(QStringLiteral("insert into CLIENTINFO (CLIENTID, CLIENTNO, CLIENTNAME, CABBR, TELEPHONE) "
                       "values (71, 'K71', '甲公司', '甲', '111')"));
    sql(QStringLiteral("insert into DEPTINFO (DEPTID, DEPTNO, DEPTNAME) values (75, 'D75', '销售部')"));
    // Both trigger cases work on this plan: one tries to change its subject, the other to delete
    // it, and the closing check reads the subject to see that neither happened.
    sql(QStringLiteral("insert into WORKPLANINFO (ID, PLANTYPE, PLANSUBJECT, PLANSTATE) values (73, 0, '已批准的计划', 2)"));
    const QString customer = QStringLiteral("CLIENTID = 71");
    contract::DataParameterArray plan;
    plan.push_back(contract::DataParameter{QStringLiteral("ID"), 73});
    // The good case first: a save and a statement that nothing refuses.
    mine.data.UpdateData(update(read(mine, QStringLiteral("CLIENTINFO"), customer), {{"FAX", QStringLiteral("f")}}));
    // The statement returns the number of rows it changed. It also shows that department 75 can be
    // updated while nobody holds it, so the later refusal is due to the lock.
    EXPECT_EQ(mine.data.SQLExecuteCommand(QStringLiteral("update DEPTINFO set DEPTPHONE = '1' where DEPTID = 75")), 1);

    // This attachment bypasses the server, so the test itself decides how long its transaction
    // stays open. `held` lives outside the case because the lock must last through the request and
    // be released by the loop; declared after `holder`, it is also destroyed before it.
    db::Attachment holder = db::Attachment::open(params());
    std::optional<db::Transaction> held;

    struct Case {
        const char *name;
        // Holds the whole scenario, the other user's steps included. It runs when the loop calls
        // it, not when the table is built, so each case sees the data left by the cases before it.
        std::function<void()> request;
        const char *code;
        Facts facts;                 // each must be there with this text
        QString message;             // a part of the server's words
    };
    // The requests capture by reference, so `customer`, `plan`, `holder` and `held` must stay
    // alive as long as this table is used.
    const Case cases[] = {
        {"another user changed the field",
         [&] {
             // The read has to come before the other user's update. The three values differ, 111
             // read, 222 stored and 333 wanted, so the facts show which one the server reports
             // where.
             const data::DataTable read1 = read(mine, QStringLiteral("CLIENTINFO"), customer);
             sql(QStringLiteral("update CLIENTINFO set TELEPHONE = '222' where CLIENTID = 71"));
             mine.data.UpdateData(update(read1, {{"TELEPHONE", QStringLiteral("333")}}));
         },
         data::refusal::kRowChanged,
         {{"dataset", "CLIENTINFO"}, {"table", "CLIENTINFO"}, {"change", "1"}, {"field", "TELEPHONE"},
          {"stored", "222"}, {"read", "111"}},
         QStringLiteral("记录已被他人修改：字段 TELEPHONE 现为 222（读取时为 111）")},
        {"another user deleted the row",
         [&] {
             // Customer 72 exists for this case alone: it is inserted, read by `mine`, and deleted
             // again before the save, so the update finds no row.
             sql(QStringLiteral("insert into CLIENTINFO (CLIENTID, CLIENTNO, CLIENTNAME, CABBR) values (72, 'K72', '乙', '乙')"));
             const data::DataTable read1 = read(mine, QStringLiteral("CLIENTINFO"), QStringLiteral("CLIENTID = 72"));
             sql(QStringLiteral("delete from CLIENTINFO where CLIENTID = 72"));
             mine.data.UpdateData(update(read1, {{"FAX", QStringLiteral("f")}}));
         },
         data::refusal::kRowDeleted, {{"dataset", "CLIENTINFO"}, {"table", "CLIENTINFO"}, {"change", "1"}},
         data::RowDeletedText()},
        {"another user holds the row past the wait and the retry",
         [&] {
             // Shortens the server's wait so that the case ends soon. The setting is not put back
             // and holds for the cases that follow as well.
             server.core().settings().rowWaitSeconds = 1;
             held.emplace(holder.begin());
             // The update is left uncommitted, which keeps the row locked. The request below
             // changes another column of the same row and is still stopped, because the engine
             // locks whole rows, not columns.
             holder.execute(*held, QStringLiteral("update DEPTINFO set DEPTPHONE = '2' where DEPTID = 75"),
                            QStringLiteral("hold the row"));
             mine.data.SQLExecuteCommand(QStringLiteral("update DEPTINFO set DEPTNAME = '市场部' where DEPTID = 75"));
         },
         data::refusal::kRowLocked, {}, QStringLiteral("该记录正被他人修改，请稍后重试！")},
        {"a customer number another customer holds",
         [&] {
             // The values are good except for CLIENTNO, which customer 71 already has, so the
             // number is the reason for the refusal. The message names the field in the user's
             // words, while the facts use the column name.
             mine.data.UpdateData(insert(QStringLiteral("CLIENTINFO"), {{"CLIENTNAME", QStringLiteral("丙")},
                                                                         {"CABBR", QStringLiteral("丙")},
                                                                         {"CLIENTNO", QStringLiteral("K71")}}));
         },
         data::refusal::kNumberTaken,
         {{"dataset", "CLIENTINFO"}, {"table", "CLIENTINFO"}, {"field", "CLIENTNO"}, {"value", "K71"}},
         QStringLiteral("客户编码 已存在！")},
        {"a key the engine finds taken",
         [&] {
             // DEPTNO D76 is new and just the key 75 is taken. The clash is therefore on DEPTID,
             // and the facts must name that field and its value.
             mine.data.UpdateData(insert(QStringLiteral("DEPTINFO"), {{"DEPTID", 75},
                                                                       {"DEPTNO", QStringLiteral("D76")},
                                                                       {"DEPTNAME", QStringLiteral("重复")}}));
         },
         data::refusal::kNumberTaken, {{"dataset", "DEPTINFO"}, {"table", "DEPTINFO"}, {"field", "DEPTID"}, {"value", "75"}},
         QStringLiteral("DEPTINFO 记录 #1")},
        {"a text longer than its column",
         [&] {
             // The limit counts characters, not bytes: the text is 60 characters of three UTF-8
             // bytes each, and the expected length is 60 against a limit of 50.
             mine.data.UpdateData(update(read(mine, QStringLiteral("CLIENTINFO"), customer),
                                         {{"CLIENTNAME", QStringLiteral("名").repeated(60)}}));
         },
         data::refusal::kTextTooLong,
         {{"dataset", "CLIENTINFO"}, {"table", "CLIENTINFO"}, {"field", "CLIENTNAME"}, {"limit", "50"}, {"length", "60"}},
         QStringLiteral("字段 CLIENTNAME")},
        {"no value for a required column",
         [&] {
             // CLIENTNAME is not among the values, so insert() sends it as NULL. The number K74 is
             // looked for at the end to show that the row was not stored.
             mine.data.UpdateData(insert(QStringLiteral("CLIENTINFO"), {{"CABBR", QStringLiteral("丁")},
                                                                         {"CLIENTNO", QStringLiteral("K74")}}));
         },
         data::refusal::kValueRequired, {{"dataset", "CLIENTINFO"}, {"table", "CLIENTINFO"}, {"field", "CLIENTNAME"}},
         QStringLiteral("CLIENTINFO 记录 #1")},
        {"a value that is not a number",
         [&] {
             mine.data.UpdateData(insert(QStringLiteral("CLIENTINFO"),
                                         {{"CLIENTNAME", QStringLiteral("戊")}, {"CABBR", QStringLiteral("戊")},
                                          {"CLIENTNO", QStringLiteral("K75")}, {"CTYPE", QStringLiteral("大客户")}},
                                         [](data::FieldList &fields) {
                                             // Declaring the field as text lets the words travel
                                             // to the server as they are. The server then has to
                                             // find the mismatch with its own column, and can
                                             // quote the value in the refusal.
                                             fields[data::fieldIndex(fields, QStringLiteral("CTYPE"))].type =
                                                 data::FieldType::Text;
                                         }));
         },
         data::refusal::kWrongType,
         {{"dataset", "CLIENTINFO"}, {"table", "CLIENTINFO"}, {"field", "CTYPE"}, {"value", "大客户"}},
         QStringLiteral("字段 CTYPE")},
        {"a trigger refuses a saved row",
         [&] {
             // The condition uses the alias W of the dataset's own statement, and the key is also
             // passed as a parameter. Only the subject is changed, so the trigger sees an ordinary
             // edit.
             mine.data.UpdateData(update(read(mine, QStringLiteral("WORKPLANINFO"), QStringLiteral("W.ID = 73"), plan),
                                         {{"PLANSUBJECT", QStringLiteral("改了")}}));
         },
         data::refusal::kRecordFixed, {{"words", "该工作计划已进入审批流程，无法进行修改！"}, {"exception", "E_WORK_FIXED"}},
         QStringLiteral("WORKPLANINFO 记录 #1")},
        {"a trigger refuses a statement",
         [&] {
             // The delete is sent as a plain statement and not as a delta. The same code comes
             // back as for the saved row, and both trigger cases expect just the exception's name
             // and its words as facts.
             mine.data.SQLExecuteCommand(QStringLiteral("delete from WORKPLANINFO where ID = 73"));
         },
         data::refusal::kRecordFixed, {{"words", "待审批的工作计划才能进行删除操作！"}, {"exception", "E_WORK_FIXED"}},
         QStringLiteral("E_WORK_FIXED")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<rpc::RpcError> e = refusalOf(c.request);
        // The lock is released before the first ASSERT, which could leave the test. Without the
        // rollback, department 75 would stay locked for the later cases that touch it.
        if (held) {
            held->rollback();
            held.reset();
        }
        // Must stop the test here, since the lines below read through the optional.
        ASSERT_TRUE(e) << "not refused";
        EXPECT_EQ(e->kind(), rpc::RpcError::Kind::Refused) << e->message().toStdString();
        EXPECT_EQ(e->refusal().code, QString::fromLatin1(c.code));
        EXPECT_EQ(e->className(), QString::fromLatin1(c.code));
        for (const auto &[name, text] : c.facts)
            EXPECT_EQ(e->refusal().fact(name), text) << name.toStdString();
        // Together with the loop above this makes the list exact: an extra fact fails here, a
        // missing one fails there. For the locked row the expected list is empty, so no fact may
        // come at all.
        EXPECT_EQ(e->refusal().facts.size(), c.facts.size());
        EXPECT_TRUE(e->message().contains(c.message)) << e->message().toStdString();
        // The stored row must be there for RowChanged and absent for the other codes. The
        // string_view makes this a comparison of the text; two plain char pointers would be
        // compared by address.
        EXPECT_EQ(e->refusal().row.isEmpty(), c.code != std::string_view(data::refusal::kRowChanged));
    }

    // Nothing of the refused writes was stored.
    EXPECT_EQ(mine.select(QStringLiteral("select TELEPHONE || ' ' || CLIENTNAME || ' ' || FAX from CLIENTINFO where CLIENTID = 71"))
                  .rows.front().front().toString(), QStringLiteral("222 甲公司 f"));
    EXPECT_EQ(mine.select(QStringLiteral("select DEPTNAME from DEPTINFO where DEPTID = 75")).rows.front().front().toString(),
              QStringLiteral("销售部"));
    // K74 and K75 belong to the two refused inserts with new numbers. K71 cannot be checked this
    // way, as customer 71 holds it.
    EXPECT_EQ(mine.select(QStringLiteral("select count(*) from CLIENTINFO where CLIENTNO in ('K74', 'K75')"))
                  .rows.front().front().toInt(), 0);
    EXPECT_EQ(mine.select(QStringLiteral("select PLANSUBJECT from WORKPLANINFO where ID = 73")).rows.front().front().toString(),
              QStringLiteral("已批准的计划"));
}

// The row a RowChanged refusal carries is the row as stored, every field of the
// refused change in its order: the table's columns as the other user left them
// (the blob too), and the fields the table does not hold (joined names) as the
// dataset reads them now.
TEST_F(SaveRefusals, TheChangedRowComesWithTheRefusal)
{
    sql(QStringLiteral("insert into CLIENTINFO (CLIENTID, CLIENTNO, CLIENTNAME, CABBR, TELEPHONE) "
                       "values (81, 'K81', '甲公司', '甲', '111')"));
    const data::DataTable read1 = read(mine, QStringLiteral("CLIENTINFO"), QStringLiteral("CLIENTID = 81"));
    // The other user changes two fields, but `mine` below changes TELEPHONE alone. The new
    // CLIENTNAME is not part of the conflict, so finding it in the refusal shows that the whole
    // row is carried.
    sql(QStringLiteral("update CLIENTINFO set TELEPHONE = '222', CLIENTNAME = '甲公司（新）' where CLIENTID = 81"));
    const auto e = refusalOf([&] { mine.data.UpdateData(update(read1, {{"TELEPHONE", QStringLiteral("333")}})); });
    ASSERT_TRUE(e);
    ASSERT_EQ(e->refusal().code, QStringLiteral("RowChanged"));
    // The encoded row is decoded with the field list of the refused save, so values and fields
    // match by position. The size is checked before the row is indexed.
    const data::Row stored = data::RowCodec::decodeRow(read1.fields, e->refusal().row);
    ASSERT_EQ(stored.size(), read1.fields.size());
    EXPECT_EQ(stored[field(read1, "TELEPHONE")].toString(), QStringLiteral("222"));
    EXPECT_EQ(stored[field(read1, "CLIENTNAME")].toString(), QStringLiteral("甲公司（新）"));
    EXPECT_EQ(stored[field(read1, "CLIENTNO")].toString(), QStringLiteral("K81"));
    // Every other field is as the caller read it: the columns nobody changed,
    // and the joined names, which nobody changed either.
    for (int i = 0; i < read1.fields.size(); ++i) {
        // These two are the fields the other user changed and were checked above; compared with
        // the old read they would differ.
        if (i == field(read1, "TELEPHONE") || i == field(read1, "CLIENTNAME"))
            continue;
        EXPECT_TRUE(data::sameValue(stored[i], read1.rows.front()[i])) << read1.fields[i].name.toStdString();
    }
}

// Two operators choose a knowledge item's category and department: the
// second save is refused, and the row it carries names what the first one
// chose (the joined names read by the dataset's own statement), not what the
// second one read. Both a dataset read by its key parameter and one read
// through its {Where}.
TEST_F(SaveRefusals, TheChangedRowNamesWhatTheOtherSessionChose)
{
    // Three categories keep the sources apart: the item starts with KA, the other session picks KB
    // and `mine` wants KC. The name in the refusal then tells whose choice it shows.
    sql(QStringLiteral("insert into CLASSIFYINFO (CLASSIFY, CODE, NAME) values ('知识类别', 'KA', '产品知识')"));
    sql(QStringLiteral("insert into CLASSIFYINFO (CLASSIFY, CODE, NAME) values ('知识类别', 'KB', '售后知识')"));
    sql(QStringLiteral("insert into CLASSIFYINFO (CLASSIFY, CODE, NAME) values ('知识类别', 'KC', '合同知识')"));
    sql(QStringLiteral("insert into DEPTINFO (DEPTID, DEPTNO, DEPTNAME) values (93, 'D93', '销售部')"));
    sql(QStringLiteral("insert into DEPTINFO (DEPTID, DEPTNO, DEPTNAME) values (94, 'D94', '财务部')"));
    sql(QStringLiteral("insert into THESAURUSINFO (ID, THESAURUSTYPE, VISIBLEDEPT, QUESTION) values (95, 'KA', 93, '问题')"));
    contract::DataParameterArray item;
    item.push_back(contract::DataParameter{QStringLiteral("ID"), 95});

    struct Case {
        const char *name;
        QString dataset;
        QString where;
        contract::DataParameterArray parameters;
    };
    const Case cases[] = {
        {"a dataset read by its key parameter", QStringLiteral("THESAURUSINFO"), QString(), item},
        {"a dataset read through its {Where}", QStringLiteral("THESAURUSLIST"), QStringLiteral("T.ID = 95"), {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Puts the item back to KA and department 93, because the case before left it at KB and
        // 94. Both sessions must read after this and before either one saves.
        sql(QStringLiteral("update THESAURUSINFO set THESAURUSTYPE = 'KA', VISIBLEDEPT = 93 where ID = 95"));
        const data::DataTable mineRead = read(mine, c.dataset, c.where, c.parameters);
        const data::DataTable otherRead = read(other, c.dataset, c.where, c.parameters);
        ASSERT_EQ(mineRead.rows.size(), 1);
        // Fixes the starting point: the old names are in the row that `mine` sends back, so the
        // new names checked below cannot come from there.
        ASSERT_EQ(mineRead.rows.front()[field(mineRead, "THESAURUSTYPENAME")].toString(), QStringLiteral("产品知识"));
        ASSERT_EQ(mineRead.rows.front()[field(mineRead, "DEPTNAME")].toString(), QStringLiteral("销售部"));

        // The other session changes the department too, while `mine` changes just the category.
        // Department 94 and its name in the refusal must therefore come from the database.
        other.data.UpdateData(update(otherRead, {{"THESAURUSTYPE", QStringLiteral("KB")}, {"VISIBLEDEPT", 94}}));
        const auto e = refusalOf([&] { mine.data.UpdateData(update(mineRead, {{"THESAURUSTYPE", QStringLiteral("KC")}})); });
        ASSERT_TRUE(e) << "the second save wrote over the first";
        ASSERT_EQ(e->refusal().code, QStringLiteral("RowChanged"));
        EXPECT_EQ(e->refusal().fact(QStringLiteral("field")), QStringLiteral("THESAURUSTYPE"));
        const data::Row stored = data::RowCodec::decodeRow(mineRead.fields, e->refusal().row);
        ASSERT_EQ(stored.size(), mineRead.fields.size());
        EXPECT_EQ(stored[field(mineRead, "THESAURUSTYPE")].toString(), QStringLiteral("KB"));
        EXPECT_EQ(stored[field(mineRead, "THESAURUSTYPENAME")].toString(), QStringLiteral("售后知识"));
        EXPECT_EQ(stored[field(mineRead, "VISIBLEDEPT")].toInt(), 94);
        EXPECT_EQ(stored[field(mineRead, "DEPTNAME")].toString(), QStringLiteral("财务部"));
        EXPECT_EQ(stored[field(mineRead, "QUESTION")].toString(), QStringLiteral("问题"));
        // The category is still KB and not KC, so the refused save left the stored item as it was.
        EXPECT_EQ(mine.select(QStringLiteral("select THESAURUSTYPE from THESAURUSINFO where ID = 95")).rows.front().front().toString(),
                  QStringLiteral("KB"));
    }
}

// Two operators edit one task's long description (a blob): the second save,
// read before the first one stored, is refused naming the field and carrying
// the first one's text, instead of silently writing over it.
TEST_F(SaveRefusals, ABlobChangedByAnotherSessionSinceItWasReadIsRefused)
{
    sql(QStringLiteral("insert into TASKINFO (TASKID, TASKSUBJECT, TASKDETAIL) values (91, '任务', '原来的说明')"));
    contract::DataParameterArray task;
    task.push_back(contract::DataParameter{QStringLiteral("TASKID"), 91});
    const data::DataTable mineRead = read(mine, QStringLiteral("TASKINFO"), QString(), task);
    const data::DataTable otherRead = read(other, QStringLiteral("TASKINFO"), QString(), task);
    const int detail = field(mineRead, "TASKDETAIL");
    // Makes sure the blob's content came with the read. It is the old value the save sends, and
    // without it there would be nothing to compare with the stored text.
    ASSERT_EQ(mineRead.rows.front()[detail].toByteArray(), QByteArray("原来的说明"));

    const QByteArray theirs = QByteArray("别人写的长说明").repeated(3000);  // beyond one blob segment
    other.data.UpdateData(update(otherRead, {{"TASKDETAIL", theirs}}));
    const auto e = refusalOf([&] { mine.data.UpdateData(update(mineRead, {{"TASKDETAIL", QByteArray("我写的说明")}})); });
    ASSERT_TRUE(e) << "the second save wrote over the first";
    EXPECT_EQ(e->kind(), rpc::RpcError::Kind::Refused);
    EXPECT_EQ(e->refusal().code, QStringLiteral("RowChanged"));
    EXPECT_EQ(e->refusal().fact(QStringLiteral("field")), QStringLiteral("TASKDETAIL"));
    const data::Row stored = data::RowCodec::decodeRow(mineRead.fields, e->refusal().row);
    // The whole text must come back, not a shortened one as a message might show, so the user can
    // compare it with their own.
    EXPECT_EQ(stored[detail].toByteArray(), theirs);
    EXPECT_EQ(mine.select(QStringLiteral("select TASKDETAIL from TASKINFO where TASKID = 91")).rows.front().front().toByteArray(),
              theirs);
}

// Two operators change different fields of one task: both saves apply, and
// the processed delta of the second carries the first one's values of the
// fields it did not change (the blob included) beside its own.
TEST_F(SaveRefusals, AMergedSaveAnswersTheRowAsStored)
{
    sql(QStringLiteral("insert into TASKINFO (TASKID, TASKSUBJECT, PROJECT, TASKDETAIL) values (92, '任务', '项目', '说明')"));
    contract::DataParameterArray task;
    task.push_back(contract::DataParameter{QStringLiteral("TASKID"), 92});
    const data::DataTable mineRead = read(mine, QStringLiteral("TASKINFO"), QString(), task);
    const data::DataTable otherRead = read(other, QStringLiteral("TASKINFO"), QString(), task);

    // Saves two fields, a text and a blob, that the next save leaves alone. `mineRead` was read
    // earlier and still has the old values of both.
    other.data.UpdateData(update(otherRead, {{"TASKDETAIL", QByteArray("别人改的说明")}, {"TASKSUBJECT", QStringLiteral("别人改的标题")}}));
    // The old row sent here is out of date in two fields, yet the save is accepted because
    // PROJECT, the one field it changes, is still as it was read.
    const QByteArray processed = mine.data.UpdateData(update(mineRead, {{"PROJECT", QStringLiteral("我改的项目")}}));

    const QList<data::DatasetDelta> deltas = data::DeltaCodec::decode(processed);
    ASSERT_EQ(deltas.size(), 1);
    ASSERT_EQ(deltas.front().changes.size(), 1);
    const data::DeltaChange &change = deltas.front().changes.front();
    EXPECT_EQ(change.status, data::ChangeStatus::Applied);
    EXPECT_EQ(change.newValues[field(mineRead, "PROJECT")].toString(), QStringLiteral("我改的项目"));
    // `mine` sent the old subject and the old detail as unchanged fields. The other session's
    // values in the answer therefore show that the server filled them in from the stored row.
    EXPECT_EQ(change.newValues[field(mineRead, "TASKSUBJECT")].toString(), QStringLiteral("别人改的标题"));
    EXPECT_EQ(change.newValues[field(mineRead, "TASKDETAIL")].toByteArray(), QByteArray("别人改的说明"));
    // Reads one field from each session's save, so a merge reported in the answer but not stored
    // would fail here.
    EXPECT_EQ(mine.select(QStringLiteral("select PROJECT || ' ' || TASKSUBJECT from TASKINFO where TASKID = 92"))
                  .rows.front().front().toString(), QStringLiteral("我改的项目 别人改的标题"));
}

} // namespace saverefusals_test
