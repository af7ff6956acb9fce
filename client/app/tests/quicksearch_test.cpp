// Every list window with a quick-search box, opened in the main window as the
// program opens it: a text that matches nothing is typed and Enter pressed,
// as a person searches; the box keeps the focus with its text selected, so
// that the next keys type the next search over it.
#include "pellardfixture.h"

#include "client/framework/testing/uitesting.h"
#include "client/framework/mainwindow/tfrmmainform.h"

#include <QApplication>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>

namespace quicksearch_test {

using namespace zelkor::client::testing;

// The widget after widget in the layout (or a layout inside it) that holds it.
QWidget *nextInLayout(QLayout *layout, QWidget *widget)
{
    if (!layout)
        return nullptr;
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem *item = layout->itemAt(i);
        if (item->widget() == widget)
            return i + 1 < layout->count() ? layout->itemAt(i + 1)->widget() : nullptr;
        if (QWidget *found = nextInLayout(item->layout(), widget))
            return found;
    }
    return nullptr;
}

// The window's quick-search box: a line edit named as the lists name it, or
// the one that follows a label "快速查询"/"快速查找" in its row (a customer box
// that shares a name with one is no quick search).
QLineEdit *quickSearchBox(QWidget *window)
{
    for (const char *name : {"cxFastFind", "EdtSearchValue"})
        if (auto *box = window->findChild<QLineEdit *>(QLatin1String(name)); box && box->isVisible())
            return box;
    for (QLabel *label : window->findChildren<QLabel *>()) {
        if (!label->text().startsWith(QStringLiteral("快速查")) || !label->parentWidget() || !label->isVisible())
            continue;
        if (auto *box = qobject_cast<QLineEdit *>(nextInLayout(label->parentWidget()->layout(), label)))
            return box;
    }
    return nullptr;
}

TEST(QuickSearchSweep, EnterWithoutAMatchKeepsTheBoxFocusedWithItsTextSelected)
{
    PellardFixture f;
    ASSERT_TRUE(f.ok());
    f.mainForm().activateWindow();
    QStringList swept;
    for (const QString &className : PellardFixture::TabClasses()) {
        SCOPED_TRACE(className.toStdString());
        QPointer<QWidget> window = f.OpenTab(className);
        QLineEdit *box = window ? quickSearchBox(window) : nullptr;
        if (!box) {
            f.CloseTabs();
            continue;
        }
        swept << window->windowTitle();
        {
            ToldUser told;
            QApplication::setActiveWindow(box->window());
            box->setFocus(Qt::MouseFocusReason);
            QTest::keyClicks(box, QStringLiteral("zqxj9"));
            QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : box, Qt::Key_Return);
            QApplication::processEvents();
            ASSERT_TRUE(window);
            // The window's focus (a wait window closing leaves no window active on
            // this platform, which has no window manager to give it back).
            QWidget *focus = box->window()->focusWidget();
            EXPECT_EQ(focus, box) << window->windowTitle().toStdString() << ": the focus is on "
                                  << (focus ? focus->objectName().toStdString() : "nothing") << "; told: "
                                  << told.texts().join(QLatin1Char('|')).toStdString();
            EXPECT_EQ(box->selectedText(), QStringLiteral("zqxj9")) << window->windowTitle().toStdString();
            EXPECT_TRUE(told.english().isEmpty());
        }
        f.CloseTabs();
    }
    EXPECT_TRUE(swept.contains(QStringLiteral("建议汇总"))) << swept.join(QStringLiteral("、")).toStdString();
    EXPECT_GE(swept.size(), 8) << "swept: " << swept.join(QStringLiteral("、")).toStdString();
}

} // namespace quicksearch_test
