// The parts of the base windows that keep them usable on a small screen: the
// tool bar's separators follow the buttons shown, and a row of search
// conditions wider than the window scrolls instead of widening the window.
#include "client/framework/forms/browsepane.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QScrollArea>
#include <QTest>
#include <QToolBar>
#include <QVBoxLayout>
#include <QWidget>

namespace narrowwindow_test {

using zelkor::client::KeepSeparatorsTidy;
using zelkor::client::NewConditionStrip;

// The tool bar as the user sees it: "A" for a visible button, "|" for a
// visible separator.
QString shownBar(const QToolBar &bar)
{
    QString shown;
    for (QAction *action : bar.actions()) {
        if (action->isVisible())
            shown += action->isSeparator() ? QStringLiteral("|") : action->text();
    }
    return shown;
}

TEST(NarrowWindow, SeparatorsShowOnlyBetweenVisibleButtons)
{
    // The bar: A | B C | D | E, with the buttons hidden as each case says.
    struct Case
    {
        const char *name;
        QString hidden;
        QString expected;
    };
    const Case cases[] = {
        {"all shown", QString(), QStringLiteral("A|BC|D|E")},
        {"a whole group hidden", QStringLiteral("D"), QStringLiteral("A|BC|E")},
        {"two groups hidden", QStringLiteral("BCD"), QStringLiteral("A|E")},
        {"the first group hidden", QStringLiteral("A"), QStringLiteral("BC|D|E")},
        {"the last groups hidden", QStringLiteral("DE"), QStringLiteral("A|BC")},
        {"everything hidden", QStringLiteral("ABCDE"), QString()},
    };
    for (const Case &c : cases) {
        QToolBar bar;
        QList<QAction *> buttons;
        for (const QString &name : {QStringLiteral("A"), QStringLiteral("|"), QStringLiteral("B"), QStringLiteral("C"),
                                    QStringLiteral("|"), QStringLiteral("D"), QStringLiteral("|"), QStringLiteral("E")}) {
            if (name == QLatin1String("|"))
                bar.addSeparator();
            else
                buttons << bar.addAction(name);
        }
        KeepSeparatorsTidy(&bar);
        for (QAction *button : buttons)
            button->setVisible(!c.hidden.contains(button->text()));
        EXPECT_EQ(shownBar(bar), c.expected) << c.name;

        // Shown again, every separator comes back.
        for (QAction *button : buttons)
            button->setVisible(true);
        EXPECT_EQ(shownBar(bar), QStringLiteral("A|BC|D|E")) << c.name;
    }
}

TEST(NarrowWindow, AnActionAddedLaterJoinsTheTidyBar)
{
    QToolBar bar;
    bar.addAction(QStringLiteral("A"));
    bar.addSeparator();
    KeepSeparatorsTidy(&bar);
    EXPECT_EQ(shownBar(bar), QStringLiteral("A")) << "a trailing separator";
    bar.addAction(QStringLiteral("B"));
    EXPECT_EQ(shownBar(bar), QStringLiteral("A|B"));
}

// A window with a row of conditions much wider than the window: the window
// does not grow for it, the row scrolls sideways with every control whole,
// and the strip follows the panel's shown state.
TEST(NarrowWindow, AWideConditionRowScrollsInsteadOfWideningTheWindow)
{
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *conditions = new QWidget(&window);
    auto *row = new QHBoxLayout(conditions);
    QLineEdit *last = nullptr;
    for (int i = 0; i < 8; ++i) {
        row->addWidget(new QLabel(QStringLiteral("查询条件%1").arg(i), conditions));
        auto *edit = new QLineEdit(conditions);
        edit->setMinimumWidth(120);
        row->addWidget(edit);
        last = edit;
    }
    const int rowWidth = conditions->minimumSizeHint().width();
    conditions->setVisible(false);
    QWidget *strip = NewConditionStrip(&window, conditions);
    layout->addWidget(strip);
    layout->addWidget(new QWidget(&window), 1);
    window.resize(rowWidth / 2, 300);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    EXPECT_FALSE(strip->isVisible()) << "a panel hidden hides its strip";
    conditions->setVisible(true);
    QApplication::processEvents();
    EXPECT_TRUE(strip->isVisible());
    EXPECT_LT(window.minimumSizeHint().width(), rowWidth / 2) << "the row does not widen the window";
    EXPECT_EQ(window.width(), rowWidth / 2);

    auto *scroller = qobject_cast<QScrollArea *>(strip);
    ASSERT_NE(scroller, nullptr);
    QScrollBar *bar = scroller->horizontalScrollBar();
    EXPECT_TRUE(bar->isVisible());
    EXPECT_GE(scroller->viewport()->height(), conditions->sizeHint().height()) << "the scroll bar takes no row height";
    EXPECT_GE(last->width(), 120) << "controls keep their size";
    bar->setValue(bar->maximum());
    const QRect lastShown(last->mapTo(scroller->viewport(), QPoint(0, 0)), last->size());
    EXPECT_TRUE(scroller->viewport()->rect().contains(lastShown)) << "the last control scrolls into sight";

    window.resize(rowWidth + 100, 300);
    QApplication::processEvents();
    EXPECT_FALSE(bar->isVisible()) << "a wide window shows the row without a scroll bar";

    conditions->setVisible(false);
    EXPECT_FALSE(strip->isVisible());
}

} // namespace narrowwindow_test
