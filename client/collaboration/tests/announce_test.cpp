// Announcements over the real server and account on the offscreen platform:
// a rich body and the validity window read back equal, the department check,
// the main window's panel showing what is valid now, and the list's rights.
#include "client/collaboration/tests/collaborationtesting.h"
#include "client/collaboration/tfrmannounceinfo.h"
#include "client/collaboration/tfrmannouncelist.h"

#include "client/framework/data/globals.h"
#include "client/framework/data/tdm.h"
#include "client/framework/dialogs/saveconflict.h"
#include "client/framework/mainwindow/mainrightpanel.h"
#include "client/framework/testing/clientfixture.h"
#include "client/framework/testing/modalboxanswerer.h"
#include "client/framework/testing/modaldriver.h"
#include "client/framework/testing/pickertesting.h"
#include "client/framework/testing/secondsession.h"
#include "client/framework/testing/uitesting.h"
#include "platform/data/memtable.h"
#include "platform/widgets/datetimeeditor.h"
#include "platform/widgets/richtexteditor.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTextCursor>
#include <QTextEdit>
#include <QTableWidget>
#include <QTest>

#include <memory>

namespace announce_test {

using zelkor::client::DM;
using zelkor::client::MainRightPanel;
using zelkor::client::TFrmAnnounceInfo;
using zelkor::client::TFrmAnnounceList;
using zelkor::client::TZKRDataInfo;
using zelkor::client::testing::ClientFixture;
using zelkor::client::testing::ModalBoxAnswerer;
using zelkor::client::testing::TypeText;
using namespace zelkor::client::collaboration::testing;

// The tests work on real cards opened here and then read the table back to see what a save left
// there. RecordID and Mode must be set before InitForm; a new card takes id 0 with ModeAdd. The
// card is shown because focus and visibility checks need a shown window.
std::unique_ptr<TFrmAnnounceInfo> openCard(int id, int mode)
{
    auto card = std::make_unique<TFrmAnnounceInfo>();
    card->RecordID = id;
    card->Mode = mode;
    card->InitForm();
    card->show();
    return card;
}

// Chooses an entry by its data, not its caption. A missing entry fails the test, but ASSERT leaves
// only this helper, and the caller goes on.
void pickData(QComboBox *combo, const QVariant &data)
{
    const int index = combo->findData(data);
    ASSERT_GE(index, 0);
    combo->setCurrentIndex(index);
    // setCurrentIndex does not emit activated, which Qt keeps for a person's choice, so it is
    // emitted here for the handlers that wait for it.
    emit combo->activated(index);
}

// Reads one column straight from the table, past any open card. A missing row gives a null
// QVariant, which toInt would turn into 0.
QVariant stored(int annId, const QString &field)
{
    const auto rows = ReadRows(QStringLiteral("SELECT %1 FROM ANNOUNCEINFO WHERE ANNID = %2").arg(field).arg(annId), {field});
    return rows.isEmpty() ? QVariant() : rows[0][0];
}

// COUNT without grouping gives one row even for an empty table, so the first cell is read without
// a check.
int announcementCount()
{
    return ReadRows(QStringLiteral("SELECT COUNT(*) AS N FROM ANNOUNCEINFO"), {QStringLiteral("N")})[0][0].toInt();
}

// googletest builds a new object of this class for each test, so each one gets its own
// ClientFixture and login. The exact counts the tests expect (0, 1, 2, 4) need an account that
// starts without announcements.
class Announcements : public ::testing::Test
{
protected:
    // A fatal failure here keeps the test body from running without a login.
    void SetUp() override
    {
        ASSERT_TRUE(f.ok());
        ASSERT_TRUE(f.LogIn());
    }
    // A new announcement with the subject and validity window, saved through the card; answers its ANNID.
    int publish(const QString &subject, const QDateTime &start, const QDateTime &end, int state = 0)
    {
        // Declared before the card and so destroyed after it: a box raised while the card closes
        // is still caught.
        ModalBoxAnswerer boxes;
        auto card = openCard(0, TZKRDataInfo::ModeAdd);
        TypeText(card->EdtRELEASEUSER, QStringLiteral("张三"));
        // The button resolves the typed name to an operator; the first test reads RELEASEUSERID 2
        // back for this name.
        card->Btn_EdtRELEASEUSER->click();
        card->EdtSUBJECT->setFocus();
        TypeText(card->EdtSUBJECT, subject);
        pickData(card->EdtANNSTATE, state);
        card->EdtSTARTTIME->setDateTime(start);
        card->EdtENDTIME->setDateTime(end);
        card->tbSave->trigger();
        // The change from ModeAdd to ModeModify is the sign that the save went through; a refused
        // save stays in ModeAdd. The texts of the boxes tell why when it fails.
        EXPECT_EQ(card->Mode, TZKRDataInfo::ModeModify) << boxes.texts().join('|').toStdString();
        // After the first save RecordID holds the new ANNID instead of 0.
        const int id = card->RecordID;
        card->close();
        return id;
    }
    ClientFixture f;
};

TEST_F(Announcements, ARichBodyAndTheWindowReadBackEqual)
{
    ModalBoxAnswerer boxes;
    int id = 0;
    QByteArray body;
    const QDateTime start(QDate(2026, 3, 2), QTime(9, 5, 0));
    const QDateTime end(QDate(2026, 3, 31), QTime(18, 0, 0));
    {
        auto card = openCard(0, TZKRDataInfo::ModeAdd);
        EXPECT_EQ(card->EdtOPERUSER->text(), QStringLiteral("管理员"));
        // The release time is the current moment, so only its length is checked: 10 for the date,
        // 1 for the space and 8 for the time.
        EXPECT_EQ(card->EdtRELEASETIME->text().size(), 19);
        TypeText(card->EdtRELEASEUSER, QStringLiteral("张三"));
        card->Btn_EdtRELEASEUSER->click();
        EXPECT_EQ(card->EdtRELEASEUSER->text(), QStringLiteral("张三"));
        card->EdtSUBJECT->setFocus();
        TypeText(card->EdtSUBJECT, QStringLiteral("春节放假通知"));
        card->EdtSTARTTIME->setDateTime(start);
        card->EdtENDTIME->setDateTime(end);
        // The text goes into the document directly, with a bold format, so that the stored content
        // must carry formatting as well as characters.
        QTextCursor cursor(card->rve->rve->document());
        QTextCharFormat bold;
        bold.setFontWeight(QFont::Bold);
        cursor.insertText(QStringLiteral("放假安排："), bold);
        cursor.insertText(QStringLiteral("二月九日至十七日"));
        // Taken before the save, so the later comparisons are against what the editor held and not
        // against what the save made of it.
        body = card->rve->StoredContent();
        card->tbSave->trigger();
        EXPECT_EQ(card->Mode, TZKRDataInfo::ModeModify);
        id = card->RecordID;
        card->close();
    }
    // Stops here when nothing was saved, since the reads below would find no row.
    ASSERT_GT(id, 0);
    EXPECT_EQ(stored(id, QStringLiteral("STARTTIME")).toString(), QStringLiteral("2026-03-02 09:05:00"));
    EXPECT_EQ(stored(id, QStringLiteral("ENDTIME")).toString(), QStringLiteral("2026-03-31 18:00:00"));
    // The releaser is the picked operator 2, while OPERUSERID is the logged-in operator 1.
    EXPECT_EQ(stored(id, QStringLiteral("RELEASEUSERID")).toInt(), 2);
    EXPECT_EQ(stored(id, QStringLiteral("OPERUSERID")).toInt(), 1);
    EXPECT_EQ(stored(id, QStringLiteral("ANNTYPE")).toInt(), 0);
    EXPECT_EQ(stored(id, QStringLiteral("ANNSTATE")).toInt(), 0);
    // Compares the stored bytes first; the reopened card then shows that loading gives the same
    // bytes again.
    EXPECT_EQ(stored(id, QStringLiteral("CONTENT")).toByteArray(), body);

    auto card = openCard(id, TZKRDataInfo::ModeBrowse);
    EXPECT_EQ(card->rve->StoredContent(), body);
    EXPECT_TRUE(card->rve->rve->toPlainText().contains(QStringLiteral("放假安排：二月九日至十七日")));
    EXPECT_EQ(card->EdtSUBJECT->text(), QStringLiteral("春节放假通知"));
    EXPECT_EQ(card->EdtSTARTTIME->dateTime(), start);
    // isVisible is false for every child of a window that is not shown, so these two checks depend
    // on the show in openCard.
    EXPECT_FALSE(card->tbSave->isVisible());
    EXPECT_FALSE(card->Btn_EdtRELEASEUSER->isVisible());
    // Without a list the walking buttons do nothing, and closing never asks.
    card->tbNext->trigger();
    card->close();
    // The answerer has lived since the start of the test, so this covers the first save as well as
    // the browsing.
    EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join('|').toStdString();
}

TEST_F(Announcements, ADepartmentAnnouncementNeedsItsDepartment)
{
    ModalBoxAnswerer boxes;
    auto card = openCard(0, TZKRDataInfo::ModeAdd);
    TypeText(card->EdtRELEASEUSER, QStringLiteral("张三"));
    card->Btn_EdtRELEASEUSER->click();
    card->EdtSUBJECT->setFocus();
    TypeText(card->EdtSUBJECT, QStringLiteral("部门例会"));
    // Type 1 is the department announcement. No department is chosen, which is the one thing the
    // save may object to.
    pickData(card->EdtANNTYPE, 1);
    card->tbSave->trigger();
    // Comparing the whole list also proves that no second box came up.
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("发布部门不能为空！")});
    EXPECT_EQ(card->Mode, TZKRDataInfo::ModeAdd);
    EXPECT_EQ(announcementCount(), 0);
    // A company announcement needs none.
    pickData(card->EdtANNTYPE, 0);
    // The refused card is used again: it is still in ModeAdd, so this save inserts the row, and
    // the count goes from 0 to 1.
    card->tbSave->trigger();
    EXPECT_EQ(card->Mode, TZKRDataInfo::ModeModify);
    EXPECT_EQ(announcementCount(), 1);
    card->close();
}

TEST_F(Announcements, ThePanelShowsWhatIsValidNowOnly)
{
    const QDateTime now = QDateTime::currentDateTime();
    // The only one of the four that should show: state 0, begun an hour ago and ending in an hour.
    const int valid = publish(QStringLiteral("有效的公告"), now.addSecs(-3600), now.addSecs(3600));
    publish(QStringLiteral("已过期"), now.addDays(-3), now.addDays(-2));
    // The start lies an hour ahead and the end an hour back, so the present is outside at both
    // ends. The card still saves it, as the count of 4 confirms.
    publish(QStringLiteral("结束早于开始"), now.addSecs(3600), now.addSecs(-3600));
    // The window is valid, so only state 1 can keep this one off the panel.
    publish(QStringLiteral("已停止"), now.addSecs(-3600), now.addSecs(3600), 1);
    ASSERT_EQ(announcementCount(), 4);
    MainRightPanel panel;
    panel.LoadAnnouncements();
    EXPECT_EQ(panel.AnnouncementIds(), QStringList{QString::number(valid)});
}

TEST_F(Announcements, TheListRefusesDeletingAnotherOperatorsAnnouncement)
{
    const QDateTime now = QDateTime::currentDateTime();
    const int mine = publish(QStringLiteral("我的公告"), now, now.addDays(1));
    // Written by SQL because the card records the logged-in operator as OPERUSERID, and this row
    // must belong to operator 2. GEN_ID advances the generator, so the id is not handed out again.
    f.execOnAccount(QStringLiteral("INSERT INTO ANNOUNCEINFO (ANNID, OPERUSERID, RELEASETIME, ANNSTATE, SUBJECT, ANNTYPE, ANNDEPT) "
                                   "VALUES (GEN_ID(GEN_ANNOUNCEINFO, 1), 2, '%1', 0, '张三的公告', 0, -1)")
                        .arg(now.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))));
    TFrmAnnounceList list;
    list.show();
    // Fills the shared table DM->dtAnnounceList. Its current row is the one the delete action
    // works on, so each locate below chooses the target.
    list.QueryList();
    zelkor::data::MemTable *t = DM->dtAnnounceList;
    ASSERT_EQ(t->rowCount(), 2);
    // Fatal on failure, since the delete would otherwise act on whatever row happens to be
    // current.
    ASSERT_TRUE(t->locate({QStringLiteral("SUBJECT")}, {QStringLiteral("张三的公告")}));
    {
        ModalBoxAnswerer boxes;
        list.dxBLBDelete->trigger();
        EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("对不起，您不能删除他人数据！")});
    }
    EXPECT_EQ(announcementCount(), 2);
    ASSERT_TRUE(t->locate({QStringLiteral("ANNID")}, {mine}));
    {
        // Left at its default the driver agrees to the question, as the count of 1 afterwards
        // shows.
        zelkor::client::testing::ModalDriver<QWidget> driver;
        list.dxBLBDelete->trigger();
        EXPECT_EQ(driver.questions, QStringList{QStringLiteral("您确定要删除当前记录吗？")});
    }
    EXPECT_EQ(announcementCount(), 1);
}

// A new announcement opens at the bar's size 10, whatever the desktop's
// font (9 points on many desktops), and what is typed is written at 10.
TEST_F(Announcements, ANewBodyOpensAtSizeTen)
{
    const QFont desktop = QApplication::font();
    QFont nine = desktop;
    // Set before the card is built, so that a card following the desktop would come up at 9 and
    // fail the check for 10.
    nine.setPointSize(9);
    QApplication::setFont(nine);
    auto card = openCard(0, TZKRDataInfo::ModeAdd);
    EXPECT_EQ(card->rve->FontSize->currentText(), QStringLiteral("10"));
    card->rve->rve->setFocus();
    QTest::keyClicks(card->rve->rve, QStringLiteral("notice"));
    EXPECT_EQ(card->rve->rve->currentFont().pointSize(), 10);
    EXPECT_EQ(card->rve->FontSize->currentText(), QStringLiteral("10"));
    QTextCursor cursor(card->rve->rve->document());
    // A new cursor stands at the start of the document. Moving it over one character makes
    // charFormat report the first typed letter.
    cursor.movePosition(QTextCursor::NextCharacter, QTextCursor::KeepAnchor);
    EXPECT_EQ(cursor.charFormat().font().pointSize(), 10);
    // The card is destroyed before the font is put back, so the change does not reach a living
    // window.
    card.reset();
    QApplication::setFont(desktop);
}

// 截止时间 typed as an impossible date and 保存 pressed while it is still shown:
// the save is refused with the field named, the stored end stays as it was
// and nothing is reported saved.
TEST_F(Announcements, AnImpossibleEndTypedAndSavedAtOnceIsRefusedByName)
{
    const QDateTime start(QDate(2026, 12, 1), QTime(8, 0)), end(QDate(2026, 12, 31), QTime(18, 0));
    const int id = publish(QStringLiteral("年终盘点"), start, end);
    ASSERT_GT(id, 0);
    const QVariant storedEnd = stored(id, QStringLiteral("ENDTIME"));
    // Two nulls would compare equal at the end and hide a lost value.
    ASSERT_FALSE(storedEnd.isNull());

    auto card = openCard(id, TZKRDataInfo::ModeModify);
    // Without an active window QApplication::focusWidget gives null, and the keys would have no
    // field to go to.
    QApplication::setActiveWindow(card.get());
    QTest::mouseClick(card->EdtENDTIME, Qt::LeftButton);
    ASSERT_EQ(QApplication::focusWidget(), card->EdtENDTIME);
    EXPECT_EQ(card->EdtENDTIME->selectedText(), card->EdtENDTIME->text()) << "a click selects the whole text";
    // 30 February does not exist even in the leap year 2020. The click selected the old text, so
    // the keys replace it whole.
    zelkor::client::testing::TypeKeysAtFocus(QStringLiteral("20200230"));
    // Earlier saves, such as the one in publish, may have left the same notice, so the count
    // before is compared with the count after.
    const qsizetype savedBefore = zelkor::client::testing::NoticeTexts().count(QStringLiteral("保存成功"));
    {
        ModalBoxAnswerer boxes;
        zelkor::client::testing::ClickAction(card->tbSave);
        // Lets events still waiting in the queue run before the boxes are read.
        QApplication::processEvents();
        EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("截止时间 的日期格式不正确，请重新输入！")});
    }
    EXPECT_EQ(zelkor::client::testing::NoticeTexts().count(QStringLiteral("保存成功")), savedBefore);
    EXPECT_EQ(card->EdtENDTIME->text(), QStringLiteral("20200230"));
    EXPECT_EQ(card->focusWidget(), card->EdtENDTIME) << "back to be typed anew";
    EXPECT_EQ(stored(id, QStringLiteral("ENDTIME")), storedEnd) << "not stored, not emptied";
    // Closing asks before the typing is dropped, as for any unsaved change.
    {
        zelkor::client::testing::ModalDriver<QWidget> driver;
        // The answer is no, so the card must stay open with the typed text, which the last check
        // reads.
        driver.answerYes = false;
        card->tbClose->trigger();
        EXPECT_FALSE(driver.questions.isEmpty());
    }
    EXPECT_EQ(card->EdtENDTIME->text(), QStringLiteral("20200230"));
}

// Another operator moved 截止时间 while this one types a time of his own:
// the conflict dialog names the field by the card's caption, not its column.
TEST_F(Announcements, TheConflictDialogNamesTheEndByItsCaption)
{
    const QDateTime start(QDate(2026, 12, 1), QTime(8, 0)), end(QDate(2026, 12, 31), QTime(18, 0));
    const int id = publish(QStringLiteral("年终盘点"), start, end);
    ASSERT_GT(id, 0);
    // Opened before the other session saves, so the card holds the old end 2026-12-31 18:00:00
    // when its own save comes.
    auto card = openCard(id, TZKRDataInfo::ModeModify);
    zelkor::client::testing::SecondSession other(f.port(), ClientFixture::accountName(), 2, QStringLiteral("secret"));
    ASSERT_TRUE(other.ok());
    ASSERT_TRUE(other.Read(QStringLiteral("ANNOUNCEINFO"), {{QStringLiteral("ANNID"), id}},
                           zelkor::client::testing::SecondSession::Reading::ByParams, {{QStringLiteral("ANNID"), id}}));
    // Differs both from the end the card loaded and from the day typed below, 2027-01-20, so
    // neither side's change can pass for the other's.
    other.Set(QStringLiteral("ENDTIME"), QStringLiteral("2027-01-15 18:00:00"));
    other.Save();

    QApplication::setActiveWindow(card.get());
    QTest::mouseClick(card->EdtENDTIME, Qt::LeftButton);
    ASSERT_EQ(QApplication::focusWidget(), card->EdtENDTIME);
    zelkor::client::testing::TypeKeysAtFocus(QStringLiteral("20270120"));
    QStringList asked;
    // Set up before the save, because ClickAction does not return while the modal dialog is open;
    // the handler runs inside that call and must close the dialog.
    zelkor::client::testing::ModalDriver<zelkor::client::TFrmSaveConflict> dialog([&](zelkor::client::TFrmSaveConflict *conflict) {
        // Column 0 holds the field's name as the person sees it. Every row is gathered, so an
        // extra field in conflict would fail the comparison too.
        for (int row = 0; row < conflict->gridConflict->rowCount(); ++row)
            asked << conflict->gridConflict->item(row, 0)->text();
        QTest::mouseClick(conflict->findChild<QPushButton *>(QStringLiteral("btnCancel")), Qt::LeftButton);
    });
    zelkor::client::testing::ClickAction(card->tbSave);
    EXPECT_EQ(dialog.windows, 1);
    EXPECT_EQ(asked, QStringList{QStringLiteral("截止时间")});
    EXPECT_TRUE(card->HasUnsavedData()) << "取消 keeps the typing";
}

} // namespace announce_test
