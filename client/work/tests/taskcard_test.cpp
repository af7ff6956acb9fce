// The task card over the real server and account on the offscreen platform:
// the owner rule, repeated saves, EXDATE1 from the card's clock, the
// description of a task without one, a failed save, the view mode, and the
// dates typed, picked and cleared from the list's 增加 and 修改.
#include "client/work/tests/tasktesting.h"
#include "client/work/tests/worktesting.h"
#include "client/work/tfrm_taskbeta.h"
#include "client/work/tfrm_taskinfo.h"

#include "client/framework/data/globals.h"
#include "client/framework/data/tdm.h"
#include "client/framework/data/toperdata.h"
#include "client/framework/dialogs/saveconflict.h"
#include "client/framework/pickers/tfrmfinduserinfo.h"
#include "client/framework/testing/clientfixture.h"
#include "client/framework/testing/modalboxanswerer.h"
#include "client/framework/testing/modaldriver.h"
#include "client/framework/testing/secondsession.h"
#include "client/framework/testing/uitesting.h"
#include "platform/data/memtable.h"
#include "platform/widgets/richtexteditor.h"
#include "testserver.h"

#include <gtest/gtest.h>

#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <QTextEdit>

#include <memory>

namespace taskcard_test {

using zelkor::client::testing::ShownText;

using zelkor::client::TFrm_TaskBeta;
using zelkor::client::TFrm_TaskInfo;
using zelkor::client::testing::ClientFixture;
using zelkor::client::testing::ModalBoxAnswerer;
using zelkor::client::testing::ModalDriver;
using zelkor::client::TFrmSaveConflict;
using zelkor::client::testing::TypeText;
using namespace zelkor::client::work::testing;

// Opens the task card in its add, modify and view modes (1, 2 and 3), works it as a person would,
// and reads TASKINFO back to see what a save stored. openCard sets RecordID and Mode before
// InitForm, which loads the card by them; RecordID 0 goes with a new task. A test usually seeds a
// row, opens the card, types, and triggers tbSave while a ModalBoxAnswerer or ModalDriver stands
// ready for the boxes. The card's static Clock is shared by the tests, so the fixture puts the
// real time back around each.
std::unique_ptr<TFrm_TaskInfo> openCard(int id, int mode)
{
    auto card = std::make_unique<TFrm_TaskInfo>();
    card->RecordID = id;
    card->Mode = mode;
    card->InitForm();
    card->show();
    return card;
}

// What the "分派给" picker leaves behind when an employee was picked.
void pickOwner(TFrm_TaskInfo &card, int userId, const QString &name)
{
    card.edtBusiuser_id->setText(name);
    // The name above is for show; this number is what the owner test expects to find in OWNERID.
    card.PickedOwnerID = userId;
}

class TaskCard : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(f.ok());
        ASSERT_TRUE(f.LogIn());
        // Clock is static, so a fixed time set by one test would otherwise still be there for the
        // next. TearDown puts it back too, which also covers a test that stopped early.
        TFrm_TaskInfo::Clock = [] { return QDateTime::currentDateTime(); };
    }
    void TearDown() override { TFrm_TaskInfo::Clock = [] { return QDateTime::currentDateTime(); }; }
    ClientFixture f;
};

TEST_F(TaskCard, TheOwnerRule)
{
    // storedOwner also picks the way in: 0 opens an empty card in add mode, another number seeds a
    // row with that owner and opens it for modification.
    struct Case {
        const char *name;
        int storedOwner;       // 0: a new task
        int pickedOwner;       // 0: no pick
        int expectedOwner;
        const char *expectedState;
    };
    // A new task becomes 新建 without an owner and 已分派 with one. Giving a task that is already 处理中
    // from owner 1 to owner 2 changes the owner and leaves its state alone.
    const Case cases[] = {
        {"none picked", 0, 0, 0, "新建"},
        {"picked", 0, 2, 2, "已分派"},
        {"reassigned", 1, 2, 2, "处理中"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        int id = 0;
        std::unique_ptr<TFrm_TaskInfo> card;
        if (c.storedOwner == 0) {
            card = openCard(0, 1);
        } else {
            id = SeedTask(f, {{"TASKSUBJECT", "'旧任务'"}, {"TASKTYPE", "1"}, {"OWNERID", QString::number(c.storedOwner)},
                              {"TASKSTATE", "'处理中'"}, {"IS_VALID", "1"}});
            card = openCard(id, 2);
            EXPECT_EQ(card->edtBusiuser_id->text(), QStringLiteral("管理员"));
            EXPECT_EQ(card->cxTextEdit1->text(), QStringLiteral("管理员"));
        }
        // Typing replaces a selection, so the seeded 旧任务 gives way to the case's name instead of
        // being added to.
        card->edtName1->selectAll();
        TypeText(card->edtName1, QString::fromUtf8(c.name));
        if (c.pickedOwner)
            pickOwner(*card, c.pickedOwner, QStringLiteral("张三"));
        // It has to exist before the save, since a message box would otherwise wait for a person;
        // it also keeps the texts for the check below.
        ModalBoxAnswerer boxes;
        card->tbSave->trigger();
        EXPECT_FALSE(boxes.texts().contains(QStringLiteral("保存失败，请检查后重试！")));
        // For a new task the number is known only now: the save puts it into RecordID in place of
        // 0.
        id = card->RecordID;
        ASSERT_GT(id, 0);
        EXPECT_EQ(TaskValue(id, "OWNERID").toInt(), c.expectedOwner);
        EXPECT_EQ(TaskValue(id, "TASKSTATE").toString(), QString::fromUtf8(c.expectedState));
        EXPECT_EQ(TaskValue(id, "TASKSUBJECT").toString(), QString::fromUtf8(c.name));
        // The card shows the owner stored.
        EXPECT_EQ(card->cxTextEdit1->text(), c.expectedOwner == 2 ? QStringLiteral("张三") : QString());
    }
}

TEST_F(TaskCard, ANewTaskSavedTwiceIsOneRowWithTheCandidateDefaults)
{
    auto card = openCard(0, 1);
    EXPECT_EQ(card->edtBusiuser_id1->text(), QStringLiteral("管理员"));
    TypeText(card->edtName1, QStringLiteral("两次保存"));
    ModalBoxAnswerer boxes;
    card->tbSave->trigger();
    // The first save turns the card from adding to modifying; this is what makes the second save
    // update the row instead of inserting another.
    ASSERT_EQ(card->Mode, TFrm_TaskInfo::ModeModify);
    const int id = card->RecordID;
    card->edtName1->selectAll();
    TypeText(card->edtName1, QStringLiteral("两次保存之二"));
    card->tbSave->trigger();
    EXPECT_EQ(card->RecordID, id);
    // Both subjects start with 两次保存, so a second row left by either save would be found and
    // counted.
    const auto rows = ReadRows(QStringLiteral("SELECT TASKID, TASKSUBJECT, IS_VALID, TASKTYPE, CREATERID, TAG, PARENTTASKID "
                                              "FROM TASKINFO WHERE TASKSUBJECT STARTING WITH '两次保存'"),
                               {"TASKID", "TASKSUBJECT", "IS_VALID", "TASKTYPE", "CREATERID", "TAG", "PARENTTASKID"});
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0][0].toInt(), id);
    EXPECT_EQ(rows[0][1].toString(), QStringLiteral("两次保存之二"));
    // The values a task gets when nobody fills them in: IS_VALID 0, TASKTYPE 1, the
    // administrator's number 1 as creator, TAG 0 and PARENTTASKID 0.
    EXPECT_EQ((QVariantList{rows[0][2].toInt(), rows[0][3].toInt(), rows[0][4].toInt(), rows[0][5].toInt(),
                            rows[0][6].toInt()}),
              (QVariantList{0, 1, 1, 0, 0}));
}

TEST_F(TaskCard, EverySaveStampsTheUpdateTimeFromTheCardsClock)
{
    const int id = SeedTask(f, {{"TASKSUBJECT", "'不变的任务'"}, {"TASKTYPE", "1"}, {"OWNERID", "0"}});
    // Two saves of one row at different times: the second pass shows that an existing stamp is
    // replaced and not just filled in once.
    for (const QDateTime &at : {QDateTime(QDate(2031, 5, 6), QTime(7, 8, 9)), QDateTime(QDate(2032, 1, 2), QTime(23, 0, 1))}) {
        // The time is copied into the lambda, because Clock keeps it after this pass of the loop
        // is over.
        TFrm_TaskInfo::Clock = [at] { return at; };
        auto card = openCard(id, 2);
        ModalBoxAnswerer boxes;
        card->tbSave->trigger();  // nothing else changed
        EXPECT_EQ(TaskValue(id, "EXDATE1").toDateTime(), at);
    }
}

TEST_F(TaskCard, ATaskWithoutDescriptionOpensEmptyAndSavesADocument)
{
    const int id = SeedTask(f, {{"TASKSUBJECT", "'没有描述'"}, {"TASKTYPE", "1"}, {"OWNERID", "0"}});
    // The seed leaves TASKDETAIL out; this makes sure the column really is NULL and not an empty
    // document.
    ASSERT_TRUE(TaskValue(id, "TASKDETAIL").isNull());
    {
        // The block destroys this card before the next one opens, so the text seen later can come
        // only from the database.
        auto card = openCard(id, 2);
        EXPECT_TRUE(card->rve->rve->toPlainText().isEmpty());
        card->rve->rve->insertPlainText(QStringLiteral("第一行描述"));
        ModalBoxAnswerer boxes;
        card->tbSave->trigger();
    }
    EXPECT_FALSE(TaskValue(id, "TASKDETAIL").toByteArray().isEmpty());
    // Opening it in view mode also shows that the stored document can be read back by a card that
    // cannot edit it.
    auto again = openCard(id, 3);
    EXPECT_EQ(again->rve->rve->toPlainText(), QStringLiteral("第一行描述"));
}

TEST_F(TaskCard, AFailedSaveKeepsTheTypedTask)
{
    auto card = openCard(0, 1);
    TypeText(card->edtName1, QStringLiteral("服务器停了"));
    card->rve->rve->insertPlainText(QStringLiteral("描述还在"));
    // Stopped only after the card is open and filled in, so that loading works and the save is the
    // step that fails.
    f.server().core().stopPorts();
    ModalBoxAnswerer boxes;
    card->tbSave->trigger();
    EXPECT_TRUE(boxes.texts().contains(QStringLiteral("保存失败，请检查后重试！"))) << boxes.texts().join('|').toStdString();
    // Nothing was stored, so the card must go on treating the task as new; in modify mode a later
    // save would look for a row that does not exist.
    EXPECT_EQ(card->Mode, TFrm_TaskInfo::ModeAdd);
    EXPECT_EQ(card->edtName1->text(), QStringLiteral("服务器停了"));
    // The text must survive in the table behind the editor too, since that is what a save takes
    // its values from.
    EXPECT_EQ(card->dtTaskInfo->value(QStringLiteral("TASKSUBJECT")).toString(), QStringLiteral("服务器停了"));
    EXPECT_EQ(card->rve->rve->toPlainText(), QStringLiteral("描述还在"));
    EXPECT_TRUE(card->HasUnsavedData());
}

TEST_F(TaskCard, ViewModeAcceptsNoInput)
{
    // IS_VALID starts at 0 and the description is empty, so a click or a key that got through
    // would show as a change.
    const int id = SeedTask(f, {{"TASKSUBJECT", "'只读任务'"}, {"TASKTYPE", "1"}, {"OWNERID", "0"}, {"IS_VALID", "0"}});
    auto card = openCard(id, 3);
    EXPECT_FALSE(card->tbSave->isVisible());
    EXPECT_FALSE(card->tbSaveClose->isVisible());
    EXPECT_FALSE(card->tbAdd->isVisible());
    // The keys and the click are sent although the card should refuse them; the checks below read
    // the table behind the editors, not just what is on show.
    TypeText(card->edtName1, QStringLiteral("改了"));
    card->cbkValid->click();
    EXPECT_TRUE(card->rve->rve->isReadOnly());
    QTest::keyClicks(card->rve->rve, QStringLiteral("abc"));
    EXPECT_EQ(card->dtTaskInfo->value(QStringLiteral("TASKSUBJECT")).toString(), QStringLiteral("只读任务"));
    EXPECT_EQ(card->dtTaskInfo->value(QStringLiteral("IS_VALID")).toInt(), 0);
    EXPECT_TRUE(card->rve->rve->toPlainText().isEmpty());
    EXPECT_FALSE(card->HasUnsavedData());
}

// Another operator assigned the task (and his save stamped 更新时间) while
// this one picks another owner under 分派给: the dialog asks for the owner by
// the caption the card shows it under, never for the stamp, which this save
// stores; the person's choice decides the owner.
TEST_F(TaskCard, TheOwnerIsAskedByItsCaptionAndTheUpdateTimeIsTheSavesOwn)
{
    for (const bool keepStored : {true, false}) {
        SCOPED_TRACE(keepStored ? "当前存储值" : "您的输入");
        // Three different owners make the conflict: 0 when the card opens, 1 from the other
        // operator, and 张三 picked here. Had two of them been equal, there might be nothing to ask.
        const int id = SeedTask(f, {{"TASKSUBJECT", "'原来的'"}, {"TASKTYPE", "1"}, {"OWNERID", "0"},
                                    {"EXDATE1", "'2030-01-01 08:00:00'"}});
        // The other operator's stamp is 2031-01-01 08:00 and this save's is 2030-06-01 09:30, so
        // the stored value tells whose it is, even though the earlier time has to win.
        const QDateTime stamp(QDate(2030, 6, 1), QTime(9, 30));
        TFrm_TaskInfo::Clock = [stamp] { return stamp; };
        // Opened before the other session writes, so the card still holds owner 0 and the stamp of
        // 2030-01-01.
        auto card = openCard(id, 2);
        zelkor::client::testing::SecondSession other(f.port(), ClientFixture::accountName(),
                                                     zelkor::server::testing::TestServer::kZhangId, QStringLiteral("secret"));
        ASSERT_TRUE(other.ok());
        // The other session reads the row before setting its fields, as a second client with the
        // same task open would.
        ASSERT_TRUE(other.Read(QStringLiteral("TASKINFO"), {{QStringLiteral("TASKID"), id}},
                               zelkor::client::testing::SecondSession::Reading::ByParams, {{QStringLiteral("taskid"), id}}));
        other.Set(QStringLiteral("OWNERID"), 1);
        other.Set(QStringLiteral("EXDATE1"), QDateTime(QDate(2031, 1, 1), QTime(8, 0)));
        other.Save();

        // 分派给: 张三 chosen in the employee picker.
        ModalDriver<zelkor::client::TFrmFindUserInfo> picker([](zelkor::client::TFrmFindUserInfo *dialog) {
            QAbstractItemView *grid = dialog->cxGrid1DBTableView1;
            // Looks for the name in the first column at every depth; if it is not there, the loop
            // below tries the other columns at the top level.
            const QModelIndexList hits = grid->model()->match(grid->model()->index(0, 0), Qt::DisplayRole,
                                                              QStringLiteral("张三"), 1, Qt::MatchExactly | Qt::MatchRecursive);
            QModelIndex hit = hits.value(0);
            for (int column = 0; !hit.isValid() && column < grid->model()->columnCount(); ++column)
                hit = grid->model()->match(grid->model()->index(0, column), Qt::DisplayRole, QStringLiteral("张三"), 1,
                                           Qt::MatchExactly).value(0);
            ASSERT_TRUE(hit.isValid());
            // Brings the row into sight first, as the click is aimed at the cell's place in the
            // viewport.
            grid->scrollTo(hit);
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(hit).center());
            QTest::mouseClick(dialog->btnSelect, Qt::LeftButton);
        });
        QTest::mouseClick(card->SpeedButton1, Qt::LeftButton);
        ASSERT_EQ(picker.windows, 1);
        ASSERT_EQ(card->edtBusiuser_id->text(), QStringLiteral("张三"));

        QStringList asked;
        ModalDriver<TFrmSaveConflict> dialog([&](TFrmSaveConflict *modal) {
            // The first column of the conflict grid holds the caption of the field in question, so
            // this collects what the person is asked about.
            for (int r = 0; r < modal->gridConflict->rowCount(); ++r)
                asked << modal->gridConflict->item(r, 0)->text();
            // The button is found by stored_ and the field's name. When it is left alone, the
            // value picked on this card is the one saved.
            if (keepStored)
                QTest::mouseClick(modal->findChild<QRadioButton *>(QStringLiteral("stored_OWNERID")), Qt::LeftButton);
            QTest::mouseClick(modal->findChild<QPushButton *>(QStringLiteral("btnSave")), Qt::LeftButton);
        });
        card->tbSave->trigger();
        EXPECT_EQ(dialog.windows, 1);
        EXPECT_EQ(asked, QStringList{QStringLiteral("负责人")});
        const auto stored = ReadRows(QStringLiteral("SELECT OWNERID, EXDATE1 FROM TASKINFO WHERE TASKID = %1").arg(id),
                                     {"OWNERID", "EXDATE1"});
        ASSERT_EQ(stored.size(), 1);
        EXPECT_EQ(stored[0][0].toInt(), keepStored ? 1 : zelkor::server::testing::TestServer::kZhangId);
        EXPECT_EQ(stored[0][1].toDateTime(), stamp) << "the save's own stamp, not the other operator's";
        // After either answer the card agrees with the database, so nothing is left to save.
        EXPECT_FALSE(card->HasUnsavedData());
        card.reset();
        f.execOnAccount(QStringLiteral("DELETE FROM TASKINFO"));
    }
}

} // namespace taskcard_test

namespace taskcard_test {

TEST_F(TaskCard, ATaskDeletedOrChangedByAnotherIsNotSavedOver)
{
    // What the other client did while the card was open, and what the person answers.
    enum class Answer { None, Cancel, Yours, Stored };
    // One case is one path through the save: a deleted row leads to a yes or no question, a
    // changed row to the conflict dialog. With Answer::None the dialog must not appear.
    struct Case {
        const char *name;
        const char *otherClient;  // SQL run while the card is open
        Answer answer;            // in the conflict dialog
        const char *question;     // the box the save asks, if any
        bool yes;                 // its answer
        const char *subjectAfter; // the subject stored after the save (the row itself, or a new one)
        bool savedAsNew;
        bool unsaved;             // the card still holds unsaved typing
    };
    const Case cases[] = {
        {"deleted: saved as a new task", "DELETE FROM TASKINFO WHERE TASKID = %1", Answer::None,
         "该记录已被他人删除，是否将当前内容另存为一条新记录？", true, "我改了", true, false},
        {"deleted: not saved", "DELETE FROM TASKINFO WHERE TASKID = %1", Answer::None,
         "该记录已被他人删除，是否将当前内容另存为一条新记录？", false, "", false, true},
        {"changed, cancelled", "UPDATE TASKINFO SET TASKSUBJECT = '别人改的', EXDATE1 = '2031-01-01 08:00:00' WHERE TASKID = %1",
         Answer::Cancel, nullptr, false, "别人改的", false, true},
        {"changed, the typing kept", "UPDATE TASKINFO SET TASKSUBJECT = '别人改的', EXDATE1 = '2031-01-01 08:00:00' WHERE TASKID = %1",
         Answer::Yours, nullptr, false, "我改了", false, false},
        {"changed, the stored value chosen", "UPDATE TASKINFO SET TASKSUBJECT = '别人改的', EXDATE1 = '2031-01-01 08:00:00' WHERE TASKID = %1",
         Answer::Stored, nullptr, false, "别人改的", false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const int id = SeedTask(f, {{"TASKSUBJECT", "'原来的'"}, {"TASKTYPE", "1"}, {"OWNERID", "0"}});
        auto card = openCard(id, 2);
        // Runs after the card has loaded the row and before the save, so the save meets a row that
        // differs from the one it read. The number takes the place of %1.
        f.execOnAccount(QString::fromUtf8(c.otherClient).arg(id));
        card->edtName1->selectAll();
        TypeText(card->edtName1, QStringLiteral("我改了"));
        QStringList conflictRows;
        // One driver serves both ways: its callback works the conflict dialog, while answerYes
        // decides the plain question and questions records it.
        ModalDriver<TFrmSaveConflict> driver([&](TFrmSaveConflict *modal) {
            QTableWidget *grid = modal->gridConflict;
            for (int r = 0; r < grid->rowCount(); ++r)
                conflictRows << grid->item(r, 0)->text();
            if (c.answer == Answer::Stored)
                QTest::mouseClick(modal->findChild<QRadioButton *>(QStringLiteral("stored_TASKSUBJECT")), Qt::LeftButton);
            // For Yours the save button is pressed with no choice made, so the typed subject
            // stands; for Stored the radio button was clicked first.
            QTest::mouseClick(modal->findChild<QPushButton *>(c.answer == Answer::Cancel ? QStringLiteral("btnCancel")
                                                                                         : QStringLiteral("btnSave")),
                              Qt::LeftButton);
        });
        driver.answerYes = c.yes;
        card->tbSave->trigger();
        EXPECT_EQ(driver.questions, c.question ? QStringList{QString::fromUtf8(c.question)} : QStringList());
        EXPECT_TRUE(driver.warnings.isEmpty()) << driver.warnings.join('|').toStdString();
        EXPECT_EQ(conflictRows, c.answer == Answer::None ? QStringList() : QStringList{QStringLiteral("任务主题")})
            << "the fields both changed, by the captions the card shows them under; 更新时间, which the save stamps, is never asked";
        // Searches for the typed, the other client's and the original subject at once, so a
        // leftover old version would show as a second row.
        const auto stored = ReadRows(QStringLiteral("SELECT TASKID, TASKSUBJECT FROM TASKINFO WHERE TASKSUBJECT IN "
                                                    "('我改了', '别人改的', '原来的')"),
                                     {"TASKID", "TASKSUBJECT"});
        // Zero rows only when the task was deleted and the person refused to save it as new; the
        // other four cases end with one.
        ASSERT_EQ(stored.size(), c.question && !c.yes ? 0 : 1) << "one row, never two versions";
        if (!stored.isEmpty()) {
            EXPECT_EQ(stored[0][1].toString(), QString::fromUtf8(c.subjectAfter));
            // A number other than the seeded one means the task was inserted again; the same
            // number means the row itself was updated.
            EXPECT_EQ(stored[0][0].toInt() != id, c.savedAsNew);
        }
        EXPECT_EQ(card->edtName1->text(), c.unsaved ? QStringLiteral("我改了") : QString::fromUtf8(c.subjectAfter))
            << "the card shows what is stored, or the typing when nothing was";
        EXPECT_EQ(card->HasUnsavedData(), c.unsaved);
        // The next case counts rows by the same subjects, so it has to start from an empty table.
        f.execOnAccount(QStringLiteral("DELETE FROM TASKINFO"));
    }
}

} // namespace taskcard_test

namespace taskcard_test {

TEST_F(TaskCard, PreviousOnTheFirstRowOnlySaysSoAndNextOnTheLastAsksFirst)
{
    const int first = SeedTask(f, {{"TASKSUBJECT", "'第一条'"}, {"TASKTYPE", "1"}, {"OWNERID", "0"}});
    const int last = SeedTask(f, {{"TASKSUBJECT", "'第二条'"}, {"TASKTYPE", "1"}, {"OWNERID", "0"}});
    // Stands in for the list window the card steps through. It is declared before the card and so
    // outlives it, which matters because the card keeps a pointer to it.
    zelkor::data::MemTable list;
    list.setDataSource(&zelkor::client::DM->RemoteDataAdapter());
    list.setLogicalName(QStringLiteral("TASKLIST"));
    list.setWhere(QStringLiteral("c.TASKID IN (%1, %2)").arg(first).arg(last));
    list.open();
    ASSERT_EQ(list.rowCount(), 2);
    // tbLast and tbNext move from the list's current row, so the list has to stand on the same
    // task as RecordID.
    list.locate({QStringLiteral("TASKID")}, {first});
    auto card = std::make_unique<TFrm_TaskInfo>();
    card->RecordID = first;
    card->Mode = 2;
    card->ListTable = &list;
    card->InitForm();
    card->show();
    card->edtName1->selectAll();
    TypeText(card->edtName1, QStringLiteral("改了没存"));
    {
        ModalBoxAnswerer boxes;
        // tbLast goes to the previous task. On the first row there is none, so the card must
        // neither ask about the unsaved subject nor lose it.
        card->tbLast->trigger();
        EXPECT_TRUE(boxes.texts().isEmpty()) << "no question at the first row";
        EXPECT_EQ(card->edtName1->text(), QStringLiteral("改了没存"));
    }
    {
        ModalBoxAnswerer boxes;
        card->tbNext->trigger();
    }
    // List and card are both set to the last task by hand, so what follows does not depend on
    // where the step before left them.
    list.locate({QStringLiteral("TASKID")}, {last});
    card->RecordID = last;
    card->LoadRecord();
    card->edtName1->selectAll();
    TypeText(card->edtName1, QStringLiteral("又改了"));
    ModalBoxAnswerer boxes;
    card->tbNext->trigger();
    // The question comes although there is no next task to go to, and it is the only box.
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("当前记录还未保存，是否继续？")});
}

} // namespace taskcard_test

namespace taskcard_test {

TEST_F(TaskCard, AMaintainButtonRefillsItsComboFromTheDictionary)
{
    // The card fills its combos before the two values below exist, so finding 外包 afterwards proves
    // a refill.
    auto card = openCard(0, 1);
    EXPECT_EQ(card->cbxSource->findText(QStringLiteral("外包")), -1);
    SeedDictValue(f, 9601, QStringLiteral("任务[扩展字段1]"), QStringLiteral("外包"), 1);
    // The apostrophe in the value checks that it passes through the dictionary and into the combo
    // unharmed.
    SeedDictValue(f, 9602, QStringLiteral("任务[扩展字段1]"), QStringLiteral("自研'内部"), 2);
    {
        ModalBoxAnswerer boxes;  // the dictionary editor's module answers for itself
        card->btn_cbxSource->click();
    }
    // The whole list is compared, in the order 1, 2 given to the seeded values, so an old entry or
    // a duplicate would fail too.
    EXPECT_EQ(zelkor::client::testing::ComboItems(card->cbxSource),
              (QStringList{QStringLiteral("外包"), QStringLiteral("自研'内部")}));
    EXPECT_EQ(card->cbxTrade->count(), 0) << "only that one combo is refilled";
}

// Entering an empty date of the card opens its calendar.
QCalendarWidget *enterEmptyDate(QWidget *editor)
{
    // The reason matters: the focus arrives as if by the Tab key and not by a plain call.
    editor->setFocus(Qt::TabFocusReason);
    QWidget *popup = QApplication::activePopupWidget();
    // Null means that no popup opened or that it holds no calendar; callers check for it before
    // using the result.
    return popup ? popup->findChild<QCalendarWidget *>() : nullptr;
}

// A click on a day of the month the calendar shows.
void clickDay(QCalendarWidget *calendar, int day)
{
    // This is the name Qt gives the table inside a QCalendarWidget; the days are cells of that
    // table and not widgets of their own.
    auto *view = calendar->findChild<QTableView *>(QStringLiteral("qt_calendar_calendarview"));
    ASSERT_NE(view, nullptr);
    for (int row = 0; row < view->model()->rowCount(); ++row) {
        for (int column = 0; column < view->model()->columnCount(); ++column) {
            const QModelIndex index = view->model()->index(row, column);
            if (index.data(Qt::DisplayRole).toString() == QString::number(day)) {
                QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(index).center());
                return;
            }
        }
    }
    ADD_FAILURE() << "no day " << day;
}

// As a person on the list 备用任务: 增加, a subject and a type, the empty
// 任务开始时间 entered (its calendar drops down) and the start typed by keys at
// once, the empty 计划完成时间 entered and the 15th clicked in its calendar,
// which opens at today; 保存. The database holds both and 修改 from the list
// shows them.
TEST_F(TaskCard, ADateTypedOrPickedIsStored)
{
    using zelkor::client::testing::ModalDriver;
    TFrm_TaskBeta list;
    list.show();
    list.QueryList(QString());
    const QDate today = QDate::currentDate();
    // The 15th exists in every month, so the test works on whatever day it runs.
    const QDate fifteenth(today.year(), today.month(), 15);
    {
        ModalDriver<TFrm_TaskInfo> driver([&](TFrm_TaskInfo *card) {
            // Keyboard focus counts only in the active window; without this the dates would not be
            // entered and the keys would go astray.
            QApplication::setActiveWindow(card);
            TypeText(card->edtName1, QStringLiteral("日期任务"));
            PickText(card->cxDBComboBox3, QStringLiteral("开发"));  // the list shows typed tasks
            EXPECT_NE(enterEmptyDate(card->cxDBDateEdit3), nullptr) << "the empty start drops down when entered";
            // Sent to whatever has the focus and not to the editor by name, because the point is
            // that a person can go on typing while the calendar is open.
            zelkor::client::testing::TypeKeysAtFocus(QStringLiteral("2024-03-12 9:30"));
            if (QCalendarWidget *calendar = enterEmptyDate(card->cxDBDateEdit2)) {
                EXPECT_EQ(calendar->selectedDate(), today) << "an empty date's calendar opens at today";
                EXPECT_EQ(calendar->monthShown(), today.month());
                clickDay(calendar, 15);
            } else {
                ADD_FAILURE() << "no calendar on entering the empty finish";
            }
            // Saving and closing are separate steps, so a close that still found something unsaved
            // would show up in driver.questions.
            card->tbSave->trigger();
            card->tbClose->trigger();
        });
        list.dxBLBAdd->trigger();
        ASSERT_EQ(driver.windows, 1);
        EXPECT_TRUE(driver.warnings.isEmpty()) << driver.warnings.join(QLatin1Char('|')).toStdString();
        EXPECT_TRUE(driver.questions.isEmpty()) << "saved: nothing left to ask";
    }
    // The list is not queried again here: the new task must be in its table once the card is
    // closed.
    ASSERT_TRUE(list.Table()->locate({QStringLiteral("TASKSUBJECT")}, {QStringLiteral("日期任务")}));
    const int id = list.Table()->value(QStringLiteral("TASKID")).toInt();
    EXPECT_EQ(TaskValue(id, "PRODONETIME").toDateTime(), QDateTime(QDate(2024, 3, 12), QTime(9, 30), Qt::UTC));
    // A day clicked in the calendar brings no time of its own, so it is stored as midnight and
    // shown below as 0:00.
    EXPECT_EQ(TaskValue(id, "CLOSETIME").toDateTime(), QDateTime(fifteenth, QTime(0, 0), Qt::UTC));

    // The first driver ended with its block, so this one alone answers for the card that 修改 opens.
    ModalDriver<TFrm_TaskInfo> driver([&](TFrm_TaskInfo *card) {
        EXPECT_EQ(ShownText(card->cxDBDateEdit3), QStringLiteral("2024-03-12 9:30"));
        EXPECT_EQ(ShownText(card->cxDBDateEdit2), fifteenth.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 0:00"));
        card->tbClose->trigger();
    });
    list.dxBLBModify->trigger();
    EXPECT_EQ(driver.windows, 1);
}

// A stored start selected and deleted by keys, 保存: the database holds NULL; the finish stays.
TEST_F(TaskCard, AClearedDateIsStoredAsNull)
{
    // Both dates are filled in, so the test can tell clearing one from losing both.
    const int id = SeedTask(f, {{"TASKSUBJECT", "'有日期的任务'"}, {"TASKTYPE", "1"}, {"TASKTYPENAME", "'开发'"},
                                {"OWNERID", "0"}, {"IS_VALID", "0"}, {"PRODONETIME", "'2024-03-12 09:30:00'"},
                                {"CLOSETIME", "'2024-03-20 18:00:00'"}});
    TFrm_TaskBeta list;
    list.show();
    list.QueryList(QString());
    ASSERT_TRUE(list.Table()->locate({QStringLiteral("TASKID")}, {id}));
    zelkor::client::testing::ModalDriver<TFrm_TaskInfo> driver([&](TFrm_TaskInfo *card) {
        QApplication::setActiveWindow(card);
        QWidget *start = card->cxDBDateEdit3;
        EXPECT_EQ(ShownText(start), QStringLiteral("2024-03-12 9:30"));
        start->setFocus(Qt::TabFocusReason);
        // Select all and delete go to the date editor itself, so the clearing happens by keys and
        // not through the table behind it.
        QTest::keyClick(start, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(start, Qt::Key_Delete);
        card->tbSave->trigger();
        card->tbClose->trigger();
    });
    list.dxBLBModify->trigger();
    ASSERT_EQ(driver.windows, 1);
    EXPECT_TRUE(driver.warnings.isEmpty()) << driver.warnings.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(driver.questions.isEmpty()) << "saved: nothing left to ask";
    // The column must be NULL, not some earliest date put in its place; on failure the stored
    // value is printed.
    EXPECT_TRUE(TaskValue(id, "PRODONETIME").isNull()) << TaskValue(id, "PRODONETIME").toString().toStdString();
    EXPECT_EQ(TaskValue(id, "CLOSETIME").toDateTime(), QDateTime(QDate(2024, 3, 20), QTime(18, 0), Qt::UTC))
        << "the finish stays";
}

} // namespace taskcard_test

namespace taskcard_test {

// 张三 made a task and deletes it while the administrator edits it; 保存 and
// 是 store the task again as a new one: it is the saver's, made now, as any
// record saved as new, and the card shows so.
TEST_F(TaskCard, ATaskSavedAsNewAfterAnotherDeletedItIsTheSaversMadeNow)
{
    using zelkor::client::OperData;
    // Creator and creation time are chosen to differ from the saver and from today, so a value
    // carried over from the deleted row would be noticed.
    const int id = SeedTask(f, {{"TASKSUBJECT", "'原来的'"}, {"TASKTYPE", "1"}, {"OWNERID", "0"},
                                {"CREATERID", QString::number(zelkor::server::testing::TestServer::kZhangId)},
                                {"CREATETIME", "'2020-01-02 03:04:05'"}});
    auto card = openCard(id, 2);
    ASSERT_EQ(card->edtBusiuser_id1->text(), QStringLiteral("张三"));
    f.execOnAccount(QStringLiteral("DELETE FROM TASKINFO WHERE TASKID = %1").arg(id));
    card->edtName1->selectAll();
    TypeText(card->edtName1, QStringLiteral("另存的任务"));
    // No callback is needed, as the save asks a plain question and opens no window of the card's
    // own; the driver's default answer is the yes that leads to the new row.
    ModalDriver<QWidget> driver;
    card->tbSave->trigger();
    EXPECT_EQ(driver.questions, QStringList{QStringLiteral("该记录已被他人删除，是否将当前内容另存为一条新记录？")});
    EXPECT_TRUE(driver.warnings.isEmpty()) << driver.warnings.join('|').toStdString();

    const auto stored = ReadRows(QStringLiteral("SELECT TASKID, CREATERID, CREATETIME FROM TASKINFO WHERE TASKSUBJECT = '另存的任务'"),
                                 {"TASKID", "CREATERID", "CREATETIME"});
    ASSERT_EQ(stored.size(), 1);
    // The deleted number is not used again: the task comes back under a new one.
    EXPECT_NE(stored[0][0].toInt(), id);
    EXPECT_EQ(stored[0][1].toInt(), OperData->OperID) << "the saver is its creator";
    // Only the day is compared, and with the database's today instead of this machine's, so a
    // difference between the two clocks does not matter.
    EXPECT_EQ(stored[0][2].toDateTime().date(), DatabaseToday()) << "made now";
    EXPECT_EQ(card->edtBusiuser_id1->text(), OperData->OperName) << "the card shows the stored creator";
    // The editor must show the new creation time as well; the 2020 date loaded with the old row
    // would fail here.
    EXPECT_TRUE(card->cxDBTextEdit1->text().startsWith(DatabaseToday().toString(QStringLiteral("yyyy-MM-dd"))))
        << card->cxDBTextEdit1->text().toStdString();
    EXPECT_FALSE(card->HasUnsavedData());
}

} // namespace taskcard_test
