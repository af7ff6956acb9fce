// Hosting windows in tabs and the one-shot close of the main window.
#include "client/framework/data/globals.h"
#include "client/framework/mainwindow/tabhost.h"
#include "client/framework/mainwindow/tzkrmainform.h"

#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace tabhost_test {

using namespace zelkor::client;

// A list window that closes itself from its own button, as the base lists do.
class SelfClosingWindow : public zelkor::TZKRForm
{
public:
    explicit SelfClosingWindow(const QString &caption, bool *handlerReturned)
    {
        setWindowTitle(caption);
        setTag(2001);
        exitButton = new QPushButton(QStringLiteral("退出"), this);
        connect(exitButton, &QPushButton::clicked, this, [this, handlerReturned] {
            TabCloseTimer->start();
            // The window must outlive its own handler.
            exitButton->setText(QStringLiteral("关闭中"));
            *handlerReturned = true;
        });
    }
    QPushButton *exitButton;
};

TEST(TabHost, PagesAreFoundByTheirExactKeyAndCaptionedWithBlanks)
{
    TZKRMainForm main;
    QTabWidget *pages = main.cxPageControl();
    pages->addTab(new QWidget, QStringLiteral("工作台"));
    bool returned = false;
    auto *window = new SelfClosingWindow(QStringLiteral("客户信息管理[客户一栏]"), &returned);
    ShowFormInTab(QStringLiteral("TFRMCLIENTLIST"), window, pages);
    ASSERT_EQ(pages->count(), 2);
    EXPECT_EQ(pages->tabText(1), QStringLiteral("  客户信息管理[客户一栏]  "));
    EXPECT_EQ(pages->currentIndex(), 1);
    auto *sheet = qobject_cast<TMycxTabSheet *>(pages->widget(1));
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->tag, 2001);
    EXPECT_EQ(sheet->ControlForm(), window);

    pages->setCurrentIndex(0);
    EXPECT_FALSE(ActivateFormTab(QStringLiteral("tfrmclientlist"), pages));
    EXPECT_FALSE(ActivateFormTab(QString(), pages));  // the workbench hosts no window
    EXPECT_TRUE(ActivateFormTab(QStringLiteral("TFRMCLIENTLIST"), pages));
    EXPECT_EQ(pages->currentIndex(), 1);
}

// A hosted window that needs more room than the main window has (a
// 1024×700 screen) scrolls in its page: the page control, and with it the
// main window, does not grow past the screen for it, and the window keeps
// its size, its far corner in reach by scrolling.
TEST(TabHost, AWindowLargerThanThePageScrollsInsteadOfGrowingTheMainWindow)
{
    TZKRMainForm main;
    QTabWidget *pages = main.cxPageControl();
    pages->addTab(new QWidget, QStringLiteral("工作台"));
    bool returned = false;
    auto *window = new SelfClosingWindow(QStringLiteral("通话记录管理"), &returned);
    window->setMinimumSize(2400, 1600);
    window->exitButton->move(2300, 1550);
    ShowFormInTab(QStringLiteral("TFRMCALLLOGMANAGE"), window, pages);
    main.resize(1000, 680);
    main.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));

    EXPECT_LT(pages->minimumSizeHint().width(), 2400);
    EXPECT_LT(pages->minimumSizeHint().height(), 1600);
    EXPECT_LE(main.width(), 1000);
    EXPECT_GE(window->width(), 2400);
    auto *scroller = pages->currentWidget()->findChild<QScrollArea *>();
    ASSERT_NE(scroller, nullptr);
    scroller->ensureWidgetVisible(window->exitButton);
    const QPoint corner = window->exitButton->mapTo(scroller->viewport(), window->exitButton->rect().bottomRight());
    EXPECT_TRUE(scroller->viewport()->rect().contains(corner));
}

TEST(TabHost, AWindowClosesItsTabAfterItsOwnHandlerReturned)
{
    TZKRMainForm main;
    QTabWidget *pages = main.cxPageControl();
    pages->addTab(new QWidget, QStringLiteral("工作台"));
    bool firstReturned = false, secondReturned = false;
    auto *first = new SelfClosingWindow(QStringLiteral("甲"), &firstReturned);
    auto *second = new SelfClosingWindow(QStringLiteral("乙"), &secondReturned);
    ShowFormInTab(QStringLiteral("TFRMA"), first, pages);
    ShowFormInTab(QStringLiteral("TFRMB"), second, pages);
    QPointer<SelfClosingWindow> watched = second;

    QTest::mouseClick(second->exitButton, Qt::LeftButton);
    EXPECT_TRUE(secondReturned);
    EXPECT_FALSE(watched.isNull());  // not freed inside its own handler
    EXPECT_TRUE(QTest::qWaitFor([&] { return watched.isNull(); }, 2000));
    EXPECT_EQ(pages->count(), 2);
    EXPECT_EQ(pages->currentWidget()->findChild<SelfClosingWindow *>(), first);
    EXPECT_FALSE(TabCloseTimer->isActive());
}

TEST(TabHost, ClosingAPageFreesItsWindowWhoseCloseHandlerRuns)
{
    TZKRMainForm main;
    QTabWidget *pages = main.cxPageControl();
    bool returned = false;
    auto *window = new SelfClosingWindow(QStringLiteral("丙"), &returned);
    QPointer<SelfClosingWindow> watched = window;
    ShowFormInTab(QStringLiteral("TFRMC"), window, pages);
    CloseActiveFormTab(pages);
    EXPECT_TRUE(watched.isNull());
    EXPECT_EQ(pages->count(), 0);
    EXPECT_FALSE(ActivateFormTab(QStringLiteral("TFRMC"), pages));
}

} // namespace tabhost_test
