// Memory tables over the data service: change log, apply, master/detail,
// locate, sort, filter, calculated fields, bulk updates, clone and local files.
#include "platform/data/dataerror.h"
#include "platform/dataservice/inprocessdatasource.h"
#include "platform/data/memtable.h"
#include "platform/data/pendingrewrite.h"
#include "platform/dataservice/tests/fixturedatabase.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

#include <functional>
#include <QTemporaryDir>

namespace memtable_test {

using namespace zelkor::data;
using zelkor::data::testsupport::FixtureDatabase;

// Reads the rows as the table shows them, so an active filter or sort shapes the list. The cursor
// is not moved. toInt() turns a null into 0.
QList<int> column(const MemTable &t, const char *field)
{
    QList<int> list;
    const int f = t.fieldIndex(QString::fromUtf8(field));
    for (int r = 0; r < t.rowCount(); ++r)
        list.append(t.value(r, f).toInt());
    return list;
}

// The order of the members matters: the connection is opened from db, and source is built on the
// schema and the connection. Tests declare their tables after the Fixture, so the tables, which
// are given a pointer to source, are destroyed first.
struct Fixture {
    FixtureDatabase db;
    zelkor::db::Attachment connection = db.open();
    InProcessDataSource source{db.schema, connection};

    void openClients(MemTable &t, const QString &where = {})
    {
        t.setDataSource(&source);
        t.setLogicalName(QStringLiteral("CLIENTINFO"));
        t.setWhere(where);
        t.open();
    }
};

// Takes one table through a cancelled edit, then an update, an insert and a delete, and undoes the
// three together. Nothing is saved, so the end must equal the first read.
TEST(MemTable, ChangeLogEditInsertPostCancelDeleteAndCancelPending)
{
    Fixture fx;
    MemTable t;
    fx.openClients(t);
    ASSERT_EQ(column(t, "CLIENTID"), (QList<int>{1, 2, 3}));
    EXPECT_FALSE(t.hasPendingChanges());

    t.first();
    t.edit();
    t.setValue(QStringLiteral("CLIENTNAME"), QStringLiteral("改过的名字"));
    EXPECT_EQ(t.value(QStringLiteral("CLIENTNAME")).toString(), QStringLiteral("改过的名字"));
    t.cancel();
    EXPECT_EQ(t.value(QStringLiteral("CLIENTNAME")).toString(), QStringLiteral("上海华东贸易"));
    EXPECT_FALSE(t.hasPendingChanges()) << "a cancelled edit logs nothing";

    t.setValue(QStringLiteral("CLIENTNAME"), QStringLiteral("改过的名字"));  // setting a value starts the edit
    t.post();
    t.insert();
    EXPECT_EQ(t.value(QStringLiteral("CLIENTID")).toInt(), -1) << "temporary key for the generator field";
    // The refused post leaves the insert open: the values set below go to the same new row, and
    // the log ends with one insert.
    EXPECT_THROW(t.post(), DataError) << "CLIENTNAME is required";
    t.setValue(QStringLiteral("CLIENTNAME"), QStringLiteral("新客户"));
    EXPECT_THROW(t.setValue(QStringLiteral("CLIENTDEPT"), QStringLiteral("一")), DataError);
    t.post();
    // The new row was added at the end, so the order here is 1, 2, 3, -1 and index 2 is customer
    // 3.
    t.setCurrentRow(2);
    t.deleteCurrent();
    EXPECT_TRUE(t.hasPendingChanges());
    EXPECT_EQ(column(t, "CLIENTID"), (QList<int>{1, 2, -1}));
    const DatasetDelta d = t.delta();
    ASSERT_EQ(d.changes.size(), 3);
    EXPECT_EQ(d.changes[0].kind, ChangeKind::Update);
    EXPECT_EQ(d.changes[1].kind, ChangeKind::Insert);
    EXPECT_EQ(d.changes[2].kind, ChangeKind::Delete);

    t.cancelPendingChanges();
    EXPECT_FALSE(t.hasPendingChanges());
    EXPECT_EQ(column(t, "CLIENTID"), (QList<int>{1, 2, 3}));
    t.first();
    EXPECT_EQ(t.value(QStringLiteral("CLIENTNAME")).toString(), QStringLiteral("上海华东贸易"));
}

TEST(MemTable, ApplyUpdatesTakesServerKeysAndKeepsChangesOnFailure)
{
    Fixture fx;
    MemTable t;
    fx.openClients(t);
    t.insert();
    t.setValue(QStringLiteral("CLIENTNAME"), QStringLiteral("新客户"));
    t.post();
    t.first();
    t.setValue(QStringLiteral("CLIENTDEPT"), 2);
    t.post();
    // Insert and update go in one save. The generator stands at 100, so the row shown as -1 comes
    // back as 101. Two rows changed, yet CLIENTINFO is announced once.
    t.applyUpdates();
    EXPECT_FALSE(t.hasPendingChanges());
    EXPECT_EQ(column(t, "CLIENTID"), (QList<int>{1, 2, 3, 101}));
    EXPECT_EQ(fx.source.announcedChanges(), QStringList{QStringLiteral("CLIENTINFO")});

    // Someone else renames row 2 meanwhile: our rename conflicts, the edit stays pending.
    fx.db.exec({"update CLIENTINFO set CLIENTNAME = '别人' where CLIENTID = 2"});
    ASSERT_TRUE(t.locate({QStringLiteral("CLIENTID")}, {2}));
    t.setValue(QStringLiteral("CLIENTNAME"), QStringLiteral("我的"));
    t.post();
    // The rename rests on the name this table read, O'Neil 公司, which is no longer the stored one.
    // The cursor stays on row 2, so the edit can be checked directly.
    EXPECT_THROW(t.applyUpdates(), DataError);
    EXPECT_TRUE(t.hasPendingChanges());
    EXPECT_EQ(t.value(QStringLiteral("CLIENTNAME")).toString(), QStringLiteral("我的"));

    // refresh() gives up the pending rename and reads anew. Finding 101 shows that the first save
    // was not undone by the failure of the second.
    t.refresh();
    EXPECT_FALSE(t.hasPendingChanges());
    ASSERT_TRUE(t.locate({QStringLiteral("CLIENTID")}, {101}));
    EXPECT_EQ(t.value(QStringLiteral("CLIENTNAME")).toString(), QStringLiteral("新客户"));
}

// A save answers the row as stored: what another session changed since the
// table was read comes back with it, and a value the table holds that no read
// gave it (set while changes were not logged) is never taken for stored.
TEST(MemTable, ASaveShowsTheStoredRowWhereTheTableNoLongerHoldsWhatWasRead)
{
    // meddle runs between the read and the edit under test. In both cases the table then holds a
    // CLIENTNAME other than the stored one, while the edit changes CLIENTDEPT only.
    struct Case {
        const char *name;
        std::function<void(Fixture &, MemTable &)> meddle;
    };
    const QList<Case> cases = {
        {"another session renamed it after the read",
         [](Fixture &fx, MemTable &) { fx.db.exec({"update CLIENTINFO set CLIENTNAME = '别人改的' where CLIENTID = 1"}); }},
        {"the table was given a name no read gave it",
         [](Fixture &, MemTable &t) {
             // With logging off, post() changes the row in memory and records nothing to send.
             // Logging must be on again before the edit under test, or the save would have nothing
             // to send.
             t.setLogChanges(false);
             t.first();
             t.setValue(QStringLiteral("CLIENTNAME"), QStringLiteral("只在本地的名字"));
             t.post();
             t.setLogChanges(true);
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Fixture fx;
        MemTable t;
        fx.openClients(t);
        c.meddle(fx, t);
        t.first();
        t.setValue(QStringLiteral("CLIENTDEPT"), 2);
        t.post();
        t.applyUpdates();
        EXPECT_FALSE(t.hasPendingChanges());
        // A second table reads the row independently, so the expected name is what the database
        // holds: the other session's in the first case, the seeded one in the second.
        MemTable again;
        fx.openClients(again, QStringLiteral("CLIENTID = 1"));
        const QString stored = again.value(QStringLiteral("CLIENTNAME")).toString();
        t.first();
        EXPECT_EQ(t.value(QStringLiteral("CLIENTNAME")).toString(), stored);
        EXPECT_EQ(t.value(QStringLiteral("CLIENTDEPT")).toInt(), 2);
    }
}

// A detail read again keeps its pending rows from the earlier read: their
// save answers the row as stored, though the later read came after another
// session's change of it.
TEST(MemTable, APendingDetailRowKeptAcrossAReReadIsAnsweredAsStored)
{
    Fixture fx;
    MemTable master, detail;
    fx.openClients(master);
    detail.setDataSource(&fx.source);
    detail.setLogicalName(QStringLiteral("LINKMAN"));
    detail.setMaster(&master, {QStringLiteral("CLIENTID")}, {QStringLiteral("USERPARENT")});
    master.first();
    detail.open();
    ASSERT_EQ(column(detail, "USERID"), QList<int>{1});
    detail.setValue(QStringLiteral("USERNAME"), QStringLiteral("赵六"));
    detail.post();
    // The row leaves customer 1 without this table knowing. The pending change touches USERNAME
    // only, so it does not clash with the new USERPARENT and can still be saved.
    fx.db.exec({"update LINKMAN set USERPARENT = 2 where USERID = 1"});
    master.next();
    master.first();  // read again, keeping the pending row
    // The master has no changes of its own, but its save takes the detail's pending row along. The
    // row is answered with USERPARENT 2, no longer fits the current master and has to leave the
    // table.
    master.applyUpdates();
    EXPECT_FALSE(detail.hasPendingChanges());
    QList<int> parents;
    for (int r = 0; r < detail.rowCount(); ++r)
        parents.append(detail.value(r, detail.fieldIndex(QStringLiteral("USERPARENT"))).toInt());
    EXPECT_EQ(parents, QList<int>{}) << "the row moved to customer 2 is no row of customer 1";
}

// New master and detail rows are linked by a temporary key until the save. The master's -1 becomes
// 101, and 101 must also replace the -1 in both USERPARENT fields. The details draw their own keys
// from a second generator that stands at 100 too, so their 101 equals the master's only by chance.
TEST(MemTable, MasterAndDetailSaveInOneDeltaAndDetailsFollowTheMaster)
{
    Fixture fx;
    MemTable master, detail;
    fx.openClients(master);
    detail.setDataSource(&fx.source);
    detail.setLogicalName(QStringLiteral("LINKMAN"));
    detail.setMaster(&master, {QStringLiteral("CLIENTID")}, {QStringLiteral("USERPARENT")});
    master.first();
    detail.open();
    EXPECT_EQ(column(detail, "USERID"), QList<int>{1});
    master.next();
    EXPECT_EQ(detail.rowCount(), 0) << "re-read for customer 2";

    master.insert();
    master.setValue(QStringLiteral("CLIENTNAME"), QStringLiteral("带联系人的客户"));
    master.post();
    detail.insert();
    EXPECT_EQ(detail.value(QStringLiteral("USERPARENT")).toInt(), -1) << "the master's temporary key";
    detail.setValue(QStringLiteral("USERNAME"), QStringLiteral("李四"));
    detail.post();
    detail.insert();
    detail.setValue(QStringLiteral("USERNAME"), QStringLiteral("王五"));
    detail.post();
    EXPECT_EQ(detail.rowCount(), 2);
    master.applyUpdates();
    EXPECT_FALSE(master.hasPendingChanges());
    EXPECT_FALSE(detail.hasPendingChanges());
    EXPECT_EQ(master.value(QStringLiteral("CLIENTID")).toInt(), 101);
    EXPECT_EQ(column(detail, "USERPARENT"), (QList<int>{101, 101}));
    EXPECT_EQ(column(detail, "USERID"), (QList<int>{101, 102}));

    master.first();
    EXPECT_EQ(column(detail, "USERID"), QList<int>{1});
    master.last();
    EXPECT_EQ(column(detail, "USERID"), (QList<int>{101, 102})) << "re-read from the server";
}

// CLIENTINFO is the detail here. Departments 1 and 2 select one seeded customer each; customer 3
// has department -2, which matches neither, so it does not appear.
TEST(MemTable, ADetailWithoutAParameterForItsMasterKeyFollowsItsMaster)
{
    Fixture fx;
    MemTable depts, clients;
    depts.setDataSource(&fx.source);
    depts.setLogicalName(QStringLiteral("DEPTINFO"));
    clients.setDataSource(&fx.source);
    clients.setLogicalName(QStringLiteral("CLIENTINFO"));
    clients.setMaster(&depts, {QStringLiteral("DEPTID")}, {QStringLiteral("CLIENTDEPT")});
    depts.open();
    clients.open();
    EXPECT_EQ(column(clients, "CLIENTID"), QList<int>{1});
    depts.next();
    EXPECT_EQ(column(clients, "CLIENTID"), QList<int>{2});
    clients.insert();
    EXPECT_EQ(clients.value(QStringLiteral("CLIENTDEPT")).toInt(), 2);
    clients.setValue(QStringLiteral("CLIENTNAME"), QStringLiteral("技术部的新客户"));
    // The new customer has not been posted when the save starts, yet it is expected back as 101: a
    // save on the master also finishes an edit still open in the detail.
    depts.applyUpdates();
    EXPECT_EQ(column(clients, "CLIENTID"), (QList<int>{2, 101}));
}

TEST(MemTable, ADetailThatCannotBeReReadKeepsItsPendingRows)
{
    Fixture fx;
    MemTable master, detail;
    fx.openClients(master);
    detail.setDataSource(&fx.source);
    detail.setLogicalName(QStringLiteral("LINKMAN"));
    detail.setMaster(&master, {QStringLiteral("CLIENTID")}, {QStringLiteral("USERPARENT")});
    master.first();
    detail.open();
    detail.first();
    detail.setValue(QStringLiteral("USERNAME"), QStringLiteral("改过的联系人"));
    detail.post();
    detail.insert();
    detail.setValue(QStringLiteral("USERNAME"), QStringLiteral("新联系人"));
    detail.post();

    // The next read of the detail fails (its WHERE text is refused): the move of
    // the master reports it, and the edits made so far are all still there.
    detail.setWhere(QStringLiteral("1 = 1) Or (1 = 1"));
    // setWhere() accepted the text; the error comes with the read that the master's move sets off,
    // and it reaches the caller of next().
    EXPECT_THROW(master.next(), DataError);
    EXPECT_TRUE(detail.isOpen());
    EXPECT_EQ(detail.delta().changes.size(), 2);
    detail.setWhere(QString());
    master.first();
    // Two rows, not three: the pending update is laid over the row read from the server, and only
    // the insert adds one.
    EXPECT_EQ(detail.rowCount(), 2);
    master.applyUpdates();
    EXPECT_FALSE(detail.hasPendingChanges());
    EXPECT_EQ(detail.rowCount(), 2);
    ASSERT_TRUE(detail.locate({QStringLiteral("USERID")}, {1}));
    EXPECT_EQ(detail.value(QStringLiteral("USERNAME")).toString(), QStringLiteral("改过的联系人"));
}

// What the server holds now of a detail's pending changes, read by the
// table's own request: a row changed by another write shows its stored
// values, a row deleted meanwhile maps to none, an insert is not asked
// about, and a change of another master row than the current one is left
// out. A delete undone comes back as stored; a change dropped goes away.
TEST(MemTable, StoredOfPendingChangesAndTheirUndoing)
{
    Fixture fx;
    fx.db.exec({"insert into LINKMAN values (2, 1, '李四')", "insert into LINKMAN values (3, 1, '王五')",
             "insert into LINKMAN values (4, 2, '赵六')"});
    MemTable master, detail;
    fx.openClients(master);
    detail.setDataSource(&fx.source);
    detail.setLogicalName(QStringLiteral("LINKMAN"));
    detail.setMaster(&master, {QStringLiteral("CLIENTID")}, {QStringLiteral("USERPARENT")});
    master.first();
    detail.open();
    ASSERT_EQ(column(detail, "USERID"), (QList<int>{1, 2, 3}));
    const int name = detail.fieldIndex(QStringLiteral("USERNAME"));
    // 1 changed here; 2 deleted here; 3 changed here; a new row.
    detail.first();
    detail.setValue(QStringLiteral("USERNAME"), QStringLiteral("张三改"));
    detail.post();
    detail.next();
    detail.deleteCurrent();
    ASSERT_TRUE(detail.locate({QStringLiteral("USERID")}, {3}));
    detail.setValue(QStringLiteral("USERNAME"), QStringLiteral("王五改"));
    detail.post();
    detail.insert();
    detail.setValue(QStringLiteral("USERNAME"), QStringLiteral("新人"));
    detail.post();
    // Meanwhile another write: 1 and 2 renamed, 3 deleted.
    fx.db.exec({"update LINKMAN set USERNAME = '他改张三' where USERID = 1",
             "update LINKMAN set USERNAME = '他改李四' where USERID = 2", "delete from LINKMAN where USERID = 3"});

    // RestoreDeleted() and DropChange() address a change by its id, so the ids are looked up by
    // the key each row had when read. An insert has no old key to look up.
    QHash<int, quint32> idOf;  // USERID -> change id
    const DatasetDelta delta = detail.delta();
    const int key = fieldIndex(delta.fields, QStringLiteral("USERID"));
    for (const DeltaChange &c : delta.changes) {
        if (c.kind != ChangeKind::Insert)
            idOf.insert(c.oldValues[key].toInt(), c.id);
    }
    // Stored rows follow the field order of the delta, so they need an index from delta.fields;
    // name, above, is an index into the table's own fields.
    const int deltaName = fieldIndex(delta.fields, QStringLiteral("USERNAME"));
    // There are two levels of optional: the outer one must hold before the map can be used, and in
    // the map an id leads to a stored row or, if the row is gone, to an empty optional.
    const auto stored = StoredOfPending(detail);
    ASSERT_TRUE(stored.has_value());
    EXPECT_EQ(stored->size(), 3) << "the insert is not asked about";
    ASSERT_TRUE(stored->value(idOf[1]).has_value());
    EXPECT_EQ(stored->value(idOf[1])->value(deltaName).toString(), QStringLiteral("他改张三"));
    ASSERT_TRUE(stored->value(idOf[2]).has_value());
    EXPECT_EQ(stored->value(idOf[2])->value(deltaName).toString(), QStringLiteral("他改李四"));
    // value() gives an empty optional for an id missing from the map too, so contains() is needed
    // to tell a row found deleted from one not asked about.
    EXPECT_TRUE(stored->contains(idOf[3]));
    EXPECT_FALSE(stored->value(idOf[3]).has_value()) << "deleted meanwhile";
    EXPECT_EQ(detail.delta().changes.size(), 4) << "the table is not touched";

    // A change of the first customer's rows is not judged while the second is current.
    master.next();
    // The four pending changes belong to customer 1, so the answer holds but is empty. A caller
    // must not take a missing id for a deleted row.
    const auto otherMaster = StoredOfPending(detail);
    ASSERT_TRUE(otherMaster.has_value());
    EXPECT_TRUE(otherMaster->isEmpty());
    master.first();

    // The restored row takes the values passed in, the server's, not those the table held before
    // the delete. It is added after the inserted row, hence 1, -1, 2. Dereferencing relies on the
    // assertion above that row 2 has stored values.
    RestoreDeleted(detail, idOf[2], *stored->value(idOf[2]));
    DropChange(detail, idOf[3]);
    EXPECT_EQ(column(detail, "USERID"), (QList<int>{1, -1, 2})) << "2 back, 3 gone";
    ASSERT_TRUE(detail.locate({QStringLiteral("USERID")}, {2}));
    EXPECT_EQ(detail.value(detail.currentRow(), name).toString(), QStringLiteral("他改李四"));
    const DatasetDelta left = detail.delta();
    ASSERT_EQ(left.changes.size(), 2) << "the change of 1 and the insert";
    EXPECT_EQ(left.changes[0].kind, ChangeKind::Update);
    EXPECT_EQ(left.changes[1].kind, ChangeKind::Insert);
}

// The table asks a callback for its scope when it reads and combines the answer with the where
// text. The test changes that answer through the captured variable and counts the calls.
TEST(MemTable, EveryReadKeepsToTheTablesScopeWhateverItsWhereText)
{
    Fixture fx;
    MemTable t;
    QString scope = QStringLiteral("CLIENTID <> 2");
    int asked = 0;
    t.setReadScope([&] {
        ++asked;
        if (scope == QLatin1String("unknown"))
            throw DataError(QStringLiteral("the scope cannot be told"));
        return scope;
    });
    fx.openClients(t);
    EXPECT_EQ(column(t, "CLIENTID"), (QList<int>{1, 3})) << "no where text: the scope alone";
    EXPECT_EQ(t.rowsScope(), scope);
    EXPECT_EQ(asked, 1);

    const struct {
        const char *name;
        const char *where;
        QList<int> ids;
    } wheres[] = {
        {"a where text narrows", "CLIENTID < 3", {1}},
        {"one that would widen it cannot", "CLIENTID = 2 Or 1 = 1", {1, 3}},
    };
    // CLIENTID < 3 alone gives 1 and 2, and the scope removes 2. In the second text the Or has to
    // stay grouped within the where text; joined to the scope without brackets, 1 = 1 would let
    // customer 2 in.
    for (const auto &w : wheres) {
        SCOPED_TRACE(w.name);
        t.setWhere(QString::fromUtf8(w.where));
        t.refresh();
        EXPECT_EQ(column(t, "CLIENTID"), w.ids);
    }
    EXPECT_EQ(asked, 3) << "asked afresh at each read";

    // A read whose scope cannot be told reads nothing: the rows stay as they were read.
    scope = QStringLiteral("unknown");
    EXPECT_THROW(t.refresh(), DataError);
    EXPECT_EQ(column(t, "CLIENTID"), (QList<int>{1, 3}));
    // rowsScope() tells the scope of the rows held, not the callback's latest answer, so a failed
    // read leaves it unchanged.
    EXPECT_EQ(t.rowsScope(), QStringLiteral("CLIENTID <> 2"));

    // An empty scope restricts nothing: the where text alone; closed, the table holds no rows of any scope.
    scope.clear();
    // The where text is still the loop's last one, CLIENTID = 2 Or 1 = 1, which without a scope
    // admits all three customers.
    t.refresh();
    EXPECT_EQ(column(t, "CLIENTID"), (QList<int>{1, 2, 3}));
    EXPECT_TRUE(t.rowsScope().isEmpty());
    scope = QStringLiteral("CLIENTID = 1");
    t.setWhere(QString());
    t.refresh();
    EXPECT_EQ(column(t, "CLIENTID"), (QList<int>{1}));
    t.close();
    EXPECT_TRUE(t.rowsScope().isEmpty());
}

// Fills the table by hand, without a data source, and returns the same table. Logging goes off
// before the rows are added, so they do not become pending inserts, and stays off for the caller.
// Rows 1 and 3 share KIND and MONEY, which the checks on ties rely on.
MemTable &localTable(MemTable &t)
{
    t.setFields({{QStringLiteral("ID"), FieldType::Integer, 0, FieldKey},
                 {QStringLiteral("NAME"), FieldType::Text, 20, 0},
                 {QStringLiteral("KIND"), FieldType::Text, 20, 0},
                 {QStringLiteral("MONEY"), FieldType::Float, 0, 0}});
    t.setLogChanges(false);
    const struct { int id; const char *name; const char *kind; double money; } rows[] = {
        {1, "上海", "地区编码", 5}, {2, "abc公司", "客户分类", 7}, {3, "北京", "地区编码", 5}, {4, "ABD", "客户分类", 1},
    };
    for (const auto &r : rows) {
        t.insert();
        t.setValue(0, r.id);
        t.setValue(1, QString::fromUtf8(r.name));
        t.setValue(2, QString::fromUtf8(r.kind));
        t.setValue(3, r.money);
        t.post();
    }
    return t;
}

TEST(MemTable, LocateSortFilterAndCalculatedFields)
{
    MemTable t;
    localTable(t);
    EXPECT_FALSE(t.hasPendingChanges()) << "change logging off";
    // MONEY is a Float field searched with the text 5, so the match does not depend on equal
    // types. Rows 1 and 3 both fit; the first is taken.
    EXPECT_TRUE(t.locate({QStringLiteral("KIND"), QStringLiteral("MONEY")}, {QStringLiteral("地区编码"), QStringLiteral("5")}));
    EXPECT_EQ(t.value(QStringLiteral("ID")).toInt(), 1);
    // With both flags set, ab finds abc公司 by part of its value. Without them the same search fails
    // below, as the whole value must match.
    EXPECT_TRUE(t.locate({QStringLiteral("NAME")}, {QStringLiteral("ab")}, true, true));
    EXPECT_EQ(t.value(QStringLiteral("ID")).toInt(), 2);
    EXPECT_FALSE(t.locate({QStringLiteral("NAME")}, {QStringLiteral("ab")}));
    EXPECT_EQ(t.value(QStringLiteral("ID")).toInt(), 2) << "a failed locate keeps the cursor";

    // false sorts descending: MONEY runs 7, 5, 5, 1, and ID ascending settles the tie of rows 1
    // and 3, giving 2, 1, 3, 4.
    t.setSort({{QStringLiteral("MONEY"), false}, {QStringLiteral("ID"), true}});
    EXPECT_EQ(column(t, "ID"), (QList<int>{2, 1, 3, 4}));
    EXPECT_EQ(t.value(QStringLiteral("ID")).toInt(), 2) << "the cursor stays on its row";
    // Rows 1 and 3 tie on both fields and keep their former order. In the other KIND, MONEY 1 puts
    // row 4 before row 2.
    t.setSort({{QStringLiteral("KIND"), true}, {QStringLiteral("MONEY"), true}});
    EXPECT_EQ(column(t, "ID"), (QList<int>{1, 3, 4, 2}));

    t.setFilter(QStringLiteral("kind = '地区编码' Or NAME Like 'ab%'"));
    EXPECT_EQ(t.rowCount(), 4) << "not filtered until switched on";
    // Four rows pass because case is ignored twice: kind finds the field KIND, and ab% matches
    // ABD, a row whose KIND is not the one asked for.
    t.setFiltered(true);
    EXPECT_EQ(column(t, "ID"), (QList<int>{1, 3, 4, 2}));
    t.setFilter(QStringLiteral("KIND = '地区编码'"));
    EXPECT_EQ(column(t, "ID"), (QList<int>{1, 3}));
    EXPECT_THROW(t.setFilter(QStringLiteral("KIND = ")), DataError);
    EXPECT_EQ(column(t, "ID"), (QList<int>{1, 3})) << "a bad filter leaves the old one";

    // Index 3 of the row is MONEY, and a null there gives a null result. The filter leaves rows 1
    // and 3, each with 5 * 2 = 10.
    t.addCalculatedField(QStringLiteral("DOUBLED"), FieldType::Float,
                         [](const Row &row) { return row[3].isValid() ? QVariant(row[3].toDouble() * 2) : QVariant(); });
    EXPECT_EQ(column(t, "DOUBLED"), (QList<int>{10, 10}));
    t.first();
    t.setValue(QStringLiteral("MONEY"), 8);
    t.post();
    EXPECT_EQ(t.value(QStringLiteral("DOUBLED")).toInt(), 16);
    EXPECT_THROW(t.setValue(QStringLiteral("DOUBLED"), 1), DataError);
    t.setLogChanges(true);
    t.setValue(QStringLiteral("MONEY"), 9);
    t.post();
    EXPECT_EQ(fieldIndex(t.delta().fields, QStringLiteral("DOUBLED")), -1) << "client-only fields are never sent";
}

TEST(MemTable, BulkUpdatesSuspendNotificationsCloneAndLocalFiles)
{
    MemTable t;
    localTable(t);
    QSignalSpy resets(&t, &MemTable::tableReset);
    // While controls are disabled the four posts send no reset; enableControls() sends one for
    // them all. MONEY becomes 0, 10, 20 and 30 for IDs 1 to 4.
    t.disableControls();
    for (int r = 0; r < t.rowCount(); ++r) {
        t.setCurrentRow(r);
        t.setValue(QStringLiteral("MONEY"), r * 10);
        t.post();
    }
    EXPECT_EQ(resets.count(), 0);
    t.enableControls();
    EXPECT_EQ(resets.count(), 1);

    // The filter hides ID 1, whose MONEY is now 0, so three rows are visible when the copy is
    // taken and four must arrive.
    t.setFilter(QStringLiteral("MONEY > 5"));
    t.setFiltered(true);
    MemTable copy;
    copy.cloneFrom(t);
    EXPECT_EQ(copy.rowCount(), 4) << "a clone holds every row, not only the filtered ones";
    EXPECT_FALSE(copy.logChanges());
    EXPECT_EQ(column(copy, "MONEY"), (QList<int>{0, 10, 20, 30}));

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("BillCfgLocal.dat"));
    copy.saveToFile(path);
    MemTable loaded;
    loaded.loadFromFile(path);
    EXPECT_EQ(loaded.fields(), copy.fields());
    EXPECT_EQ(column(loaded, "ID"), (QList<int>{1, 2, 3, 4}));
    EXPECT_EQ(loaded.value(1, 1).toString(), QStringLiteral("abc公司"));
    QFile damaged(path);
    ASSERT_TRUE(damaged.open(QIODevice::ReadWrite));
    // Without its last three bytes the file ends too soon. The failed load closes the table, which
    // held four rows until then; a refused openBySql(), by contrast, leaves the old rows in place.
    damaged.resize(damaged.size() - 3);
    damaged.close();
    EXPECT_THROW(loaded.loadFromFile(path), DataError);
    EXPECT_FALSE(loaded.isOpen());
}

// A view that sees a reset asks the table whether it took in new rows: a
// read, a stream, a table built anew count; edits, a save, a sort or filter,
// the rows given back, a failed read and the reset of enableControls do not.
TEST(MemTable, TheReadCountMovesWithNewRowsAloneNotWithARedraw)
{
    Fixture fx;
    MemTable t;
    EXPECT_EQ(t.readCount(), 0u);
    fx.openClients(t);
    EXPECT_EQ(t.readCount(), 1u);
    const MemTable::KeptRows kept = t.keepRows();
    // The steps run in order on one table and build on each other: the save sends the edit and the
    // insert posted by the first two. The save and the plain read both run with controls disabled,
    // yet only the read counts. The refused read clears its where text afterwards, or the next
    // read would be refused as well.
    const struct {
        const char *name;
        std::function<void()> step;
        quint64 moves;
    } steps[] = {
        {"an edit posted", [&] { t.first(); t.setValue(QStringLiteral("CLIENTDEPT"), 2); t.post(); }, 0},
        {"a new row posted", [&] { t.insert(); t.setValue(QStringLiteral("CLIENTNAME"), QStringLiteral("新客户")); t.post(); }, 0},
        {"the save", [&] { const ControlsDisabled off(&t); t.applyUpdates(); }, 0},
        {"a row deleted and the delete undone", [&] { t.last(); t.deleteCurrent(); t.cancelPendingChanges(); }, 0},
        {"a sort and a filter", [&] { t.setSort({{QStringLiteral("CLIENTNAME"), false}}); t.setFilter(QStringLiteral("CLIENTID > 1")); t.setFiltered(true); }, 0},
        {"the rows given back", [&] { t.restoreRows(kept); }, 0},
        {"a read refused", [&] { t.setWhere(QStringLiteral("1 = 1) Or (1 = 1")); EXPECT_THROW(t.refresh(), DataError); t.setWhere(QString()); }, 0},
        {"a read", [&] { const ControlsDisabled off(&t); t.refresh(); }, 1},
        {"a statement read", [&] { t.openBySql(QStringLiteral("SELECT CLIENTID, CLIENTNAME FROM CLIENTINFO")); }, 1},
        {"a copy of another table", [&] { MemTable other; fx.openClients(other); t.cloneFrom(other); }, 1},
        {"a table built anew", [&] { t.setFields({{QStringLiteral("ID"), FieldType::Integer, 0, FieldKey}}); }, 1},
    };
    for (const auto &s : steps) {
        SCOPED_TRACE(s.name);
        const quint64 before = t.readCount();
        s.step();
        EXPECT_EQ(t.readCount() - before, s.moves);
    }
}

TEST(MemTable, FilterAndSortFollowTheFieldsOfANewResult)
{
    Fixture fx;
    MemTable t;
    t.setDataSource(&fx.source);
    // CLIENTDEPT is 1, 2 and -2 here: the filter drops customer 3, and the descending sort puts
    // customer 2 before 1.
    t.openBySql(QStringLiteral("select CLIENTID, CLIENTNAME, CLIENTDEPT from CLIENTINFO"));
    t.setFilter(QStringLiteral("CLIENTDEPT > 0"));
    t.setFiltered(true);
    t.setSort({{QStringLiteral("CLIENTDEPT"), false}});
    EXPECT_EQ(column(t, "CLIENTID"), (QList<int>{2, 1}));
    // The same fields in another order: the filter and the sort still mean CLIENTDEPT.
    t.openBySql(QStringLiteral("select CLIENTDEPT, CLIENTNAME, CLIENTID from CLIENTINFO"));
    // CLIENTID now sits where CLIENTDEPT was. Bound by position, the filter would test CLIENTID >
    // 0, keep all three rows and sort them 3, 2, 1.
    EXPECT_EQ(column(t, "CLIENTID"), (QList<int>{2, 1}));
    // A result without the field: nothing is filtered or sorted by it.
    t.openBySql(QStringLiteral("select CLIENTID from CLIENTINFO order by CLIENTID desc"));
    EXPECT_EQ(column(t, "CLIENTID"), (QList<int>{3, 2, 1}));
}

TEST(MemTable, RawSqlTablesTakeTheirColumnsFromTheResult)
{
    Fixture fx;
    MemTable t;
    t.setDataSource(&fx.source);
    t.openBySql(QStringLiteral("select CLIENTID, CLIENTNAME || '!' as SHOUT from CLIENTINFO where CLIENTID > 1"));
    ASSERT_EQ(t.fields().size(), 2);
    EXPECT_EQ(t.fields()[1].name, QStringLiteral("SHOUT"));
    EXPECT_EQ(t.value(0, 1).toString(), QStringLiteral("O'Neil 公司!"));
    // A read that fails leaves the table as it was.
    EXPECT_THROW(t.openBySql(QStringLiteral("select nope from CLIENTINFO")), std::exception);
    EXPECT_TRUE(t.isOpen());
    ASSERT_EQ(t.fields().size(), 2);
    EXPECT_EQ(t.value(0, 1).toString(), QStringLiteral("O'Neil 公司!"));
    // The refused statement must not have replaced the one the table keeps, or this refresh would
    // throw.
    t.refresh();
    EXPECT_EQ(t.fields()[1].name, QStringLiteral("SHOUT")) << "the statement is the one that worked";
}

// Exercises the required check of post() without a server. ID passes because insert() gives a
// generated field the temporary key -1, and DEPTNAME passes though unset because it is joined, so
// NAME alone can stop the post.
TEST(MemTable, OnlyWrittenFieldsAreRequiredOnPost)
{
    MemTable t;
    // An inner join reports its table's NOT NULL for a joined column; a save never writes it.
    t.setFields({{QStringLiteral("ID"), FieldType::Integer, 0, FieldKey | FieldRequired | FieldGenerated},
                 {QStringLiteral("NAME"), FieldType::Text, 20, FieldRequired},
                 {QStringLiteral("DEPTNAME"), FieldType::Text, 20, FieldRequired | FieldJoined | FieldReadOnly}});
    t.insert();
    EXPECT_THROW(t.post(), DataError) << "NAME is written and required";
    t.setValue(QStringLiteral("NAME"), QStringLiteral("客户"));
    EXPECT_NO_THROW(t.post());
    EXPECT_EQ(t.value(QStringLiteral("ID")).toInt(), -1);
}

} // namespace memtable_test
