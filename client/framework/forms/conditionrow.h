#pragma once
// The condition row of a list window (its pnlFineCondition): the period the
// list reads (the preset combo and the two dates that follow the preset
// chosen) and the quick-search box. The list keeps its own captions, its
// other conditions and the WHERE texts it builds from them.

#include <QObject>
#include <QString>

#include <functional>

class QBoxLayout;
class QComboBox;
class QDateEdit;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QWidget;

namespace zelkor::data {
class MemTable;
}

namespace zelkor::client {

// The row of conditions laid out on panel, which it shows.
QHBoxLayout *NewConditionRow(QWidget *panel);

// The period of a condition row: the caption, the preset combo cbxDate, the
// dates cxDT1 and cxDT2 ("至" between them). The dates follow every preset
// the combo takes, whoever sets it.
class ListPeriod : public QObject
{
    Q_OBJECT
public:
    // Adds the period to row, the widgets on the row's panel, with the item
    // preset current and the dates set from it.
    ListPeriod(QBoxLayout *row, QWidget *panel, const QString &caption, const QString &preset);

    QLabel *lblDate = nullptr;
    QComboBox *cbxDate = nullptr;
    QDateEdit *cxDT1 = nullptr, *cxDT2 = nullptr;

    // Sets the dates from the current preset, then AdjustDates.
    void ApplyPreset();
    // What the list changes in the dates after each preset; none by default.
    std::function<void()> AdjustDates;
    // From now on each preset the combo takes runs chosen after the dates
    // followed it, inside the action guard.
    void OnPresetChosen(std::function<void()> chosen);

    // The period as stored times are compared: from "yyyy-MM-dd 00:00:00" of
    // the first date to "yyyy-MM-dd 23:59:59" of the second.
    QString FirstBound() const;
    QString LastBound() const;
    // "field >= 'first' And field < 'day after last 00:00:00'", both quoted.
    QString Between(const QString &field) const;
};

// Enter in box runs search inside the action guard, then the box keeps the
// focus with its text selected for the next search.
void SearchOnEnter(QLineEdit *box, std::function<void()> search);

// The quick-search box cxFastFind after caption (none when empty), taking the
// rest of the row: Enter runs search inside the action guard, then the box
// keeps the focus with its text selected for the next search.
QLineEdit *AddSearchBox(QBoxLayout *row, QWidget *panel, const QString &caption, std::function<void()> search);

// After a query narrowed by the text of box found nothing, the box takes the
// focus with its text selected, to be typed over.
void RefocusWhenNothingFound(QLineEdit *box, const data::MemTable *table);

} // namespace zelkor::client
