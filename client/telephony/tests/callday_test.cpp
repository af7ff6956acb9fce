// A day with the phone box, end to end: the administrator is logged in, a
// customer rings through the stand-in's command language (phonebox-sim's),
// the call window pops up with the area and the customer, a note is typed,
// the caller hangs up, and the call is found in the call log, where its
// recording plays to the end.
#include "client/framework/data/clienthome.h"
#include "client/framework/data/globals.h"
#include "client/framework/data/toperdata.h"
#include "client/framework/mainwindow/tfrmmainform.h"
#include "client/framework/testing/clientfixture.h"
#include "client/framework/testing/modaldriver.h"
#include "client/telephony/tests/livebox.h"
#include "client/telephony/tests/telephonytesting.h"
#include "client/telephony/tfrmcalling.h"
#include "client/telephony/tfrmcalllogmanage.h"
#include "client/telephony/tfrmcallrecplay.h"
#include "platform/data/memtable.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>

namespace callday_test {

using namespace zelkor::client;
using namespace zelkor::client::telephonytesting;
using zelkor::client::testing::ClientFixture;
using zelkor::client::testing::ModalDriver;

bool command(const char *line)
{
    char answer[256] = {};
    return phonebox_sim_command(line, answer, sizeof answer) == 0;
}

TEST(CallDay, TheAdministratorTakesACallAndFindsItWithItsRecording)
{
    ClientFixture f;
    ASSERT_TRUE(f.ok());
    ASSERT_TRUE(f.LogIn(1));
    ASSERT_EQ(OperData->OperNo.toUpper(), QStringLiteral("ADMIN"));
    // The telephone is the very number that rings below, which is how the call finds its customer.
    f.execOnAccount(QStringLiteral("INSERT INTO CLIENTINFO (CLIENTID, CLIENTNO, CLIENTNAME, CABBR, CLIENTSTATE, TELEPHONE, "
                                   "CREATEUSER) VALUES (1001, '000000000001', '甲公司', '甲', '意向客户', '02166660001', 1)"));
    // Put in place before the call, since the area shown in the window is looked up from it.
    ASSERT_TRUE(InstallPhoneArea(ClientHome()));
    RegisterTelephony();
    // The program's phone box keeps the wall clock: a call of a test lasts no 5 seconds by it.
    LiveBox box(QStringLiteral("DeleteRecFile=False\n"));
    TFrmMainForm form;
    // The number is sent between two rings, so the first ring reaches the client while the caller
    // is still unknown.
    for (const char *line : {"ring 1", "callerid 1 02166660001", "ring 1"})
        ASSERT_TRUE(command(line)) << line;
    // The device's events are queued to this thread, so the client sees nothing of the rings until
    // they are pumped.
    box.pump();
    ASSERT_TRUE(form.Timercall->isActive());
    // Calls the timer's handler directly instead of waiting for it to run out; the check above has
    // shown that the call armed it.
    form.TimercallTimer();
    TFrmCalling *calling = nullptr;
    // The call window is a top-level window of its own, not a child of the main form, so it is
    // looked for among the visible ones.
    for (QWidget *top : QApplication::topLevelWidgets())
        if (auto *c = qobject_cast<TFrmCalling *>(top); c && c->isVisible())
            calling = c;
    ASSERT_NE(calling, nullptr);
    EXPECT_EQ(calling->lbPhone_Area->text(), QStringLiteral("上海市"));
    EXPECT_EQ(calling->edtClientName->text(), QStringLiteral("甲公司"));
    // Answering starts the recording, because AutoRecCallIn keeps its default of true.
    ASSERT_TRUE(command("offhook 1"));
    box.pump();
    box.advance(7);
    // If the kind were not in the list, findText would give -1 and the box would be left without a
    // choice; the CALL_KIND check below would then fail.
    calling->cbCall_Kind->setCurrentIndex(calling->cbCall_Kind->findText(QStringLiteral("订单业务")));
    calling->cxMemo1->setPlainText(QStringLiteral("追加订单十台"));
    ASSERT_TRUE(command("hangup 1"));
    box.pump();
    // Closing the window stores the kind and note in the call's row, so it has to come before the
    // log is queried.
    calling->close();
    // Carries out deferred deletions now, as no event loop runs here to do it.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    form.OpenTab(QStringLiteral("TFrmCalllogmanage"), QStringLiteral("通话记录管理"));
    auto *log = form.findChild<TFrmCalllogmanage *>();
    ASSERT_NE(log, nullptr);
    log->InitView();
    log->edtLinkName->setText(QStringLiteral("甲公司"));
    log->btnQuery->click();
    zelkor::data::MemTable *rows = log->dtCalllog();
    // The query by customer name must find exactly this one call, as the fresh customer has no
    // other.
    ASSERT_EQ(rows->rowCount(), 1);
    rows->first();
    EXPECT_EQ(rows->value(QStringLiteral("CALL_PHONE")).toString(), QStringLiteral("02166660001"));
    EXPECT_EQ(rows->value(QStringLiteral("CALL_KIND")).toString(), QStringLiteral("订单业务"));
    EXPECT_EQ(rows->value(QStringLiteral("CALL_NOTE")).toString(), QStringLiteral("追加订单十台"));
    // Only shows that the row names a recording; that the file exists and plays is tested below.
    EXPECT_FALSE(rows->value(QStringLiteral("RECFILE_NAME")).toString().isEmpty());

    bool playedToEnd = false;
    QString phoneLabel;
    // Must be set up before actPlayExecute, which does not return while the player window is open;
    // the steps given here run during that time.
    ModalDriver<TFrmCallRecPlay> player([&](TFrmCallRecPlay *p) {
        phoneLabel = p->lbCall_Phone->text();
        p->btnPlay->click();
        // Waits until playback has really begun. Otherwise a timer that is not running yet could
        // pass for the end of the recording in the next step.
        ClientFixture::waitFor([&] { return p->MediaPlayer->position() > 0; });
        // The end is recognised by the player's timer stopping, within 20 seconds. Elapsed of at
        // least 1 rules out a player that stopped without playing anything.
        playedToEnd = ClientFixture::waitFor([&] { return !p->Timer->isActive(); }, 20000) && p->Elapsed() >= 1;
        p->close();
    });
    log->actPlayExecute();
    EXPECT_EQ(player.windows, 1);
    EXPECT_TRUE(player.warnings.isEmpty()) << player.warnings.join(QLatin1Char('/')).toStdString();
    EXPECT_EQ(phoneLabel, QStringLiteral("02166660001"));
    EXPECT_TRUE(playedToEnd);
    // The hook is static and would outlive this test, so it is cleared; a main form made later
    // would otherwise start the phone box.
    TFrmMainForm::SetPhoneDeviceHook({});
}

} // namespace callday_test
