// The module behind the main window's phone hook: StartPhoneBox of the main
// window opens the device by PhoneBoxParm.ini, and the device is closed
// before the windows go.
#include "client/framework/data/clienthome.h"
#include "client/framework/mainwindow/tfrmmainform.h"
#include "client/framework/testing/clientfixture.h"
#include "client/framework/testing/uitesting.h"
#include "client/telephony/callerlookup.h"
#include "client/telephony/phoneboxdriver.h"
#include "client/telephony/telephonymodule.h"
#include "platform/phonebox/phonebox_sim.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimer>

#include <sys/stat.h>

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

// phonebox-sim reaches the client through a socket only its user may open:
// where the stand-in cannot make one, the status bar and the error log say why.
TEST(TelephonyModule, TheStatusBarSaysWhyTheSimulatorCannotReachTheClient)
{
    ClientFixture f;
    ASSERT_TRUE(f.ok());
    ASSERT_TRUE(f.LogIn());
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("own")));
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("open")));
    ::chmod(QFile::encodeName(dir.filePath(QStringLiteral("own"))).constData(), 0700);
    ::chmod(QFile::encodeName(dir.filePath(QStringLiteral("open"))).constData(), 0755);
    phonebox_sim_set_synchronous(1);
    phonebox_sim_set_line_count(1);
    QFile ini(ClientHome() + QStringLiteral("PhoneBoxParm.ini"));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write("[CommParm]\nUsePhoneBox=True\n");
    ini.close();
    RegisterTelephony();
    const struct {
        const char *name;
        QString socket;
        QString status;
        QString logged;
    } cases[] = {
        {"a folder of the user's alone", dir.filePath(QStringLiteral("own/phonebox.sock")),
         QStringLiteral("来电设备：检测正常"), QString()},
        {"a folder others may open", dir.filePath(QStringLiteral("open/phonebox.sock")),
         QStringLiteral("来电设备：检测正常（模拟来电无法连接：套接字文件夹他人可访问）"),
         QStringLiteral("模拟来电无法连接本程序：套接字所在文件夹“%1”不属于当前用户或其他用户可以访问（须为当前用户所有、权限0700）")
             .arg(dir.filePath(QStringLiteral("open")))},
        {"a path too long for a socket", dir.filePath(QString(120, QLatin1Char('s'))),
         QStringLiteral("来电设备：检测正常（模拟来电无法连接：套接字路径过长）"),
         QStringLiteral("模拟来电无法连接本程序：套接字路径“%1”为空或过长（最多107字节）")
             .arg(dir.filePath(QString(120, QLatin1Char('s'))))},
    };
    {
        TFrmMainForm form;
        for (const auto &c : cases) {
            SCOPED_TRACE(c.name);
            phonebox_sim_set_socket_path(QFile::encodeName(c.socket).constData());
            form.StartPhoneBox();
            QCoreApplication::sendPostedEvents();
            EXPECT_EQ(form.StatusPanelText(5), c.status);
            const bool listening = c.status == QStringLiteral("来电设备：检测正常");
            EXPECT_EQ(QFileInfo::exists(c.socket), listening);
            if (!listening) {
                EXPECT_TRUE(zelkor::client::testing::TodaysErrorLog(f.home()).contains(c.logged))
                    << zelkor::client::testing::TodaysErrorLog(f.home()).toStdString();
            }
        }
        ClosePhoneBox();
    }
    phonebox_sim_set_socket_path(nullptr);
    TFrmMainForm::SetPhoneDeviceHook({});
}

} // namespace module_test
