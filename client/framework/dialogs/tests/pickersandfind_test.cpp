// The small dialogs of the client framework and the helpers that need the
// server: the tree picker over departments and classification kinds,
// FillTreeView over the data module's tables, the find window over a grid,
// the one-value prompt and the launcher of the data-dictionary window.
#include "client/framework/testing/clientfixture.h"
#include "client/framework/testing/uitesting.h"
#include "client/framework/testing/modaltesting.h"

#include "client/framework/registry/formregistry.h"
#include "client/framework/data/globals.h"
#include "client/framework/dialogs/datadictlauncher.h"
#include "client/framework/grid/gridhelpers.h"
#include "client/framework/data/tdm.h"
#include "client/framework/dialogs/tfrmaddvalue.h"
#include "client/framework/dialogs/tfrmfindrecord.h"
#include "client/framework/dialogs/tfrmfindtree.h"
#include "common/msgform.h"
#include "platform/data/memtable.h"
#include "platform/data/memtablemodel.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QComboBox>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTest>
#include <QTreeView>
#include <QTreeWidget>

#include <algorithm>

namespace pickersandfind_test {

using zelkor::client::testing::TypeText;
using zelkor::client::testing::ComboItems;
using zelkor::client::testing::NoticeShown;

using zelkor::client::DM;
using zelkor::client::TFrmFindRecord;
using zelkor::client::TFrmFindTree;
using zelkor::client::testing::AnswerModal;
using zelkor::client::testing::ClientFixture;

// 公司 (1) with 北京分部, 上海分部 (with Lab实验室), 销售部 and 财务 below it,
// and two departments (7, 8) that name each other as parent.
void seedDepartments(ClientFixture &f)
{
    // Columns run id, number, name, pinyin initials, parent id. Parent 0 marks a top department,
    // and no row has id 0. Rows 7 and 8 cannot be reached from 0, so a walk down from "0" finds
    // six departments while the whole table holds eight.
    const char *rows[] = {
        "(1, '01', '公司', 'GS', 0)",         "(2, '0101', '北京分部', 'BJFB', 1)", "(3, '0102', '上海分部', 'SHFB', 1)",
        "(4, '010201', 'Lab实验室', 'SYS', 3)", "(5, '0103', '销售部', 'XSB', 1)",    "(6, '0104', '财务', 'CW', 1)",
        "(7, '09', '环甲', 'HJ', 8)",          "(8, '10', '环乙', 'HY', 7)",
    };
    for (const char *row : rows)
        f.execOnAccount(QStringLiteral("INSERT INTO DEPTINFO (DEPTID, DEPTNO, DEPTNAME, DEPTPYM, DEPTPARENT) VALUES ")
                        + QString::fromUtf8(row));
}

void seedClassifications(ClientFixture &f)
{
    // Code '01' exists in two kinds on purpose: a picker that ignored CLASSIFY would mix 华北 into
    // the customer tree. An empty PARENTCODE marks a top entry, and '0101' hangs below '01' of the
    // same kind.
    const char *rows[] = {
        "('客户分类', '01', '大客户', 'DKH', '')", "('客户分类', '0101', '重点客户', 'ZDKH', '01')",
        "('客户分类', '02', '小客户', 'XKH', '')", "('地区编码', '01', '华北', 'HB', '')",
    };
    for (const char *row : rows)
        f.execOnAccount(QStringLiteral("INSERT INTO CLASSIFYINFO (CLASSIFY, CODE, NAME, PYM, PARENTCODE) VALUES ")
                        + QString::fromUtf8(row));
}

// Every node text of column 0 in a tree model, depth first.
QStringList treeNames(const QAbstractItemModel *model, const QModelIndex &parent = {})
{
    QStringList names;
    for (int r = 0; r < model->rowCount(parent); ++r) {
        const QModelIndex index = model->index(r, 0, parent);
        names.append(index.data().toString());
        // The parent's name is appended before this recursion, so the list comes out in the order
        // an expanded tree shows from top to bottom.
        names += treeNames(model, index);
    }
    return names;
}

QModelIndex findNode(const QAbstractItemModel *model, const QString &name)
{
    // The search starts at the first top-level row, descends through the children and stops at the
    // first hit, so seeded names must be unique within a tree. In an empty model or without a hit,
    // value(0) yields an invalid index instead of failing.
    const QModelIndexList hits =
        model->match(model->index(0, 0), Qt::DisplayRole, name, 1, Qt::MatchExactly | Qt::MatchRecursive);
    return hits.value(0);
}

void clickNode(QTreeView *tree, const QString &name, Qt::KeyboardModifiers modifiers)
{
    const QModelIndex index = findNode(tree->model(), name);
    // ASSERT leaves only this helper, not the calling test. A missing node is reported here and
    // the caller goes on with its next step.
    ASSERT_TRUE(index.isValid()) << name.toStdString();
    // visualRect is in viewport coordinates, so the click must go to the viewport and not to the
    // tree widget itself.
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, modifiers, tree->visualRect(index).center());
}

// ---- Tree picker ----

TEST(SelectFromTree, DepartmentsFilterByNameOrPinyinAndPickSeveralWithCtrl)
{
    ClientFixture f;
    ASSERT_TRUE(f.ok());
    ASSERT_TRUE(f.LogIn());
    seedDepartments(f);

    // Failed ASSERTs inside the handler return only from the lambda. This flag, set near its end,
    // lets the test notice a handler that never ran or stopped early.
    bool checked = false;
    // The handler has to be set up before SelectFromTree is called further down, because that call
    // does not return until the picker is closed.
    AnswerModal<TFrmFindTree>([&](TFrmFindTree *picker) {
        auto *find = picker->findChild<QLineEdit *>(QStringLiteral("CxEdtFind"));
        auto *tree = picker->findChild<QTreeView *>(QStringLiteral("TreeList"));
        ASSERT_TRUE(find && tree);
        EXPECT_EQ(picker->windowTitle(), QStringLiteral("选择[部门信息]"));
        EXPECT_TRUE(picker->MultiSelect());
        EXPECT_TRUE(picker->findChild<QLabel *>(QStringLiteral("Label2"))->isVisible());
        EXPECT_EQ(picker->focusWidget(), find);

        // A second picker is refused while this one is open.
        QString otherNames;
        // The stale value shows that a refused call still empties the codes, so a caller cannot go
        // on with an old code.
        QString otherCodes = QStringLiteral("stale");
        EXPECT_FALSE(zelkor::client::SelectFromTree(QStringLiteral("部门信息"), otherNames, otherCodes));
        EXPECT_TRUE(otherCodes.isEmpty());

        // The whole tree; the two departments that are each other's parent stand at the top.
        EXPECT_EQ(treeNames(tree->model()),
                  (QStringList{QStringLiteral("公司"), QStringLiteral("北京分部"), QStringLiteral("上海分部"),
                               QStringLiteral("Lab实验室"), QStringLiteral("销售部"), QStringLiteral("财务"),
                               QStringLiteral("环甲"), QStringLiteral("环乙")}));
        // Image 0 belongs to an unselected top node. The checks after the clicks below show 1 for
        // an unselected child and 2 for a selected node.
        EXPECT_EQ(picker->TreeListGetNodeImageIndex(findNode(tree->model(), QStringLiteral("公司"))), 0);

        // The typed letter is matched without regard to case. Lab实验室 matches by its name, since
        // its pinyin SYS has no B; the others match by BJFB, SHFB and XSB. 公司 (GS) drops out
        // although its children stay, so a match does not bring its parents along.
        QTest::keyClicks(find, QStringLiteral("b"));
        QStringList shown = treeNames(tree->model());
        // Both lists are sorted because this step checks which departments remain, not the order
        // in which the filtered tree puts them.
        shown.sort();
        QStringList expected{QStringLiteral("北京分部"), QStringLiteral("上海分部"), QStringLiteral("Lab实验室"),
                             QStringLiteral("销售部")};
        expected.sort();
        EXPECT_EQ(shown, expected) << "name contains b or pinyin contains B";

        find->clear();
        TypeText(find, QStringLiteral("分部"));
        EXPECT_EQ(treeNames(tree->model()), (QStringList{QStringLiteral("北京分部"), QStringLiteral("上海分部")}));

        find->clear();
        TypeText(find, QStringLiteral("zzz"));
        EXPECT_TRUE(treeNames(tree->model()).isEmpty());
        EXPECT_EQ(picker->focusWidget(), find);
        // After a search without a hit the focus stays in the box and its text is selected, so the
        // next typing replaces the useless text.
        EXPECT_EQ(find->selectedText(), QStringLiteral("zzz"));
        picker->btnSelectClick(); // an empty tree picks nothing
        EXPECT_TRUE(picker->isVisible());

        find->clear();
        // Clearing the box must bring back all eight departments, the two in the cycle included,
        // as the clicks below need nodes the filter had hidden.
        EXPECT_EQ(treeNames(tree->model()).size(), 8);
        QTest::keyClick(find, Qt::Key_Down);
        EXPECT_EQ(picker->focusWidget(), tree);

        // The plain click starts a new selection and the Ctrl clicks add to it. The click order
        // differs from the tree order, where 公司 comes first, so the result can tell the two apart.
        // 公司 is clicked last and thereby becomes the focused node.
        clickNode(tree, QStringLiteral("财务"), Qt::NoModifier);
        clickNode(tree, QStringLiteral("北京分部"), Qt::ControlModifier);
        clickNode(tree, QStringLiteral("公司"), Qt::ControlModifier);
        EXPECT_EQ(picker->TreeListGetNodeImageIndex(findNode(tree->model(), QStringLiteral("北京分部"))), 2);
        EXPECT_EQ(picker->TreeListGetNodeImageIndex(findNode(tree->model(), QStringLiteral("上海分部"))), 1);
        // Set before the click on btnSelect, which ends the dialog.
        checked = true;
        picker->findChild<QPushButton *>(QStringLiteral("btnSelect"))->click();
    });
    QString names;
    QString codes = QStringLiteral("stale");
    EXPECT_TRUE(zelkor::client::SelectFromTree(QStringLiteral("部门信息"), names, codes));
    EXPECT_TRUE(checked);
    // Names come back joined by commas in click order, while the code below is a single one: 公司
    // was focused last, so it is "1" and not a list of three.
    EXPECT_EQ(names, QStringLiteral("财务,北京分部,公司"));
    EXPECT_EQ(codes, QStringLiteral("1")) << "the code of the focused department";
    // The instance must be gone once the call returns; a picker left behind would make the next
    // SelectFromTree refuse to open.
    EXPECT_EQ(TFrmFindTree::Instance(), nullptr);
}

TEST(SelectFromTree, AClassificationKindShowsItsOwnCodesAndPicksOne)
{
    ClientFixture f;
    ASSERT_TRUE(f.ok());
    ASSERT_TRUE(f.LogIn());
    seedClassifications(f);

    AnswerModal<TFrmFindTree>([&](TFrmFindTree *picker) {
        auto *tree = picker->findChild<QTreeView *>(QStringLiteral("TreeList"));
        EXPECT_EQ(picker->windowTitle(), QStringLiteral("选择[客户分类]"));
        EXPECT_FALSE(picker->MultiSelect());
        EXPECT_FALSE(picker->findChild<QLabel *>(QStringLiteral("Label2"))->isVisible());
        EXPECT_EQ(treeNames(tree->model()),
                  (QStringList{QStringLiteral("大客户"), QStringLiteral("重点客户"), QStringLiteral("小客户")}));
        // The point is taken once and serves both clicks. The first click makes the node current,
        // and the double click then picks it.
        const QPoint at = tree->visualRect(findNode(tree->model(), QStringLiteral("重点客户"))).center();
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, at);
        QTest::mouseDClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, at);
        EXPECT_FALSE(picker->isVisible()) << "a double click picks";
        // If the double click did not close the picker, it is rejected here so that SelectFromTree
        // returns and the test fails instead of hanging in the dialog.
        if (picker->isVisible())
            picker->reject();
    });
    QString names;
    QString codes;
    EXPECT_TRUE(zelkor::client::SelectFromTree(QStringLiteral("客户分类"), names, codes));
    EXPECT_EQ(names, QStringLiteral("重点客户"));
    EXPECT_EQ(codes, QStringLiteral("0101"));
    // The source table keeps the kind's filter.
    EXPECT_TRUE(DM->dtClientKindList->filter().contains(QStringLiteral("'客户分类'")));
    // Three of the four seeded rows are left; 地区编码 is filtered out of the table itself, not just
    // out of the tree.
    EXPECT_EQ(DM->dtClientKindList->rowCount(), 3);
}

// A long name deep in the tree is shown whole (the tree scrolls sideways),
// and the find box's key P is written in its label.
TEST(SelectFromTree, LongNamesAreShownWholeAndTheFindLabelCarriesItsKey)
{
    ClientFixture f;
    ASSERT_TRUE(f.ok());
    ASSERT_TRUE(f.LogIn());
    seedClassifications(f);
    const QString longName = QStringLiteral("产品资料与合同范本及售后服务说明");
    // The row hangs under '0101', which hangs under '01', so the name sits on the third level,
    // where indentation takes away the most room.
    f.execOnAccount(QStringLiteral("INSERT INTO CLASSIFYINFO (CLASSIFY, CODE, NAME, PYM, PARENTCODE) VALUES "
                                   "('客户分类', '010101', '%1', 'CPZL', '0101')")
                        .arg(longName));
    AnswerModal<TFrmFindTree>([&](TFrmFindTree *picker) {
        auto *tree = picker->findChild<QTreeView *>(QStringLiteral("TreeList"));
        const QModelIndex node = findNode(tree->model(), longName);
        ASSERT_TRUE(node.isValid());
        const QRect shown = tree->visualRect(node);
        // The needed width is computed from the tree's own font and icon size, so the check holds
        // with any font. A column squeezed to the viewport would give a narrower cell and cut the
        // name.
        EXPECT_GE(shown.width(), tree->fontMetrics().horizontalAdvance(longName) + tree->iconSize().width())
            << "name cell " << shown.width();
        EXPECT_EQ(node.data(Qt::ToolTipRole).toString(), longName);

        auto *label = picker->findChild<QLabel *>(QStringLiteral("Label1"));
        ASSERT_NE(label, nullptr);
        // The ampersand makes Alt+P the label's mnemonic, which hands the focus to the label's
        // buddy.
        EXPECT_EQ(label->text(), QStringLiteral("查找(&P)"));
        picker->activateWindow();
        // Mnemonics act only in the active window, so the key press has to wait for the
        // activation.
        EXPECT_TRUE(QTest::qWaitForWindowActive(picker));
        // The picker opens with the focus in the find box. Moving it to the tree first makes the
        // focus check below prove that the shortcut worked.
        tree->setFocus();
        QTest::keyClick(picker, Qt::Key_P, Qt::AltModifier);
        EXPECT_EQ(picker->focusWidget(), picker->findChild<QLineEdit *>(QStringLiteral("CxEdtFind")));
        picker->reject();
    });
    QString names;
    QString codes;
    EXPECT_FALSE(zelkor::client::SelectFromTree(QStringLiteral("客户分类"), names, codes));
}

TEST(SelectFromTree, CancelAndUnknownKindsGiveNoCode)
{
    ClientFixture f;
    ASSERT_TRUE(f.ok());
    ASSERT_TRUE(f.LogIn());
    seedDepartments(f);
    // The second number is the count of nodes the tree should show: all eight departments, or none
    // for a kind with no rows. The unknown kind still opens a picker rather than failing.
    const struct {
        const char *kind;
        int rows;
    } cases[] = {{"部门信息", 8}, {"未知类别", 0}};
    for (const auto &c : cases) {
        // Neither case expects -1, so a handler that did not run cannot pass as an empty tree.
        int shownRows = -1;
        AnswerModal<TFrmFindTree>([&](TFrmFindTree *picker) {
            shownRows = int(treeNames(picker->findChild<QTreeView *>(QStringLiteral("TreeList"))->model()).size());
            if (c.rows == 0) {
                picker->btnSelectClick(); // nothing to pick in an empty tree: the picker stays
                EXPECT_TRUE(picker->isVisible()) << c.kind;
            }
            picker->findChild<QPushButton *>(QStringLiteral("btnCancel"))->click();
        });
        QString names;
        // Cancelling must clear the codes too: a caller that ignores the false result would
        // otherwise keep the old one.
        QString codes = QStringLiteral("stale");
        EXPECT_FALSE(zelkor::client::SelectFromTree(QString::fromUtf8(c.kind), names, codes)) << c.kind;
        EXPECT_EQ(shownRows, c.rows) << c.kind;
        EXPECT_TRUE(codes.isEmpty()) << c.kind;
        // This also guards the loop itself, since a picker still alive would block the one of the
        // next case.
        EXPECT_EQ(TFrmFindTree::Instance(), nullptr) << c.kind;
    }
}

// ---- FillTreeView ----

struct TreeNodeFacts {
    QString name;
    // Counted from 0 at the top level. Together with the depth-first order it fixes the tree's
    // shape, so two trees can be compared as flat lists.
    int depth;
    int image;
    int selectedImage;
};

QList<TreeNodeFacts> treeFacts(const QTreeWidget &tree)
{
    QList<TreeNodeFacts> facts;
    // The iterator's constructor wants a non-const tree; the cast is harmless here because the
    // loop only reads the items.
    for (QTreeWidgetItemIterator it(const_cast<QTreeWidget *>(&tree)); *it; ++it) {
        int depth = 0;
        // Depth is found by climbing to the top: 公司 below the root item has one ancestor and so
        // depth 1, Lab实验室 has three.
        for (QTreeWidgetItem *p = (*it)->parent(); p; p = p->parent())
            ++depth;
        facts.append({(*it)->text(0), depth, (*it)->data(0, zelkor::client::TreeImageRole).toInt(),
                      (*it)->data(0, zelkor::client::TreeSelectedImageRole).toInt()});
    }
    return facts;
}

TEST(FillTreeView, BuildsTheDepartmentTreeWithRecordsAndImagesAndRestoresTheFilter)
{
    ClientFixture f;
    ASSERT_TRUE(f.ok());
    ASSERT_TRUE(f.LogIn());
    seedDepartments(f);
    zelkor::data::MemTable *table = DM->dtDeptInfo;
    table->open();
    // This filter would hide departments 1 and 2. Both are expected in the tree, so FillTreeView
    // has to put the caller's filter aside while it reads and set it again afterwards.
    table->setFilter(QStringLiteral("DEPTID > 2"));
    table->setFiltered(true);

    QTreeWidget tree;
    auto *root = new QTreeWidgetItem(&tree, {QStringLiteral("所有部门")});
    // Filling starts with the children of "0" and hangs them below root. The key and name fields
    // are given in lower case to show that the case of field names does not matter. The true asks
    // for a record on each node, with DEPTNO as its extra value.
    zelkor::client::FillTreeView(&tree, root, table, QStringLiteral("0"), QStringLiteral("deptid"),
                                 QStringLiteral("DEPTPARENT"), QStringLiteral("deptname"), QString(), true,
                                 QStringLiteral("DEPTNO"));
    const QList<TreeNodeFacts> facts = treeFacts(tree);
    // Each entry is name, depth, image and selected image. Nodes right below the root get image 1,
    // deeper ones 2, and the selected image is 3 throughout. Departments 7 and 8 are absent, as no
    // path leads from parent 0 to them.
    const QList<TreeNodeFacts> expected{
        {QStringLiteral("所有部门"), 0, 0, 0}, {QStringLiteral("公司"), 1, 1, 3},     {QStringLiteral("北京分部"), 2, 2, 3},
        {QStringLiteral("上海分部"), 2, 2, 3}, {QStringLiteral("Lab实验室"), 3, 2, 3}, {QStringLiteral("销售部"), 2, 2, 3},
        {QStringLiteral("财务"), 2, 2, 3},
    };
    // ASSERT and not EXPECT, because the loop below indexes both lists with the same counter.
    ASSERT_EQ(facts.size(), expected.size());
    for (int i = 0; i < facts.size(); ++i) {
        EXPECT_EQ(facts[i].name, expected[i].name) << i;
        EXPECT_EQ(facts[i].depth, expected[i].depth) << i;
        // Item 0 is the root the test made itself, so its images are not compared.
        if (i > 0) {
            EXPECT_EQ(facts[i].image, expected[i].image) << i;
            EXPECT_EQ(facts[i].selectedImage, expected[i].selectedImage) << i;
        }
    }
    // The path runs 公司, then its second child 上海分部, then that one's first child Lab实验室.
    const QTreeWidgetItem *lab = root->child(0)->child(1)->child(0);
    const std::optional<zelkor::client::TTreeInfo> info = zelkor::client::TTreeInfo::of(lab);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->key, QStringLiteral("4"));
    EXPECT_EQ(info->parentKey, QStringLiteral("3"));
    EXPECT_EQ(info->name, QStringLiteral("Lab实验室"));
    EXPECT_EQ(info->extra, QStringLiteral("010201"));

    EXPECT_EQ(table->filter(), QStringLiteral("DEPTID > 2")) << "the caller's filter comes back";
    EXPECT_TRUE(table->filtered());
    // Ids 3 to 8 pass the restored filter, the cycle's two departments included, which gives six
    // rows.
    EXPECT_EQ(table->rowCount(), 6);

    // With false the records go but the items stay, so lab is still a valid pointer for the next
    // check. With true, below, the items are deleted as well and lab must not be used any more.
    zelkor::client::FreeTreeNodeData(&tree, false);
    EXPECT_FALSE(zelkor::client::TTreeInfo::of(lab));
    EXPECT_EQ(treeFacts(tree).size(), expected.size());
    zelkor::client::FreeTreeNodeData(&tree, true);
    EXPECT_EQ(tree.topLevelItemCount(), 0);
}

TEST(FillTreeView, TopLevelImagesExtraFilterAndParentCycles)
{
    ClientFixture f;
    ASSERT_TRUE(f.ok());
    ASSERT_TRUE(f.LogIn());
    seedDepartments(f);
    zelkor::data::MemTable *table = DM->dtDeptInfo;
    // Without a root item the filled nodes stand at the top level, so depth and image both start
    // at 0 instead of 1. In the cycle case, 7 has the child 8 and 8 has the child 7; the walk
    // stops there, as 8 would come again below itself.
    const struct {
        const char *name;
        const char *parentValue;
        const char *extraFilter;
        QStringList names;
        QList<int> depths;
        QList<int> images;
    } cases[] = {
        {"top level from the root", "1", "DEPTNAME <> '财务'",
         {QStringLiteral("北京分部"), QStringLiteral("上海分部"), QStringLiteral("Lab实验室"), QStringLiteral("销售部")},
         {0, 0, 1, 0},
         {0, 0, 1, 0}},
        {"a cycle ends where a department would be its own ancestor", "7", "",
         {QStringLiteral("环乙"), QStringLiteral("环甲")},
         {0, 1},
         {0, 1}},
    };
    for (const auto &c : cases) {
        QTreeWidget tree;
        zelkor::client::FillTreeView(&tree, nullptr, table, QString::fromUtf8(c.parentValue), QStringLiteral("DEPTID"),
                                     QStringLiteral("DEPTPARENT"), QStringLiteral("DEPTNAME"),
                                     QString::fromUtf8(c.extraFilter), false);
        QStringList names;
        QList<int> depths;
        QList<int> images;
        for (const TreeNodeFacts &fact : treeFacts(tree)) {
            names.append(fact.name);
            depths.append(fact.depth);
            images.append(fact.image);
        }
        EXPECT_EQ(names, c.names) << c.name;
        EXPECT_EQ(depths, c.depths) << c.name;
        EXPECT_EQ(images, c.images) << c.name;
        // The last argument was false, so the nodes carry text and images but no record.
        EXPECT_FALSE(zelkor::client::TTreeInfo::of(tree.topLevelItem(0))) << c.name << ": no records unless asked";
        EXPECT_FALSE(table->filtered()) << c.name;
        // The extra filter serves only the filling: 财务 was left out of the first tree, yet the
        // table shows all eight rows again afterwards.
        EXPECT_EQ(table->rowCount(), 8) << c.name;
    }
}

// ---- Find window ----

// A grid of five people; "张" matches rows 0, 2 and 4.
struct PeopleGrid {
    // The order of the members matters. The model is built on the table's address and the view
    // uses the model, and destruction runs the other way: view, model, table.
    zelkor::data::MemTable table;
    zelkor::data::MemTableModel model{&table};
    QTableView view;

    PeopleGrid()
    {
        table.setFields({{QStringLiteral("CODE"), zelkor::data::FieldType::Integer, 0, 0},
                         {QStringLiteral("NAME"), zelkor::data::FieldType::Text, 20, 0},
                         {QStringLiteral("SECRET"), zelkor::data::FieldType::Text, 20, 0}});
        const QStringList names{QStringLiteral("张三"), QStringLiteral("李四"), QStringLiteral("张三丰"),
                                QStringLiteral("王五"), QStringLiteral("张小明")};
        for (int i = 0; i < names.size(); ++i) {
            table.insert();
            // Codes run from 1, one ahead of the row number. SECRET is left unset, as its column
            // serves just to be hidden.
            table.setValue(0, i + 1);
            table.setValue(1, names[i]);
            table.post();
        }
        // Captions differ from field names, so the tests can tell what the find window displays
        // (编号, 姓名) from what FieldNames returns (CODE, NAME).
        model.setCaption(QStringLiteral("CODE"), QStringLiteral("编号"));
        model.setCaption(QStringLiteral("NAME"), QStringLiteral("姓名"));
        view.setModel(&model);
        // Hiding must follow setModel, because the view has no column 2 to hide before it has a
        // model.
        view.setColumnHidden(2, true);
        view.show();
    }
};

template <typename W>
W *child(QWidget *parent, const char *name)
{
    return parent->findChild<W *>(QString::fromLatin1(name));
}

void closeFindWindow()
{
    if (TFrmFindRecord *window = TFrmFindRecord::Instance())
        window->close();
    // A deferred delete waits for the event loop, which does not run between two statements of a
    // test. Sending the posted events here finishes the deletion, so no window outlives the grid
    // it points to.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST(TFrmFindRecord, WalksTheMatchesInEachScopeWrappingAroundTheEnd)
{
    PeopleGrid grid;
    // The field name is given in lower case and still has to preset the NAME column. The window is
    // not modal, so the call returns at once and no modal handler is needed.
    zelkor::client::ShowFindRecord(&grid.view, QStringLiteral("name"));
    TFrmFindRecord *window = TFrmFindRecord::Instance();
    ASSERT_TRUE(window);
    EXPECT_TRUE(window->isVisible());
    EXPECT_FALSE(window->isModal());
    EXPECT_TRUE(window->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("查找定位"));
    auto *combo = child<QComboBox>(window, "cbxField");
    EXPECT_EQ(ComboItems(combo), (QStringList{QStringLiteral("编号"), QStringLiteral("姓名")})) << "hidden columns stay out";
    EXPECT_EQ(window->FieldNames(), (QStringList{QStringLiteral("CODE"), QStringLiteral("NAME")}));
    EXPECT_EQ(combo->currentIndex(), 1);
    EXPECT_TRUE(child<QRadioButton>(window, "rbDown")->isChecked());
    child<QLineEdit>(window, "edtValue")->setText(QStringLiteral("张"));

    // Matches are rows 0, 2 and 4. Up from 1 gives 0, then wraps to 4, 2, 0; down from 1 gives 2,
    // 4, then wraps to 0 and 2. rbAll searches from the top each time and so gives 0 twice. Up
    // from 0 skips the starting row, though it matches, and wraps to 4.
    const struct {
        const char *scope;
        int start;
        QList<int> rows;
    } cases[] = {
        {"rbUp", 1, {0, 4, 2, 0}},
        {"rbDown", 1, {2, 4, 0, 2}},
        {"rbAll", 3, {0, 0}},
        {"rbUp", 0, {4, 2}},
    };
    auto *next = child<QPushButton>(window, "btnNext");
    EXPECT_EQ(next->text(), QStringLiteral("下一个 "));
    for (const auto &c : cases) {
        child<QRadioButton>(window, c.scope)->setChecked(true);
        // Each case sets its own start, since the clicks of the case before have moved the current
        // row.
        grid.view.setCurrentIndex(grid.model.index(c.start, 1));
        QList<int> rows;
        for (qsizetype i = 0; i < c.rows.size(); ++i) {
            next->click();
            rows.append(grid.view.currentIndex().row());
        }
        EXPECT_EQ(rows, c.rows) << c.scope << " from " << c.start;
    }

    // No match: the current row stays and the notice says so.
    grid.view.setCurrentIndex(grid.model.index(3, 1));
    // None of the five names contains this text, so the search has to go round the whole grid and
    // give up.
    child<QLineEdit>(window, "edtValue")->setText(QStringLiteral("赵"));
    EXPECT_FALSE(window->DoFind());
    EXPECT_EQ(grid.view.currentIndex().row(), 3);
    EXPECT_TRUE(NoticeShown(QStringLiteral("未查找到相应的记录！")));

    // The first column is preset without a field name; the window is the same one.
    PeopleGrid other;
    // An empty field name presets column 0, whereas a name that matches no column leaves the
    // choice empty, as the next test shows. The open window is handed the new grid instead of a
    // second window being made.
    zelkor::client::ShowFindRecord(&other.view, QString());
    EXPECT_EQ(TFrmFindRecord::Instance(), window);
    EXPECT_EQ(combo->currentIndex(), 0);
    EXPECT_EQ(window->GridView(), &other.view);

    child<QPushButton>(window, "btnCancel")->click();
    // Without this the closed window would still wait for its deferred delete, and the check below
    // would depend on the event loop.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(TFrmFindRecord::Instance(), nullptr);
}

TEST(TFrmFindRecord, AMissingColumnOrTextIsAskedFor)
{
    PeopleGrid grid;
    zelkor::client::ShowFindRecord(&grid.view, QStringLiteral("NOSUCH"));
    TFrmFindRecord *window = TFrmFindRecord::Instance();
    ASSERT_TRUE(window);
    auto *combo = child<QComboBox>(window, "cbxField");
    auto *value = child<QLineEdit>(window, "edtValue");
    EXPECT_EQ(combo->currentIndex(), -1);
    // Each case names the message and the control that should get the focus, which is the one the
    // user has to correct. The two blanks show that whitespace alone counts as no text.
    const struct {
        const char *name;
        int column;
        const char *text;
        const char *message;
        QWidget *focus;
    } cases[] = {
        {"no column", -1, "张", "您没有选择要查找的数据项！", combo},
        {"blank text", 1, "  ", "请先输入查找内容！", value},
    };
    for (const auto &c : cases) {
        combo->setCurrentIndex(c.column);
        value->setText(QString::fromUtf8(c.text));
        // Row 3 is 王五, which does not match 张. A search that ran in spite of the missing input
        // would leave this row, so an unchanged row proves that none did.
        grid.view.setCurrentIndex(grid.model.index(3, 1));
        QString text;
        AnswerModal<QMessageBox>([&](QMessageBox *box) {
            // The text is copied while the box is open; afterwards the pointer may no longer be
            // used.
            text = box->text();
            box->button(QMessageBox::Ok)->click();
        });
        child<QPushButton>(window, "btnFind")->click();
        EXPECT_EQ(text, QString::fromUtf8(c.message)) << c.name;
        EXPECT_EQ(window->focusWidget(), c.focus) << c.name;
        EXPECT_EQ(grid.view.currentIndex().row(), 3) << c.name;
    }
    closeFindWindow();

    // The previous window was closed first, so Instance can only report one made by this call. No
    // posted events are sent before the check, so the window has to be gone already when the call
    // returns.
    zelkor::client::ShowFindRecord(nullptr, QString());
    EXPECT_EQ(TFrmFindRecord::Instance(), nullptr) << "a window that cannot be set up is freed";
}

// ---- One-value prompt ----

TEST(TFrmAddValue, DigitsOnlyDiscardsEveryOtherTypedCharacter)
{
    // Keys and imeText enter by two routes, and the digit rule must hold on both. "1a2-3 b" leaves
    // 123 and 四五 adds nothing, while the 7 in the second case is accepted and gives 427. Without
    // the rule everything stays.
    const struct {
        bool digitsOnly;
        const char *keys;
        const char *imeText;
        const char *expected;
    } cases[] = {
        {true, "1a2-3 b", "四五", "123"},
        {true, "42", "7", "427"},
        {false, "a1", "四", "a1四"},
    };
    for (const auto &c : cases) {
        zelkor::client::TFrmAddValue dialog;
        dialog.setDigitsOnly(c.digitsOnly);
        dialog.setPrompt(QStringLiteral("请输入号码"));
        dialog.show();
        auto *edit = child<QLineEdit>(&dialog, "edtValue");
        QTest::keyClicks(edit, QString::fromLatin1(c.keys));
        TypeText(edit, QString::fromUtf8(c.imeText));
        EXPECT_EQ(dialog.value(), QString::fromUtf8(c.expected)) << c.keys;
        // Backspace is a key that is no digit, so a filter that dropped all other keys would
        // disable it. Here 123 must become 12.
        QTest::keyClick(edit, Qt::Key_Backspace);
        EXPECT_EQ(dialog.value(), QString::fromUtf8(c.expected).chopped(1)) << c.keys << ": Backspace still acts";
    }
}

TEST(TFrmAddValue, ShowsThePromptAndRefusesABlankValue)
{
    zelkor::client::TFrmAddValue dialog;
    // Title and label are read before setPrompt to fix the defaults. Afterwards the prompt becomes
    // the title as it stands, and the label with a full-width colon added.
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("数据类别"));
    EXPECT_EQ(child<QLabel>(&dialog, "lbCaption")->text(), QStringLiteral("请输入数据："));
    dialog.setPrompt(QStringLiteral("请输入打印模板名称"));
    dialog.setValue(QStringLiteral("   "));
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("请输入打印模板名称"));
    EXPECT_EQ(child<QLabel>(&dialog, "lbCaption")->text(), QStringLiteral("请输入打印模板名称："));
    EXPECT_EQ(dialog.focusWidget(), child<QLineEdit>(&dialog, "edtValue"));
    auto *ok = child<QPushButton>(&dialog, "btnOK");
    EXPECT_EQ(ok->text(), QStringLiteral("确定(&S)"));
    EXPECT_EQ(child<QPushButton>(&dialog, "btnCancel")->text(), QStringLiteral("取消(&C)"));

    QString text;
    // The box opens inside the click on OK and blocks it, so its answer must be prepared first.
    AnswerModal<QMessageBox>([&](QMessageBox *box) {
        text = box->text();
        box->button(QMessageBox::Ok)->click();
    });
    ok->click();
    // The message is the prompt itself, without the colon the label adds.
    EXPECT_EQ(text, QStringLiteral("请输入打印模板名称"));
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_NE(dialog.result(), QDialog::Accepted);

    dialog.setValue(QStringLiteral(" 月报 "));
    ok->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_FALSE(dialog.isVisible());
    // Blanks are ignored only when deciding whether something was entered; the value comes back
    // untrimmed, and a caller that wants it trimmed must do that itself.
    EXPECT_EQ(dialog.value(), QStringLiteral(" 月报 "));
}

// ---- Data-dictionary window ----

TEST(ShowDataDictInfo, RunsTheRegisteredWindowOnceAndSaysWhenItIsMissing)
{
    const QString className = QStringLiteral("TFrmDataDictInfo");
    // Removes any registration made elsewhere in the program, so that the first call surely meets
    // a missing window.
    zelkor::client::FormRegistry::Unregister(className);
    QString text;
    AnswerModal<QMessageBox>([&](QMessageBox *box) {
        text = box->text();
        box->button(QMessageBox::Ok)->click();
    });
    zelkor::client::ShowDataDictInfo(QStringLiteral("客户来源"));
    EXPECT_EQ(text, zelkor::client::FormRegistry::NotAvailableText(QStringLiteral("数据资料维护")));

    QStringList kinds;
    // The registered function holds references to locals of this test, so it has to be
    // unregistered before the test ends.
    zelkor::client::FormRegistry::RegisterModal(className, [&](QWidget *owner, const zelkor::client::WindowRequest &request) {
        EXPECT_EQ(owner, nullptr);
        kinds.append(request.kind);
        // Opening it again while it runs does nothing.
        zelkor::client::ShowDataDictInfo(QStringLiteral("行业分类"));
        return int(QDialog::Accepted);
    });
    zelkor::client::ShowDataDictInfo(QStringLiteral("客户来源"));
    // The second call runs because the block on reopening ends when the window returns; were it
    // kept, 客户级别 would be missing from the list.
    zelkor::client::ShowDataDictInfo(QStringLiteral("客户级别"));
    zelkor::client::FormRegistry::Unregister(className);
    EXPECT_EQ(kinds, (QStringList{QStringLiteral("客户来源"), QStringLiteral("客户级别")}));
}

} // namespace pickersandfind_test
