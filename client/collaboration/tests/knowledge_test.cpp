// The knowledge base over the real server and account on the offscreen
// platform: who sees which items, the category prefix, the quick search,
// learned marks, the card's save rules with its answer and follow-ups, the
// responsible person's to-do, deleting, and the change announcements.
#include "client/collaboration/tests/knowledgetesting.h"
#include "client/collaboration/tfrmthesaurusinfo.h"
#include "client/collaboration/tfrmthesauruslist.h"
#include "client/collaboration/documentwindows.h"
#include "client/collaboration/knowledgewindows.h"
#include "client/framework/classify/tzkrclassifyinfo.h"
#include "client/framework/classify/tzkrclassifylist.h"
#include "client/framework/registry/formregistry.h"

#include "client/framework/data/globals.h"
#include "client/framework/data/remotehelpers.h"
#include "client/framework/data/tdm.h"
#include "client/framework/data/toperdata.h"
#include "client/framework/handover/tfrmaddtext.h"
#include "client/framework/testing/clientfixture.h"
#include "client/framework/testing/modalboxanswerer.h"
#include "client/framework/testing/modaldriver.h"
#include "client/framework/testing/uitesting.h"
#include "platform/data/memtable.h"
#include "platform/widgets/datatreelist.h"
#include "platform/widgets/richtexteditor.h"
#include "testserver.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextDocument>
#include <QTextEdit>
#include <QTest>

#include <memory>

namespace knowledge_test {

using zelkor::client::DM;
using zelkor::client::OperData;
using zelkor::client::TFrmAddText;
using zelkor::client::TFrmThesaurusInfo;
using zelkor::client::TFrmThesaurusList;
using zelkor::client::testing::ClientFixture;
using zelkor::client::testing::ModalBoxAnswerer;
using zelkor::client::testing::ModalDriver;
using zelkor::client::testing::TypeText;
using namespace knowledgetesting;

// Drives the knowledge list and card windows against a running test server and compares three
// views: the widgets, the shared table DM->dtThesaurusList, and the rows stored in the database. A
// test adds its rows, logs in, and then opens windows, since what the list loads depends on the
// operator. List actions work on the table's current record, so tests call locate before opening
// or deleting. Modal windows block the call that opens them; a driver or box answerer must
// therefore exist before that call. Ids are returned in row order, with the table's current filter
// applied.
QList<int> shownIds()
{
    QList<int> ids;
    zelkor::data::MemTable *t = DM->dtThesaurusList;
    for (int row = 0; row < t->rowCount(); ++row)
        ids << t->value(row, t->fieldIndex(QStringLiteral("ID"))).toInt();
    return ids;
}

// An item that isn't shown gives an invalid QVariant, which reads as 0 or an empty string. A check
// for 0 therefore says something just when the item is known to be in the list.
QVariant shownValue(int id, const QString &field)
{
    zelkor::data::MemTable *t = DM->dtThesaurusList;
    for (int row = 0; row < t->rowCount(); ++row)
        if (t->value(row, t->fieldIndex(QStringLiteral("ID"))).toInt() == id)
            return t->value(row, t->fieldIndex(field));
    return QVariant();
}

// COUNT(*) yields one row even for no marks, so -1 means the read itself failed and can't pass for
// "not learned".
int learnedMarks(int operId, int itemId)
{
    return ReadIds(QStringLiteral("SELECT COUNT(*) FROM THESLEARN WHERE USERID = %1 AND THID = %2").arg(operId).arg(itemId))
        .value(0, -1);
}

// The first query has run by the time this returns: callers read the shared table at once. Keep
// the returned pointer, as the window dies with it.
std::unique_ptr<TFrmThesaurusList> showList()
{
    auto list = std::make_unique<TFrmThesaurusList>();
    list->show();
    return list;
}

// RecordID and Mode must be set before InitForm, which prepares the card from them. A new item
// takes id 0 with mode 1; stored items are opened with mode 2 or 3. The card is shown without
// blocking, so the test can go on working with it.
std::unique_ptr<TFrmThesaurusInfo> openCard(int id, int mode)
{
    auto card = std::make_unique<TFrmThesaurusInfo>();
    card->RecordID = id;
    card->Mode = mode;
    card->InitForm();
    card->show();
    return card;
}

// Chooses by the stored value, not by the row or the text. A value that isn't offered fails the
// test but returns from this helper alone; the caller goes on.
void pickVisibility(TFrmThesaurusInfo *card, int value)
{
    const int index = card->EdtVISIBLERIGHT->findData(value);
    ASSERT_GE(index, 0);
    card->EdtVISIBLERIGHT->setCurrentIndex(index);
    // Qt emits activated for a person's choice and not for setCurrentIndex, so the card's reaction
    // to a choice has to be set off by hand.
    emit card->EdtVISIBLERIGHT->activated(index);
}

// GoogleTest builds a new fixture object for each test, so a login made in one is not carried over
// by this object. Logging in is left to the tests because they need different operators.
class Knowledge : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(f.ok());
        AddDepartments(f);
        // Operator 4 gets department 0, which means none: the case of an operator to whom no
        // department's knowledge belongs.
        AddOperator(f, 4, QStringLiteral("E004"), QStringLiteral("王五"), 0);
    }
    ClientFixture f;
};

TEST_F(Knowledge, EachOperatorSeesCompanyCustomerAndOwnDepartmentKnowledge)
{
    // The numbers after f are id, author, visibility kind and department. Kinds 0 and 2 reach all
    // three operators, kind 1 just its department. Operator 1 wrote all four items and still
    // doesn't see 2 and 3, so authorship opens nothing.
    AddItem(f, 1, 1, 0, 0);
    AddItem(f, 2, 1, 1, 10);
    AddItem(f, 3, 1, 1, 20);
    AddItem(f, 4, 1, 2, 0);
    // The mark belongs to operator 2 alone; the zeros expected for the other two show that marks
    // aren't shared between operators.
    f.execOnAccount(QStringLiteral("INSERT INTO THESLEARN (USERID, THID, ISLEARN) VALUES (2, 2, 1)"));
    struct Case {
        int operId;
        QString password;
        QList<int> shown;
        QList<int> learned;
    };
    const QList<Case> cases{
        {2, QStringLiteral("secret"), {1, 2, 4}, {0, 1, 0}},   // department 10
        {4, QStringLiteral("secret"), {1, 4}, {0, 0}},         // no department
        {1, QString(), {1, 4}, {0, 0}},                        // the administrator has no department either
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.operId);
        // The login changes the operator within one fixture. The list must be created after it,
        // and is destroyed at the end of the round, so no window outlives its operator.
        ASSERT_TRUE(f.LogIn(c.operId, c.password));
        auto list = showList();
        EXPECT_EQ(shownIds(), c.shown);
        QList<int> learned;
        for (int id : c.shown)
            learned << shownValue(id, QStringLiteral("ISLEARN")).toInt();
        EXPECT_EQ(learned, c.learned);
        // For the operators who don't see item 2 the lookup finds no row, hence the empty name.
        EXPECT_EQ(shownValue(2, QStringLiteral("DEPTNAME")).toString(),
                  c.shown.contains(2) ? QStringLiteral("销售部") : QString());
    }
}

TEST_F(Knowledge, ACategoryListsItsItemsAndThoseOfEveryCategoryBelowIt)
{
    AddCategory(f, QStringLiteral("知识类别"), QStringLiteral("01"), QString(), QStringLiteral("产品"));
    AddCategory(f, QStringLiteral("知识类别"), QStringLiteral("0101"), QStringLiteral("01"), QStringLiteral("安装"));
    AddCategory(f, QStringLiteral("知识类别"), QStringLiteral("02"), QString(), QStringLiteral("售后"));
    AddItem(f, 1, 1, 0, 0, QStringLiteral("01"));
    AddItem(f, 2, 1, 0, 0, QStringLiteral("0101"));
    AddItem(f, 3, 1, 0, 0, QStringLiteral("02"));
    // The quote in this code would break a condition pasted together without escaping. The item
    // must appear in the full list and stay out of category 01.
    AddItem(f, 4, 1, 0, 0, QStringLiteral("0'1"));
    ASSERT_TRUE(f.LogIn());
    auto list = showList();
    EXPECT_EQ(shownIds(), QList<int>({1, 2, 3, 4}));
    EXPECT_EQ(shownValue(2, QStringLiteral("THESAURUSTYPENAME")).toString(), QStringLiteral("安装"));
    // Choosing a node reloads the list without the find button. The match is by leading characters
    // of the code: "01" takes in "01" and "0101", but neither "02" nor "0'1".
    list->TreeList->setCurrentKey(QStringLiteral("01"));
    EXPECT_EQ(list->CategoryCode(), QStringLiteral("01"));
    EXPECT_EQ(shownIds(), QList<int>({1, 2}));
    list->TreeList->setCurrentKey(QStringLiteral("0101"));
    EXPECT_EQ(shownIds(), QList<int>({2}));
    // The root lists every category.
    list->TreeList->setCurrentKey(list->dtTreeList->value(0, list->dtTreeList->fieldIndex(QStringLiteral("TREEKEY"))).toString());
    EXPECT_EQ(shownIds(), QList<int>({1, 2, 3, 4}));
}

TEST_F(Knowledge, TheQuickSearchFiltersTheLoadedRowsAndStaysOverQueries)
{
    AddItem(f, 1, 1, 0, 0, QString(), QStringLiteral("打印机卡纸"));
    AddItem(f, 2, 1, 0, 0, QString(), QStringLiteral("网络100%断开"));
    AddItem(f, 3, 1, 0, 0, QString(), QStringLiteral("老板's 电脑"));
    ASSERT_TRUE(f.LogIn());
    auto list = showList();
    // "网%开" would match item 2 if % were a wildcard, so its empty result proves the text is taken
    // literally. The quote must be escaped in the filter, and a text of spaces alone counts as no
    // filter.
    const QList<std::pair<QString, QList<int>>> cases{
        {QStringLiteral("打印"), {1}},
        {QStringLiteral("关键2"), {2}},       // the key words too
        {QStringLiteral("100%"), {2}},        // a typed % is no wildcard
        {QStringLiteral("网%开"), {}},
        {QStringLiteral("'s"), {3}},
        {QStringLiteral("  "), {1, 2, 3}},
    };
    for (const auto &[text, ids] : cases) {
        SCOPED_TRACE(text.toStdString());
        list->cxFastFind->setText(text);
        // Setting the text sends no key press, so the handler is called directly.
        list->cxFastFindKeyPress();
        EXPECT_EQ(shownIds(), ids);
    }
    // The last case left the filter empty, so it is set again before the query. If the query
    // dropped it, all three items would come back.
    list->cxFastFind->setText(QStringLiteral("打印"));
    list->cxFastFindKeyPress();
    list->dxBLBFindClick();
    EXPECT_EQ(shownIds(), QList<int>({1})) << "the quick search stays over the next query";
}

TEST_F(Knowledge, OpeningAnItemMarksItLearnedOnceAndRelearningRemovesTheMark)
{
    AddItem(f, 1, 1, 0, 0);
    AddItem(f, 2, 1, 0, 0);
    ASSERT_TRUE(f.LogIn());
    auto list = showList();
    // The open action takes the current record, so the item has to be located first.
    ASSERT_TRUE(DM->dtThesaurusList->locate({QStringLiteral("ID")}, {1}));
    int cards = 0;
    {
        // The driver runs this callback in the modal card and must close it, or dxBLBBrowserClick
        // would never return. It serves both openings in this block, which is why cards ends at 2.
        ModalDriver<TFrmThesaurusInfo> driver([&](TFrmThesaurusInfo *card) {
            ++cards;
            EXPECT_EQ(card->EdtQUESTION->text(), QStringLiteral("问题1"));
            card->tbClose->trigger();
        });
        list->dxBLBBrowserClick();
        EXPECT_EQ(learnedMarks(1, 1), 1);
        // No query has been asked for in between: the open list itself must show the new mark, and
        // on item 1 alone.
        EXPECT_EQ(shownValue(1, QStringLiteral("ISLEARN")).toInt(), 1);
        EXPECT_EQ(shownValue(2, QStringLiteral("ISLEARN")).toInt(), 0);
        ASSERT_TRUE(DM->dtThesaurusList->locate({QStringLiteral("ID")}, {1}));
        list->dxBLBModifyClick();
        EXPECT_TRUE(driver.warnings.isEmpty()) << driver.warnings.join('|').toStdString();
    }
    EXPECT_EQ(cards, 2);
    EXPECT_EQ(learnedMarks(1, 1), 1) << "a second opening writes no second mark";
    EXPECT_EQ(DM->dtThesaurusList->value(QStringLiteral("ID")).toInt(), 1) << "the list stays on the item";

    auto card = openCard(1, 3);
    // Opened by hand, the card has no list behind it until this is set.
    card->ListTable = DM->dtThesaurusList;
    card->cxCheckBox1->click();
    EXPECT_EQ(learnedMarks(1, 1), 0);
    // The second click flips the box back. That must not write a mark either, so the count stays 0
    // after both clicks.
    card->cxCheckBox1->click();
    EXPECT_EQ(learnedMarks(1, 1), 0) << "relearning an item not learned changes nothing";
    // The query reads the marks from the database again, so the list can't show the old one.
    list->dxBLBFindClick();
    EXPECT_EQ(shownValue(1, QStringLiteral("ISLEARN")).toInt(), 0);
}

TEST_F(Knowledge, ANewItemNeedsItsDepartmentAndStoresAnswerFollowUpAndNumber)
{
    // Operator 2 belongs to department 10. The kind a new card starts with and the signature of
    // the follow-up are both expected from this login.
    ASSERT_TRUE(f.LogIn(2, QStringLiteral("secret")));
    int id = 0;
    QString number;
    {
        // The block destroys this card before the item is opened again, so the later checks see
        // what was stored and not what this window still held.
        auto card = openCard(0, 1);
        EXPECT_EQ(card->EdtVISIBLERIGHT->currentText(), QStringLiteral("部门知识"));
        EXPECT_EQ(card->EdtUSERNAME->text(), QStringLiteral("张三"));
        EXPECT_TRUE(card->Btn_EdtDEPTNAME->isVisibleTo(card.get()));
        TypeText(card->EdtQUESTION, QStringLiteral("如何重置密码"));
        TypeText(card->EDTKEYWORD, QStringLiteral("密码"));
        card->rve->rve->insertPlainText(QStringLiteral("普通"));
        // With nothing selected, the bold button changes the format of the text inserted next; the
        // words before it stay plain.
        card->rve->BoldButton->trigger();
        card->rve->rve->insertPlainText(QStringLiteral("加粗"));
        {
            // Has its own block so that its texts hold the messages of this save alone; the later
            // save gets a new answerer and must produce none.
            ModalBoxAnswerer boxes;
            card->tbSave->trigger();
            EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("数据项[授权部门]不能为空，请输入！")});
        }
        // A refused save must leave the card adding; otherwise the next save would try to change a
        // record that was never stored.
        EXPECT_EQ(card->Mode, TFrmThesaurusInfo::ModeAdd);
        // A department chosen, then the kind changed: the department is cleared.
        card->dtThesaurusInfo->setValue(QStringLiteral("VISIBLEDEPT"), 10);
        card->dtThesaurusInfo->setValue(QStringLiteral("DEPTNAME"), QStringLiteral("销售部"));
        pickVisibility(card.get(), 0);
        EXPECT_EQ(card->dtThesaurusInfo->value(QStringLiteral("VISIBLEDEPT")).toInt(), 0);
        EXPECT_TRUE(card->EdtDEPTNAME->text().isEmpty());
        EXPECT_FALSE(card->Btn_EdtDEPTNAME->isVisibleTo(card.get()));
        {
            // The follow-up through the prompt, on the unsaved item.
            ModalDriver<TFrmAddText> prompt([](TFrmAddText *dialog) {
                EXPECT_EQ(dialog->PromptText, QStringLiteral("跟帖内容"));
                dialog->EdtValue->setPlainText(QStringLiteral("  另见手册第三章 "));
                dialog->btnOK->click();
            });
            card->cxButton1->click();
            EXPECT_EQ(prompt.windows, 1);
            EXPECT_TRUE(card->rve->rve->toPlainText().contains(QStringLiteral(":销售部-张三:另见手册第三章")))
                << card->rve->rve->toPlainText().toStdString();
        }
        ModalBoxAnswerer boxes;
        card->tbSave->trigger();
        EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join('|').toStdString();
        // A successful save turns the adding card into a modifying one and replaces record id 0
        // with the stored id, which the rest of the test uses.
        ASSERT_EQ(card->Mode, TFrmThesaurusInfo::ModeModify);
        id = card->RecordID;
        number = card->cxDBTextEdit2->text();
        EXPECT_FALSE(number.isEmpty());
        EXPECT_FALSE(card->HasUnsavedData());
    }
    // Read from the database, so it also shows that the department kind was really replaced by 0
    // and that the author is operator 2.
    const auto rows = ReadRows(QStringLiteral("SELECT THNO, VISIBLERIGHT, CREATEUSER, QUESTION FROM THESAURUSINFO WHERE ID = %1").arg(id),
                               {QStringLiteral("THNO"), QStringLiteral("VISIBLERIGHT"), QStringLiteral("CREATEUSER"),
                                QStringLiteral("QUESTION")});
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0], (QVariantList{number, 0, 2, QStringLiteral("如何重置密码")}));
    auto again = openCard(id, 2);
    const QString text = again->rve->rve->toPlainText();
    // The order matters: the answer's own text comes first and the follow-up is added behind it.
    EXPECT_TRUE(text.startsWith(QStringLiteral("普通加粗"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral(":销售部-张三:另见手册第三章"))) << text.toStdString();
    // Qt writes bold as weight 700 or 600 depending on its version, so both are accepted.
    EXPECT_TRUE(again->rve->rve->toHtml().contains(QStringLiteral("font-weight:700")) ||
                again->rve->rve->toHtml().contains(QStringLiteral("font-weight:600")));
    EXPECT_TRUE(again->rve->rve->toHtml().contains(QStringLiteral("<hr"))) << "the break line before the follow-up";
    // The second save keeps the number.
    TypeText(again->EDTKEYWORD, QStringLiteral("重置"));
    again->tbSave->trigger();
    EXPECT_EQ(ReadRows(QStringLiteral("SELECT THNO FROM THESAURUSINFO WHERE ID = %1").arg(id), {QStringLiteral("THNO")})
                  .value(0)
                  .value(0)
                  .toString(),
              number);
}

TEST_F(Knowledge, TheResponsiblePersonGetsAToDoAtOnce)
{
    AddItem(f, 7, 1, 0, 0, QString(), QStringLiteral("服务器巡检"));
    ASSERT_TRUE(f.LogIn());
    auto card = openCard(7, 2);
    zelkor::client::TUserData user;
    user.USERID = 2;
    user.USERNAME = QStringLiteral("张三");
    user.USERDEPT = 10;
    user.DEPTNAME = QStringLiteral("销售部");
    // Writes the to-do immediately: it is read back below before the card is saved. The name on
    // the item itself is checked after tbSave.
    card->SetResponsible(user);
    // The database works out the days between start and end, so the check doesn't depend on the
    // time of the run.
    const auto todos = ReadRows(QStringLiteral("SELECT USERID, SUBJECT, PROCSTATE, ISREMINDER, EXTEXT2, "
                                               "DATEDIFF(DAY FROM STARTTIME TO ENDTIME) AS DAYS FROM OFFICELOGINFO"),
                                {QStringLiteral("USERID"), QStringLiteral("SUBJECT"), QStringLiteral("PROCSTATE"),
                                 QStringLiteral("ISREMINDER"), QStringLiteral("EXTEXT2"), QStringLiteral("DAYS")});
    ASSERT_EQ(todos.size(), 1);
    // The subject is "K", the item's id and its question: id 7 gives "K7服务器巡检". The final 7 is the
    // number of days, not the id.
    EXPECT_EQ(todos[0], (QVariantList{2, QStringLiteral("K7服务器巡检"), 0, 0, QVariant(), 7}));
    EXPECT_EQ(card->cxDBTextEdit1->text(), QStringLiteral("张三"));
    card->tbSave->trigger();
    EXPECT_EQ(ReadRows(QStringLiteral("SELECT EXTEXT3 FROM THESAURUSINFO WHERE ID = 7"), {QStringLiteral("EXTEXT3")})
                  .value(0)
                  .value(0)
                  .toString(),
              QStringLiteral("张三"));
}

TEST_F(Knowledge, OnlyTheAuthorDeletesAndAnItemGoneMeanwhileTakesNoOtherWithIt)
{
    // The second number is the author: operator 1, who logs in here, wrote items 1 and 3, while
    // item 2 belongs to operator 2.
    AddItem(f, 1, 1, 0, 0);
    AddItem(f, 2, 2, 0, 0);
    AddItem(f, 3, 1, 0, 0);
    ASSERT_TRUE(f.LogIn());
    auto list = showList();
    {
        // One driver watches both attempts. The single question recorded belongs to item 3, so the
        // refusal for item 2 came before any confirmation was asked.
        ModalDriver<QWidget> boxes;
        ASSERT_TRUE(DM->dtThesaurusList->locate({QStringLiteral("ID")}, {2}));
        list->dxBLBDeleteClick();
        EXPECT_EQ(boxes.warnings, QStringList{QStringLiteral("对不起，您不能删除他人数据！")});
        ASSERT_TRUE(DM->dtThesaurusList->locate({QStringLiteral("ID")}, {3}));
        list->dxBLBDeleteClick();
        EXPECT_EQ(boxes.questions, QStringList{QStringLiteral("您确定要删除当前记录吗？")});
    }
    EXPECT_EQ(ReadIds(QStringLiteral("SELECT ID FROM THESAURUSINFO ORDER BY ID")), QList<int>({1, 2}));
    EXPECT_TRUE(zelkor::client::testing::NoticeShown(QStringLiteral("删除成功！")));
    // Item 1 is deleted elsewhere while the list still shows it.
    ASSERT_TRUE(DM->dtThesaurusList->locate({QStringLiteral("ID")}, {1}));
    // Deleted directly in the database, so the list keeps its outdated row as the current one.
    // Item 2 must survive the delete that follows: it must go by the item's id and not slide to a
    // neighbouring record. The list then drops the vanished row.
    f.execOnAccount(QStringLiteral("DELETE FROM THESAURUSINFO WHERE ID = 1"));
    {
        ModalDriver<QWidget> boxes;
        list->dxBLBDeleteClick();
    }
    EXPECT_EQ(ReadIds(QStringLiteral("SELECT ID FROM THESAURUSINFO ORDER BY ID")), QList<int>({2}));
    EXPECT_TRUE(zelkor::client::testing::NoticeShown(QStringLiteral("该知识已被删除！")));
    EXPECT_EQ(shownIds(), QList<int>({2}));
}

TEST_F(Knowledge, SavesAreAnnouncedAndAWalkingCardReadsTheListAgain)
{
    AddItem(f, 1, 1, 0, 0);
    AddItem(f, 2, 1, 0, 0);
    ASSERT_TRUE(f.LogIn());
    // A second logged-in client is needed to prove that the announcement leaves this client and
    // travels through the server.
    zelkor::server::testing::TestClient other(f.port());
    ASSERT_TRUE(other.logIn(ClientFixture::accountName()));
    auto list = showList();
    ASSERT_EQ(shownIds(), QList<int>({1, 2}));
    {
        auto card = openCard(1, 2);
        TypeText(card->EDTKEYWORD, QStringLiteral("改过"));
        card->tbSave->trigger();
        EXPECT_TRUE(other.waitForEvent(QStringLiteral("onDataTableChange|THESAURUSINFO")));
    }
    // Another client's new item sets the flag; a card walking the list reads it first.
    ASSERT_TRUE(InsertFromAnotherClient(f, QStringLiteral("THESAURUSINFO"),
                                        {{QStringLiteral("CREATEUSER"), 1},
                                         {QStringLiteral("CREATETIME"), Today() + QStringLiteral(" 10:00:00")},
                                         {QStringLiteral("VISIBLERIGHT"), 0},
                                         {QStringLiteral("VISIBLEDEPT"), 0},
                                         {QStringLiteral("QUESTION"), QStringLiteral("别处新增的")}}));
    // The announcement arrives through the event loop, some time after the insert, so the flag has
    // to be waited for.
    ASSERT_TRUE(ClientFixture::waitFor([] { return DM->TableChanged(QStringLiteral("THESAURUSINFO")); }));
    // Item 2 is the last row this list knows. Without reading the list again, tbNext would find
    // nothing after it; the new question on the card proves that the reload came before the step.
    ASSERT_TRUE(DM->dtThesaurusList->locate({QStringLiteral("ID")}, {2}));
    auto card = openCard(2, 3);
    card->ListTable = DM->dtThesaurusList;
    card->tbNext->trigger();
    // Reading the list clears the flag, otherwise each further step would load the same rows
    // again.
    EXPECT_FALSE(DM->TableChanged(QStringLiteral("THESAURUSINFO")));
    ASSERT_EQ(shownIds().size(), 3);
    EXPECT_EQ(card->EdtQUESTION->text(), QStringLiteral("别处新增的"));
    // The cached-table refresh clears the flag too.
    DM->SetTableChanged(QStringLiteral("THESAURUSINFO"), true);
    zelkor::client::RefreshCachedTable(QStringLiteral("THESAURUSINFO"));
    EXPECT_FALSE(DM->TableChanged(QStringLiteral("THESAURUSINFO")));
}

// 重新学习 ticked on a card opened from the list, the card closed: the item
// shows 未学习 after the next query; a walk that comes back to it reads it anew
// and its mark is written again when the card closes on it.
TEST_F(Knowledge, RelearningOnTheCardStaysAfterTheCardClosesUntilTheItemIsReadAnew)
{
    AddItem(f, 1, 1, 0, 0);
    AddItem(f, 2, 1, 0, 0);
    f.execOnAccount(QStringLiteral("INSERT INTO THESLEARN (USERID, THID, ISLEARN) VALUES (1, 1, 1)"));
    ASSERT_TRUE(f.LogIn());
    auto list = showList();
    // In the first case the removed mark stays removed, 0. In the second the card goes from item 1
    // to 2 and back to 1; that fresh reading counts as opening it, so closing leaves 1 mark.
    const struct {
        const char *how;
        bool walkAway;  // 下一条 and 上一条 after the tick: back on the item, read anew
        int marksAfter;
    } cases[] = {{"ticked and closed", false, 0}, {"ticked, walked away and back, closed", true, 1}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.how);
        // Puts the marks back to the same start for both cases, since the walk also opens item 2.
        // MATCHING updates an existing mark or inserts a missing one, so the line works whatever
        // the round before left.
        f.execOnAccount(QStringLiteral("DELETE FROM THESLEARN WHERE THID = 2"));
        f.execOnAccount(QStringLiteral("UPDATE OR INSERT INTO THESLEARN (USERID, THID, ISLEARN) VALUES (1, 1, 1) MATCHING (USERID, THID)"));
        // The marks were changed behind the list's back; the query brings its ISLEARN column up to
        // date before the card opens.
        list->dxBLBFindClick();
        ASSERT_TRUE(DM->dtThesaurusList->locate({QStringLiteral("ID")}, {1}));
        ASSERT_EQ(shownValue(1, QStringLiteral("ISLEARN")).toInt(), 1);
        ModalDriver<TFrmThesaurusInfo> driver([&](TFrmThesaurusInfo *card) {
            QTest::mouseClick(card->cxCheckBox1, Qt::LeftButton);
            // The mark goes at the click, while the card is still open, not when it closes.
            EXPECT_EQ(learnedMarks(1, 1), 0);
            if (c.walkAway) {
                card->tbNext->trigger();
                EXPECT_EQ(card->EdtQUESTION->text(), QStringLiteral("问题2"));
                card->tbLast->trigger();
                EXPECT_EQ(card->EdtQUESTION->text(), QStringLiteral("问题1"));
            }
            card->tbClose->trigger();
        });
        list->dxBLBBrowserClick();
        EXPECT_EQ(driver.windows, 1);
        EXPECT_EQ(learnedMarks(1, 1), c.marksAfter);
        list->dxBLBFindClick();
        EXPECT_EQ(shownValue(1, QStringLiteral("ISLEARN")).toInt(), c.marksAfter);
    }
    // Opened again and closed, the item is read anew: learned.
    ASSERT_TRUE(DM->dtThesaurusList->locate({QStringLiteral("ID")}, {1}));
    ModalDriver<TFrmThesaurusInfo> again([](TFrmThesaurusInfo *card) { card->tbClose->trigger(); });
    list->dxBLBBrowserClick();
    EXPECT_EQ(learnedMarks(1, 1), 1);
}

// A category added in its category window (this client) or by another client
// reaches the category tree of an open list in the same session, without a
// restart and without 查询; the category chosen in the tree stays chosen.
TEST_F(Knowledge, ANewCategoryReachesTheOpenListsTreeAtOnce)
{
    // Both kinds use code 001 in the same category table, so the kind must be part of what a tree
    // loads; the code alone can't tell them apart.
    AddCategory(f, QStringLiteral("知识类别"), QStringLiteral("001"), QString(), QStringLiteral("产品"));
    AddCategory(f, QStringLiteral("文档类别"), QStringLiteral("001"), QString(), QStringLiteral("合同"));
    ASSERT_TRUE(f.LogIn());
    // CreateTab finds windows by class name, so both groups must be registered before the loop.
    zelkor::client::RegisterKnowledgeWindows();
    zelkor::client::RegisterDocumentWindows();
    const struct {
        const char *list;
        const char *categories;
        const char *kind;
    } lists[] = {{"TFrmThesaurusList", "TFrmThesaurusType", "知识类别"}, {"TFrmDocMgrList", "TFrmDocMgrType", "文档类别"}};
    for (const auto &l : lists) {
        SCOPED_TRACE(l.list);
        std::unique_ptr<QWidget> window(zelkor::client::FormRegistry::CreateTab(QLatin1String(l.list)));
        // Both lists are handled through their common base, which supplies the tree and
        // CategoryCode().
        auto *list = qobject_cast<zelkor::client::TZKRDataList *>(window.get());
        ASSERT_TRUE(list);
        list->show();
        const auto inTree = [list](const QString &name) {
            // A recursive match is needed because categories sit below the root; a plain one looks
            // at the top level alone.
            return !list->TreeList->findItems(name, Qt::MatchExactly | Qt::MatchRecursive, 0).isEmpty();
        };
        ASSERT_TRUE(inTree(QStringLiteral("产品")) || inTree(QStringLiteral("合同")));
        // The first category chosen, as a person clicks it.
        const QString first = QString::fromUtf8(QByteArrayView(l.kind) == "知识类别" ? "产品" : "合同");
        list->TreeList->setCurrentItem(list->TreeList->findItems(first, Qt::MatchExactly | Qt::MatchRecursive, 0).value(0));
        // Kept for comparison: adding a category refreshes the tree, and the choice must come
        // through both refreshes below.
        const QString chosen = list->CategoryCode();
        EXPECT_EQ(chosen, QStringLiteral("001"));

        // 增加同级 in the category window, a name typed, 保存.
        std::unique_ptr<QWidget> categories(zelkor::client::FormRegistry::CreateTab(QLatin1String(l.categories)));
        auto *tree = qobject_cast<zelkor::client::TZKRClassifyList *>(categories.get());
        ASSERT_TRUE(tree);
        tree->show();
        // Must exist before tbAdd is triggered, because the editor opens modally and the trigger
        // returns after it closes.
        ModalDriver<zelkor::client::TZKRClassifyInfo> driver([](zelkor::client::TZKRClassifyInfo *editor) {
            editor->cxName->setFocus();
            TypeText(editor->cxName, QStringLiteral("本机新增"));
            editor->tbSave->trigger();
        });
        tree->tbAdd->trigger();
        EXPECT_EQ(driver.windows, 1);
        // The refresh may come later through the event loop, so the tree is polled. Nothing here
        // presses the find button of the list.
        EXPECT_TRUE(ClientFixture::waitFor([&] { return inTree(QStringLiteral("本机新增")); }));
        EXPECT_EQ(list->CategoryCode(), chosen);

        // No window of this client saves this row, so the server's announcement is the way it can
        // reach the open tree.
        ASSERT_TRUE(InsertFromAnotherClient(f, QStringLiteral("CLASSIFYINFO"),
                                            {{QStringLiteral("CLASSIFY"), QString::fromUtf8(l.kind)},
                                             {QStringLiteral("CODE"), QStringLiteral("009")},
                                             {QStringLiteral("NAME"), QStringLiteral("别处新增")}}));
        EXPECT_TRUE(ClientFixture::waitFor([&] { return inTree(QStringLiteral("别处新增")); }));
        EXPECT_EQ(list->CategoryCode(), chosen);
        // The category window's own table still shows its kind.
        EXPECT_TRUE(tree->Table()->filter().contains(QString::fromUtf8(l.kind))) << tree->Table()->filter().toStdString();
    }
}

} // namespace knowledge_test
