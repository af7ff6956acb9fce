// The tree over a real memory table: nesting by key and parent, rows in a
// circle left out, one current node with the table's row, subtrees, images
// and rebuilding when the table changes.
#include "platform/widgets/datatreelist.h"

#include "platform/data/memtable.h"

#include <gtest/gtest.h>

#include <QPixmap>
#include <QSignalSpy>
#include <QTest>

namespace datatreelist_test {

namespace zd = zelkor::data;
using zelkor::widgets::DataTreeList;

// One table row as literals. A nullptr parent and an empty one stay different on purpose:
// fillUnits stores the first as a null value and the second as an empty text, and both have to end
// at the top of the tree.
struct Unit {
    const char *id;
    const char *parent;  // nullptr: null
    const char *name;
};

// A good tree first (总部 with two departments and a group, 分部, an orphan whose
// parent is no key), then rows that cannot hang anywhere: two rows that are each
// other's parent, a row that is its own parent and a row below the circle.
const Unit kUnits[] = {
    {"1", "", "总部"},   {"11", "1", "销售部"}, {"12", "1", "技术部"}, {"111", "11", "华北组"},
    {"2", nullptr, "分部"}, {"9", "X", "孤儿"},    {"7", "8", "环甲"},   {"8", "7", "环乙"},
    {"6", "6", "自环"},  {"5", "7", "环下"},
};

// Inserts and posts kUnits one row at a time, in array order, then goes back to the first row.
// nameFlags goes only to the NAME field, so a test can make that field required.
void fillUnits(zd::MemTable &table, zd::FieldFlag nameFlags = zd::FieldFlag(0))
{
    // ID has to stay the first field, because rowOf reads it by column number 0.
    table.setFields({{QStringLiteral("ID"), zd::FieldType::Text, 10, zd::FieldKey},
                     {QStringLiteral("PARENTID"), zd::FieldType::Text, 10, 0},
                     {QStringLiteral("NAME"), zd::FieldType::Text, 20, quint8(nameFlags)},
                     {QStringLiteral("NOTE"), zd::FieldType::Text, 20, 0}});
    for (const Unit &u : kUnits) {
        table.insert();
        table.setValue(QStringLiteral("ID"), QString::fromLatin1(u.id));
        table.setValue(QStringLiteral("PARENTID"), u.parent ? QVariant(QString::fromLatin1(u.parent)) : QVariant());
        table.setValue(QStringLiteral("NAME"), QString::fromUtf8(u.name));
        // The note is built from the id, 备注1 for unit 1, so the text of the hidden column can be
        // checked for a given row.
        table.setValue(QStringLiteral("NOTE"), QStringLiteral("备注") + QString::fromLatin1(u.id));
        table.post();
    }
    // The tests count on starting at row "1", which the tree then shows as its current node.
    table.first();
}

// Searches the rows in order for an ID. It gives -1 for an unknown one, and callers pass the
// result straight to setCurrentRow, so ask only for ids in kUnits.
int rowOf(const zd::MemTable &table, const QString &id)
{
    for (int row = 0; row < table.rowCount(); ++row) {
        if (table.value(row, 0).toString() == id)
            return row;
    }
    return -1;
}

// Keys of the top nodes in the order they stand, so comparing the list checks the order as well as
// the membership.
QStringList topKeys(const DataTreeList &tree)
{
    QStringList keys;
    for (int i = 0; i < tree.topLevelItemCount(); ++i)
        keys.append(DataTreeList::keyOf(tree.topLevelItem(i)));
    return keys;
}

// The table is declared before the tree, so the tree is destroyed first and the table it is bound
// to outlives it.
struct Tree {
    zd::MemTable table;
    DataTreeList tree;
    explicit Tree(zd::FieldFlag nameFlags = zd::FieldFlag(0))
    {
        // The rows are in place before the tree is bound, so the first build comes from setTable
        // and not from change notices.
        fillUnits(table, nameFlags);
        tree.setTable(&table, QStringLiteral("ID"), QStringLiteral("PARENTID"), {QStringLiteral("NAME")},
                      {QStringLiteral("NOTE")});
    }
};

TEST(DataTreeList, NestsRowsByKeyAndParentAndLeavesCirclesOut)
{
    Tree t;
    EXPECT_TRUE(t.tree.isHeaderHidden());
    EXPECT_EQ(t.tree.columnCount(), 2);
    EXPECT_TRUE(t.tree.isColumnHidden(1)) << "hidden fields are hidden columns";
    // Unit 1 has an empty parent, 2 a null one, and 9 names X, which is no row's key.
    EXPECT_EQ(topKeys(t.tree), (QStringList{"1", "2", "9"})) << "empty, null and unknown parents stand at the top";
    QTreeWidgetItem *head = t.tree.nodeOf(QStringLiteral("1"));
    ASSERT_NE(head, nullptr);
    EXPECT_EQ(head->text(0), QStringLiteral("总部"));
    EXPECT_EQ(head->text(1), QStringLiteral("备注1"));
    ASSERT_EQ(head->childCount(), 2);
    EXPECT_EQ(DataTreeList::keyOf(head->child(0)), QStringLiteral("11"));
    EXPECT_EQ(DataTreeList::keyOf(head->child(1)), QStringLiteral("12"));
    EXPECT_EQ(DataTreeList::keyOf(head->child(0)->child(0)), QStringLiteral("111"));
    // A null item gives an empty key, so keyOf(node->parent()) also works for a top node.
    EXPECT_EQ(DataTreeList::keyOf(nullptr), QString());

    // 7 and 8 name each other, 6 names itself and 5 hangs below 7, so following their parents
    // never reaches a top node.
    for (const char *key : {"7", "8", "6", "5"})
        EXPECT_EQ(t.tree.nodeOf(QString::fromLatin1(key)), nullptr) << "row " << key << " cannot hang anywhere";

    // The start key comes first, then each branch in full before the next sibling: 111 under 11
    // precedes 12.
    EXPECT_EQ(t.tree.subtreeKeys(QStringLiteral("1")), (QStringList{"1", "11", "111", "12"}));
    EXPECT_EQ(t.tree.subtreeKeys(QStringLiteral("12")), (QStringList{"12"}));
    EXPECT_EQ(t.tree.subtreeKeys(QStringLiteral("7")), QStringList()) << "a row left out has no subtree";
    EXPECT_EQ(t.tree.subtreeKeys(QStringLiteral("404")), QStringList()) << "an unknown key has none";

    t.tree.expandAllNodes();
    EXPECT_TRUE(head->isExpanded());
    EXPECT_TRUE(head->child(0)->isExpanded());
    t.tree.collapseAllNodes();
    EXPECT_FALSE(head->isExpanded());
}

TEST(DataTreeList, TheCurrentNodeIsTheTablesCurrentRowBothWays)
{
    Tree t;
    // The spy starts after the tree is bound, so it counts only the moves made below.
    QSignalSpy keys(&t.tree, &DataTreeList::currentKeyChanged);
    EXPECT_EQ(t.tree.currentKey(), QStringLiteral("1"));

    t.table.setCurrentRow(rowOf(t.table, QStringLiteral("12")));
    EXPECT_EQ(t.tree.currentKey(), QStringLiteral("12"));
    // One move of the table gives one signal; a second would mean the tree's answer came back as a
    // new move.
    ASSERT_EQ(keys.count(), 1);
    EXPECT_EQ(keys.last().first().toString(), QStringLiteral("12"));

    EXPECT_TRUE(t.tree.setCurrentKey(QStringLiteral("111")));
    EXPECT_EQ(t.table.value(QStringLiteral("ID")).toString(), QStringLiteral("111"));
    EXPECT_EQ(keys.last().first().toString(), QStringLiteral("111"));

    // This is QTreeWidget's own call, not setCurrentKey, and the table has to follow it too.
    t.tree.setCurrentItem(t.tree.nodeOf(QStringLiteral("9")));
    EXPECT_EQ(t.table.value(QStringLiteral("ID")).toString(), QStringLiteral("9"));

    // Keys that have no node move nothing.
    for (const char *key : {"7", "404", ""}) {
        // 7 has a row but no node, 404 has neither, and the last key is empty. Each is refused and
        // the table stays on 9.
        EXPECT_FALSE(t.tree.setCurrentKey(QString::fromLatin1(key))) << key;
        EXPECT_EQ(t.table.value(QStringLiteral("ID")).toString(), QStringLiteral("9")) << key;
    }
    // The table on a row that has no node: no node is current.
    t.table.setCurrentRow(rowOf(t.table, QStringLiteral("6")));
    EXPECT_EQ(t.tree.currentItem(), nullptr);
    EXPECT_EQ(t.tree.currentKey(), QString());
}

TEST(DataTreeList, FollowsTheTablesChangesAndKeepsItsPlace)
{
    Tree t;
    t.tree.expandAllNodes();
    t.tree.setCurrentKey(QStringLiteral("12"));

    // A new parent moves the node while the row is being edited, and again when posted.
    t.table.setValue(QStringLiteral("PARENTID"), QStringLiteral("2"));
    // The node is looked up again after each change, since a rebuild may replace the items.
    QTreeWidgetItem *moved = t.tree.nodeOf(QStringLiteral("12"));
    ASSERT_NE(moved, nullptr);
    EXPECT_EQ(DataTreeList::keyOf(moved->parent()), QStringLiteral("2"));
    EXPECT_EQ(t.tree.currentKey(), QStringLiteral("12"));
    t.table.post();
    EXPECT_EQ(DataTreeList::keyOf(t.tree.nodeOf(QStringLiteral("12"))->parent()), QStringLiteral("2"));
    EXPECT_EQ(t.tree.currentKey(), QStringLiteral("12"));
    EXPECT_TRUE(t.tree.nodeOf(QStringLiteral("1"))->isExpanded()) << "expanded nodes stay expanded";

    // Bulk work with the table's controls off: the tree follows where the table stands afterwards.
    {
        // The guard works until the end of this block, so the tree is checked only after the
        // closing brace.
        const zd::ControlsDisabled off(&t.table);
        t.table.locate({QStringLiteral("ID")}, {QStringLiteral("111")});
        t.table.setValue(QStringLiteral("NAME"), QStringLiteral("华北一组"));
        t.table.post();
    }
    EXPECT_EQ(t.tree.currentKey(), QStringLiteral("111"));
    EXPECT_EQ(t.tree.nodeOf(QStringLiteral("111"))->text(0), QStringLiteral("华北一组"));

    // A row that joins a circle leaves the tree with what hangs below it.
    t.tree.setCurrentKey(QStringLiteral("1"));
    // This closes the circle 1, 111, 11, 1. Unit 12 was moved below 2 earlier, so it is not pulled
    // out with them.
    t.table.setValue(QStringLiteral("PARENTID"), QStringLiteral("111"));
    t.table.post();
    EXPECT_EQ(t.tree.nodeOf(QStringLiteral("1")), nullptr);
    EXPECT_EQ(t.tree.nodeOf(QStringLiteral("111")), nullptr);
    EXPECT_EQ(topKeys(t.tree), (QStringList{"2", "9"}));
}

TEST(DataTreeList, ImagesComeFromTheCallbackWithTheSelectedState)
{
    Tree t;
    QList<QIcon> images;
    for (const QColor &c : {QColor(Qt::red), QColor(Qt::green), QColor(Qt::blue), QColor(Qt::black)}) {
        QPixmap p(8, 8);
        p.fill(c);
        images.append(QIcon(p));
    }
    // Level 0 red; below it green with children, blue without; black when selected; none at level 2.
    t.tree.setImages(images, [](int level, bool hasChildren, bool selected) {
        // Tested before selected, so a node at level 2 has no image even when it is current.
        if (level == 2)
            return -1;
        if (selected)
            return 3;
        return level == 0 ? 0 : (hasChildren ? 1 : 2);
    });
    // Compares icons by cache key, which copies of a QIcon share, so no pixels are needed. The key
    // must have a node, as the result is not checked for null.
    const auto image = [&](const char *key) { return t.tree.nodeOf(QString::fromLatin1(key))->icon(0).cacheKey(); };
    EXPECT_EQ(image("1"), images[3].cacheKey()) << "the current node";
    EXPECT_EQ(image("2"), images[0].cacheKey());
    // 11 has the child 111 and gets image 1; 12 has no children and gets image 2.
    EXPECT_EQ(image("11"), images[1].cacheKey());
    EXPECT_EQ(image("12"), images[2].cacheKey());
    EXPECT_TRUE(t.tree.nodeOf(QStringLiteral("111"))->icon(0).isNull());

    t.tree.setCurrentKey(QStringLiteral("12"));
    EXPECT_EQ(image("1"), images[0].cacheKey()) << "no longer selected";
    EXPECT_EQ(image("12"), images[3].cacheKey());
    // Here the table moves, not the tree, and both the node left and the node entered need their
    // images chosen again.
    t.table.first();
    EXPECT_EQ(image("12"), images[2].cacheKey()) << "moved by the table";
    EXPECT_EQ(image("1"), images[3].cacheKey()) << "moved by the table";
}

TEST(DataTreeList, AMoveTheTableRefusesKeepsTheEditedRowsNode)
{
    Tree t(zd::FieldRequired);
    QSignalSpy refused(&t.tree, &DataTreeList::tableRefused);
    t.table.setValue(QStringLiteral("NAME"), QVariant());  // the top row cannot be posted now
    // Leaving row 1 means posting it, which fails on the empty required name, so the call reports
    // false and both sides stay on 1.
    EXPECT_FALSE(t.tree.setCurrentKey(QStringLiteral("2")));
    EXPECT_EQ(t.tree.currentKey(), QStringLiteral("1"));
    EXPECT_EQ(t.table.value(QStringLiteral("ID")).toString(), QStringLiteral("1"));
    EXPECT_EQ(refused.count(), 1);
}

TEST(DataTreeList, WithoutATableOrAKeyFieldTheTreeIsEmpty)
{
    // The tree starts with three top nodes, so the zero counts below show that setTable clears
    // what was there.
    Tree t;
    t.tree.setTable(&t.table, QStringLiteral("NOSUCH"), QStringLiteral("PARENTID"), {QStringLiteral("NAME")});
    EXPECT_EQ(t.tree.topLevelItemCount(), 0) << "unknown key field";
    t.tree.setTable(nullptr, QStringLiteral("ID"), QStringLiteral("PARENTID"), {QStringLiteral("NAME")});
    EXPECT_EQ(t.tree.topLevelItemCount(), 0) << "no table";
    EXPECT_EQ(t.tree.table(), nullptr);
    // Held by pointer so that the table can be destroyed while the tree is still bound to it.
    auto doomed = std::make_unique<zd::MemTable>();
    fillUnits(*doomed);
    t.tree.setTable(doomed.get(), QStringLiteral("ID"), QStringLiteral("PARENTID"), {QStringLiteral("NAME")});
    EXPECT_EQ(t.tree.topLevelItemCount(), 3);
    // No setTable(nullptr) comes first: the tree has to notice the table's end by itself and drop
    // its nodes.
    doomed.reset();
    EXPECT_EQ(t.tree.topLevelItemCount(), 0) << "a table that went away";
}

} // namespace datatreelist_test
