// The settings dialog: the port boxes' key filter, the day lists, the saving
// of the schedule and its timer at once, refused ports, a damaged day time,
// the connection test and the engine check.
#include "server/core/tests/testserver.h"

#include "server/core/inifile.h"
#include "server/dialogs/tfrmsysparm.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMessageBox>
#include <QTcpServer>
#include <QTest>
#include <QTimeEdit>
#include <QTimer>
#include <QTreeWidget>

#include <functional>

namespace tfrmsysparm_test {

using namespace zelkor;
using namespace zelkor::server;
using server::testing::TestServer;

// Runs `run`, answering the message boxes it opens with OK; answers their texts.
QStringList boxesOf(const std::function<void()> &run)
{
    QStringList texts;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
            texts << box->text();
            box->button(QMessageBox::Ok)->click();
        }
    });
    timer.start(10);
    run();
    return texts;
}

TEST(TFrmSysParm, KeysListsAndTheScheduleTakingEffectAtOnce)
{
    TestServer server({QStringLiteral("华东公司"), QStringLiteral("华南公司")});
    ASSERT_TRUE(server.ok());
    ServerCore &core = server.core();
    TFrmSysParm dialog(core, QStringLiteral("华东公司"));

    // A letter typed into a port box does nothing; digits go in.
    dialog.E_Port->clear();
    QTest::keyClicks(dialog.E_Port, QStringLiteral("9a1x2"));
    EXPECT_EQ(dialog.E_Port->text(), QStringLiteral("912"));

    dialog.cbDayType->setCurrentText(QStringLiteral("月"));
    EXPECT_EQ(dialog.cbDayName->count(), 30);
    EXPECT_EQ(dialog.cbDayName->itemText(29), QStringLiteral("30号"));
    dialog.cbDayType->setCurrentText(QStringLiteral("周"));
    EXPECT_EQ(dialog.cbDayName->itemText(0), QStringLiteral("星期一"));
    EXPECT_EQ(dialog.cbDayName->itemText(6), QStringLiteral("星期日"));
    dialog.cbDayType->setCurrentText(QStringLiteral("天"));
    EXPECT_EQ(dialog.cbDayName->count(), 0);

    // Ticking the automatic backup switches the timer on at once; the day
    // type 天 stores an empty day name; the accounts' flags are stored.
    core.backupTimer().stop();
    dialog.E_Port->setText(QStringLiteral("9198"));
    dialog.CheckBox4->setChecked(true);
    dialog.DateTimePicker1->setTime(QTime(2, 30));
    ASSERT_EQ(dialog.ListView1->topLevelItemCount(), 2);
    dialog.ListView1->topLevelItem(1)->setCheckState(0, Qt::Unchecked);
    EXPECT_TRUE(boxesOf([&] { EXPECT_TRUE(dialog.bntOKClick()); }).isEmpty());
    EXPECT_TRUE(core.backupTimer().isActive());
    const ServerSettings saved = ServerSettings::load(server.home());
    EXPECT_EQ(saved.autoBackupDB, QStringLiteral("True"));
    EXPECT_EQ(saved.dayType, QStringLiteral("天"));
    EXPECT_EQ(saved.dayName, QString());
    EXPECT_EQ(saved.dayTime, QStringLiteral("02:30"));
    EXPECT_EQ(saved.port, 9198);
    EXPECT_EQ(AccountList::load(saved.accountListPath).rows[1].autoBackup, 0);
    EXPECT_EQ(AccountList::load(saved.accountListPath).rows[0].autoBackup, 1);

    // Clearing it switches the timer off at once.
    dialog.CheckBox4->setChecked(false);
    EXPECT_TRUE(dialog.bntOKClick());
    EXPECT_FALSE(core.backupTimer().isActive());
}

TEST(TFrmSysParm, RefusalsAndChecks)
{
    TestServer server({QStringLiteral("华东公司")});
    ASSERT_TRUE(server.ok());
    ServerCore &core = server.core();
    TFrmSysParm dialog(core, QStringLiteral("华东公司"));
    struct Case {
        const char *port;
        const char *webPort;
        const char *user;
        const char *why;
    };
    const Case cases[] = {
        {"", "9099", "SYSDBA", "请输入TCP网络端口！"},
        {"9098", "", "SYSDBA", "请输入WEB网络端口！"},
        {"9098", "9099", "", "您输入数据库登录用户！"},
        {"0", "9099", "SYSDBA", "TCP网络端口应在1到65535之间！"},
        {"9098", "70000", "SYSDBA", "WEB网络端口应在1到65535之间！"},
        {"9100", "9100", "SYSDBA", "TCP网络端口与WEB网络端口不能相同！"},
    };
    for (const Case &c : cases) {
        dialog.E_Port->setText(QString::fromLatin1(c.port));
        dialog.E_WebPort->setText(QString::fromLatin1(c.webPort));
        dialog.E_DBUser->setText(QString::fromLatin1(c.user));
        bool saved = true;
        const QStringList boxes = boxesOf([&] { saved = dialog.bntOKClick(); });
        EXPECT_FALSE(saved) << c.why;
        EXPECT_EQ(boxes, QStringList{QString::fromUtf8(c.why)}) << c.why;
    }
    EXPECT_EQ(ServerSettings::load(server.home()).port, core.settings().port);  // nothing written

    // The connection test on the template, then without one.
    dialog.E_DBUser->setText(QStringLiteral("SYSDBA"));
    EXPECT_EQ(boxesOf([&] { dialog.sbTestDBClick(); }), QStringList{QStringLiteral("数据库连接成功！")});
    QFile::remove(QDir(server.home()).filePath(QStringLiteral("EModel.fmd")));
    EXPECT_EQ(boxesOf([&] { dialog.sbTestDBClick(); }), QStringList{QStringLiteral("账套数据库模板文件不存在，无法测试连接！")});

    // The engine check names the library and the engine file; nothing is started.
    const QStringList engine = boxesOf([&] { dialog.L_StartServiceClick(); });
    ASSERT_EQ(engine.size(), 1);
    EXPECT_TRUE(engine.front().contains(QStringLiteral("是否已安装Firebird数据库引擎：已安装"))) << engine.front().toStdString();
    EXPECT_TRUE(engine.front().contains(QStringLiteral("是否存在数据库引擎文件：存在"))) << engine.front().toStdString();
    EXPECT_TRUE(engine.front().contains(QStringLiteral("libfbclient"))) << engine.front().toStdString();
    EXPECT_TRUE(engine.front().contains(QStringLiteral("本机嵌入式引擎"))) << engine.front().toStdString();

    // With a Firebird server: whether it answers.
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost, 0));
    const QString nobody = QStringLiteral("127.0.0.1/%1").arg(closed.serverPort());
    closed.close();
    dialog.CB_DBServer->setEditText(nobody);
    const QStringList silent = boxesOf([&] { dialog.L_StartServiceClick(); });
    ASSERT_EQ(silent.size(), 1);
    EXPECT_TRUE(silent.front().contains(QStringLiteral("数据库引擎服务状态：无法连接"))) << silent.front().toStdString();
    if (!server::testing::TestHome::firebirdServer().isEmpty()) {
        dialog.CB_DBServer->setEditText(server::testing::TestHome::firebirdServer());
        const QStringList running = boxesOf([&] { dialog.L_StartServiceClick(); });
        ASSERT_EQ(running.size(), 1);
        EXPECT_TRUE(running.front().contains(QStringLiteral("数据库引擎服务状态：正在运行"))) << running.front().toStdString();
    }
}

TEST(TFrmSysParm, ADayTimeThatIsNoTimeShowsNoon)
{
    TestServer server({QStringLiteral("华东公司")}, false, [](ServerSettings &s) {
        s.dayTime = QStringLiteral("abc");
        s.dayType = QStringLiteral("月");
        s.dayName = QStringLiteral("15号");
    });
    ASSERT_TRUE(server.ok());
    TFrmSysParm dialog(server.core(), QStringLiteral("华东公司"));
    EXPECT_EQ(dialog.DateTimePicker1->time(), QTime(12, 0));
    EXPECT_EQ(dialog.cbDayName->currentText(), QStringLiteral("15号"));
}

} // namespace tfrmsysparm_test

namespace tfrmsysparm_test {

// A Corvane.ini of garbage: the server starts with what it can read and the
// dialog opens on the defaults, 12:00 for the day time.
TEST(TFrmSysParm, ADamagedSettingsFileStillOpens)
{
    server::testing::TestHome home;
    ASSERT_TRUE(home.ok());
    {
        QFile ini(QDir(home.path()).filePath(QStringLiteral("Corvane.ini")));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly | QIODevice::Truncate));
        static const char garbage[] = "\xff\xfe\x00[[[SysParm\nPort=abc\nWebPort=-5\n[BackupParm]\nDayTime=25:99\nDayType=x\n";
        ini.write(garbage, sizeof garbage - 1);
    }
    ServerCore core(home.path());
    TFrmSysParm dialog(core, QString());
    EXPECT_EQ(dialog.DateTimePicker1->time(), QTime(12, 0));
    EXPECT_FALSE(dialog.E_Port->text().isEmpty());
    EXPECT_EQ(dialog.cbDayType->currentText(), QStringLiteral("天"));
}

} // namespace tfrmsysparm_test
