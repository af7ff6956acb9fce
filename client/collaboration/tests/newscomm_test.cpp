// Short messages over the real server and account on the offscreen platform:
// delivery to operators of one account with the push reaching only its
// receiver, a later reader marking his line, a reply, names that match no
// operator, the input check, the message list's filter and the unread pop-up.
#include "client/collaboration/collaborationwindows.h"
#include "client/collaboration/messagequeries.h"
#include "client/collaboration/tests/collaborationtesting.h"
#include "client/collaboration/tfrm_usersms.h"
#include "client/collaboration/tfrmnewscomminfo.h"
#include "client/collaboration/tfrmnewscommlist.h"

#include "client/framework/data/globals.h"
#include "client/framework/data/tdm.h"
#include "client/framework/data/toperdata.h"
#include "client/framework/mainwindow/mainrightpanel.h"
#include "client/framework/pickers/tfrmfindoperator.h"
#include "client/framework/registry/formregistry.h"
#include "client/framework/testing/clientfixture.h"
#include "client/framework/testing/modalboxanswerer.h"
#include "client/framework/testing/modaldriver.h"
#include "client/framework/testing/modaltesting.h"
#include "client/framework/testing/uitesting.h"
#include "client/framework/forms/conditionrow.h"
#include "platform/data/memtable.h"
#include "platform/widgets/datagrid.h"
#include "testserver.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QButtonGroup>
#include <QComboBox>
#include <QDateEdit>
#include <QFileDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QToolBar>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <algorithm>
#include <memory>

namespace newscomm_test {

using zelkor::client::DM;
using zelkor::client::OperData;
using zelkor::client::ReadState;
using zelkor::client::TFrm_UserSMS;
using zelkor::client::TFrmNewsCommInfo;
using zelkor::client::TFrmNewsCommList;
using zelkor::client::TZKRDataInfo;
using zelkor::client::testing::ClientFixture;
using zelkor::client::testing::ModalBoxAnswerer;
using zelkor::client::testing::ModalDriver;
using zelkor::client::testing::NoticeShown;
using zelkor::client::testing::TypeText;
using zelkor::server::testing::TestClient;
using namespace zelkor::client::collaboration::testing;

// Name of a second account on the same server, used to show that a push doesn't cross accounts.
const QString kOther = QStringLiteral("别的帐套");

// RecordID and Mode are set before InitForm, which takes no arguments and has only the card's own
// fields to go by. The card is shown without blocking, so the test can work on it directly; the
// caller owns it.
std::unique_ptr<TFrmNewsCommInfo> openCard(int id, int mode)
{
    auto card = std::make_unique<TFrmNewsCommInfo>();
    card->RecordID = id;
    card->Mode = mode;
    card->InitForm();
    card->show();
    return card;
}

// Replaces what the editor holds. The text is typed into the focused editor instead of being set,
// which is closer to what a user does.
void typeContent(TFrmNewsCommInfo &card, const QString &text)
{
    card.EdtSMCONTEXT->setFocus();
    card.EdtSMCONTEXT->clear();
    TypeText(card.EdtSMCONTEXT, text);
}

// The receiver rows of a message as "operator id:read mark", in id order.
QStringList receiverRows(int messageId)
{
    QStringList rows;
    for (const auto &row : ReadRows(QStringLiteral("SELECT RECVUSER, ISREAD FROM SMSRECVINFO WHERE SMSID = %1 "
                                                   "ORDER BY RECVUSER").arg(messageId),
                                    {QStringLiteral("RECVUSER"), QStringLiteral("ISREAD")}))
        rows << QStringLiteral("%1:%2").arg(row[0].toInt()).arg(row[1].toInt());
    return rows;
}

// The message events a client received (table-change notices left out).
QStringList messagesOf(const TestClient &client)
{
    // The anchor and the escaped bar keep events whose name is exactly onSendMsg; one that merely
    // mentions it further on is dropped.
    return client.events.filter(QRegularExpression(QStringLiteral("^onSendMsg\\|")));
}

// The value(0) calls fall back to an empty value, so a failed read, already reported by ReadRows,
// counts as 0 instead of indexing into an empty list.
int messageCount()
{
    return ReadRows(QStringLiteral("SELECT COUNT(*) AS N FROM SMSINFO"), {QStringLiteral("N")}).value(0).value(0).toInt();
}

// Operators: 1 管理员 (A), 2 张三 (B), 4 王五 (C), 5 赵六 (D).
class ShortMessages : public ::testing::Test
{
protected:
    // A failed ASSERT here keeps the test body from running. The tests start with operator 1
    // logged in, which is why sent messages are expected to carry SENDUSER 1.
    void SetUp() override
    {
        ASSERT_TRUE(f.ok());
        AddOperator(f, 4, QStringLiteral("E004"), QStringLiteral("王五"));
        AddOperator(f, 5, QStringLiteral("E005"), QStringLiteral("赵六"));
        ASSERT_TRUE(f.LogIn());
        zelkor::client::RegisterCollaborationWindows();
    }
    // Googletest builds a new ShortMessages object for each test, so seeded rows and triggers go
    // into that test's own fixture.
    ClientFixture f{{kOther}};
};

// Operator 1 writes to 2 and 4 while only 2 is connected. Operator 5 and the other account's
// operator 2 listen to show that nothing leaks to them. Then 4 logs in, opens the message and
// replies, and the reply must reach 1 alone.
TEST_F(ShortMessages, PushReachesOnlyItsReceiverAndALaterReaderMarksHisLine)
{
    // The listeners must be logged in before the send; otherwise an event they lack would prove
    // nothing.
    TestClient b(f.port()), d(f.port()), stranger(f.port());
    ASSERT_TRUE(b.logIn(ClientFixture::accountName(), 2, QStringLiteral("secret")));
    ASSERT_TRUE(d.logIn(ClientFixture::accountName(), 5));
    // The other account's 张三 has B's login number.
    ASSERT_TRUE(stranger.logIn(kOther, 2, QStringLiteral("secret")));

    int messageId = 0;
    {
        // Answers and records message boxes during the send, so an unexpected one shows up in
        // texts() instead of leaving the test waiting. The block ends before the later part opens
        // its modal card.
        ModalBoxAnswerer boxes;
        auto card = openCard(0, TZKRDataInfo::ModeAdd);
        card->SetReceiver(QStringLiteral("张三,王五"));
        typeContent(*card, QStringLiteral("下午三点开会"));
        card->tbAdd->trigger();
        EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join('|').toStdString();
        EXPECT_TRUE(NoticeShown(QStringLiteral("发送成功")));
        // A successful send turns the same card from adding to modifying and gives it the stored
        // message's id, which the queries below depend on.
        EXPECT_EQ(card->Mode, TZKRDataInfo::ModeModify);
        messageId = card->RecordID;
        ASSERT_GT(messageId, 0);
        card->close();
    }
    // The push names B's session and carries the sender's name, a colon and the text.
    EXPECT_TRUE(b.waitForEvent(QStringLiteral("onSendMsg|0|%1|管理员:下午三点开会").arg(b.sessionId())));
    // A notice to everybody arrives after anything sent before it: D and the stranger got nothing else.
    f.server().core().sendNotice(QString(), QStringLiteral("0"), QStringLiteral("结束"));
    ASSERT_TRUE(d.waitForEvent(QStringLiteral("onSendMsg|0||结束")));
    ASSERT_TRUE(stranger.waitForEvent(QStringLiteral("onSendMsg|0||结束")));
    EXPECT_EQ(messagesOf(d), QStringList{QStringLiteral("onSendMsg|0||结束")});
    EXPECT_EQ(messagesOf(stranger), QStringList{QStringLiteral("onSendMsg|0||结束")});
    // Operator 4 has a line although he was offline during the send; both lines start unread.
    EXPECT_EQ(receiverRows(messageId), QStringList({QStringLiteral("2:0"), QStringLiteral("4:0")}));
    const auto stored = ReadRows(QStringLiteral("SELECT SENDUSER, RECVUSERNAME, SMCONTEXT, CREATETIME FROM SMSINFO WHERE ID = %1")
                                     .arg(messageId),
                                 {QStringLiteral("SENDUSER"), QStringLiteral("RECVUSERNAME"), QStringLiteral("SMCONTEXT"),
                                  QStringLiteral("CREATETIME")});
    ASSERT_EQ(stored.size(), 1);
    EXPECT_EQ(stored[0][0].toInt(), 1);
    EXPECT_EQ(stored[0][1].toString(), QStringLiteral("张三,王五"));
    EXPECT_EQ(stored[0][2].toString(), QStringLiteral("下午三点开会"));
    // Nineteen characters make a full date and time to the second: 10 for the date, 1 separator
    // and 8 for the time.
    EXPECT_EQ(stored[0][3].toString().size(), 19);

    // C logs in later and reads it from his list; the mark is stored.
    ASSERT_TRUE(f.LogIn(4));
    // The client now acts as operator 4: the list below shows his line, and the reply is stored
    // with him as sender.
    ASSERT_EQ(OperData->OperID, 4);
    TFrmNewsCommList list;
    list.show();
    list.QueryList();
    // The list window fills DM's shared dataset, so its rows can be checked there without going
    // through the grid.
    zelkor::data::MemTable *lines = DM->dtSMSList;
    ASSERT_EQ(lines->rowCount(), 1);
    EXPECT_EQ(lines->value(QStringLiteral("RECVUSER")).toInt(), 4);
    int cardMode = 0;
    {
        // The driver must exist before dxBLBModify is triggered: the card opens modally and the
        // trigger returns only after the card is closed, so the checks and the reply have to run
        // inside this callback.
        ModalDriver<TFrmNewsCommInfo> driver([&](TFrmNewsCommInfo *card) {
            cardMode = card->Mode;
            EXPECT_EQ(card->EdtSMCONTEXT->toPlainText(), QStringLiteral("下午三点开会"));
            // A received message can't be edited. Triggering tbAddCopy turns this same card into a
            // reply, and only then is text typed into it.
            EXPECT_TRUE(card->EdtSMCONTEXT->isReadOnly());
            EXPECT_TRUE(card->tbAddCopy->isVisible());
            // The reply goes to the sender only.
            card->tbAddCopy->trigger();
            EXPECT_EQ(card->EdtRECVUSERNAME->text(), QStringLiteral("管理员"));
            EXPECT_FALSE(card->Btn_EdtRECVUSERNAME->isVisible());
            typeContent(*card, QStringLiteral("收到"));
            card->tbAdd->trigger();
            card->close();
        });
        list.dxBLBModify->trigger();
    }
    EXPECT_EQ(cardMode, TZKRDataInfo::ModeModify);
    // Opening the message marks operator 4's line alone; operator 2's stays at 0.
    EXPECT_EQ(receiverRows(messageId), QStringList({QStringLiteral("2:0"), QStringLiteral("4:1")}));
    EXPECT_FALSE(ReadRows(QStringLiteral("SELECT READTIME FROM SMSRECVINFO WHERE SMSID = %1 AND RECVUSER = 4").arg(messageId),
                          {QStringLiteral("READTIME")})[0][0].isNull());
    // The reply is the one message stored after the first, so a larger ID is enough to find it.
    const auto reply = ReadRows(QStringLiteral("SELECT ID, SENDUSER FROM SMSINFO WHERE ID > %1").arg(messageId),
                                {QStringLiteral("ID"), QStringLiteral("SENDUSER")});
    ASSERT_EQ(reply.size(), 1);
    EXPECT_EQ(reply[0][1].toInt(), 4);
    EXPECT_EQ(receiverRows(reply[0][0].toInt()), QStringList{QStringLiteral("1:0")});
    // The second notice to everybody serves as a marker for B: once it has arrived, a reply pushed
    // to him would have arrived too, so its absence counts.
    f.server().core().sendNotice(QString(), QStringLiteral("0"), QStringLiteral("最后"));
    ASSERT_TRUE(b.waitForEvent(QStringLiteral("onSendMsg|0||最后")));
    // Searches all of B's events, not just the message events, for the reply's text.
    EXPECT_FALSE(b.events.join('\n').contains(QStringLiteral("收到")));
}

// Covers a list in which no name matches, where nothing is sent, and a mixed list, where the known
// operator gets the message and the unknown name is reported.
TEST_F(ShortMessages, NamesOfNobodyAreReportedAndGetNoRow)
{
    // One answerer serves both sends, so first() is the box of the first and last() the latest of
    // the second.
    ModalBoxAnswerer boxes;
    {
        auto card = openCard(0, TZKRDataInfo::ModeAdd);
        card->SetReceiver(QStringLiteral("不存在的人"));
        typeContent(*card, QStringLiteral("有人吗"));
        card->tbAdd->trigger();
        EXPECT_EQ(card->Mode, TZKRDataInfo::ModeAdd);
        EXPECT_EQ(card->EdtSMCONTEXT->toPlainText(), QStringLiteral("有人吗"));  // kept for another try
        card->close();
    }
    EXPECT_EQ(messageCount(), 0);
    ASSERT_FALSE(boxes.texts().isEmpty());
    EXPECT_TRUE(boxes.texts().first().contains(QStringLiteral("不存在的人"))) << boxes.texts().first().toStdString();

    auto card = openCard(0, TZKRDataInfo::ModeAdd);
    // A blank is part of a name; only "," separates names.
    card->SetReceiver(QStringLiteral("张三,O'Neil 李,张三"));
    typeContent(*card, QStringLiteral("名单里有外人"));
    card->tbAdd->trigger();
    // The apostrophe and the blank must both survive the name lookup. 张三 is listed twice but gets
    // a single line, since the rows checked below hold just 2:0.
    EXPECT_EQ(card->UnknownReceivers(), QStringList{QStringLiteral("O'Neil 李")});
    EXPECT_TRUE(boxes.texts().last().contains(QStringLiteral("O'Neil 李")));
    EXPECT_EQ(receiverRows(card->RecordID), QStringList{QStringLiteral("2:0")});
    card->close();
}

// Each case sends from a new card and expects either one more stored message and no box, or an
// unchanged count and exactly one refusal.
TEST_F(ShortMessages, TheInputCheckCountsGbkBytesAndTheReceiverList)
{
    // A Chinese character takes two bytes in GBK, so these 100 characters make 200 bytes, right at
    // the limit; one more "x" makes 201. A check that counted characters would see 101 and let it
    // pass.
    const QString hundredChinese = QString(100, QChar(0x4E2D));
    // In the last case the receiver list has 803 characters: two for 张三, one comma and 800 times
    // "x".
    const struct {
        const char *name;
        QString receivers;
        QString content;
        QString refusal;  // empty: sent
    } cases[] = {
        {"200 bytes pass", QStringLiteral("张三"), hundredChinese, QString()},
        {"201 bytes are refused", QStringLiteral("张三"), hundredChinese + QLatin1Char('x'), QStringLiteral("短消息长度不能超过200！")},
        {"blanks only are refused", QStringLiteral("张三"), QStringLiteral("   \n "), QStringLiteral("短消息内容不能为空！")},
        {"no receiver is refused", QString(), QStringLiteral("你好"), QStringLiteral("接收人不能为空，请选择接收人！")},
        {"a receiver list over 800 characters is refused", QStringLiteral("张三,") + QString(800, QLatin1Char('x')),
         QStringLiteral("你好"), QStringLiteral("接收人名单不能超过800个字符，请减少接收人后再发送！")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Counted anew for each case, because the message sent by the first case stays in the
        // table.
        const int before = messageCount();
        // A new answerer per case keeps boxes of earlier cases out of texts().
        ModalBoxAnswerer boxes;
        auto card = openCard(0, TZKRDataInfo::ModeAdd);
        card->SetReceiver(c.receivers);
        typeContent(*card, c.content);
        card->tbAdd->trigger();
        if (c.refusal.isEmpty()) {
            EXPECT_EQ(messageCount(), before + 1);
            EXPECT_TRUE(boxes.texts().isEmpty());
        } else {
            EXPECT_EQ(messageCount(), before);
            // Comparing the whole list also shows that a refused send reports one problem and no
            // more.
            EXPECT_EQ(boxes.texts(), QStringList{c.refusal});
        }
        card->close();
    }
}

// The list is that of operator 1. It holds lines he received and lines of messages he sent, one
// per receiver, but not the message from 2 to 4.
TEST_F(ShortMessages, TheListFiltersByDateReadStateAndContent)
{
    const QString today = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
    // Three months back lies outside the one-month range used by most cases and inside the
    // four-month range of the last.
    const QString old = QDate::currentDate().addMonths(-3).toString(QStringLiteral("yyyy-MM-dd"));
    SeedMessage(f, 2, {1}, QStringLiteral("未读的"), today + QStringLiteral(" 09:00:00"));
    SeedMessage(f, 2, {1}, QStringLiteral("已读的"), today + QStringLiteral(" 09:05:00"), true);
    // Sent by operator 1 to two receivers, so it makes two lines and is expected twice in the
    // cases below.
    SeedMessage(f, 1, {2, 4}, QStringLiteral("O'Brien的报价"), today + QStringLiteral(" 10:00:00"));
    SeedMessage(f, 2, {4}, QStringLiteral("别人之间的"), today + QStringLiteral(" 11:00:00"));
    SeedMessage(f, 2, {1}, QStringLiteral("很久以前"), old + QStringLiteral(" 08:00:00"));

    TFrmNewsCommList list;
    list.show();
    // state is the button id in RadioGroup1: 0 unread, 1 all, 2 read. fromMonthsAgo sets the start
    // of the date range, which ends today. In the case with quotes the whole string is searched as
    // plain text, so no line matches.
    const struct {
        const char *name;
        int state;
        const char *search;
        int fromMonthsAgo;
        QStringList expected;
    } cases[] = {
        {"未读消息: received unread and own sent lines unread", 0, "", 1,
         {"O'Brien的报价", "O'Brien的报价", "未读的"}},
        {"全部消息", 1, "", 1, {"O'Brien的报价", "O'Brien的报价", "已读的", "未读的"}},
        {"已读消息", 2, "", 1, {"已读的"}},
        {"search with a quote, blanks trimmed", 1, "  O'Brien ", 1, {"O'Brien的报价", "O'Brien的报价"}},
        {"a quote cannot widen the filter", 1, "x' Or '1'='1", 1, {}},
        {"a wider date range", 1, "", 4, {"O'Brien的报价", "O'Brien的报价", "已读的", "很久以前", "未读的"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Dates, read state and search text are all set before dxBLBFind runs, so the rows
        // compared come from the complete filter of this case.
        list.period->cxDT1->setDate(QDate::currentDate().addMonths(-c.fromMonthsAgo));
        list.period->cxDT2->setDate(QDate::currentDate());
        list.RadioGroup1->button(c.state)->click();
        list.cxFastFind->setText(QString::fromUtf8(c.search));
        list.dxBLBFind->trigger();
        QStringList shown;
        zelkor::data::MemTable *t = DM->dtSMSList;
        for (int row = 0; row < t->rowCount(); ++row)
            shown << t->value(row, t->fieldIndex(QStringLiteral("SMCONTEXT"))).toString();
        // Both sides are sorted because the order of lines is not under test; repeated texts still
        // count, so two O'Brien lines must match two.
        std::sort(shown.begin(), shown.end());
        QStringList expected = c.expected;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(shown, expected);
    }
    // Only the operator's lines travel: the server applies that part.
    EXPECT_EQ(DM->dtSMSList->where(), zelkor::client::BuildMessageListWhere(1));
}

// The pop-up goes by its UserID and not by the login: operator 1 is logged in while the rows of 2,
// and later of 5, are read.
TEST_F(ShortMessages, ThePopupListsOneEmployeesUnreadMessagesAndMarksWhatIsOpened)
{
    const QString now = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    // Of the three messages only this one is both for operator 2 and unread; the others differ in
    // one point each, the read mark or the receiver.
    const int forZhang = SeedMessage(f, 1, {2}, QStringLiteral("给张三"), now);
    SeedMessage(f, 1, {2}, QStringLiteral("张三读过"), now, true);
    SeedMessage(f, 1, {4}, QStringLiteral("给王五"), now);

    TFrm_UserSMS popup;
    popup.UserID = 2;
    popup.LoadRows();
    ASSERT_EQ(popup.dtSMS1->rowCount(), 1);
    EXPECT_EQ(popup.dtSMS1->value(QStringLiteral("SMCONTEXT")).toString(), QStringLiteral("给张三"));
    {
        // The double click opens the card modally, so the driver stands ready first. It just
        // closes the card, which shows that opening alone is enough to mark the line.
        ModalDriver<TFrmNewsCommInfo> driver([](TFrmNewsCommInfo *card) {
            EXPECT_EQ(card->Mode, TZKRDataInfo::ModeModify);
            card->close();
        });
        popup.cxGrid1DBTableView1DblClick();
    }
    EXPECT_EQ(receiverRows(forZhang), QStringList{QStringLiteral("2:1")});
    // After a second read the list is empty, since its only line has been marked.
    popup.LoadRows();
    EXPECT_TRUE(popup.dtSMS1->isEmpty());
    popup.UserID = 5;  // nobody wrote to 赵六
    popup.LoadRows();
    EXPECT_TRUE(popup.dtSMS1->isEmpty());
}

// A second choice must replace the first in the shown names and in the stored rows alike. Enter in
// the text field then sends.
TEST_F(ShortMessages, PickingReceiversAgainReplacesNamesAndRowsAndEnterSends)
{
    using zelkor::client::TFrmFindOperator;
    auto card = openCard(0, TZKRDataInfo::ModeAdd);
    // The picker is modal and blocks the click until it closes, so the driver is set up first.
    // MarkOperator returning false would mean the operator could not be marked.
    const auto pick = [&](const QList<int> &operators) {
        ModalDriver<TFrmFindOperator> driver([&](TFrmFindOperator *picker) {
            for (int id : operators)
                EXPECT_TRUE(picker->MarkOperator(id));
            picker->btnSelectClick();
        });
        card->Btn_EdtRECVUSERNAME->click();
    };
    pick({2, 4});
    EXPECT_EQ(card->EdtRECVUSERNAME->text(), QStringLiteral("张三,王五"));
    // Operator 2 is left out this time. Had his earlier choice been kept, the stored rows below
    // would include 2:0.
    pick({4});
    EXPECT_EQ(card->EdtRECVUSERNAME->text(), QStringLiteral("王五"));
    typeContent(*card, QStringLiteral("回车发送"));
    QTest::keyClick(card->EdtSMCONTEXT, Qt::Key_Return);
    // Fatal on purpose: if Enter did not send, RecordID is not a stored message's id and the row
    // check after it would mean nothing.
    ASSERT_EQ(card->Mode, TZKRDataInfo::ModeModify);
    EXPECT_EQ(receiverRows(card->RecordID), QStringList{QStringLiteral("4:0")});
    // Enter sends without adding a line break to the text.
    EXPECT_EQ(card->EdtSMCONTEXT->toPlainText(), QStringLiteral("回车发送"));
    card->close();
}

// The panel is the third way into the card, beside the list and the pop-up, and must mark the
// reader's line in the same way.
TEST_F(ShortMessages, ThePanelOpensAnUnreadMessageInTheCardAndMarksIt)
{
    const QString now = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    const int smsId = SeedMessage(f, 2, {1}, QStringLiteral("看公告"), now);
    // The line's own ID differs from the message's ID, and OpenShortMessage takes both. The
    // message has one receiver, so the first row is the right one.
    const int lineId = ReadRows(QStringLiteral("SELECT ID FROM SMSRECVINFO WHERE SMSID = %1").arg(smsId),
                                {QStringLiteral("ID")})[0][0].toInt();
    zelkor::client::MainRightPanel panel;
    int shownMode = 0;
    {
        ModalDriver<TFrmNewsCommInfo> driver([&](TFrmNewsCommInfo *card) {
            shownMode = card->Mode;
            EXPECT_EQ(card->EdtSENDUSERNAME->text(), QStringLiteral("张三"));
            card->close();
        });
        panel.OpenShortMessage(smsId, lineId, 0);
    }
    EXPECT_EQ(shownMode, TZKRDataInfo::ModeModify);
    EXPECT_EQ(receiverRows(smsId), QStringList{QStringLiteral("1:1")});
}

// The refusal comes from the database after the input check has passed. The card must keep
// everything typed, so that the same card can send once the cause is gone.
TEST_F(ShortMessages, ARefusedSendKeepsTheInputAndStoresNoReceiverRows)
{
    // The exception has to exist before the trigger that raises it can be created.
    f.execOnAccount(QStringLiteral("CREATE EXCEPTION E_NO_MESSAGES '暂停发送'"));
    f.execOnAccount(QStringLiteral("CREATE TRIGGER T_NO_MESSAGES FOR SMSINFO BEFORE INSERT AS BEGIN EXCEPTION E_NO_MESSAGES; END"));
    ModalBoxAnswerer boxes;
    auto card = openCard(0, TZKRDataInfo::ModeAdd);
    card->SetReceiver(QStringLiteral("张三,王五"));
    typeContent(*card, QStringLiteral("第一次被拒"));
    card->tbAdd->trigger();
    // The user sees the card's general failure text, not the database exception's own message.
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("发送失败，请检查后重试！")});
    EXPECT_EQ(card->Mode, TZKRDataInfo::ModeAdd);
    EXPECT_EQ(card->EdtSMCONTEXT->toPlainText(), QStringLiteral("第一次被拒"));
    EXPECT_EQ(card->EdtRECVUSERNAME->text(), QStringLiteral("张三,王五"));
    EXPECT_EQ(messageCount(), 0);
    // Looks at the whole table, as a refused message has no id to search by; a row here would be a
    // receiver line without its message.
    EXPECT_TRUE(ReadRows(QStringLiteral("SELECT ID FROM SMSRECVINFO"), {QStringLiteral("ID")}).isEmpty());

    // Only the trigger goes. The next send is triggered without typing anything again, so it
    // succeeds only if the card kept its text and receivers.
    f.execOnAccount(QStringLiteral("DROP TRIGGER T_NO_MESSAGES"));
    card->tbAdd->trigger();
    ASSERT_EQ(card->Mode, TZKRDataInfo::ModeModify);
    // Exactly one message: the refused attempt must not be stored along with the second one.
    EXPECT_EQ(messageCount(), 1);
    EXPECT_EQ(receiverRows(card->RecordID), QStringList({QStringLiteral("2:0"), QStringLiteral("4:0")}));
    card->close();
}

} // namespace newscomm_test

namespace newscomm_export_test {

using namespace newscomm_test;

// The first sheet of a workbook as read by an independent reader (openpyxl):
// each row's cells as "value:type", joined by "|".
QStringList workbookRows(const QString &path)
{
    // Prints one line per row. An empty cell prints as nothing, so a row whose last cell is empty
    // ends in "|"; a date cell prints like "2026-01-05 09:05:00:datetime", which tells it apart
    // from the same text stored as a string.
    const QString script = QStringLiteral(
        "import openpyxl,sys\n"
        "ws=openpyxl.load_workbook(sys.argv[1]).active\n"
        "for row in ws.iter_rows(values_only=True):\n"
        "    print('|'.join('' if v is None else '%s:%s' % (v, type(v).__name__) for v in row))\n");
    QProcess reader;
    reader.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), script, path});
    // On a timeout after 60 seconds or a script error the result is a single "unreadable:" entry,
    // so the caller's row count check fails and prints the reason.
    if (!reader.waitForFinished(60000) || reader.exitCode() != 0)
        return {QStringLiteral("unreadable: ") + QString::fromUtf8(reader.readAllStandardError())};
    // Skipping empty parts drops the piece after the last line break. A line break inside a cell
    // would split its row in two, so exported test texts should have none.
    return QString::fromUtf8(reader.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// 导出消息 on an empty list says there is nothing to export and asks for no
// file; on a list with rows the save dialog names its file types in Chinese.
TEST_F(ShortMessages, AnEmptyListHasNothingToExportAndTheSaveDialogSpeaksChinese)
{
    TFrmNewsCommList list;
    list.show();
    QToolButton *exportButton = nullptr;
    // Looks for the button that shows the action, so the test can click what a user clicks.
    // widgetForAction gives null for a toolbar without the action, and the cast passes that null
    // on.
    for (QToolBar *bar : list.findChildren<QToolBar *>()) {
        if (auto *button = qobject_cast<QToolButton *>(bar->widgetForAction(list.dxBLBBtn1)))
            exportButton = button;
    }
    ASSERT_TRUE(exportButton);
    list.RadioGroup1->button(1)->click();  // 全部消息
    ASSERT_EQ(DM->dtSMSList->rowCount(), 0);
    int dialogs = 0;
    QStringList filters;
    {
        // Stays in place for both clicks: the count must still be 0 after the first, on the empty
        // list, and 1 after the second. The dialog is rejected, so no file is chosen.
        zelkor::client::testing::ModalDriver<QFileDialog> person([&](QFileDialog *dialog) {
            ++dialogs;
            filters = dialog->nameFilters();
            dialog->reject();
        });
        QTest::mouseClick(exportButton, Qt::LeftButton);
        EXPECT_EQ(dialogs, 0);
        EXPECT_TRUE(NoticeShown(QStringLiteral("没有可以导出的数据！")));

        SeedMessage(f, 2, {1}, QStringLiteral("一条消息"), QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 09:00:00"));
        // Button 1 is already selected, so the test switches away and back to make the list read
        // again and pick up the message seeded after it was filled.
        list.RadioGroup1->button(0)->click();
        list.RadioGroup1->button(1)->click();
        ASSERT_EQ(DM->dtSMSList->rowCount(), 1);
        QTest::mouseClick(exportButton, Qt::LeftButton);
        EXPECT_EQ(dialogs, 1);
    }
    // The order of the file types is checked too, not just their names.
    EXPECT_EQ(filters, (QStringList{QStringLiteral("文本文件 (*.txt)"), QStringLiteral("Excel 工作簿 (*.xlsx)"),
                                    QStringLiteral("网页文件 (*.html)"), QStringLiteral("XML 文件 (*.xml)")}));
}

// Exports through the real save dialog and reads the workbook back, so both cell texts and cell
// types are checked: creation times must be dates and row numbers integers.
TEST_F(ShortMessages, ExportingWritesWhatTheGridShowsWithDatesAsDates)
{
    const QString today = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
    SeedMessage(f, 2, {1}, QStringLiteral("未读的"), today + QStringLiteral(" 09:00:00"));
    SeedMessage(f, 2, {1}, QStringLiteral("已读的"), today + QStringLiteral(" 09:05:00"), true);
    TFrmNewsCommList list;
    list.show();
    list.RadioGroup1->button(1)->click();  // 全部消息
    ASSERT_EQ(DM->dtSMSList->rowCount(), 2);

    QTemporaryDir dir;
    // The dialog is given the name without an extension; the .xlsx expected here has to come from
    // the chosen file type.
    const QString path = dir.filePath(QStringLiteral("消息.xlsx"));
    zelkor::client::testing::OpenedUrls opened;
    // Set up before the export is triggered, because the dialog is modal. The object name
    // fileNameEdit belongs to Qt's own file dialog, so this relies on the non-native one. accept
    // is protected in QFileDialog and is therefore invoked by name.
    zelkor::client::testing::AnswerModal<QFileDialog>([&](QFileDialog *dialog) {
        dialog->selectNameFilter(QStringLiteral("Excel 工作簿 (*.xlsx)"));
        dialog->setDirectory(dir.path());
        dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))->setText(QStringLiteral("消息"));
        QMetaObject::invokeMethod(dialog, "accept");
    });
    list.dxBLBBtn1->trigger();  // 导出消息
    const QStringList rows = workbookRows(path);
    // One heading row and two messages. Fatal, because the code below indexes into the rows.
    ASSERT_EQ(rows.size(), 3) << rows.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(rows[0], QStringLiteral("序号:str|创建时间:str|发送人:str|接收人:str|消息内容:str|阅读:str|阅读时间:str"));
    // Listed in the order of the sort below, which goes by message text: 已 (U+5DF2) comes before 未
    // (U+672A). Both rows end in "|" because the reading time is empty, also for the message
    // seeded as read.
    const QStringList expected{
        QStringLiteral("1:int|%1 09:05:00:datetime|张三:str|管理员:str|已读的:str|已阅读:str|").arg(today),
        QStringLiteral("2:int|%1 09:00:00:datetime|张三:str|管理员:str|未读的:str|未阅读:str|").arg(today),
    };
    QStringList written = rows.mid(1);
    // section('|', 4) starts at the fifth cell, the message text, so rows are paired with the
    // expected ones whatever order the grid wrote them in.
    std::sort(written.begin(), written.end(), [](const QString &a, const QString &b) { return a.section('|', 4) < b.section('|', 4); });
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        // Row numbers follow the grid's order; the rest of the row is what the grid shows.
        EXPECT_EQ(written[i].section('|', 1), expected[i].section('|', 1));
        EXPECT_TRUE(written[i].section('|', 0, 0).endsWith(QStringLiteral(":int"))) << written[i].toStdString();
    }
}

} // namespace newscomm_export_test
