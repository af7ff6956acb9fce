// Windows at the end of a program and in a process without widgets, through a
// probe program (tests/probe/windowprobe.cpp): both need an application object
// of their own, which a test cannot make beside the one of this process.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QProcess>

namespace windowlifetime_test {

struct ProbeRun
{
    bool finished = false;
    QProcess::ExitStatus status = QProcess::CrashExit;
    int exitCode = -1;
    QString out;
    QString err;
};

ProbeRun runProbe(const QString &mode)
{
    QProcess probe;
    probe.start(QCoreApplication::applicationDirPath() + QStringLiteral("/common_window_probe"), {mode});
    ProbeRun run;
    run.finished = probe.waitForFinished(60000);
    if (!run.finished) {
        probe.kill();
        probe.waitForFinished();
    }
    run.status = probe.exitStatus();
    run.exitCode = probe.exitCode();
    run.out = QString::fromUtf8(probe.readAllStandardOutput());
    run.err = QString::fromUtf8(probe.readAllStandardError());
    return run;
}

// The wait window and the notices go with the application object, whether
// the program quits its event loop or simply returns from main.
TEST(WindowLifetime, WindowsStillUpWhenTheProgramEnds)
{
    for (const char *mode : {"quit", "leave"}) {
        const ProbeRun run = runProbe(QString::fromLatin1(mode));
        ASSERT_TRUE(run.finished) << mode;
        EXPECT_EQ(run.status, QProcess::NormalExit) << mode << ": " << run.err.toStdString();
        EXPECT_EQ(run.exitCode, 0) << mode;
        EXPECT_TRUE(run.out.contains(QStringLiteral("shown: 2 notices, wait window open"))) << mode;
        EXPECT_TRUE(run.out.contains(QStringLiteral("left: 0 notices, wait window none")))
            << mode << ": " << run.out.toStdString();
    }
}

// The server run headless has no widgets: the texts go to the log with their
// header or caption, a question answers No, and nothing aborts.
TEST(WindowLifetime, WithoutWidgetsMessagesGoToTheLog)
{
    const ProbeRun run = runProbe(QStringLiteral("headless"));
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.status, QProcess::NormalExit) << run.err.toStdString();
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(run.out.contains(QStringLiteral("question: no")));
    EXPECT_TRUE(run.out.contains(QStringLiteral("wait window: none")));
    const char *logged[] = {
        "系统提示信息：保存成功",
        "系统警告信息：数据库连接失败",
        "系统错误信息：账套文件已损坏",
        "Zelkor提示：备份完成",
        "Zelkor提示：对不起，您无此权限！",
        "Zelkor提示：您确定要删除当前记录吗？",
    };
    for (const char *line : logged)
        EXPECT_TRUE(run.err.contains(QString::fromUtf8(line))) << line << " in:\n" << run.err.toStdString();
}

} // namespace windowlifetime_test
