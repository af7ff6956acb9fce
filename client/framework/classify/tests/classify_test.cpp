// The classification tree window and its row editor against the real server:
// the tree of one kind, numbering of new codes, editing, deleting, rights,
// the entry and exit log rows and the registration of kind windows.
#include "client/framework/testing/clientfixture.h"
#include "client/framework/testing/modaldriver.h"
#include "client/framework/testing/uitesting.h"

#include "client/framework/classify/classifytabs.h"
#include "client/framework/registry/formregistry.h"
#include "client/framework/data/globals.h"
#include "client/framework/data/remotehelpers.h"
#include "client/framework/data/tdm.h"
#include "client/framework/classify/tzkrclassifyinfo.h"
#include "client/framework/classify/tzkrclassifylist.h"
#include "platform/data/memtable.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>
#include <QTreeWidget>

#include <functional>
#include <memory>
#include <ostream>
#include <string>

namespace classify_test {

using zelkor::client::DM;
using zelkor::client::TZKRClassifyInfo;
using zelkor::client::TZKRClassifyList;
using zelkor::client::testing::ClientFixture;
using zelkor::client::testing::NoRightBox;
using zelkor::client::testing::NoticeShown;

// Drives the classification list and its row editor through their actions and compares what the
// tree shows with what the database holds. A test starts a ClientFixture, logs in, seeds its rows
// and then opens the list. The editor is modal, so a ClassifyModalDriver has to exist before the
// action that opens it; its callback plays the user, and it gathers the windows, warnings and
// questions that appeared. storedRows and logNotes read through tables of their own, so a change
// that stayed in the list's table does not pass as saved.
const QString kRegion = QStringLiteral("地区编码");

using ClassifyModalDriver = zelkor::client::testing::ModalDriver<TZKRClassifyInfo>;

// Writes rows straight into the account's database, past the window's numbering and checks. The
// name comes from the code (001 is called 名001), the pinyin code is a fixed M, and an empty parent
// makes a top-level row.
void seedRows(ClientFixture &f, const QString &kind, const QList<std::pair<QString, QString>> &codesAndParents)
{
    for (const auto &[code, parent] : codesAndParents)
        f.execOnAccount(QStringLiteral("INSERT INTO CLASSIFYINFO (CLASSIFY, CODE, NAME, PYM, PARENTCODE) VALUES ('%1', "
                                       "'%2', '名%2', 'M', '%3')")
                            .arg(kind, code, parent));
}

// The named rows of a kind as "CODE:NAME:PYM:PARENTCODE", by code, read from the server.
QStringList storedRows(const QString &kind)
{
    // A new table filled by its own query sees what the server stores, without the pending edits
    // of the table the windows share.
    zelkor::data::MemTable table;
    table.setDataSource(&DM->DADataAdapter());
    EXPECT_TRUE(zelkor::client::OpenTableBySQL(
        QStringLiteral("SELECT CODE, NAME, PYM, PARENTCODE FROM CLASSIFYINFO WHERE CLASSIFY = '%1' ORDER BY CODE").arg(kind),
        &table));
    QStringList rows;
    // The columns are read by position, so this order has to match the SELECT list above.
    for (int r = 0; r < table.rowCount(); ++r)
        rows << QStringLiteral("%1:%2:%3:%4").arg(table.value(r, 0).toString(), table.value(r, 1).toString(),
                                                  table.value(r, 2).toString(), table.value(r, 3).toString());
    return rows;
}

// The notes of the whole operation log, oldest first. Callers filter them by the name of the kind,
// so rows logged for other reasons do not disturb the comparison.
QStringList logNotes()
{
    zelkor::data::MemTable table;
    table.setDataSource(&DM->DADataAdapter());
    EXPECT_TRUE(zelkor::client::OpenTableBySQL(QStringLiteral("SELECT OPERNOTE FROM OPERLOGINFO ORDER BY LOGID"), &table));
    QStringList notes;
    for (int r = 0; r < table.rowCount(); ++r)
        notes << table.value(r, 0).toString();
    return notes;
}

std::unique_ptr<TZKRClassifyList> openList(const QString &kind = kRegion)
{
    auto list = std::make_unique<TZKRClassifyList>();
    // With this attribute set, close() would delete a window that the unique_ptr owns as well.
    // Turned off, a test may close the list and still look at it.
    list->setAttribute(Qt::WA_DeleteOnClose, false);
    list->SetClassify(kind, zelkor::client::ClassifyTableOfKind(kind));
    return list;
}

// Moves the cursor of the list's table instead of clicking a node, and the actions then work on
// that row. A failed ASSERT returns from this helper alone: the test is marked as failed but runs
// on.
void selectCode(TZKRClassifyList &list, const QString &code)
{
    ASSERT_TRUE(list.Table()->locate({QStringLiteral("CODE")}, {code})) << code.toStdString();
}

// Node codes of the tree, depth first, children indented by "-".
QStringList treeCodes(const QTreeWidget *tree)
{
    QStringList codes;
    // A std::function, because the lambda has to call itself for the children. 001 with the child
    // 001001 gives "001", "-001001".
    std::function<void(QTreeWidgetItem *, const QString &)> walk = [&](QTreeWidgetItem *item, const QString &indent) {
        codes << indent + item->text(0);
        for (int i = 0; i < item->childCount(); ++i)
            walk(item->child(i), indent + QLatin1Char('-'));
    };
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        walk(tree->topLevelItem(i), QString());
    return codes;
}

QTreeWidgetItem *nodeOf(const QTreeWidget *tree, const QString &code)
{
    // The exact match keeps 001 from hitting 001001 too, and the recursive flag reaches nodes
    // below the top level. Without a hit the result is null.
    const auto hits = tree->findItems(code, Qt::MatchExactly | Qt::MatchRecursive, 0);
    return hits.value(0);
}

TEST(ClassifyList, ShowsTheTreeOfItsKindAndLogsEntryAndExit)
{
    ClientFixture f;
    ASSERT_TRUE(f.ok());
    ASSERT_TRUE(f.LogIn());
    seedRows(f, kRegion, {{"001", ""}, {"001001", "001"}, {"001002", "001"}, {"002", ""}});
    // Shares the code 001 with the region rows but has 003 of its own, so a tree that mixed the
    // kinds would show it.
    seedRows(f, QStringLiteral("客户分类"), {{"001", ""}, {"003", ""}});

    zelkor::client::RegisterClassifyTab(QStringLiteral("TFrmRegionList"), kRegion);
    zelkor::client::WindowRequest request;
    request.kind = kRegion;
    request.table = DM->dtRegionList;
    std::unique_ptr<QWidget> widget(zelkor::client::FormRegistry::CreateTab(QStringLiteral("TFrmRegionList"), request));
    // A typed view of the same object; widget remains the owner.
    auto *list = qobject_cast<TZKRClassifyList *>(widget.get());
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->objectName(), QStringLiteral("TFrmRegionList"));
    EXPECT_EQ(list->windowTitle(), kRegion);
    EXPECT_EQ(list->Table(), DM->dtRegionList);
    EXPECT_EQ(treeCodes(list->cxDBTreeList1),
              (QStringList{"001", "-001001", "-001002", "002"}));
    EXPECT_FALSE(nodeOf(list->cxDBTreeList1, QStringLiteral("001"))->isExpanded());
    EXPECT_EQ(list->cxDBTreeList1->headerItem()->text(1), QStringLiteral("名称"));
    EXPECT_TRUE(list->cxDBTreeList1->isColumnHidden(9));
    // 001 has children and expects image 0, the leaf 001001 expects image 2.
    EXPECT_EQ(list->cxDBTreeList1GetNodeImageIndex(nodeOf(list->cxDBTreeList1, QStringLiteral("001"))), 0);
    EXPECT_EQ(list->cxDBTreeList1GetNodeImageIndex(nodeOf(list->cxDBTreeList1, QStringLiteral("001001"))), 2);
    // Opening has logged the entry, and the exit must not be there before the window closes.
    EXPECT_EQ(logNotes().filter(QStringLiteral("地区编码")), QStringList{QStringLiteral("进入地区编码")});

    list->tbExpandClick();
    EXPECT_TRUE(nodeOf(list->cxDBTreeList1, QStringLiteral("001"))->isExpanded());
    // The window is closed and then destroyed, yet the log must hold a single exit note.
    list->close();
    widget.reset();
    EXPECT_EQ(logNotes().filter(QStringLiteral("地区编码")),
              (QStringList{QStringLiteral("进入地区编码"), QStringLiteral("退出地区编码")}));

    // Without a kind in the request the registered kind and its cached table serve.
    zelkor::client::RegisterClassifyTab(QStringLiteral("TFrmClientKindList"), QStringLiteral("客户分类"));
    // Called without a request, so its kind is empty and its table null, and both defaults of the
    // registration come into play.
    std::unique_ptr<QWidget> kinds(zelkor::client::FormRegistry::CreateTab(QStringLiteral("TFrmClientKindList")));
    auto *kindList = qobject_cast<TZKRClassifyList *>(kinds.get());
    ASSERT_NE(kindList, nullptr);
    EXPECT_EQ(kindList->Table(), DM->dtClientKindList);
    EXPECT_EQ(treeCodes(kindList->cxDBTreeList1), (QStringList{"001", "003"}));
    // The registry is reached through static calls and outlives the test, so the names are taken
    // out again for the tests that follow.
    zelkor::client::FormRegistry::Unregister(QStringLiteral("TFrmRegionList"));
    zelkor::client::FormRegistry::Unregister(QStringLiteral("TFrmClientKindList"));
}

// The 名称 column fits the longest name of the kind; each node's name is its tooltip too.
TEST(ClassifyList, TheNameColumnShowsLongNamesWhole)
{
    ClientFixture f;
    ASSERT_TRUE(f.ok());
    ASSERT_TRUE(f.LogIn());
    const QString longName = QStringLiteral("产品资料与合同范本及售后服务说明");
    seedRows(f, kRegion, {{"001", ""}, {"001001", "001"}});
    // seedRows derives names from codes, so the long name has to be set afterwards, still before
    // the list is opened.
    f.execOnAccount(QStringLiteral("UPDATE CLASSIFYINFO SET NAME = '%1' WHERE CLASSIFY = '%2' AND CODE = '001001'")
                        .arg(longName, kRegion));
    auto list = openList();
    list->resize(1024, 600);
    list->show();
    // The long name belongs to a child node, which has no visible cell until its parent is
    // expanded.
    list->tbExpandClick();
    QTreeWidgetItem *node = nodeOf(list->cxDBTreeList1, QStringLiteral("001001"));
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->text(1), longName);
    const QRect cell = list->cxDBTreeList1->visualItemRect(node);
    const int nameWidth = list->cxDBTreeList1->columnWidth(1);
    // Measured with the tree's own font, so the check holds whatever font the machine has; the
    // column must be at least 6 pixels wider than the text.
    EXPECT_GE(nameWidth, list->cxDBTreeList1->fontMetrics().horizontalAdvance(longName) + 6) << "cell " << cell.height();
    EXPECT_EQ(node->toolTip(1), longName);
    list->close();
}

// One numbering case: the rows present, the row selected, whether a child or a sibling is added,
// and the expected outcome. The name also becomes the name of the test instance.
struct AddCase {
    const char *name;
    QList<std::pair<QString, QString>> seed;
    QString selected;  // empty: nothing selected
    bool child;
    QString expectedCode;  // empty: refused
    // The parent as the editor shows it, by name and not by code; empty at the top level.
    QString expectedParentName;
};

// gtest finds this overload by the argument's type and prints the name of the case; without it a
// failure would show the raw bytes of the struct.
void PrintTo(const AddCase &c, std::ostream *os)
{
    *os << c.name;
}

class NewRows : public ::testing::TestWithParam<AddCase>
{
};

// Runs once for each AddCase. It adds a row through the editor and then checks either the new code
// in the database and the tree, or that a used-up level is refused and nothing is stored.
TEST_P(NewRows, TakeTheNextSerialAfterTheLargestSibling)
{
    const AddCase &c = GetParam();
    ClientFixture f;
    ASSERT_TRUE(f.ok());
    ASSERT_TRUE(f.LogIn());
    seedRows(f, kRegion, c.seed);
    auto list = openList();
    if (!c.selected.isEmpty())
        selectCode(*list, c.selected);
    // Taken before the editor opens, so a refused save can be shown to leave the stored rows as
    // they were.
    const QStringList before = storedRows(kRegion);

    bool stayedOpen = false;
    QString parentShown;
    // Runs while the action below is still waiting for the modal editor to end. The editor can be
    // examined only in here; what is needed later is carried out in the captured variables.
    ClassifyModalDriver driver([&](TZKRClassifyInfo *editor) {
        EXPECT_EQ(editor->windowTitle(), QStringLiteral("地区编码信息"));
        EXPECT_EQ(editor->Mode(), TZKRClassifyInfo::ModeAdd);
        parentShown = editor->cxPrtCode->text();
        editor->cxName->setText(QStringLiteral("测试地区"));
        // Typing the name has already filled in the pinyin initials: 测试地区 gives CSDQ.
        EXPECT_EQ(editor->cxPYM->text(), QStringLiteral("CSDQ"));
        editor->tbSave->trigger();
        // A successful save closes the editor, so one that is still visible means the save was
        // refused.
        stayedOpen = editor->isVisible();
        if (stayedOpen)
            editor->close();  // the question is answered Yes: the row is dropped
    });
    (c.child ? list->tbAddSub : list->tbAdd)->trigger();
    EXPECT_EQ(driver.windows, 1);
    EXPECT_EQ(parentShown, c.expectedParentName);
    // A child's parent is the selected row. A sibling shares the parent of the row at the table's
    // cursor, so adding beside 001001 expects 001.
    const QString parent = c.child ? c.selected : (c.selected.isEmpty() ? QString() : list->Table()->value(QStringLiteral("PARENTCODE")).toString());
    if (c.expectedCode.isEmpty()) {
        EXPECT_TRUE(stayedOpen);
        EXPECT_EQ(driver.warnings, QStringList{QStringLiteral("当前级别的编码已用完，无法再增加！")});
        EXPECT_EQ(storedRows(kRegion), before);
        // Closing the editor must also remove the new row from the shared table; left pending
        // there, it could go out with a later save.
        EXPECT_FALSE(list->Table()->hasPendingChanges());
        return;
    }
    EXPECT_FALSE(stayedOpen);
    EXPECT_TRUE(driver.warnings.isEmpty()) << driver.warnings.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(NoticeShown(QStringLiteral("保存成功！")));
    const QStringList rows = storedRows(kRegion);
    // The colons tie the match to the whole NAME field, and a count of one shows that the row was
    // not saved twice.
    EXPECT_EQ(rows.filter(QStringLiteral(":测试地区:")).size(), 1);
    EXPECT_TRUE(rows.filter(QStringLiteral(":测试地区:")).value(0).startsWith(c.expectedCode + QLatin1Char(':')))
        << rows.join(QLatin1Char('|')).toStdString();
    // The list shows the new row at once, under its parent.
    QTreeWidgetItem *node = nodeOf(list->cxDBTreeList1, c.expectedCode);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->text(1), QStringLiteral("测试地区"));
    EXPECT_EQ(node->parent() ? node->parent()->text(0) : QString(), parent);
}

// The next code follows the largest sibling, not the selected row or the number of rows: 001, 009
// and 002 give 010 even with 002 selected. Each level adds three digits, so the first child of
// 002001 is 002001001. After 999 the level counts as full, even where lower numbers such as 002
// are still free.
INSTANTIATE_TEST_SUITE_P(
    ClassifyList, NewRows,
    ::testing::Values(AddCase{"FirstTopLevel", {}, "", false, "001", ""},
                      AddCase{"SiblingOf001", {{"001", ""}}, "001", false, "002", ""},
                      AddCase{"FirstChild", {{"001", ""}}, "001", true, "001001", "名001"},
                      AddCase{"NextChild", {{"001", ""}, {"001001", "001"}}, "001001", false, "001002", "名001"},
                      AddCase{"After009Comes010", {{"001", ""}, {"009", ""}, {"002", ""}}, "002", false, "010", ""},
                      AddCase{"ChildOfAChild", {{"002", ""}, {"002001", "002"}}, "002001", true, "002001001", "名002001"},
                      AddCase{"NoChildAfter999", {{"001", ""}, {"001999", "001"}}, "001999", false, "", "名001"},
                      AddCase{"NoTopLevelAfter999", {{"001", ""}, {"999", ""}}, "001", false, "", ""}),
    [](const ::testing::TestParamInfo<AddCase> &info) { return std::string(info.param.name); });

TEST(ClassifyInfo, ContinuingAddsSiblingsOneAfterAnother)
{
    ClientFixture f;
    ASSERT_TRUE(f.ok());
    ASSERT_TRUE(f.LogIn());
    seedRows(f, kRegion, {{"001", ""}});
    auto list = openList();
    selectCode(*list, QStringLiteral("001"));
    ClassifyModalDriver driver([&](TZKRClassifyInfo *editor) {
        editor->cxName->setText(QStringLiteral("甲"));
        // The editor's own add action saves the row and starts another in the same window, under
        // the same parent.
        editor->tbAdd->trigger();
        // The code stays empty until the save assigns it, so the second row is numbered after the
        // first is stored: 001001, then 001002.
        EXPECT_TRUE(editor->cxCode->text().isEmpty()) << "a fresh row after the save";
        EXPECT_EQ(editor->cxPrtCode->text(), QStringLiteral("名001"));
        editor->cxName->setText(QStringLiteral("乙"));
        editor->tbSave->trigger();
    });
    list->tbAddSub->trigger();
    EXPECT_EQ(storedRows(kRegion),
              (QStringList{"001:名001:M:", "001001:甲:J:001", "001002:乙:Y:001"}));
}

TEST(ClassifyInfo, EditingKeepsTheCodeAndPinyinFollowsTheName)
{
    ClientFixture f;
    ASSERT_TRUE(f.ok());
    ASSERT_TRUE(f.LogIn());
    seedRows(f, kRegion, {{"001", ""}, {"002", ""}});
    auto list = openList();
    selectCode(*list, QStringLiteral("002"));
    QStringList warningsWhileOpen;
    // The callback needs the driver's warnings but is itself an argument of the driver's
    // constructor. It therefore goes through this pointer, which is set before the action opens
    // the editor.
    ClassifyModalDriver *d = nullptr;
    ClassifyModalDriver driver([&](TZKRClassifyInfo *editor) {
        EXPECT_EQ(editor->Mode(), TZKRClassifyInfo::ModeEdit);
        EXPECT_EQ(editor->cxCode->text(), QStringLiteral("002"));
        EXPECT_TRUE(editor->cxCode->isReadOnly());
        // An empty name is refused and the editor stays open.
        editor->cxName->setText(QStringLiteral("  "));
        editor->tbSave->trigger();
        EXPECT_TRUE(editor->isVisible());
        // Copied at this point, so the later comparison covers the refused empty name alone and no
        // warning from the steps after it.
        warningsWhileOpen = d->warnings;
        // Moving away from an unsaved row is refused.
        editor->tbPrior->trigger();
        EXPECT_TRUE(NoticeShown(QStringLiteral("当前记录数据还没有保存，请先保存当前记录后再查看上一条记录！")));
        EXPECT_EQ(editor->cxCode->text(), QStringLiteral("002"));
        // Closing with unsaved changes asks; No keeps the editor open.
        editor->close();
        EXPECT_TRUE(editor->isVisible());
        editor->cxName->setText(QStringLiteral("西北"));
        EXPECT_EQ(editor->cxPYM->text(), QStringLiteral("XB"));
        editor->tbSave->trigger();
    });
    d = &driver;
    // Answers No to the close question, so the editor stays open and the callback can go on to
    // save a proper name.
    driver.answerYes = false;
    list->tbEdtClick();
    EXPECT_EQ(warningsWhileOpen, QStringList{QStringLiteral("名称 不能为空！")});
    EXPECT_EQ(driver.questions, QStringList{QStringLiteral("当前信息还未保存，关闭窗口后数据不被保存，是否继续？")});
    // The blank name was never stored, the code is still 002, and the pinyin code changed from M
    // to XB along with the name.
    EXPECT_EQ(storedRows(kRegion), (QStringList{"001:名001:M:", "002:西北:XB:"}));
    EXPECT_EQ(nodeOf(list->cxDBTreeList1, QStringLiteral("002"))->text(1), QStringLiteral("西北"));
}

TEST(ClassifyInfo, ViewingIsReadOnlyAndWalksTheRows)
{
    ClientFixture f;
    ASSERT_TRUE(f.ok());
    ASSERT_TRUE(f.LogIn());
    seedRows(f, kRegion, {{"001", ""}, {"001001", "001"}});
    auto list = openList();
    selectCode(*list, QStringLiteral("001"));
    ClassifyModalDriver driver([&](TZKRClassifyInfo *editor) {
        EXPECT_EQ(editor->Mode(), TZKRClassifyInfo::ModeView);
        EXPECT_FALSE(editor->tbSave->isVisible());
        EXPECT_FALSE(editor->tbAdd->isVisible());
        EXPECT_TRUE(editor->cxName->isReadOnly());
        // Next walks the table's rows and not just the siblings: from 001 it goes down to the
        // child 001001.
        editor->tbNext->trigger();
        EXPECT_EQ(editor->cxCode->text(), QStringLiteral("001001"));
        EXPECT_EQ(editor->cxPrtCode->text(), QStringLiteral("名001"));
        editor->tbNext->trigger();  // at the end nothing happens
        // Code() is compared as well, so the editor's row and not just its text box has stayed at
        // the last one.
        EXPECT_EQ(editor->Code(), QStringLiteral("001001"));
        editor->tbPrior->trigger();
        EXPECT_EQ(editor->cxName->text(), QStringLiteral("名001"));
        editor->tbClose->trigger();
    });
    list->tbViewClick();
    EXPECT_EQ(driver.windows, 1);
    // Walking the rows in view mode must not mark any as changed, or closing would ask about
    // unsaved data.
    EXPECT_TRUE(driver.questions.isEmpty());
    EXPECT_EQ(storedRows(kRegion), (QStringList{"001:名001:M:", "001001:名001001:M:001"}));
}

TEST(ClassifyList, DeletingRefusesAParentAndAsksBeforeALeaf)
{
    ClientFixture f;
    ASSERT_TRUE(f.ok());
    ASSERT_TRUE(f.LogIn());
    seedRows(f, kRegion, {{"001", ""}, {"001001", "001"}, {"002", ""}});
    auto list = openList();

    // Has no callback because no editor is expected; it is here to answer and record the message
    // boxes.
    ClassifyModalDriver driver;
    selectCode(*list, QStringLiteral("001"));
    list->tbDel->trigger();
    EXPECT_TRUE(NoticeShown(QStringLiteral("当前数据含有下级信息，请先进行删除子信息操作！")));
    // The refusal comes before the question: the user is not asked about a deletion that cannot
    // happen.
    EXPECT_TRUE(driver.questions.isEmpty());

    selectCode(*list, QStringLiteral("002"));
    // Answers No first, to show that the row survives until the question is confirmed.
    driver.answerYes = false;
    list->tbDel->trigger();
    EXPECT_EQ(driver.questions, QStringList{QStringLiteral("您确定要删除当前记录吗？")});
    EXPECT_EQ(storedRows(kRegion).size(), 3);

    driver.answerYes = true;
    // The row is not selected again, so the refused deletion must have left the cursor on 002.
    list->tbDel->trigger();
    EXPECT_TRUE(NoticeShown(QStringLiteral("删除成功！")));
    EXPECT_EQ(storedRows(kRegion), (QStringList{"001:名001:M:", "001001:名001001:M:001"}));
    EXPECT_EQ(treeCodes(list->cxDBTreeList1), (QStringList{"001", "-001001"}));
    EXPECT_TRUE(driver.warnings.isEmpty());
}

TEST(ClassifyList, EmptyTreeGivesTheNoticeOfEachAction)
{
    ClientFixture f;
    ASSERT_TRUE(f.ok());
    ASSERT_TRUE(f.LogIn());
    // Nothing is seeded for this kind, so the three actions find no current row.
    auto list = openList(QStringLiteral("建议类别"));
    EXPECT_EQ(list->Table(), DM->dtSuggType);
    ClassifyModalDriver driver;
    const std::pair<QAction *, QString> cases[] = {
        {list->tbEdt, QStringLiteral("列表中无有效记录，无法执行修改操作！")},
        {list->tbView, QStringLiteral("列表中无有效记录，无法查看数据详情！")},
        {list->tbDel, QStringLiteral("列表中无有效记录，无法执行删除操作！")},
    };
    for (const auto &[action, notice] : cases) {
        action->trigger();
        EXPECT_TRUE(NoticeShown(notice)) << notice.toStdString();
    }
    // The notices take the place of the editor and of warning boxes, so neither may have appeared.
    EXPECT_EQ(driver.windows, 0);
    EXPECT_TRUE(driver.warnings.isEmpty());
}

TEST(ClassifyList, EachGatedActionRefusesAnOperatorWithoutItsRight)
{
    ClientFixture f;
    ASSERT_TRUE(f.ok());
    // Operator 2 has none of the gated rights until one is granted below, unlike the login used in
    // the other tests, whose actions go through.
    ASSERT_TRUE(f.LogIn(2, QStringLiteral("secret")));
    seedRows(f, kRegion, {{"001", ""}});
    auto list = openList();
    // With a row selected, a refusal comes from the missing right and not from the notice for an
    // empty list.
    selectCode(*list, QStringLiteral("001"));
    // Closes any editor that opens, so that an action wrongly let through fails the window count
    // and does not leave the test waiting in a modal window.
    ClassifyModalDriver driver([](TZKRClassifyInfo *editor) { editor->tbClose->trigger(); });
    const struct {
        QAction *action;
        const char *right;
        const char *name;
    } gated[] = {{list->tbAdd, "9001", "新增"}, {list->tbAddSub, "9001", "新增"}, {list->tbEdt, "9002", "修改"},
                 {list->tbDel, "9003", "删除"}};
    for (const auto &[action, right, name] : gated) {
        SCOPED_TRACE(right);
        // The driver collects warnings over its whole life; cleared here, the list holds just the
        // box of the action at hand. Both ways of adding ask for the same right, 9001.
        driver.warnings.clear();
        action->trigger();
        EXPECT_EQ(driver.warnings, QStringList{NoRightBox(QLatin1String(right), QString::fromUtf8(name))});
        EXPECT_EQ(driver.windows, 0);
    }
    EXPECT_TRUE(driver.questions.isEmpty());
    // The one row is still there, so the refused delete did nothing beyond showing its box.
    EXPECT_EQ(storedRows(kRegion).size(), 1);

    // Granted, the same action opens the editor; viewing needs no right.
    f.execOnAccount(QStringLiteral("INSERT INTO OPERRIGHT (OPERID, RIGHTCODE) VALUES (2, '9002')"));
    // The right was added to the database while the operator was logged in, and it has to count at
    // the next click without a new login.
    list->tbEdt->trigger();
    EXPECT_EQ(driver.windows, 1);
    list->tbView->trigger();
    // The count runs on from the edit above, so 2 means that viewing opened one more window.
    EXPECT_EQ(driver.windows, 2);
}

TEST(ClassifyInfo, AFailedSaveKeepsTheInputInTheOpenEditor)
{
    ClientFixture f;
    ASSERT_TRUE(f.ok());
    ASSERT_TRUE(f.LogIn());
    seedRows(f, kRegion, {{"001", ""}});
    auto list = openList();
    selectCode(*list, QStringLiteral("001"));

    // Filled in by the callback while the editor is open; after the action returns, the editor's
    // state can no longer be read.
    bool stayedOpen = false;
    QString keptName;
    bool pendingKept = false;
    ClassifyModalDriver driver([&](TZKRClassifyInfo *editor) {
        editor->cxName->setText(QStringLiteral("保存失败的地区"));
        // The server goes away between typing and saving.
        f.server().core().stopPorts();
        // The input itself is valid, so the stopped server is what makes this save fail.
        editor->tbSave->trigger();
        stayedOpen = editor->isVisible();
        keptName = editor->cxName->text();
        // The unsaved row may be held as a pending change or still be in an editing state; either
        // one means the input was not lost.
        pendingKept = list->Table()->hasPendingChanges() ||
                      list->Table()->state() != zelkor::data::MemTable::State::Browse;
        // The close question can still drop it.
        editor->close();
    });
    list->tbAdd->trigger();
    EXPECT_EQ(driver.windows, 1);
    // Looks for the message among the warnings and does not compare the whole list, so a further
    // box about the lost connection would not fail the test.
    EXPECT_TRUE(driver.warnings.contains(QStringLiteral("保存失败！请检查后重试！"))) << driver.warnings.join('|').toStdString();
    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ(keptName, QStringLiteral("保存失败的地区"));
    EXPECT_TRUE(pendingKept);
    EXPECT_EQ(driver.questions, QStringList{QStringLiteral("当前信息还未保存，关闭窗口后数据不被保存，是否继续？")});
    // Confirming the close drops the row locally, which has to work although the server is gone.
    EXPECT_FALSE(list->Table()->hasPendingChanges());
}

TEST(ClassifyList, ActionsStayInTheirKindAfterAnotherUserRefiltersTheSharedTable)
{
    ClientFixture f;
    ASSERT_TRUE(f.ok());
    ASSERT_TRUE(f.LogIn());
    const QString office = QStringLiteral("办公类别");
    const QString suggestion = QStringLiteral("建议类别");
    // Both kinds have a 001, so deleting in the wrong kind would find a row. Their largest codes
    // differ, 002 and 005, so the next number tells which kind was used: 003 or 006.
    seedRows(f, office, {{"001", ""}, {"002", ""}});
    seedRows(f, suggestion, {{"001", ""}, {"005", ""}});
    auto list = openList(office);
    ASSERT_EQ(list->Table(), DM->dtOfficeTypeList);
    ASSERT_EQ(treeCodes(list->cxDBTreeList1), (QStringList{"001", "002"}));
    // Picks the node in the tree and not through the table's cursor, because the tree selection is
    // what the user sees when another window refilters the table.
    list->cxDBTreeList1->setCurrentItem(nodeOf(list->cxDBTreeList1, QStringLiteral("002")));

    // The tree picker of 建议类别 reads the same cached table and leaves it filtered to its kind.
    list->Table()->setFilter(QStringLiteral(" CLASSIFY = '建议类别'"));
    list->Table()->setFiltered(true);
    // At this moment the tree may still show its old rows or fewer, so only the number of nodes is
    // bounded here.
    EXPECT_TRUE(treeCodes(list->cxDBTreeList1).size() <= 2) << "no row of the other kind shows";
    // The list is expected to put its own filter back while events are handled, not inside the
    // setFilter call.
    QCoreApplication::processEvents();
    EXPECT_EQ(treeCodes(list->cxDBTreeList1), (QStringList{"001", "002"})) << "the tree takes its kind back";
    // Refiltered again, with no event handled in between: the action itself takes its kind back.
    list->cxDBTreeList1->setCurrentItem(nodeOf(list->cxDBTreeList1, QStringLiteral("002")));
    list->Table()->setFilter(QStringLiteral(" CLASSIFY = '建议类别'"));

    // A sibling added now is an office kind numbered after 002, not after 005.
    {
        // Lives in a block of its own, so that it is gone before the second driver is created and
        // the two never answer the same box.
        ClassifyModalDriver adder([&](TZKRClassifyInfo *editor) {
            editor->cxName->setText(QStringLiteral("新办公类别"));
            editor->tbSave->trigger();
        });
        list->tbAdd->trigger();
        EXPECT_EQ(adder.windows, 1);
    }
    EXPECT_EQ(storedRows(office),
              (QStringList{QStringLiteral("001:名001:M:"), QStringLiteral("002:名002:M:"),
                           QStringLiteral("003:新办公类别:XBGLB:")}));

    // Deleting 001 of the office kind leaves the suggestion kind's 001 alone.
    QCoreApplication::processEvents();
    // Selects the code that exists in both kinds; the filter set next points the shared table at
    // the other kind's 001.
    list->cxDBTreeList1->setCurrentItem(nodeOf(list->cxDBTreeList1, QStringLiteral("001")));
    list->Table()->setFilter(QStringLiteral(" CLASSIFY = '建议类别'"));
    ClassifyModalDriver deleter;
    list->tbDel->trigger();
    EXPECT_EQ(deleter.questions, QStringList{QStringLiteral("您确定要删除当前记录吗？")});
    // Three office rows after the addition, less the deleted one.
    EXPECT_EQ(storedRows(office).size(), 2);
    // The count alone would not show which row went, so the code is looked for as well.
    EXPECT_FALSE(storedRows(office).join('|').contains(QStringLiteral("001:")));
    EXPECT_EQ(storedRows(suggestion).size(), 2);
}

} // namespace classify_test
