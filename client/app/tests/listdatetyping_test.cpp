// The date boxes of the lists' date ranges take a date typed over them, as a
// card's date editor does: entered by a click, by Tab or after Ctrl+A, typed
// digits replace the date shown; the date counts before the box is left (a
// 查询 pressed at once uses it), and a text that is no date gives the box its
// date back.
#include "pellardfixture.h"

#include "common/tzkrform.h"

#include <QApplication>
#include <QDateEdit>
#include <QLineEdit>
#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

namespace listdatetyping_test {

using zelkor::TZKRForm;
using namespace zelkor::client::testing;

const QDate kShown(2026, 12, 14);

struct Entering {
    const char *name;
    std::function<void(QDateEdit *box, QLineEdit *line)> enter;
};

const Entering kEnterings[] = {
    {"a click", [](QDateEdit *, QLineEdit *line) {
         QTest::mouseClick(line, Qt::LeftButton, {}, QPoint(line->width() / 2, line->height() / 2));
     }},
    {"a click, then Ctrl+A", [](QDateEdit *box, QLineEdit *line) {
         QTest::mouseClick(line, Qt::LeftButton, {}, QPoint(line->width() / 2, line->height() / 2));
         QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
     }},
    // The focus coming by Tab (the tab order of each window is its own matter).
    {"Tab", [](QDateEdit *box, QLineEdit *) { box->setFocus(Qt::TabFocusReason); }},
};

struct Typing {
    const char *typed;
    QDate taken;  // invalid: the text is no date, the box keeps its date
};

const Typing kTypings[] = {
    {"20240312", QDate(2024, 3, 12)},
    {"2024-3-5", QDate(2024, 3, 5)},
    {"24.3.12", QDate(2024, 3, 12)},
    {"2024-02-30", QDate()},
};

TEST(ListDateTyping, ATypedDateReplacesTheDateShownInEveryListsDateBox)
{
    PellardFixture f;
    ASSERT_TRUE(f.ok());
    QStringList swept;
    for (const QString &className : PellardFixture::TabClasses()) {
        QPointer<QWidget> window = f.OpenTab(className);
        if (!window)
            continue;
        QApplication::setActiveWindow(window->window());
        for (QDateEdit *box : window->findChildren<QDateEdit *>()) {
            const QString name = box->objectName().toUpper();
            if ((name != QStringLiteral("CXDT1") && name != QStringLiteral("CXDT2")) || TZKRForm::FormOf(box) != window ||
                !box->isVisible() || !box->isEnabled())
                continue;
            swept << className + QLatin1Char('.') + box->objectName();
            auto *line = box->findChild<QLineEdit *>();
            ASSERT_NE(line, nullptr);
            for (const Entering &entering : kEnterings) {
                for (const Typing &typing : kTypings) {
                    SCOPED_TRACE((className + QLatin1Char('.') + box->objectName()).toStdString() + ", " + entering.name +
                                 ", typed " + typing.typed);
                    window->setFocus();
                    box->setDate(kShown);
                    entering.enter(box, line);
                    ASSERT_TRUE(box->hasFocus());
                    QTest::keyClicks(box, QString::fromLatin1(typing.typed));
                    if (typing.taken.isValid())
                        EXPECT_EQ(box->date(), typing.taken) << "before the box is left: " << line->text().toStdString();
                    QTest::keyClick(box, Qt::Key_Return);
                    const QDate shown = typing.taken.isValid() ? typing.taken : kShown;
                    EXPECT_EQ(box->date(), shown);
                    EXPECT_EQ(line->text(), shown.toString(QStringLiteral("yyyy-MM-dd")));
                }
            }
        }
        f.CloseTabs();
    }
    EXPECT_GE(swept.size(), 6) << swept.join(QStringLiteral(", ")).toStdString();
}

} // namespace listdatetyping_test
