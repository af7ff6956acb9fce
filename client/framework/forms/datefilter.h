#pragma once
// The creation-date filter of a list window's condition row: a preset combo
// (cbxDate) and the two dates (cxDT1, cxDT2) between a caption and "至".

#include <QString>

class QBoxLayout;
class QComboBox;
class QDateEdit;
class QLabel;
class QWidget;

namespace zelkor::client {

struct DateFilterEdits
{
    QComboBox *preset = nullptr;
    QDateEdit *from = nullptr;
    QDateEdit *to = nullptr;
};

// Creates on parent the preset combo cbxDate with the preset texts and the
// dates cxDT1 and cxDT2 (yyyy-MM-dd, calendar popup), in that order.
DateFilterEdits CreateDateFilterEdits(QWidget *parent);

// Adds to row the caption, the combo, the first date, "至" and the second
// date; the labels belong to the combo's parent. Answers the caption's label.
QLabel *AddDateFilter(QBoxLayout *row, const QString &caption, const DateFilterEdits &edits);

} // namespace zelkor::client
