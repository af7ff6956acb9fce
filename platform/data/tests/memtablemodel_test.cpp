// The item model over a memory table: shape, display texts, editing, sorting,
// filtering, and the row being inserted shown before it is posted.
#include "platform/data/memtablemodel.h"

#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QDateTime>
#include <QSignalSpy>

namespace memtablemodel_test {

using namespace zelkor::data;

// Posts the rows as ID 3, 1, 2, so the unsorted order differs from the order by ID and from the
// descending order by name. Without a sort, row 0 is 丙 with ID 3.
void fill(MemTable &t)
{
    // The tests address these fields by column number, 0 to 3. DEPTNAME is joined and read-only,
    // and no value is set for it here.
    t.setFields({{QStringLiteral("ID"), FieldType::Integer, 0, FieldKey},
                 {QStringLiteral("NAME"), FieldType::Text, 20, 0},
                 {QStringLiteral("CREATED"), FieldType::DateTime, 0, 0},
                 {QStringLiteral("DEPTNAME"), FieldType::Text, 20, FieldJoined | FieldReadOnly}});
    const struct { int id; const char *name; } rows[] = {{3, "丙"}, {1, "甲"}, {2, "乙"}};
    for (const auto &r : rows) {
        t.insert();
        t.setValue(0, r.id);
        t.setValue(1, QString::fromUtf8(r.name));
        // The day of the month is the ID, so the row with ID 3 holds 2024-05-03 13:45:10, the time
        // the tests below expect.
        t.setValue(2, QDateTime(QDate(2024, 5, r.id), QTime(13, 45, 10), Qt::UTC));
        t.post();
    }
}

TEST(MemTableModel, ShowsSortsFiltersAndEditsTheTableWithoutCopies)
{
    MemTable table;
    fill(table);
    MemTableModel model(&table);
    // The tester listens to the model's signals and checks its consistency as they arrive. In
    // Warning mode a violation is logged and does not fail the test; the insertion test below uses
    // Fatal, which aborts.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Warning);
    EXPECT_EQ(model.rowCount(), 3);
    EXPECT_EQ(model.columnCount(), 4);
    // Without a role, data() gives the display text; EditRole gives the value itself.
    EXPECT_EQ(model.data(model.index(0, 2)).toString(), QStringLiteral("2024-05-03 13:45:10"));
    EXPECT_EQ(model.data(model.index(0, 0), Qt::EditRole).toInt(), 3);
    // The caption is set under "name" for the field NAME, so the lookup ignores case. A field
    // without a caption shows its own name, as ID does.
    model.setCaption(QStringLiteral("name"), QStringLiteral("客户名称"));
    EXPECT_EQ(model.headerData(1, Qt::Horizontal).toString(), QStringLiteral("客户名称"));
    EXPECT_EQ(model.headerData(0, Qt::Horizontal).toString(), QStringLiteral("ID"));
    EXPECT_FALSE(model.flags(model.index(0, 3)) & Qt::ItemIsEditable) << "joined fields are not edited";
    EXPECT_TRUE(model.flags(model.index(0, 1)) & Qt::ItemIsEditable);

    model.sort(0, Qt::AscendingOrder);
    EXPECT_EQ(model.data(model.index(0, 1)).toString(), QStringLiteral("甲"));
    model.sort(1, Qt::DescendingOrder);  // code-point order: 甲 U+7532 > 乙 U+4E59 > 丙 U+4E19
    EXPECT_EQ(model.data(model.index(0, 0)).toString(), QStringLiteral("1"));

    // The spy is attached after the two sorts, so it counts what the edit causes. At least one
    // reset is required, not an exact number.
    QSignalSpy changed(&model, &QAbstractItemModel::modelReset);
    // After the descending sort row 2 is 丙, with ID 3. The filter further down finds it by its new
    // name, so nothing there depends on where the renamed row stands.
    EXPECT_TRUE(model.setData(model.index(2, 1), QStringLiteral("改名")));
    EXPECT_TRUE(table.hasPendingChanges());
    EXPECT_GE(changed.count(), 1);
    EXPECT_FALSE(model.setData(model.index(0, 0), QStringLiteral("不是数字")));
    EXPECT_FALSE(model.setData(model.index(0, 3), QStringLiteral("joined")));

    model.setFilterText(QStringLiteral("NAME Like '%改%' Or ID = 1"));
    EXPECT_EQ(model.rowCount(), 2);
    model.setFilterText(QString());
    EXPECT_EQ(model.rowCount(), 3);
}

TEST(MemTableModel, ACellGivenTheValueItHoldsWritesNothing)
{
    const QDateTime created(QDate(2024, 5, 3), QTime(13, 45, 10), Qt::UTC);
    // Each case first stores a value, then gives one through the model. An empty text given to a
    // NULL field counts as no change, so the NULL stays; the same empty text given to 丙 is a real
    // change. The text "3" is compared as the number the field holds.
    const struct {
        const char *name;
        int column;
        QVariant stored;
        QVariant given;
        bool writes;
    } cases[] = {
        {"another text", 1, QStringLiteral("丙"), QStringLiteral("丁"), true},
        {"the same text", 1, QStringLiteral("丙"), QStringLiteral("丙"), false},
        {"an empty text for an empty field", 1, QVariant(), QString(), false},
        {"an empty text for a text", 1, QStringLiteral("丙"), QString(), true},
        {"the same number as text", 0, 3, QStringLiteral("3"), false},
        {"the same time", 2, created, created, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        MemTable table;
        fill(table);
        table.setCurrentRow(0);
        table.setValue(c.column, c.stored);
        table.post();
        MemTableModel model(&table);
        // The stored value is posted before this spy exists, so a signal counted here comes from
        // setData.
        QSignalSpy written(&table, &MemTable::rowChanged);
        // Success is reported even when nothing is written: true means the cell holds the given
        // value, not that the table changed.
        EXPECT_TRUE(model.setData(model.index(0, c.column), c.given));
        EXPECT_EQ(written.count() > 0, c.writes);
        // An edit of a posted row must be finished when setData returns, and a skipped write must
        // not leave the table in an edit state.
        EXPECT_EQ(table.state(), MemTable::State::Browse);
    }
}

TEST(MemTableModel, ShowsTheRowBeingInsertedAfterTheRowsUntilItIsPostedOrCancelled)
{
    MemTable table;
    fill(table);
    table.setSort({{QStringLiteral("NAME"), false}});  // 甲 乙 丙 in code-point order, descending
    // Puts the table on row 0, which the model must report again once the insertion has been
    // cancelled.
    table.first();
    MemTableModel model(&table);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    // Reads through the model and not the table, so a row that is not posted yet would show up in
    // the list.
    const auto names = [&] {
        QStringList shown;
        for (int row = 0; row < model.rowCount(); ++row)
            shown << model.data(model.index(row, 1)).toString();
        return shown;
    };
    ASSERT_EQ(names(), (QStringList{QStringLiteral("甲"), QStringLiteral("乙"), QStringLiteral("丙")}));
    EXPECT_EQ(model.insertedRow(), -1);
    EXPECT_EQ(model.currentRow(), 0);

    // The new row shows at once, last, as the current row, with each value as it is set.
    table.insert();
    ASSERT_EQ(inserted.count(), 1);
    // The arguments of rowsInserted are parent, first and last, so at(1) is the first new row: 3,
    // right after rows 0 to 2.
    EXPECT_EQ(inserted.first().at(1).toInt(), 3);
    EXPECT_EQ(model.rowCount(), 4);
    EXPECT_EQ(model.insertedRow(), 3);
    EXPECT_EQ(model.currentRow(), 3);
    EXPECT_EQ(table.rowCount(), 3) << "the table's rows are not touched";
    // Drops whatever the insertion itself emitted, so that the next count belongs to one setValue.
    changed.clear();
    table.setValue(QStringLiteral("NAME"), QStringLiteral("乐"));  // U+4E50: between 乙 and 丙
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(model.data(model.index(3, 1)).toString(), QStringLiteral("乐"));
    EXPECT_TRUE(model.setData(model.index(3, 0), 9)) << "a cell of the new row is set without posting it";
    EXPECT_EQ(table.state(), MemTable::State::Insert);
    EXPECT_EQ(model.data(model.index(3, 0)).toString(), QStringLiteral("9"));
    EXPECT_FALSE(model.setData(model.index(3, 0), QStringLiteral("不是数字")));
    EXPECT_EQ(table.state(), MemTable::State::Insert) << "a refused value does not cancel the new row";

    // Cancelled: the row goes and the table's own current row is the model's again.
    table.cancel();
    EXPECT_EQ(removed.count(), 1);
    EXPECT_EQ(names(), (QStringList{QStringLiteral("甲"), QStringLiteral("乙"), QStringLiteral("丙")}));
    EXPECT_EQ(model.insertedRow(), -1);
    EXPECT_EQ(model.currentRow(), 0);

    // Posted: the row stays, at its sorted place in the middle, and is current there.
    table.insert();
    table.setValue(QStringLiteral("ID"), 9);
    table.setValue(QStringLiteral("NAME"), QStringLiteral("乐"));
    table.post();
    // Descending by code point, 乐 (U+4E50) comes after 乙 (U+4E59) and before 丙 (U+4E19), which
    // makes it row 2 in both the model and the table.
    EXPECT_EQ(names(), (QStringList{QStringLiteral("甲"), QStringLiteral("乙"), QStringLiteral("乐"), QStringLiteral("丙")}));
    EXPECT_EQ(model.insertedRow(), -1);
    EXPECT_EQ(model.currentRow(), 2);
    EXPECT_EQ(table.currentRow(), 2);

    // A close while inserting takes every row away.
    table.insert();
    // Four posted rows and the one being inserted.
    EXPECT_EQ(model.rowCount(), 5);
    table.close();
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_EQ(model.currentRow(), -1);
}

} // namespace memtablemodel_test
