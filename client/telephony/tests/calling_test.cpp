// The incoming-call window and the toast as the main window pops them up
// for calls of the stand-in: the caller's customer, area and calls; the
// questions for a second call; the kind and note stored in the right row.
#include "client/customers/customerwindows.h"
#include "client/customers/tfrmclientinfo.h"
#include "client/framework/data/clienthome.h"
#include "client/framework/data/globals.h"
#include "client/framework/data/remotehelpers.h"
#include "client/framework/data/tdm.h"
#include "client/framework/registry/formregistry.h"
#include "client/framework/mainwindow/tfrmmainform.h"
#include "client/framework/testing/clientfixture.h"
#include "client/framework/testing/modaldriver.h"
#include "client/telephony/tests/driverharness.h"
#include "client/telephony/tests/livebox.h"
#include "client/telephony/tests/telephonytesting.h"
#include "client/telephony/tfrmcalling.h"
#include "client/telephony/tfrmcallmsg.h"
#include "platform/data/memtable.h"
#include "platform/widgets/datagrid.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDesktopServices>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScreen>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <QAction>
#include <QTimer>
#include <QUrlQuery>

#include <functional>
#include <utility>

namespace calling_test {

using namespace zelkor::client;
using namespace zelkor::client::telephonytesting;
using zelkor::client::testing::ClientFixture;
using zelkor::client::testing::ModalDriver;

void seed(ClientFixture &f)
{
    f.execOnAccount(QStringList{
        "INSERT INTO CLIENTINFO (CLIENTID, CLIENTNO, CLIENTNAME, CABBR, CLIENTSTATE, TELEPHONE, CONTACTPHONE, LINKMAN, CREATEUSER) "
        "VALUES (1001, '000000000001', '甲公司', '甲', '意向客户', '01066660001', '13700001001', '钱总', 1)",
        "INSERT INTO USERINFO (USERID, USERNAME, USERTYPE, USERPARENT, CONTACTPHONE) "
        "VALUES (2001, '赵经理', 3, 1001, '13900002001')",
        "INSERT INTO CALLLOG (ID, CALL_TYPE, CALL_PHONE, CALL_DATE, CLIENT_ID, LINKNAME) "
        "VALUES (-5, 2, '01066660001', '2026-01-05 10:00:00', 1001, '甲公司')",
        "INSERT INTO CALLLOG (ID, CALL_TYPE, CALL_PHONE, CALL_DATE, CLIENT_ID) "
        "VALUES (-6, 2, '02000000000', '2026-01-06 10:00:00', 0)",
    });
}

TFrmCalling *callingWindow()
{
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (auto *calling = qobject_cast<TFrmCalling *>(w); calling && calling->isVisible())
            return calling;
    }
    return nullptr;
}

TFrmCallMsg *callToast()
{
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (auto *toast = qobject_cast<TFrmCallMsg *>(w); toast && toast->isVisible())
            return toast;
    }
    return nullptr;
}

// The kind and note of a row, "kind|note".
QString noteOf(const QString &id)
{
    zelkor::data::MemTable table;
    if (!OpenTableBySQL(QStringLiteral("SELECT COALESCE(CALL_KIND, '') || '|' || COALESCE(CALL_NOTE, '') FROM CALLLOG WHERE ID = ") + id, &table) ||
        table.isEmpty())
        return QStringLiteral("(no row)");
    return table.value(0, 0).toString();
}

void typeNote(TFrmCalling *w, const QString &kind, const QString &note)
{
    w->cbCall_Kind->setCurrentIndex(w->cbCall_Kind->findText(kind));
    w->cxMemo1->setPlainText(note);
}

void closeWindow(QWidget *w)
{
    w->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

struct Scene {
    ClientFixture f;
    std::unique_ptr<LiveBox> box;
    std::unique_ptr<TFrmMainForm> form;
    bool ready = false;

    explicit Scene(const QString &settings = {})
    {
        if (!f.ok() || !f.LogIn())
            return;
        seed(f);
        InstallPhoneArea(ClientHome());
        RegisterTelephony();
        box = std::make_unique<LiveBox>(settings);
        form = std::make_unique<TFrmMainForm>();
        ready = true;
    }
    ~Scene()
    {
        if (TFrmCalling *w = callingWindow())
            closeWindow(w);
        form.reset();
        box.reset();
        TFrmMainForm::SetPhoneDeviceHook({});
    }
    // The call timer's tick, as it comes two seconds after it was started.
    bool popUp()
    {
        if (!form->Timercall->isActive() || form->Timercall->interval() != 2000)
            return false;
        form->TimercallTimer();
        return true;
    }
    // The line rings and the device reports the caller's number; not yet
    // handed to the client.
    static bool ring(int line, const char *number)
    {
        return phonebox_sim_ring(line) == 0 && phonebox_sim_caller_id(line, number) == 0;
    }
    // A caller's call reaches the client and the call timer pops the window
    // up: the window, or null (with the step that failed).
    TFrmCalling *callComesIn(int line = 1, const char *number = "13900002001")
    {
        if (!ring(line, number)) {
            ADD_FAILURE() << "the stand-in did not ring line " << line;
            return nullptr;
        }
        box->pump();
        if (!popUp()) {
            ADD_FAILURE() << "the call timer did not run";
            return nullptr;
        }
        return callingWindow();
    }
};

TEST(CallingWindow, ACustomersCallShowsTheCustomerTheAreaAndItsCallsThenAsksForTheNext)
{
    Scene s;
    ASSERT_TRUE(s.ready);
    TFrmCalling *w = s.callComesIn();
    ASSERT_NE(w, nullptr);
    const QString firstRow = PhoneBox().CallInfoLine1().RecordId;
    EXPECT_EQ(w->ShownRowId, firstRow);
    EXPECT_EQ(w->lbCall_Phone->text(), QStringLiteral("13900002001"));
    EXPECT_EQ(w->windowTitle(), QStringLiteral("来电弹屏 - 甲公司(赵经理)"));
    EXPECT_FALSE(w->lbPhone_Area->isHidden());
    EXPECT_EQ(w->lbPhone_Area->text(), QStringLiteral("新疆乌鲁木齐市"));
    EXPECT_TRUE(w->cxPageControl->isTabVisible(0));
    EXPECT_FALSE(w->cxPageControl->isTabVisible(1));
    EXPECT_EQ(w->edtClientName->text(), QStringLiteral("甲公司"));
    EXPECT_EQ(w->edtLinkman->text(), QStringLiteral("钱总"));
    // Each number in its own box: the telephone, and the mobile.
    EXPECT_EQ(w->edtTelephone->text(), QStringLiteral("01066660001"));
    EXPECT_EQ(w->edtMobile->text(), QStringLiteral("13700001001"));
    EXPECT_EQ(w->edtUserName->text(), QStringLiteral("管理员"));
    EXPECT_EQ(w->dtLinkman()->rowCount(), 1);
    EXPECT_EQ(w->cxTextEdit2->text(), QStringLiteral("13900002001"));
    // This call and the customer's call from its other number; not the stranger's.
    EXPECT_EQ(w->dtCalllog()->rowCount(), 2);
    EXPECT_TRUE(w->cbCall_Kind->findText(QStringLiteral("售后服务")) >= 0);
    EXPECT_FALSE(w->TopMost());
    typeNote(w, QStringLiteral("售后服务"), QStringLiteral("  要求上门维修  "));

    ModalDriver<QWidget> boxes;
    boxes.answerYes = false;
    ASSERT_TRUE(Scene::ring(2, "02112345678"));
    s.box->pump();
    ASSERT_TRUE(s.popUp());
    EXPECT_EQ(boxes.questions, QStringList{QStringLiteral("有新来电【02112345678】，是否显示新来电？")});
    EXPECT_EQ(w->lbCall_Phone->text(), QStringLiteral("13900002001"));
    EXPECT_EQ(w->ShownRowId, firstRow);
    EXPECT_FALSE(w->TopMost());

    boxes.answerYes = true;
    s.form->ShowCallingWindow(QStringLiteral("02112345678"));
    EXPECT_EQ(boxes.questions.size(), 2);
    EXPECT_EQ(callingWindow(), w);
    EXPECT_TRUE(w->TopMost());
    EXPECT_EQ(w->lbCall_Phone->text(), QStringLiteral("02112345678"));
    EXPECT_EQ(w->windowTitle(), QStringLiteral("您有新来电【02112345678】"));
    EXPECT_EQ(w->lbPhone_Area->text(), QStringLiteral("上海市"));
    EXPECT_EQ(w->ShownRowId, PhoneBox().CallInfoLine2().RecordId);
    EXPECT_EQ(w->edtClientName->text(), QString());
    EXPECT_EQ(w->cxMemo1->toPlainText(), QString());
    EXPECT_EQ(noteOf(firstRow), QStringLiteral("售后服务|要求上门维修"));

    // The same number again changes nothing and asks nothing.
    typeNote(w, QStringLiteral("其他"), QStringLiteral("第二个电话"));
    s.form->ShowCallingWindow(QStringLiteral(" 02112345678 "));
    EXPECT_EQ(boxes.questions.size(), 2);
    EXPECT_EQ(w->cxMemo1->toPlainText(), QStringLiteral("第二个电话"));
    // Closing stores the kind and note of the call on screen.
    const QString secondRow = w->ShownRowId;
    w->imgClose->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(callingWindow(), nullptr);
    EXPECT_EQ(noteOf(secondRow), QStringLiteral("其他|第二个电话"));
}

// A number no line knows (a simulated call) after a customer's call shows
// nobody's data and keeps the note off the customer's row; "新来电" stores
// the note too, shows no area, and "No" to it makes the window ignore calls.
TEST(CallingWindow, ANewNumberStartsClearAndNotesLandInTheirOwnRows)
{
    Scene s;
    ASSERT_TRUE(s.ready);
    TFrmCalling *w = s.callComesIn();
    ASSERT_NE(w, nullptr);
    const QString customerRow = w->ShownRowId;
    typeNote(w, QStringLiteral("业务咨询"), QStringLiteral("问价格"));
    ModalDriver<QWidget> boxes;
    s.form->ShowCallingWindow(QStringLiteral("075512345678"));
    EXPECT_EQ(w->ShownRowId, QStringLiteral("0"));
    EXPECT_EQ(w->ClientId, QString());
    EXPECT_EQ(w->edtClientName->text(), QString());
    EXPECT_EQ(w->windowTitle(), QStringLiteral("您有新来电【075512345678】"));
    EXPECT_EQ(w->cxTextEdit2->text(), QString());
    EXPECT_EQ(noteOf(customerRow), QStringLiteral("业务咨询|问价格"));
    // A note typed now has no row to go to: the customer's row keeps its own.
    typeNote(w, QStringLiteral("其他"), QStringLiteral("陌生来电"));
    s.form->ShowCallingWindow(QString());
    EXPECT_EQ(boxes.questions.back(), QStringLiteral("有新来电是否立即显示新来电？"));
    EXPECT_EQ(w->lbCall_Phone->text(), QStringLiteral("有新来电"));
    EXPECT_TRUE(w->lbPhone_Area->isHidden());
    EXPECT_EQ(noteOf(customerRow), QStringLiteral("业务咨询|问价格"));

    // "No" to a new call: the window stays as it is and ignores the next calls.
    s.form->ShowCallingWindow(QStringLiteral("13900002001"));
    EXPECT_EQ(w->lbCall_Phone->text(), QStringLiteral("13900002001"));
    typeNote(w, QStringLiteral("投诉建议"), QString(1200, QChar(u'长')));
    boxes.answerYes = false;
    s.form->ShowCallingWindow(QString());
    EXPECT_FALSE(w->ShownOnce);
    const int asked = boxes.questions.size();
    s.form->ShowCallingWindow(QStringLiteral("02112345678"));
    EXPECT_EQ(boxes.questions.size(), asked);
    EXPECT_EQ(w->lbCall_Phone->text(), QStringLiteral("13900002001"));
    closeWindow(w);
    // The note was cut to the column's 1000 characters.
    EXPECT_EQ(noteOf(customerRow), QStringLiteral("投诉建议|") + QString(1000, QChar(u'长')));
}

TEST(CallingWindow, ANumberWithoutOwnerAndTheSearchAddress)
{
    Scene s;
    ASSERT_TRUE(s.ready);
    TFrmCalling *w = s.callComesIn(1, "075588889999");
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("您有新来电【075588889999】"));
    EXPECT_EQ(w->edtClientName->text(), QString());
    EXPECT_EQ(w->dtCalllog()->rowCount(), 1);
    const QUrl url = TFrmCalling::SearchUrl(w->ShownNumber);
    EXPECT_EQ(QUrlQuery(url).queryItemValue(QStringLiteral("word")), QStringLiteral("075588889999"));
    EXPECT_EQ(url.host(), QStringLiteral("www.baidu.com"));
    // Without a customer there is nothing to show; the customer card is another module's.
    ModalDriver<QWidget> boxes;
    w->btnViewClientClick();
    EXPECT_EQ(boxes.warnings, QStringList{QStringLiteral("当前来电没有对应的客户资料！")});
}

TEST(CallingWindow, WithAutomaticRecordingThereAreNoRecordingButtonsElseTheLineSays)
{
    for (const bool automatic : {true, false}) {
        SCOPED_TRACE(automatic ? "automatic" : "by hand");
        Scene s(automatic ? QString() : QStringLiteral("AutoRecCallIn=False\n"));
        ASSERT_TRUE(s.ready);
        ASSERT_TRUE(Scene::ring(1, "13900002001"));
        ASSERT_EQ(phonebox_sim_off_hook(1), 0);
        s.box->pump();
        ASSERT_TRUE(s.popUp());
        TFrmCalling *w = callingWindow();
        ASSERT_NE(w, nullptr);
        EXPECT_TRUE(w->imgStopRec->isHidden());
        EXPECT_EQ(w->imgStartRec->isHidden(), automatic);
        EXPECT_EQ(w->StatusPanel1->text(), automatic ? QStringLiteral("正在录音") : QStringLiteral("未录音"));
        if (automatic) {
            // The recording of the shown call stops by hand too.
            w->imgStopRecClick();
            EXPECT_FALSE(PhoneBox().CallInfoLine1().Recording);
            EXPECT_FALSE(PhoneBox().CallInfoLine1().RecEnd.isEmpty());
            EXPECT_EQ(w->StatusPanel1->text(), QStringLiteral("未录音"));
        }
    }
}

TEST(CallToast, SlidesInStaysAndAClickOpensTheCallWindow)
{
    Scene s(QStringLiteral("ShowCallingForm=False\n"));
    ASSERT_TRUE(s.ready);
    s.form->StartPhoneBox();
    s.box->pump();
    ASSERT_TRUE(Scene::ring(1, "13900002001"));
    s.box->pump();
    ASSERT_TRUE(s.popUp());
    EXPECT_EQ(callingWindow(), nullptr);
    QPointer<TFrmCallMsg> toast = callToast();
    ASSERT_TRUE(toast);
    EXPECT_EQ(toast->size(), QSize(296, 116));
    EXPECT_TRUE(toast->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_EQ(toast->lbCall_Phone->text(), QStringLiteral("来电号码：13900002001"));
    EXPECT_EQ(toast->lbLinkName->text(), QStringLiteral("甲公司(赵经理)"));
    const QRect area = toast->screen()->availableGeometry();
    EXPECT_TRUE(toast->TimerIn->isActive());
    // The speed grows with each step: step * 3 / 11 + 1.
    int ticks = 0;
    while (toast->TimerIn->isActive() && ticks < 1000) {
        toast->TimerInTimer();
        ++ticks;
    }
    EXPECT_EQ(toast->Speed(), ticks * 3 / 11 + 1);
    EXPECT_EQ(toast->geometry().bottom(), area.bottom());
    EXPECT_EQ(toast->geometry().right(), area.right());
    EXPECT_TRUE(toast->TimerStay->isActive());
    EXPECT_EQ(toast->TimerStay->interval(), 5000);
    toast->ToastClick();
    TFrmCalling *w = callingWindow();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->lbCall_Phone->text(), QStringLiteral("13900002001"));
    EXPECT_TRUE(toast->TimerOut->isActive());
    while (toast && toast->TimerOut->isActive())
        toast->TimerOutTimer();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(toast);
    // The next call gets a new toast.
    ASSERT_EQ(phonebox_sim_ring(2), 0);
    s.box->pump();
    ASSERT_TRUE(s.popUp());
    ASSERT_NE(callToast(), nullptr);
    EXPECT_EQ(callToast()->lbCall_Phone->text(), QStringLiteral("您有新来电！"));
    closeWindow(callToast());
}

} // namespace calling_test

namespace calling_test {

// Receives the addresses the desktop would open.
class UrlCatcher : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> urls;
public slots:
    void open(const QUrl &url) { urls << url; }
};

TEST(CallingWindow, TheToolBarOpensTheCustomerCardAndTheSearch)
{
    Scene s;
    ASSERT_TRUE(s.ready);
    TFrmCalling *w = s.callComesIn();
    ASSERT_NE(w, nullptr);

    UrlCatcher catcher;
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &catcher, "open");
    w->btnSearchNumber->click();
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    ASSERT_EQ(catcher.urls.size(), 1);
    EXPECT_EQ(QUrlQuery(catcher.urls[0]).queryItemValue(QStringLiteral("word")), QStringLiteral("13900002001"));

    // The customer card is the customers module's: until it is there, the user is told.
    {
        ModalDriver<QWidget> boxes;
        w->btnAddClientClick();
        EXPECT_EQ(boxes.warnings, QStringList{FormRegistry::NotAvailableText(QStringLiteral("客户资料"))});
    }
    QList<WindowRequest> requests;
    FormRegistry::RegisterModal(QStringLiteral("TFrmClientInfo"), [&requests](QWidget *, const WindowRequest &r) {
        requests << r;
        return 1;
    });
    // With the customer table closed the card starts from no customer.
    DM->dtClientInfo->close();
    w->btnAddClientClick();
    DM->dtClientInfo->setWhere(QString());
    DM->dtClientInfo->open();
    ASSERT_GE(DM->dtClientInfo->rowCount(), 1);
    DM->dtClientInfo->first();
    w->btnAddClientClick();
    w->btnViewClientClick();
    FormRegistry::Unregister(QStringLiteral("TFrmClientInfo"));
    ASSERT_EQ(requests.size(), 3);
    EXPECT_EQ(requests[0].mode, 1);
    EXPECT_EQ(requests[0].recordId, 0);
    EXPECT_EQ(requests[0].extra.value(QStringLiteral("ClientId")).toLongLong(), 0);
    EXPECT_EQ(requests[1].extra.value(QStringLiteral("ClientId")).toLongLong(), 1001);
    EXPECT_EQ(requests[1].table, DM->dtClientInfo);
    EXPECT_EQ(DM->dtClientInfo->currentRow(), DM->dtClientInfo->rowCount() - 1);
    EXPECT_EQ(requests[2].mode, 3);
    EXPECT_EQ(requests[2].recordId, 1001);
}

// Five hundred customers before the one who calls, each with a number of its
// own: customer i has the telephone 010-0000iiii and the mobile 1390000iiii.
void seedManyCustomers(ClientFixture &f)
{
    f.execOnAccount(QStringLiteral(
        "EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= 500) DO BEGIN "
        "INSERT INTO CLIENTINFO (CLIENTID, CLIENTNO, CLIENTNAME, CABBR, CLIENTSTATE, TELEPHONE, CONTACTPHONE, LINKMAN, CREATEUSER) "
        "VALUES (:I, LPAD(:I, 12, '0'), '客户' || :I, '简' || :I, '意向客户', '010-' || LPAD(:I, 8, '0'), "
        "'139' || LPAD(:I, 8, '0'), '联系人' || :I, 1); I = I + 1; END END"));
}

// What the customer card showed: "number|name|mobile|telephone", and the
// fields whose duplicate mark was red.
struct CardSeen {
    QString shown;
    QStringList red;
    QStringList walkButtons;  // "上一条:on|off", "下一条:on|off" as the tool bar shows them
};

CardSeen readCard(TFrmClientInfo *card)
{
    EXPECT_TRUE(ClientFixture::waitFor([card] { return !card->DuplicateMarksPending(); }));
    const auto text = [card](const char *field) {
        auto *edit = qobject_cast<QLineEdit *>(card->Editor(QLatin1String(field)));
        return edit ? edit->text() : QStringLiteral("(none)");
    };
    CardSeen seen;
    seen.shown = QStringList{text("CLIENTNO"), text("CLIENTNAME"), text("CONTACTPHONE"), text("TELEPHONE")}.join(u'|');
    for (QAction *walk : {card->tbLast, card->tbNext}) {
        for (QToolButton *button : card->findChildren<QToolButton *>()) {
            if (button->defaultAction() == walk && button->isVisible())
                seen.walkButtons << walk->text().remove(u'&') + (button->isEnabled() ? QStringLiteral(":on") : QStringLiteral(":off"));
        }
    }
    for (const char *field : {"CLIENTNO", "CLIENTNAME", "CABBR", "CONTACTPHONE", "LINKMAN", "TELEPHONE"}) {
        auto *edit = qobject_cast<QLineEdit *>(card->Editor(QLatin1String(field)));
        if (edit && edit->palette().color(QPalette::Text) == QColor(Qt::red))
            seen.red << QLatin1String(field);
    }
    return seen;
}

// 更多操作 → 查看客户资料 as a person chooses it: the button's menu opens, the
// item is chosen with the keys; the card it opens is read and closed.
std::optional<CardSeen> viewCustomerFromMenu(TFrmCalling *w)
{
    std::optional<CardSeen> seen;
    ModalDriver<TFrmClientInfo> cards([&seen](TFrmClientInfo *card) {
        seen = readCard(card);
        card->tbCloseClick();
    });
    bool chosen = false;
    QTimer chooser;
    chooser.setInterval(10);
    QObject::connect(&chooser, &QTimer::timeout, [&] {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (!menu || chosen)
            return;
        chosen = true;
        QTest::keyClick(menu, Qt::Key_Down);
        QTest::keyClick(menu, Qt::Key_Return);
    });
    chooser.start();
    QTest::mouseClick(w->btnMore, Qt::LeftButton);
    EXPECT_TRUE(chosen) << "the menu of 更多操作 did not open";
    return seen;
}

// With many customers and the customer list never opened, the call's 查看客户资料
// shows the caller's own card, its duplicate marks clear (the card is checked
// against itself, not against another customer), as often as it is asked;
// the call window shows the caller's mobile and telephone each in its own box.
TEST(CallingWindow, ViewingTheCustomerOfACallShowsTheCallersCardWithTheListClosed)
{
    Scene s;
    ASSERT_TRUE(s.ready);
    seedManyCustomers(s.f);
    RegisterCustomerWindows();
    // The other tests of this program see the card unregistered.
    const struct Unregister {
        ~Unregister() { FormRegistry::Unregister(QStringLiteral("TFrmClientInfo")); }
    } unregister;
    const bool listTableOpen = DM->dtClientInfo->isOpen();
    TFrmCalling *w = s.callComesIn(1, "13900000242");
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("来电弹屏 - 客户242"));
    EXPECT_EQ(w->edtClientName->text(), QStringLiteral("客户242"));
    EXPECT_EQ(w->edtMobile->text(), QStringLiteral("13900000242"));
    EXPECT_EQ(w->edtTelephone->text(), QStringLiteral("010-00000242"));
    for (int time = 1; time <= 2; ++time) {
        SCOPED_TRACE(time);
        const std::optional<CardSeen> seen = viewCustomerFromMenu(w);
        ASSERT_TRUE(seen.has_value()) << "no customer card opened";
        EXPECT_EQ(seen->shown.toStdString(), "000000000242|客户242|13900000242|010-00000242");
        EXPECT_EQ(seen->red.join(u',').toStdString(), "") << "no false duplicate marks";
        // The card was opened for the one caller: there is no list to walk.
        EXPECT_EQ(seen->walkButtons.join(u' ').toStdString(), "上一条:off 下一条:off");
    }
    // The card read its one customer: the list's table, never opened, was not read whole for it.
    EXPECT_EQ(DM->dtClientInfo->isOpen(), listTableOpen);
}

// The list of the caller's calls, newest first, stands on the call now
// coming in, not on an earlier call: the note typed above is this call's.
TEST(CallingWindow, TheCallListStandsOnTheCallComingIn)
{
    Scene s;
    ASSERT_TRUE(s.ready);
    TFrmCalling *w = s.callComesIn();
    ASSERT_NE(w, nullptr);
    auto *grid = w->findChild<zelkor::widgets::DataGrid *>(QStringLiteral("cxGrid1"));
    ASSERT_NE(grid, nullptr);
    zelkor::data::MemTable *calls = w->dtCalllog();
    ASSERT_EQ(calls->rowCount(), 2);  // this call and the customer's earlier one
    const auto shownId = [&] {
        const int row = grid->currentIndex().row();
        return row < 0 ? QStringLiteral("(none)") : calls->value(row, calls->fieldIndex(QStringLiteral("ID"))).toString();
    };
    EXPECT_EQ(shownId(), w->ShownRowId);
    EXPECT_EQ(grid->currentIndex().row(), 0);  // the newest, on top
}

TEST(CallingWindow, ItShakesOnATimerAndAShownRowDeletedElsewhereIsNoTrouble)
{
    Scene s;
    ASSERT_TRUE(s.ready);
    TFrmCalling *w = s.callComesIn();
    ASSERT_NE(w, nullptr);
    const QPoint place = w->pos();
    w->Shake();
    EXPECT_TRUE(w->Shaking());
    ASSERT_TRUE(ClientFixture::waitFor([&] { return !w->Shaking(); }));
    EXPECT_EQ(w->pos(), place);

    const QString row = w->ShownRowId;
    s.f.execOnAccount(QStringLiteral("DELETE FROM CALLLOG WHERE ID = ") + row);
    typeNote(w, QStringLiteral("其他"), QStringLiteral("已被删除的通话"));
    ModalDriver<QWidget> boxes;
    EXPECT_FALSE(w->SaveCallNote(row));
    closeWindow(w);
    EXPECT_EQ(callingWindow(), nullptr);
    EXPECT_EQ(noteOf(row), QStringLiteral("(no row)"));
    EXPECT_TRUE(boxes.warnings.isEmpty());
}

} // namespace calling_test

namespace calling_test {

// Answers the question boxes as they come up, Yes; while the first one is
// open it runs what the test lets happen meanwhile (more rings, the caller
// giving up). It counts the boxes and the most that were open at once.
class QuestionWatch
{
public:
    explicit QuestionWatch(std::function<void()> whileFirstOpen) : m_whileFirstOpen(std::move(whileFirstOpen))
    {
        m_timer.setInterval(10);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { tick(); });
        m_timer.start();
    }

    QStringList questions;
    int mostOpen = 0;

private:
    static int openQuestions()
    {
        int open = 0;
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (auto *box = qobject_cast<QMessageBox *>(w); box && box->isVisible() && box->icon() == QMessageBox::Question)
                ++open;
        }
        return open;
    }

    void tick()
    {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box || !box->isVisible() || box->icon() != QMessageBox::Question)
            return;
        mostOpen = std::max(mostOpen, openQuestions());
        if (!m_seen.contains(box)) {
            m_seen << box;
            questions << box->text();
            if (m_whileFirstOpen) {
                // From the box's own event loop, as a timer or a device event would come.
                QTimer::singleShot(0, box, std::exchange(m_whileFirstOpen, {}));
                return;
            }
        }
        box->button(QMessageBox::Yes)->click();
    }

    QTimer m_timer;
    std::function<void()> m_whileFirstOpen;
    QList<QPointer<QMessageBox>> m_seen;
};

// A second caller rings on while the window asks about it, then gives up:
// one question only, none left after 是, and the window shows the missed
// call's row, time and number.
TEST(CallingWindow, ACallerRingingOnWhileAskedGetsOneQuestionAndAMissedCallKeepsItsTimeAndNumber)
{
    Scene s;
    ASSERT_TRUE(s.ready);
    TFrmCalling *w = s.callComesIn();
    ASSERT_NE(w, nullptr);

    ASSERT_TRUE(Scene::ring(2, "02112345678"));
    s.box->pump();
    const TCallInfo missed = PhoneBox().CallInfoLine2();
    ASSERT_TRUE(missed.HasRow());
    bool rangOn = false;
    QuestionWatch watch([&] {
        for (int ring = 0; ring < 2; ++ring) {
            ASSERT_EQ(phonebox_sim_ring(2), 0);
            s.box->pump();
            ASSERT_TRUE(s.popUp());
        }
        ASSERT_EQ(phonebox_sim_ring_stop(2), 0);
        s.box->pump();
        rangOn = true;
    });
    ASSERT_TRUE(s.popUp());
    ASSERT_TRUE(ClientFixture::waitFor([&] { return rangOn && !QApplication::activeModalWidget(); }));
    EXPECT_EQ(watch.questions, QStringList{QStringLiteral("有新来电【02112345678】，是否显示新来电？")});
    EXPECT_EQ(watch.mostOpen, 1);
    EXPECT_TRUE(w->TopMost());
    EXPECT_EQ(w->lbCall_Phone->text(), QStringLiteral("02112345678"));
    EXPECT_EQ(w->ShownRowId, missed.RecordId);
    EXPECT_EQ(w->cxTextEdit1->text(), missed.CallDate);
    EXPECT_EQ(w->cxTextEdit2->text(), QStringLiteral("02112345678"));
    EXPECT_EQ(w->StatusPanel1->text(), QStringLiteral("未录音"));
    EXPECT_EQ(w->dtCalllog()->rowCount(), 1);
}

// The recording state on the window is the device's: it says 正在录音 while
// the shown call records, whether the window came up before or after the
// answer, and stops saying it when the caller hangs up.
TEST(CallingWindow, TheRecordingStateFollowsTheLine)
{
    for (const bool popUpFirst : {true, false}) {
        SCOPED_TRACE(popUpFirst ? "window up while ringing" : "window up after the answer");
        Scene s;
        ASSERT_TRUE(s.ready);
        ASSERT_TRUE(Scene::ring(1, "13900002001"));
        s.box->pump();
        if (popUpFirst) {
            ASSERT_TRUE(s.popUp());
        }
        ASSERT_EQ(phonebox_sim_off_hook(1), 0);
        s.box->pump();
        if (!popUpFirst) {
            ASSERT_TRUE(s.popUp());
        }
        TFrmCalling *w = callingWindow();
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->StatusPanel1->text(), QStringLiteral("正在录音"));
        ASSERT_EQ(phonebox_sim_hang_up(1), 0);
        s.box->pump();
        EXPECT_FALSE(PhoneBox().CallInfoLine1().Recording);
        EXPECT_EQ(w->StatusPanel1->text(), QStringLiteral("未录音"));
        EXPECT_TRUE(w->imgStopRec->isHidden());
    }
}

} // namespace calling_test

#include "calling_test.moc"
