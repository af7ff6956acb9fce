// Date-range presets through a real combo box and two date editors.
#include "client/framework/calendar/daterangepreset.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QDateEdit>

namespace daterangepreset_test {

using zelkor::client::SetDateRangeByPreset;

// Runs the date-range presets on a real combo box and two date editors, mostly with a fixed today
// so that the expected ranges are constants. PresetWidgets starts the editors at 1 and 2 January
// 2000, dates outside the expected ranges, so a written range can be told from untouched editors.
// Its apply selects an item by text and then runs the preset. The last test leaves today out and
// compares with the clock.
struct PresetWidgets
{
    QComboBox combo;
    QDateEdit fromEdit;
    QDateEdit toEdit;

    explicit PresetWidgets(const QStringList &items = zelkor::client::DateRangePresetTexts())
    {
        combo.addItems(items);
        fromEdit.setDate(QDate(2000, 1, 1));
        toEdit.setDate(QDate(2000, 1, 2));
    }

    void apply(const QString &item, const QDate &today)
    {
        // findText gives -1 for a text that is not in the list, which clears the selection, so the
        // Ranges test asserts the current text before it compares dates.
        combo.setCurrentIndex(combo.findText(item));
        SetDateRangeByPreset(&combo, &fromEdit, &toEdit, today);
    }
};

TEST(DateRangePreset, TwelveItemsInOrder)
{
    const QStringList texts = zelkor::client::DateRangePresetTexts();
    ASSERT_EQ(texts.size(), 12);
    EXPECT_EQ(texts.front(), QStringLiteral("今天"));
    EXPECT_EQ(texts[5], QStringLiteral("上一月"));
    EXPECT_EQ(texts[8], QStringLiteral("最近7天"));
    EXPECT_EQ(texts.back(), QStringLiteral("最近3个月"));
}

TEST(DateRangePreset, Ranges)
{
    // Ends of months are clamped: 31 March 2024 less one month is 29 February. The seven-day item
    // goes back seven whole days, so 3 March gives 25 February and the range holds eight dates. On
    // Sunday 11 February the previous week is the one ending that same day.
    const struct { const char16_t *item; QDate today; QDate from; QDate to; } cases[] = {
        {u"今天", {2024, 2, 10}, {2024, 2, 10}, {2024, 2, 10}},
        {u"昨天", {2024, 3, 1}, {2024, 2, 29}, {2024, 2, 29}},
        // Around a Sunday: Saturday, Sunday (the coming week), Monday.
        {u"本周", {2024, 2, 10}, {2024, 2, 5}, {2024, 2, 11}},
        {u"本周", {2024, 2, 11}, {2024, 2, 12}, {2024, 2, 18}},
        {u"本周", {2024, 2, 12}, {2024, 2, 12}, {2024, 2, 18}},
        {u"上一周", {2024, 2, 10}, {2024, 1, 29}, {2024, 2, 4}},
        {u"上一周", {2024, 2, 11}, {2024, 2, 5}, {2024, 2, 11}},
        {u"上一周", {2024, 2, 12}, {2024, 2, 5}, {2024, 2, 11}},
        {u"本周", {2024, 1, 2}, {2024, 1, 1}, {2024, 1, 7}},
        {u"上一周", {2024, 1, 2}, {2023, 12, 25}, {2023, 12, 31}},
        {u"本月", {2024, 2, 10}, {2024, 2, 1}, {2024, 2, 29}},
        {u"本月", {2023, 12, 31}, {2023, 12, 1}, {2023, 12, 31}},
        {u"上一月", {2024, 3, 31}, {2024, 2, 1}, {2024, 2, 29}},
        {u"上一月", {2024, 1, 15}, {2023, 12, 1}, {2023, 12, 31}},
        {u"本年", {2024, 2, 10}, {2024, 1, 1}, {2024, 12, 31}},
        {u"去年", {2024, 2, 10}, {2023, 1, 1}, {2023, 12, 31}},
        {u"最近7天", {2024, 3, 3}, {2024, 2, 25}, {2024, 3, 3}},
        {u"最近1个月", {2024, 3, 31}, {2024, 2, 29}, {2024, 3, 31}},
        {u"最近2个月", {2024, 4, 30}, {2024, 2, 29}, {2024, 4, 30}},
        {u"最近3个月", {2024, 5, 31}, {2024, 2, 29}, {2024, 5, 31}},
        {u"最近3个月", {2024, 1, 31}, {2023, 10, 31}, {2024, 1, 31}},
    };
    PresetWidgets w;
    for (const auto &c : cases) {
        const QString item = QString::fromUtf16(c.item);
        const std::string name = item.toStdString() + " on " + c.today.toString(Qt::ISODate).toStdString();
        w.apply(item, c.today);
        ASSERT_EQ(w.combo.currentText(), item) << name;
        EXPECT_EQ(w.fromEdit.date(), c.from) << name;
        EXPECT_EQ(w.toEdit.date(), c.to) << name;
    }
}

// The dashboards show "当前账期" as the ninth item; it gives the last seven days.
TEST(DateRangePreset, CurrentPeriodItemActsAsLastSevenDays)
{
    // Keeps items 0..7, so the added text lands on index 8, where the full list has 最近7天. The
    // range thus follows the position of the item and not its text.
    QStringList items = zelkor::client::DateRangePresetTexts().mid(0, 8);
    items << QStringLiteral("当前账期");
    PresetWidgets w(items);
    w.apply(QStringLiteral("当前账期"), QDate(2024, 3, 3));
    EXPECT_EQ(w.fromEdit.date(), QDate(2024, 2, 25));
    EXPECT_EQ(w.toEdit.date(), QDate(2024, 3, 3));
}

TEST(DateRangePreset, NoSelectionChangesNothing)
{
    PresetWidgets w;
    // Shows first that a preset does write these editors; otherwise the unchanged dates below
    // would prove nothing.
    w.apply(QStringLiteral("今天"), QDate(2024, 2, 10));
    ASSERT_EQ(w.fromEdit.date(), QDate(2024, 2, 10));

    const struct { const char *name; int index; QDate today; } cases[] = {
        {"no selection", -1, {2024, 3, 3}},
        {"invalid today", 0, {}},
    };
    for (const auto &c : cases) {
        w.fromEdit.setDate(QDate(2000, 1, 1));
        w.toEdit.setDate(QDate(2000, 1, 2));
        // Each case has one thing wrong: index -1 comes with a valid day, and the invalid day
        // comes with the valid index 0.
        w.combo.setCurrentIndex(c.index);
        SetDateRangeByPreset(&w.combo, &w.fromEdit, &w.toEdit, c.today);
        EXPECT_EQ(w.fromEdit.date(), QDate(2000, 1, 1)) << c.name;
        EXPECT_EQ(w.toEdit.date(), QDate(2000, 1, 2)) << c.name;
    }
    // Twelve items have the indexes 0..11, so 12 is the first one past the end.
    EXPECT_FALSE(zelkor::client::DateRangeForPreset(12, QDate(2024, 3, 3))) << "index past the items";
    // The combo box still stands at index 0 and the day is valid, so the missing widgets alone are
    // what stops these two calls.
    SetDateRangeByPreset(nullptr, &w.fromEdit, &w.toEdit, QDate(2024, 3, 3));
    SetDateRangeByPreset(&w.combo, nullptr, nullptr, QDate(2024, 3, 3));
    EXPECT_EQ(w.fromEdit.date(), QDate(2000, 1, 1)) << "missing widgets";
}

TEST(DateRangePreset, WithoutTodayUsesTheClock)
{
    PresetWidgets w;
    w.combo.setCurrentIndex(0);
    // Midnight may pass during the call, so the date is read on both sides of it and either one is
    // accepted.
    const QDate before = QDate::currentDate();
    SetDateRangeByPreset(&w.combo, &w.fromEdit, &w.toEdit);
    const QDate after = QDate::currentDate();
    EXPECT_TRUE(w.fromEdit.date() == before || w.fromEdit.date() == after);
    EXPECT_EQ(w.toEdit.date(), w.fromEdit.date());
}

} // namespace daterangepreset_test
