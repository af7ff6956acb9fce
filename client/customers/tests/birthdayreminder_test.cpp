// Birthday reminders: the counts and lists of solar and lunar birthdays over a
// year end and in a leap month, only of customers the operator may see; the
// sliding notice with its 查看 buttons and the list it opens.
#include "client/customers/customerwindows.h"
#include "client/customers/tfrmremfrm.h"
#include "client/customers/tfrmshowbirthinfo.h"
#include "client/framework/calendar/lunarcalendar.h"
#include "client/framework/data/globals.h"
#include "client/framework/data/remotehelpers.h"
#include "client/framework/data/tdm.h"
#include "client/framework/mainwindow/mainpanelqueries.h"
#include "client/framework/testing/modaldriver.h"
#include "customerseed.h"
#include "platform/data/memtable.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QToolButton>

#include <gtest/gtest.h>

namespace birthdayreminder_test {

using zelkor::client::BirthdayWindow;
using zelkor::client::TFrmRemFrm;
using zelkor::client::TFrmShowBirthInfo;
using zelkor::client::testing::ClientFixture;
using zelkor::client::testing::ModalDriver;

// A contact of the customer with a solar and a lunar birthday (invalid: none).
void AddContact(ClientFixture &f, int id, int clientId, const QString &name, const QDate &solar, const QDate &lunar)
{
    const auto date = [](const QDate &d) { return d.isValid() ? d.toString(QStringLiteral("''yyyy-MM-dd''")) : QStringLiteral("NULL"); };
    f.execOnAccount(QStringLiteral("INSERT INTO USERINFO (USERID, USERNO, USERNAME, USERTYPE, USERPARENT, BIRTHDATE, BIRTHDAY) "
                                   "VALUES (%1, 'L%1', '%2', 3, %3, %4, %5)")
                        .arg(id)
                        .arg(name)
                        .arg(clientId)
                        .arg(date(solar), date(lunar)));
}

// The lunar birthday of a contact born on that day, kept as month and day in a date.
QDate LunarBirthday(const QDate &day)
{
    const int value = std::abs(zelkor::client::GetLunarDate(day));
    return QDate(2004, value / 100, value % 100);  // 2004: a leap year, so 2-29 and 2-30 aside every day exists
}

int Count(BirthdayWindow window, const QDate &today)
{
    using namespace zelkor::client;
    if (!OpenTableBySQL(BuildBirthdayCountQuery(window, today, BirthdayVisibilityClause()), DM->dtTemp) ||
        DM->dtTemp->isEmpty())
        return -1;
    return DM->dtTemp->value(QStringLiteral("NCOUNT")).toInt();
}

QStringList Names(int window, const QDate &today)
{
    TFrmShowBirthInfo list;
    list.SetToday(today);
    list.LoadBirthdays(window);
    QStringList names;
    for (int r = 0; r < list.dtBirthInfo->rowCount(); ++r)
        names << list.dtBirthInfo->value(r, list.dtBirthInfo->fieldIndex(QStringLiteral("USERNAME"))).toString();
    names.sort();
    return names;
}

TEST(BirthdayReminder, CountsAndListsSolarAndLunarBirthdaysOfVisibleCustomersOnly)
{
    ClientFixture f;
    ASSERT_TRUE(f.ok());
    customerseed::AddDepartments(f);
    customerseed::AddClient(f, {.id = 10, .name = QStringLiteral("张三的客户"), .owner = 2, .dept = 5});
    customerseed::AddClient(f, {.id = 11, .name = QStringLiteral("别人的客户"), .owner = 1, .dept = 6});
    const QDate today(2026, 12, 29);
    AddContact(f, 101, 10, QStringLiteral("今天阳历"), QDate(1990, 12, 29), {});
    AddContact(f, 102, 10, QStringLiteral("明天阳历"), QDate(1985, 12, 30), {});
    AddContact(f, 103, 10, QStringLiteral("跨年阳历"), QDate(1980, 1, 4), {});
    AddContact(f, 104, 10, QStringLiteral("跨年农历"), {}, LunarBirthday(QDate(2027, 1, 2)));
    AddContact(f, 105, 10, QStringLiteral("两样都今天"), QDate(1970, 12, 29), LunarBirthday(today));
    AddContact(f, 106, 10, QStringLiteral("没有生日"), {}, {});
    AddContact(f, 107, 11, QStringLiteral("看不见的"), QDate(1990, 12, 29), {});
    AddContact(f, 108, 10, QStringLiteral("八天后"), QDate(1990, 1, 6), {});

    // 张三 sees only his own customers; 管理员 (right 9011) every customer.
    ASSERT_TRUE(f.LogIn(2, QStringLiteral("secret")));
    EXPECT_EQ(Count(BirthdayWindow::Today, today), 2);
    EXPECT_EQ(Count(BirthdayWindow::Tomorrow, today), 1);
    EXPECT_EQ(Count(BirthdayWindow::NextSevenDays, today), 3);
    EXPECT_EQ(Names(0, today), (QStringList{QStringLiteral("两样都今天"), QStringLiteral("今天阳历")}));
    EXPECT_EQ(Names(2, today),
              (QStringList{QStringLiteral("明天阳历"), QStringLiteral("跨年农历"), QStringLiteral("跨年阳历")}));
    ASSERT_TRUE(f.LogIn(1));
    EXPECT_EQ(Count(BirthdayWindow::Today, today), 3);
    EXPECT_TRUE(Names(0, today).contains(QStringLiteral("看不见的")));
    EXPECT_EQ(Names(1, today), QStringList{QStringLiteral("明天阳历")});
}

TEST(BirthdayReminder, ALeapMonthDayCountsAsItsOrdinaryMonth)
{
    ClientFixture f;
    ASSERT_TRUE(f.ok());
    customerseed::AddClient(f, {.id = 10, .name = QStringLiteral("客户"), .owner = 1});
    const QDate today(2025, 7, 30);  // in the leap sixth month of 2025
    ASSERT_LT(zelkor::client::GetLunarDate(today), 0);
    const int value = -zelkor::client::GetLunarDate(today);
    AddContact(f, 101, 10, QStringLiteral("农历生日"), {}, QDate(2004, value / 100, value % 100));
    AddContact(f, 102, 10, QStringLiteral("前一天"), {}, QDate(2004, value / 100, value % 100 - 1));
    ASSERT_TRUE(f.LogIn(1));
    EXPECT_EQ(Count(BirthdayWindow::Today, today), 1);
    EXPECT_EQ(Names(0, today), QStringList{QStringLiteral("农历生日")});
    EXPECT_EQ(Count(BirthdayWindow::Tomorrow, today.addDays(-2)), 1);
}

TEST(BirthdayReminder, TheNoticeSlidesInShowsItsButtonsAndOpensTheList)
{
    ClientFixture f;
    ASSERT_TRUE(f.ok());
    ASSERT_TRUE(f.LogIn(1));
    zelkor::client::ShowBirthdayToast(2, 0, 5);
    ASSERT_EQ(TFrmRemFrm::OpenNotices().size(), 1);
    QPointer<TFrmRemFrm> notice = TFrmRemFrm::OpenNotices().first();
    EXPECT_EQ(notice->size(), QSize(300, 242));
    EXPECT_FALSE(notice->btnToday->isHidden());
    EXPECT_TRUE(notice->btnTomorrow->isHidden());
    EXPECT_FALSE(notice->btnNextSeven->isHidden());
    EXPECT_EQ(notice->lblNextSeven->text(), QStringLiteral("5"));
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_EQ(notice->x(), area.left() - 300 + 1);
    EXPECT_EQ(notice->y(), (area.bottom() - 242) / 2);
    // It slides in to the work area's left edge and stays there.
    ASSERT_TRUE(ClientFixture::waitFor([&] { return notice->tmrStay->isActive(); }));
    EXPECT_EQ(notice->x(), area.left());

    // 查看: the list of today's contacts, then a new notice with the same counts.
    {
        ModalDriver<TFrmShowBirthInfo> driver([](TFrmShowBirthInfo *list) {
            EXPECT_EQ(list->windowTitle(), QStringLiteral("生日提醒详情"));
            list->imgClose->click();
        });
        notice->btnToday->click();
        EXPECT_EQ(driver.windows, 1);
    }
    ASSERT_EQ(TFrmRemFrm::OpenNotices().size(), 2);
    TFrmRemFrm *again = TFrmRemFrm::OpenNotices().last();
    EXPECT_EQ(again->Today(), 2);
    EXPECT_EQ(again->NextSeven(), 5);
    // The first slides out and frees itself; the one still open is freed at the end.
    ASSERT_TRUE(ClientFixture::waitFor([&] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return notice.isNull();
    })) << (notice ? notice->x() : 0) << " " << (notice ? notice->tmrSlideOut->isActive() : false);
    again->btnClose->click();
    TFrmRemFrm::FreeOpenNotices();
    EXPECT_TRUE(TFrmRemFrm::OpenNotices().isEmpty());
}

} // namespace birthdayreminder_test
