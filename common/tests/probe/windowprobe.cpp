// A small program that the tests of common/ start (windowlifetime_test.cpp):
// it puts up notices and the wait window and ends the way its argument says,
// then prints what is left once the application object is gone.
//   leave     a QApplication; main returns with the windows still up
//   quit      a QApplication; the event loop quits with the windows still up
//   headless  a QCoreApplication (no widgets): every message function once
#include "common/messagebox.h"
#include "common/msgform.h"
#include "common/waitform.h"

#include <QApplication>
#include <QLoggingCategory>
#include <QTimer>

#include <cstdio>

namespace {

int runHeadless(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    zelkor::ShowMsg(QStringLiteral("保存成功"), 1);
    zelkor::ShowMsg(QStringLiteral("数据库连接失败"), 2);
    zelkor::ShowMsg(QStringLiteral("账套文件已损坏"), 0);
    zelkor::ShowInfo(QStringLiteral("备份完成"));
    zelkor::ShowWarning(QStringLiteral("对不起，您无此权限！"));
    const bool yes = zelkor::ShowQuestion(QStringLiteral("您确定要删除当前记录吗？"));
    zelkor::ShowWaitForm(QStringLiteral("正在备份账套......"));
    std::printf("question: %s\nwait window: %s\n", yes ? "yes" : "no", zelkor::WaitForm() ? "open" : "none");
    zelkor::CloseWaitForm();
    return 0;
}

int runWithWindows(bool quit, int argc, char **argv)
{
    {
        QApplication app(argc, argv);
        zelkor::ShowWaitForm(QStringLiteral("正在保存数据......"));
        zelkor::ShowMsg(QStringLiteral("保存成功"), 1);
        zelkor::ShowMsg(QStringLiteral("删除成功！"), 1);
        std::printf("shown: %d notices, wait window %s\n", int(zelkor::TMsgForm::LiveNotices().size()),
                    zelkor::WaitForm() ? "open" : "none");
        if (quit) {
            QTimer::singleShot(0, &app, &QCoreApplication::quit);
            app.exec();
        }
    }
    std::printf("left: %d notices, wait window %s\n", int(zelkor::TMsgForm::LiveNotices().size()),
                zelkor::WaitForm() ? "open" : "none");
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QLoggingCategory::setFilterRules(QStringLiteral("zelkor.messages.info=true\nzelkor.messages.warning=true"));
    const QByteArray mode = argc > 1 ? QByteArray(argv[1]) : QByteArray();
    int rc = 2;
    if (mode == "headless")
        rc = runHeadless(argc, argv);
    else if (mode == "leave" || mode == "quit")
        rc = runWithWindows(mode == "quit", argc, argv);
    else
        std::fprintf(stderr, "usage: %s leave|quit|headless\n", argv[0]);
    std::fflush(stdout);
    return rc;
}
