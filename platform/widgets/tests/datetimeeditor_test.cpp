// The date and time editor on the offscreen platform, driven by keys and
// clicks: typed texts and what they become, a text that is no value, clearing,
// the calendar (where it opens, a day picked by key and by mouse, typing while
// it is open), the time kind's steps, read-only, and a grid's date cells
// edited with it.
#include "platform/widgets/datetimeeditor.h"

#include "platform/data/memtable.h"
#include "platform/widgets/datagrid.h"
#include "platform/widgets/grideditdelegate.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCalendarWidget>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <QVBoxLayout>

#include <functional>
#include <string>

namespace datetimeeditor_test {

namespace zd = zelkor::data;
using zelkor::widgets::DateTimeEditor;
using Kind = DateTimeEditor::Kind;

// An editor and a line edit after it in an active window.
struct Shown {
    QWidget window;
    DateTimeEditor *editor;
    QLineEdit *next = new QLineEdit;

    explicit Shown(Kind kind) : editor(new DateTimeEditor(kind))
    {
        auto *layout = new QVBoxLayout(&window);
        layout->addWidget(editor);
        layout->addWidget(next);
        window.show();
        QApplication::setActiveWindow(&window);
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
        editor->setFocus(Qt::TabFocusReason);
    }
    // Tab on to the next editor, as a person leaves the date.
    void leave() const { QTest::keyClick(editor, Qt::Key_Tab); }
};

// A value as a readable text for the failure messages: its type and its ISO text.
std::string shown(const QVariant &value)
{
    return value.isNull() ? std::string("null") : (QString::fromLatin1(value.typeName()) + u' ' + value.toString()).toStdString();
}

// Latin text by keys; anything else as an input method commits it.
void type(QWidget *editor, const QString &text)
{
    bool latin = true;
    for (const QChar ch : text)
        latin = latin && ch.unicode() < 0x80;
    if (latin) {
        QTest::keyClicks(editor, text);
        return;
    }
    QInputMethodEvent event;
    event.setCommitString(text);
    QApplication::sendEvent(editor, &event);
}

TEST(DateTimeEditor, WhatATypedTextBecomes)
{
    const QDate today = QDate::currentDate();
    const struct {
        const char *name;
        Kind kind;
        QString typed;
        QVariant expected;  // null: no value
        QString shown;      // the text once the editor is left
    } cases[] = {
        {"digits alone", Kind::Date, QStringLiteral("19850312"), QDate(1985, 3, 12), QStringLiteral("1985-03-12")},
        {"dashes", Kind::Date, QStringLiteral("1985-3-12"), QDate(1985, 3, 12), QStringLiteral("1985-03-12")},
        {"slashes", Kind::Date, QStringLiteral("1985/03/12"), QDate(1985, 3, 12), QStringLiteral("1985-03-12")},
        {"a two-digit year", Kind::Date, QStringLiteral("85.3.12"), QDate(1985, 3, 12), QStringLiteral("1985-03-12")},
        {"written out", Kind::Date, QStringLiteral("1985年3月12日"), QDate(1985, 3, 12), QStringLiteral("1985-03-12")},
        {"month and day of this year", Kind::Date, QStringLiteral("3-12"), QDate(today.year(), 3, 12),
         QDate(today.year(), 3, 12).toString(QStringLiteral("yyyy-MM-dd"))},
        {"a date and a time", Kind::DateTime, QStringLiteral("2024-3-12 9:30"), QDateTime(QDate(2024, 3, 12), QTime(9, 30)),
         QStringLiteral("2024-03-12 09:30")},
        {"a date and a time in digits", Kind::DateTime, QStringLiteral("202403121745"),
         QDateTime(QDate(2024, 3, 12), QTime(17, 45)), QStringLiteral("2024-03-12 17:45")},
        {"a date alone is midnight", Kind::DateTime, QStringLiteral("20240312"), QDateTime(QDate(2024, 3, 12), QTime(0, 0)),
         QStringLiteral("2024-03-12 00:00")},
        {"a time", Kind::Time, QStringLiteral("9:30"), QTime(9, 30), QStringLiteral("09:30")},
        {"a time in three digits", Kind::Time, QStringLiteral("930"), QTime(9, 30), QStringLiteral("09:30")},
        {"a time with seconds", Kind::Time, QStringLiteral("09:30:15"), QTime(9, 30, 15), QStringLiteral("09:30")},
        // No value: the editor keeps the text, marked, and its value stays empty.
        {"no such day", Kind::Date, QStringLiteral("1985-2-30"), QVariant(), QStringLiteral("1985-2-30")},
        {"no such day in digits", Kind::Date, QStringLiteral("20200230"), QVariant(), QStringLiteral("20200230")},
        {"seven digits", Kind::Date, QStringLiteral("1985031"), QVariant(), QStringLiteral("1985031")},
        {"letters", Kind::Date, QStringLiteral("abc"), QVariant(), QStringLiteral("abc")},
        {"no such hour", Kind::Time, QStringLiteral("25:00"), QVariant(), QStringLiteral("25:00")},
        {"no such minute", Kind::Time, QStringLiteral("12:61"), QVariant(), QStringLiteral("12:61")},
        {"a time without its date", Kind::DateTime, QStringLiteral("9:30"), QVariant(), QStringLiteral("9:30")},
        {"a date and no such time", Kind::DateTime, QStringLiteral("2024-3-12 25:61"), QVariant(),
         QStringLiteral("2024-3-12 25:61")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Shown s(c.kind);
        QSignalSpy edited(s.editor, &DateTimeEditor::valueEdited);
        type(s.editor, c.typed);
        EXPECT_EQ(shown(s.editor->value()), shown(c.expected)) << "taken while typing";
        // The start of a wrong text may be a value for a moment; what stays is the value before.
        if (!c.expected.isNull())
            ASSERT_FALSE(edited.isEmpty());
        if (!edited.isEmpty())
            EXPECT_EQ(shown(edited.last().first()), shown(c.expected));
        s.leave();
        EXPECT_EQ(s.editor->text(), c.shown);
        EXPECT_EQ(shown(s.editor->value()), shown(c.expected));
        EXPECT_EQ(s.editor->isMarked(), c.expected.isNull());
        EXPECT_EQ(s.editor->hasInvalidText(), c.expected.isNull());
    }
}

// A text that is no value stays as typed when left: marked, said once (after
// the focus moved, with the editor focused again to be typed anew), the value
// the typing started from kept; a value typed over it takes the mark away.
TEST(DateTimeEditor, ATextThatIsNoValueStaysMarkedAndIsSaidOnce)
{
    QStringList told;
    DateTimeEditor::setRefusalTeller([&told](DateTimeEditor *editor) { told << editor->refusalText(); });
    Shown s(Kind::Date);
    s.editor->setDate(QDate(2024, 3, 12));
    s.editor->selectAll();
    QSignalSpy refused(s.editor, &DateTimeEditor::inputRefused);
    type(s.editor, QStringLiteral("2023-02-31"));
    EXPECT_EQ(s.editor->date(), QDate(2024, 3, 12));
    EXPECT_FALSE(s.editor->isMarked()) << "not while typing";
    s.leave();
    EXPECT_EQ(s.editor->text(), QStringLiteral("2023-02-31"));
    EXPECT_TRUE(s.editor->isMarked());
    EXPECT_EQ(s.editor->date(), QDate(2024, 3, 12));
    EXPECT_EQ(refused.size(), 1);
    EXPECT_TRUE(told.isEmpty()) << "said once the focus has moved";
    QApplication::processEvents();
    EXPECT_EQ(told, QStringList{QStringLiteral("日期格式不正确，请重新输入！")});
    EXPECT_TRUE(s.editor->hasFocus()) << "back to be typed anew";
    EXPECT_EQ(s.editor->selectedText(), s.editor->text());
    // Left again with the same text: not said again.
    s.leave();
    QApplication::processEvents();
    EXPECT_EQ(refused.size(), 1);
    EXPECT_EQ(told.size(), 1);
    // Typed anew: the mark goes as soon as the text is a date.
    s.editor->setFocus(Qt::TabFocusReason);
    s.editor->selectAll();
    type(s.editor, QStringLiteral("2023-02-28"));
    EXPECT_FALSE(s.editor->isMarked());
    EXPECT_EQ(s.editor->date(), QDate(2023, 2, 28));
    s.leave();
    EXPECT_EQ(s.editor->text(), QStringLiteral("2023-02-28"));

    // A time says so as a time; a value set by code takes the mark away too.
    Shown t(Kind::Time);
    t.editor->setTime(QTime(18, 12));
    t.editor->end(false);
    type(t.editor, QStringLiteral("0930"));
    EXPECT_EQ(t.editor->text(), QStringLiteral("18:120930"));
    t.leave();
    QApplication::processEvents();
    EXPECT_EQ(told.last(), QStringLiteral("时间格式不正确，请重新输入！"));
    EXPECT_EQ(t.editor->time(), QTime(18, 12));
    EXPECT_TRUE(t.editor->isMarked());
    t.editor->setTime(QTime(9, 30));
    EXPECT_FALSE(t.editor->isMarked());
    EXPECT_EQ(t.editor->text(), QStringLiteral("09:30"));
    DateTimeEditor::setRefusalTeller({});
}

// A click that brings the focus selects the whole text, as Tab does; a second
// click places the cursor.
TEST(DateTimeEditor, AClickIntoTheEditorSelectsItsText)
{
    Shown s(Kind::Time);
    s.editor->setTime(QTime(18, 12));
    s.next->setFocus(Qt::TabFocusReason);
    QTest::mouseClick(s.editor, Qt::LeftButton, {}, QPoint(4, s.editor->height() / 2));
    ASSERT_TRUE(s.editor->hasFocus());
    EXPECT_EQ(s.editor->selectedText(), QStringLiteral("18:12"));
    type(s.editor, QStringLiteral("0930"));
    EXPECT_EQ(s.editor->time(), QTime(9, 30));
    QTest::mouseClick(s.editor, Qt::LeftButton, {}, QPoint(4, s.editor->height() / 2));
    EXPECT_TRUE(s.editor->selectedText().isEmpty());
}

TEST(DateTimeEditor, ClearingTakesNull)
{
    const struct {
        const char *name;
        std::function<void(DateTimeEditor *)> clear;
    } ways[] = {
        {"selected and deleted", [](DateTimeEditor *e) { e->selectAll(); QTest::keyClick(e, Qt::Key_Delete); }},
        {"backspaced", [](DateTimeEditor *e) {
             e->end(false);
             for (int i = int(e->text().size()); i > 0; --i)
                 QTest::keyClick(e, Qt::Key_Backspace);
         }},
    };
    for (const auto &w : ways) {
        SCOPED_TRACE(w.name);
        Shown s(Kind::DateTime);
        s.editor->setDateTime(QDateTime(QDate(2024, 3, 12), QTime(9, 30)));
        QSignalSpy edited(s.editor, &DateTimeEditor::valueEdited);
        w.clear(s.editor);
        EXPECT_TRUE(s.editor->isEmpty());
        ASSERT_FALSE(edited.isEmpty());
        EXPECT_TRUE(edited.last().first().isNull());
        s.leave();
        EXPECT_EQ(s.editor->text(), QString());
    }
}

// The calendar's day cell of a day of the month it shows.
QPoint dayCell(QCalendarWidget *calendar, int day, QWidget **viewport)
{
    auto *view = calendar->findChild<QTableView *>(QStringLiteral("qt_calendar_calendarview"));
    *viewport = view ? view->viewport() : nullptr;
    for (int row = 0; view && row < view->model()->rowCount(); ++row) {
        for (int column = 0; column < view->model()->columnCount(); ++column) {
            const QModelIndex index = view->model()->index(row, column);
            if (index.data(Qt::DisplayRole).toString() == QString::number(day))
                return view->visualRect(index).center();
        }
    }
    return {-1, -1};
}

TEST(DateTimeEditor, TheCalendarOpensAtTheDayOrTodayAndAPickTakesTheDay)
{
    const QDate today = QDate::currentDate();
    const struct {
        const char *name;
        Kind kind;
        QVariant held;
        QDate opensAt;
        bool byMouse;   // the 15th by a click; otherwise the next day by Right and Enter
        QVariant picked;
    } cases[] = {
        {"an empty date, by key", Kind::Date, QVariant(), today, false, today.addDays(1)},
        {"an empty date and time, by mouse", Kind::DateTime, QVariant(), today, true,
         QDateTime(QDate(today.year(), today.month(), 15), QTime(0, 0))},
        {"a date held", Kind::Date, QDate(2020, 2, 10), QDate(2020, 2, 10), true, QDate(2020, 2, 15)},
        {"a date and time held keeps its time", Kind::DateTime, QDateTime(QDate(2020, 2, 10), QTime(8, 15)),
         QDate(2020, 2, 10), false, QDateTime(QDate(2020, 2, 11), QTime(8, 15))},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Shown s(c.kind);
        s.editor->setValue(c.held);
        QSignalSpy edited(s.editor, &DateTimeEditor::valueEdited);
        QTest::keyClick(s.editor, Qt::Key_Down);
        QCalendarWidget *calendar = s.editor->calendarWidget();
        ASSERT_TRUE(calendar->isVisible());
        EXPECT_EQ(calendar->selectedDate(), c.opensAt);
        EXPECT_EQ(calendar->yearShown(), c.opensAt.year());
        EXPECT_EQ(calendar->monthShown(), c.opensAt.month());
        if (c.byMouse) {
            QWidget *viewport = nullptr;
            const QPoint at = dayCell(calendar, 15, &viewport);
            ASSERT_NE(viewport, nullptr);
            QTest::mouseClick(viewport, Qt::LeftButton, {}, at);
        } else {
            QWidget *focus = QApplication::focusWidget();
            ASSERT_TRUE(focus && calendar->isAncestorOf(focus));
            QTest::keyClick(focus, Qt::Key_Right);
            QTest::keyClick(focus, Qt::Key_Return);
        }
        EXPECT_FALSE(s.editor->calendarVisible());
        EXPECT_EQ(shown(s.editor->value()), shown(c.picked));
        ASSERT_FALSE(edited.isEmpty());
        EXPECT_EQ(shown(edited.last().first()), shown(c.picked));
        EXPECT_FALSE(s.editor->text().isEmpty());
    }
}

// A card opens an empty date's calendar as the date is entered; the person types the date all the same.
TEST(DateTimeEditor, TypingWhileTheCalendarIsOpenTypesIntoTheEditor)
{
    Shown s(Kind::Date);
    ASSERT_TRUE(s.editor->showCalendar());
    for (const char key : {'1', '9', '8', '5', '-', '3', '-', '1', '2'}) {
        QWidget *focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        QTest::keyClick(focus, key);
    }
    EXPECT_FALSE(s.editor->calendarVisible());
    EXPECT_EQ(s.editor->text(), QStringLiteral("1985-3-12"));
    EXPECT_EQ(s.editor->date(), QDate(1985, 3, 12));
    // The calendar's own keys stay the calendar's.
    ASSERT_TRUE(s.editor->showCalendar());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Left);
    EXPECT_TRUE(s.editor->calendarVisible());
    EXPECT_EQ(s.editor->calendarWidget()->selectedDate(), QDate(1985, 3, 11));
}

TEST(DateTimeEditor, ATimeHasNoCalendarAndStepsThePartUnderTheCursor)
{
    Shown s(Kind::Time);
    EXPECT_FALSE(s.editor->hasCalendar());
    EXPECT_EQ(s.editor->calendarWidget(), nullptr);
    type(s.editor, QStringLiteral("0930"));
    s.editor->setCursorPosition(0);
    QTest::keyClick(s.editor, Qt::Key_Up);
    EXPECT_EQ(s.editor->time(), QTime(10, 30));
    s.editor->end(false);
    QTest::keyClick(s.editor, Qt::Key_Down);
    EXPECT_EQ(s.editor->time(), QTime(10, 29));
    EXPECT_EQ(s.editor->text(), QStringLiteral("10:29"));
}

TEST(DateTimeEditor, ReadOnlyShowsButTakesNothing)
{
    Shown s(Kind::Date);
    s.editor->setDate(QDate(2024, 3, 12));
    s.editor->setReadOnly(true);
    QSignalSpy edited(s.editor, &DateTimeEditor::valueEdited);
    s.editor->selectAll();
    type(s.editor, QStringLiteral("20000101"));
    QTest::keyClick(s.editor, Qt::Key_Down);
    EXPECT_FALSE(s.editor->calendarVisible());
    EXPECT_FALSE(s.editor->showCalendar());
    EXPECT_EQ(s.editor->date(), QDate(2024, 3, 12));
    EXPECT_TRUE(edited.isEmpty());
}

TEST(DateTimeEditor, AValueGoesIntoItsFieldAsTheFieldHoldsIt)
{
    using T = zd::FieldType;
    const QDateTime held(QDate(2020, 1, 1), QTime(7, 45), Qt::UTC);
    const struct {
        const char *name;
        QVariant value;
        T type;
        QVariant stored;
        QVariant expected;
    } cases[] = {
        {"a date", QDate(2024, 3, 12), T::Date, QVariant(), QDate(2024, 3, 12)},
        {"a date into a date and time keeps the time held", QDate(2024, 3, 12), T::DateTime, held,
         QDateTime(QDate(2024, 3, 12), QTime(7, 45))},
        {"a date into an empty date and time is midnight", QDate(2024, 3, 12), T::DateTime, QVariant(),
         QDateTime(QDate(2024, 3, 12), QTime(0, 0))},
        {"a time into a date and time lies on the zero date", QTime(9, 30), T::DateTime, held,
         QDateTime(QDate(1899, 12, 30), QTime(9, 30))},
        {"a date and time into a date", QDateTime(QDate(2024, 3, 12), QTime(9, 30)), T::Date, QVariant(), QDate(2024, 3, 12)},
        {"a date and time into a text", QDateTime(QDate(2024, 3, 12), QTime(9, 30)), T::Text, QVariant(),
         QStringLiteral("2024-03-12 09:30:00")},
        {"empty", QVariant(), T::DateTime, held, QVariant()},
    };
    for (const auto &c : cases)
        EXPECT_EQ(shown(zelkor::widgets::DateTimeFieldValue(c.value, c.type, c.stored)), shown(c.expected)) << c.name;
}

// A grid whose date, date-and-time and time cells are empty, editable by key and double click.
struct EditableGrid {
    zd::MemTable table;
    zelkor::widgets::DataGrid grid;
    EditableGrid()
    {
        using T = zd::FieldType;
        table.setFields({{QStringLiteral("ID"), T::Integer, 0, zd::FieldKey},
                         {QStringLiteral("DUE"), T::Date, 0, 0},
                         {QStringLiteral("DONE"), T::DateTime, 0, 0},
                         {QStringLiteral("HOUR"), T::Time, 0, 0}});
        table.insert();
        table.setValue(QStringLiteral("ID"), 1);
        table.post();
        grid.setTable(&table);
        grid.setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
        grid.resize(600, 200);
        grid.show();
        QApplication::setActiveWindow(&grid);
        EXPECT_TRUE(QTest::qWaitForWindowActive(&grid));
    }
    QModelIndex cell(const char *field) const { return grid.model()->index(0, grid.columnOf(QLatin1String(field))); }
    QVariant value(const char *field) const { return table.value(QLatin1String(field)); }
    // The cell editor open now (closed ones linger until deleted).
    DateTimeEditor *openEditor() const
    {
        for (DateTimeEditor *editor : grid.viewport()->findChildren<DateTimeEditor *>())
            if (editor->isVisible())
                return editor;
        return nullptr;
    }
    // A key that leaves the cell; the view takes the value in from its event loop.
    static void leaveWith(DateTimeEditor *editor, Qt::Key key)
    {
        QTest::keyClick(editor, key);
        QCoreApplication::processEvents();
    }
    DateTimeEditor *openByDoubleClick(const char *field)
    {
        const QPoint at = grid.visualRect(cell(field)).center();
        QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(grid.viewport(), Qt::LeftButton, {}, at);
        return openEditor();
    }
};

TEST(DateTimeEditor, AGridsDateCellsAreEditedWithIt)
{
    EditableGrid g;
    EXPECT_NE(qobject_cast<zelkor::widgets::GridEditDelegate *>(g.grid.itemDelegate()), nullptr);

    // Typed: in the table when the cell is left.
    DateTimeEditor *due = g.openByDoubleClick("DUE");
    ASSERT_NE(due, nullptr);
    EXPECT_EQ(due->kind(), Kind::Date);
    EXPECT_TRUE(due->text().isEmpty()) << "an empty cell shows empty";
    QTest::keyClicks(due, "20240312");
    EditableGrid::leaveWith(due, Qt::Key_Return);
    EXPECT_EQ(shown(g.value("DUE")), shown(QDate(2024, 3, 12)));

    // Picked: the calendar of the empty cell opens at today, the day is in the table at once.
    g.grid.setCurrentIndex(g.cell("DONE"));
    QTest::keyClick(&g.grid, Qt::Key_F2);
    DateTimeEditor *done = g.openEditor();
    ASSERT_NE(done, nullptr);
    EXPECT_EQ(done->kind(), Kind::DateTime);
    QTest::keyClick(done, Qt::Key_Down);
    ASSERT_TRUE(done->calendarVisible());
    EXPECT_EQ(done->calendarWidget()->selectedDate(), QDate::currentDate());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(g.value("DONE").toDateTime().date(), QDate::currentDate());
    EXPECT_EQ(g.value("DONE").toDateTime().time(), QTime(0, 0));

    // A time; and a cleared date writes null.
    DateTimeEditor *hour = g.openByDoubleClick("HOUR");
    ASSERT_NE(hour, nullptr);
    EXPECT_EQ(hour->kind(), Kind::Time);
    QTest::keyClicks(hour, "1745");
    EditableGrid::leaveWith(hour, Qt::Key_Return);
    EXPECT_EQ(shown(g.value("HOUR")), shown(QTime(17, 45)));
    due = g.openByDoubleClick("DUE");
    ASSERT_NE(due, nullptr);
    EXPECT_EQ(due->text(), QStringLiteral("2024-03-12"));
    due->selectAll();
    QTest::keyClick(due, Qt::Key_Delete);
    EditableGrid::leaveWith(due, Qt::Key_Return);
    EXPECT_TRUE(zd::isNullValue(g.value("DUE")));

    // A column with a kind of its own edits its dates the same way.
    g.grid.setValueTextColumn(QStringLiteral("DUE"), {});
    due = g.openByDoubleClick("DUE");
    ASSERT_NE(due, nullptr);
    QTest::keyClicks(due, "2025-1-2");
    EditableGrid::leaveWith(due, Qt::Key_Tab);
    EXPECT_EQ(shown(g.value("DUE")), shown(QDate(2025, 1, 2)));
}

} // namespace datetimeeditor_test
