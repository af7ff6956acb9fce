#pragma once
// Date-range presets of the list, query and dashboard windows: a combo box of
// named ranges ("今天", "本月", ...) sets a from-date and a to-date editor.

#include <QDate>
#include <QStringList>

#include <optional>

class QComboBox;
class QDateEdit;

namespace zelkor::client {

struct DateRange
{
    QDate from;
    QDate to;
};

// The twelve preset texts in item order. Some windows show only the first nine,
// or the first eight with "当前账期" as the ninth (it acts as "最近7天").
QStringList DateRangePresetTexts();

// The range of preset `index` on `today`; none for an index outside 0..11 or an
// invalid date. Weeks run Monday to Sunday, but on a Sunday "本周" is the coming
// week and "上一周" ends today.
std::optional<DateRange> DateRangeForPreset(int index, const QDate &today);

// Sets both editors from the combo's current item; no selection (or an unknown
// item) leaves them as they are.
void SetDateRangeByPreset(QComboBox *combo, QDateEdit *fromEdit, QDateEdit *toEdit);
void SetDateRangeByPreset(QComboBox *combo, QDateEdit *fromEdit, QDateEdit *toEdit,
                          const QDate &today);

} // namespace zelkor::client
