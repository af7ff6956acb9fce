// The module behind the main window's phone hook: StartPhoneBox of the main
// window opens the device by PhoneBoxParm.ini, and the device is closed
// before the windows go.
#include "client/framework/data/clienthome.h"
#include "client/framework/mainwindow/tfrmmainform.h"
#include "client/framework/testing/clientfixture.h"
#include "client/telephony/callerlookup.h"
#include "client/telephony/phoneboxdriver.h"
#include "client/telephony/telephonymodule.h"
#include "platform/phonebox/phonebox_sim.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QTimer>

namespace module_test {

using namespace zelkor::client;
using zelkor::client::testing::ClientFixture;

TEST(TelephonyModule, TheMainWindowsHookOpensTheDeviceAndClosingEndsIt)
{
    ClientFixture f;
    ASSERT_TRUE(f.ok());
    ASSERT_TRUE(f.LogIn());
    phonebox_sim_set_socket_path(nullptr);
    phonebox_sim_set_synchronous(1);
    phonebox_sim_set_line_count(2);
    QFile ini(ClientHome() + QStringLiteral("PhoneBoxParm.ini"));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write("[CommParm]\nUsePhoneBox=True\n");
    ini.close();
    RegisterTelephony();
    {
        TFrmMainForm form;
        form.StartPhoneBox();
        QCoreApplication::sendPostedEvents();
        EXPECT_EQ(phonebox_sim_is_open(), 1);
        EXPECT_EQ(PhoneBox().LineHandle1(), phonebox_sim_line_handle(1));
        EXPECT_EQ(PhoneBox().LineHandle2(), phonebox_sim_line_handle(2));
        ASSERT_EQ(phonebox_sim_ring(1), 0);
        ASSERT_EQ(phonebox_sim_caller_id(1, "02112345678"), 0);
        QCoreApplication::sendPostedEvents();
        EXPECT_EQ(form.IncomingNumber, QStringLiteral("02112345678"));
        EXPECT_TRUE(form.Timercall->isActive());
        // The ring stop and the next call's first ring clear the caller the timer shows.
        ASSERT_EQ(phonebox_sim_ring_stop(1), 0);
        QCoreApplication::sendPostedEvents();
        EXPECT_EQ(form.IncomingNumber, QString());
        ASSERT_EQ(phonebox_sim_caller_id(2, "13900001234"), 0);
        ASSERT_EQ(phonebox_sim_ring(2), 0);
        QCoreApplication::sendPostedEvents();
        EXPECT_EQ(form.IncomingNumber, QString());

        // Without the phone-area file the main window says so.
        EXPECT_EQ(LookupPhoneArea(QStringLiteral("13900001234")), QString());
        EXPECT_EQ(form.PendingNotice,
                  QStringLiteral("程序目录下不存在电话号码归属地数据库文件(PhoneArea.dat)，无法显示来电归属地！"));
        EXPECT_TRUE(form.TimerShowMsg->isActive());
        // The end of the event loop closes the device, while the window still stands.
        QTimer::singleShot(0, QCoreApplication::instance(), &QCoreApplication::quit);
        QCoreApplication::exec();
        EXPECT_EQ(phonebox_sim_is_open(), 0);
        ClosePhoneBox();
        // A call after the close reaches nobody.
        EXPECT_EQ(phonebox_sim_ring(2), -1);
        QCoreApplication::sendPostedEvents();
    }
    TFrmMainForm::SetPhoneDeviceHook({});
}

} // namespace module_test
