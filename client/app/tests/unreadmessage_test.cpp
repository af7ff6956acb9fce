// The unread short messages of the main window's panel: a message opens only
// once its line was read (after a lost session the question comes first and
// no empty card opens), it is marked read only when its text was shown, and
// the panel lists sender, then time, both whole at 1400×900.
#include "pellardfixture.h"

#include "client/collaboration/tfrm_usersms.h"
#include "client/collaboration/tfrmnewscomminfo.h"
#include "client/framework/registry/formregistry.h"
#include "client/framework/data/globals.h"
#include "client/framework/data/tdm.h"
#include "client/framework/mainwindow/mainrightpanel.h"
#include "client/framework/mainwindow/tfrmmainform.h"
#include "platform/data/memtable.h"
#include "platform/data/memtablemodel.h"
#include "platform/db/attachment.h"
#include "platform/db/resultset.h"
#include "platform/db/statement.h"
#include "platform/db/transaction.h"

#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QStyle>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

namespace unreadmessage_test {

using zelkor::client::TFrmMainForm;
using zelkor::client::TFrmNewsCommInfo;
using namespace zelkor::client::testing;

const QString kText = QStringLiteral("请明早九点到三楼会议室开会");

// A message of 张伟 to the administrator, unread, and another older one.
void seed(ClientFixture &f)
{
    f.execOnAccount(QStringList{
        QStringLiteral("INSERT INTO USERINFO (USERID, USERNO, USERNAME, USERSTATE, USERTYPE, CREATEDATE) "
                       "VALUES (10, 'zw', '张伟', 1, 1, '2026-01-01 00:00:00')"),
        QStringLiteral("INSERT INTO SMSINFO (ID, SENDUSER, CREATETIME, SMCONTEXT, ISDELETE) "
                       "VALUES (7, 10, '2026-12-14 09:30:15', '%1', 0)")
            .arg(kText),
        QStringLiteral("INSERT INTO SMSRECVINFO (ID, SMSID, RECVUSER, ISREAD) VALUES (70, 7, 1, 0)")});
}

// The line's read mark and read time, read on a connection of the test's own.
struct ReadMark {
    int isRead = -1;
    bool hasTime = false;
};
ReadMark readMark(ClientFixture &f)
{
    namespace db = zelkor::db;
    db::Attachment account = db::Attachment::open(f.accountParams());
    db::Transaction read = account.begin();
    ReadMark mark;
    {
        db::Statement statement = account.prepare(read, QStringLiteral("SELECT ISREAD, READTIME FROM SMSRECVINFO WHERE ID = 70"),
                                                  QStringLiteral("the read mark"));
        db::ResultSet rows = statement.openCursor(read);
        if (rows.fetch()) {
            mark.isRead = rows.row().text(0).toInt();
            mark.hasTime = !rows.row().text(1).isEmpty();
        }
        rows.close();
    }
    read.commit();
    return mark;
}

QTableView *messagesGrid(TFrmMainForm &main)
{
    return main.RightPanel->findChild<QTableView *>(QStringLiteral("DBGridEh3"));
}

bool panelShowsTheMessage(TFrmMainForm &main)
{
    main.RightPanel->LoadUnreadMessages();
    return main.RightPanel->dtSMS->isOpen() && main.RightPanel->dtSMS->rowCount() == 1;
}

struct SeenCard {
    QString sender;
    QString text;
    qsizetype questionsBefore = -1;
};

class UnreadMessageAfterALostSession : public ::testing::TestWithParam<bool>
{
};

TEST_P(UnreadMessageAfterALostSession, TheQuestionComesBeforeTheCardAndOnlyAShownMessageIsMarkedRead)
{
    const bool logInAgain = GetParam();
    PellardFixture f(&seed);
    ASSERT_TRUE(f.ok());
    TFrmMainForm &main = f.mainForm();
    ASSERT_TRUE(panelShowsTheMessage(main));
    QTableView *grid = messagesGrid(main);
    ASSERT_NE(grid, nullptr);
    f.RestartServer();

    QList<SeenCard> cards;
    ToldUser *toldPtr = nullptr;
    ToldUser told(false, [&](QDialog *dialog) {
        if (auto *card = qobject_cast<TFrmNewsCommInfo *>(dialog))
            cards.append({card->EdtSENDUSERNAME->text(), card->EdtSMCONTEXT->toPlainText(),
                          toldPtr ? toldPtr->logInQuestions().size() : -1});
        dialog->reject();
    });
    toldPtr = &told;
    told.AnswerLogInAgain(logInAgain);
    const QModelIndex line = grid->model()->index(0, main.RightPanel->dtSMS->fieldIndex(QStringLiteral("SENDUSERNAME")));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(line).center());
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(line).center());
    QApplication::processEvents();

    EXPECT_EQ(told.logInQuestions().size(), 1) << told.texts().join(QStringLiteral(" | ")).toStdString();
    const ReadMark mark = readMark(f.client());
    if (logInAgain) {
        // Logged in again: the message opens once, read, with its sender and text.
        ASSERT_EQ(cards.size(), 1);
        EXPECT_EQ(cards[0].questionsBefore, 1) << "the question comes before the card";
        EXPECT_EQ(cards[0].sender, QStringLiteral("张伟"));
        EXPECT_EQ(cards[0].text, kText);
        EXPECT_EQ(mark.isRead, 1);
        EXPECT_TRUE(mark.hasTime);
    } else {
        // 否: nothing opens and the message stays unread.
        for (const SeenCard &card : cards)
            ADD_FAILURE() << "a card opened showing \"" << card.sender.toStdString() << "\" \"" << card.text.toStdString() << "\"";
        EXPECT_EQ(mark.isRead, 0);
        EXPECT_FALSE(mark.hasTime);
    }
    // No box but the question: neither "回复失败" nor a corner notice of the read.
    EXPECT_EQ(told.boxes(), told.logInQuestions());
}

INSTANTIATE_TEST_SUITE_P(Answers, UnreadMessageAfterALostSession, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool> &info) {
                             return std::string(info.param ? "Yes" : "No");
                         });

// An employee's unread pop-up (opened from the employee list or the boss
// view): after a lost session its double click asks first and opens nothing
// empty; a message shown is marked read, one not shown stays unread.
class UnreadPopupAfterALostSession : public ::testing::TestWithParam<bool>
{
};

TEST_P(UnreadPopupAfterALostSession, TheQuestionComesBeforeTheCardAndOnlyAShownMessageIsMarkedRead)
{
    const bool logInAgain = GetParam();
    PellardFixture f(&seed);
    ASSERT_TRUE(f.ok());
    QList<SeenCard> cards;
    bool popupSeen = false;
    ToldUser *toldPtr = nullptr;
    ToldUser told(false, [&](QDialog *dialog) {
        if (auto *card = qobject_cast<TFrmNewsCommInfo *>(dialog)) {
            cards.append({card->EdtSENDUSERNAME->text(), card->EdtSMCONTEXT->toPlainText(),
                          toldPtr ? toldPtr->logInQuestions().size() : -1});
            dialog->reject();
            return;
        }
        auto *popup = qobject_cast<zelkor::client::TFrm_UserSMS *>(dialog);
        if (!popup) {
            dialog->reject();
            return;
        }
        popupSeen = true;
        zelkor::widgets::DataGrid *grid = popup->cxGrid1DBTableView1;
        if (!ClientFixture::waitFor([&] { return popup->dtSMS1->rowCount() == 1; })) {
            ADD_FAILURE() << "the pop-up lists " << popup->dtSMS1->rowCount() << " messages";
            popup->reject();
            return;
        }
        f.RestartServer();
        const QModelIndex line = grid->model()->index(0, grid->columnOf(QStringLiteral("SENDUSERNAME")));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(line).center());
        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(line).center());
        popup->reject();
    });
    toldPtr = &told;
    told.AnswerLogInAgain(logInAgain);
    zelkor::client::WindowRequest request;
    request.extra.insert(QStringLiteral("userId"), 1);
    zelkor::client::FormRegistry::RunModal(QStringLiteral("TFrm_UserSMS"), &f.mainForm(), request);
    QApplication::processEvents();

    ASSERT_TRUE(popupSeen);
    EXPECT_EQ(told.logInQuestions().size(), 1) << told.texts().join(QStringLiteral(" | ")).toStdString();
    const ReadMark mark = readMark(f.client());
    if (logInAgain) {
        ASSERT_EQ(cards.size(), 1);
        EXPECT_EQ(cards[0].questionsBefore, 1) << "the question comes before the card";
        EXPECT_EQ(cards[0].sender, QStringLiteral("张伟"));
        EXPECT_EQ(cards[0].text, kText);
        EXPECT_EQ(mark.isRead, 1);
        EXPECT_TRUE(mark.hasTime);
    } else {
        for (const SeenCard &card : cards)
            ADD_FAILURE() << "a card opened showing \"" << card.sender.toStdString() << "\" \"" << card.text.toStdString() << "\"";
        EXPECT_EQ(mark.isRead, 0);
        EXPECT_FALSE(mark.hasTime);
    }
}

INSTANTIATE_TEST_SUITE_P(Answers, UnreadPopupAfterALostSession, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool> &info) {
                             return std::string(info.param ? "Yes" : "No");
                         });

// The panel's line at 1400×900: the sender first, then the time, each whole.
TEST(UnreadMessagePanel, ListsSenderThenTimeWholeAt1400x900)
{
    PellardFixture f(&seed);
    ASSERT_TRUE(f.ok());
    TFrmMainForm &main = f.mainForm();
    main.setWindowState(Qt::WindowNoState);
    main.resize(1400, 900);
    QApplication::processEvents();
    ASSERT_TRUE(panelShowsTheMessage(main));
    QApplication::processEvents();
    QTableView *grid = messagesGrid(main);
    ASSERT_NE(grid, nullptr);
    ASSERT_TRUE(grid->isVisible());
    zelkor::data::MemTable *rows = main.RightPanel->dtSMS;
    const int sender = rows->fieldIndex(QStringLiteral("SENDUSERNAME"));
    const int time = rows->fieldIndex(QStringLiteral("CREATETIME"));
    ASSERT_GE(sender, 0);
    ASSERT_GE(time, 0);
    QHeaderView *header = grid->horizontalHeader();
    QList<int> shown;
    for (int visual = 0; visual < header->count(); ++visual)
        if (!header->isSectionHidden(header->logicalIndex(visual)))
            shown << header->logicalIndex(visual);
    EXPECT_EQ(shown, QList<int>({sender, time})) << "sender, then time";
    for (int column : {sender, time}) {
        const QModelIndex cell = grid->model()->index(0, column);
        const QString text = cell.data().toString();
        EXPECT_FALSE(text.isEmpty());
        // The text and the cell's margins fit the column, inside the grid's view.
        const int margins = 2 * (grid->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, grid) + 1);
        EXPECT_LE(grid->fontMetrics().horizontalAdvance(text) + margins, grid->columnWidth(column))
            << text.toStdString() << " grid " << grid->width() << " viewport " << grid->viewport()->width() << " main "
            << main.width() << "x" << main.height() << " panel " << main.RightPanel->width();
        const QRect at = grid->visualRect(cell);
        EXPECT_GE(at.left(), 0) << text.toStdString();
        EXPECT_LE(at.right(), grid->viewport()->width()) << text.toStdString();
    }
}

} // namespace unreadmessage_test
