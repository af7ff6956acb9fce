// The condition row of a list window.
#include "client/framework/forms/conditionrow.h"

#include "client/framework/calendar/daterangepreset.h"
#include "client/framework/data/actionguard.h"
#include "client/framework/forms/datefilter.h"
#include "platform/data/memtable.h"
#include "platform/data/sqltext.h"

#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>

namespace zelkor::client {

// Builds a list's search conditions: the layout row, the period and the quick-search box. The
// period turns its preset into two dates, and those dates into text bounds for a query. Callbacks
// given by the list run through RunAction.
QHBoxLayout *NewConditionRow(QWidget *panel)
{
    auto *row = new QHBoxLayout(panel);
    row->setContentsMargins(6, 4, 6, 4);
    panel->setVisible(true);
    return row;
}

ListPeriod::ListPeriod(QBoxLayout *row, QWidget *panel, const QString &caption, const QString &preset)
    : QObject(panel)
{
    const DateFilterEdits dates = CreateDateFilterEdits(panel);
    cbxDate = dates.preset;
    cxDT1 = dates.from;
    cxDT2 = dates.to;
    lblDate = AddDateFilter(row, caption, dates);
    // A preset text that is not in the list gives index -1, which leaves the combo with no current
    // item.
    cbxDate->setCurrentIndex(int(DateRangePresetTexts().indexOf(preset)));
    // Called directly because the handler is connected only on the next line. AdjustDates is still
    // empty here, so a list that sets it afterwards must call ApplyPreset again to adjust the
    // first dates.
    ApplyPreset();
    connect(cbxDate, &QComboBox::currentIndexChanged, this, [this] { ApplyPreset(); });
}

void ListPeriod::ApplyPreset()
{
    SetDateRangeByPreset(cbxDate, cxDT1, cxDT2);
    if (AdjustDates)
        AdjustDates();
}

// Each call adds a handler and replaces none, so after two calls both run.
void ListPeriod::OnPresetChosen(std::function<void()> chosen)
{
    // Connected after the dates' own handler, so it sees the dates of the preset.
    connect(cbxDate, &QComboBox::currentIndexChanged, this,
            [chosen = std::move(chosen)] { RunAction([&chosen] { chosen(); }); });
}

QString ListPeriod::FirstBound() const
{
    return cxDT1->date().toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 00:00:00");
}

QString ListPeriod::LastBound() const
{
    return cxDT2->date().toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 23:59:59");
}

QString ListPeriod::Between(const QString &field) const
{
    // Before the next day's start: a time column's last second has fractions.
    const QString next = cxDT2->date().addDays(1).toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 00:00:00");
    // A last date of 2024-03-31 gives < '2024-04-01 00:00:00', which keeps 23:59:59.5 of that day.
    // The field goes in unquoted, so it must be a column name and not typed text.
    return QStringLiteral("%1 >= %2 And %1 < %3").arg(field, data::QuotedStr(FirstBound()), data::QuotedStr(next));
}

QLineEdit *AddSearchBox(QBoxLayout *row, QWidget *panel, const QString &caption, std::function<void()> search)
{
    auto *box = new QLineEdit(panel);
    box->setObjectName(QStringLiteral("cxFastFind"));
    if (!caption.isEmpty())
        row->addWidget(new QLabel(caption, panel));
    row->addWidget(box, 1);
    SearchOnEnter(box, std::move(search));
    return box;
}

void SearchOnEnter(QLineEdit *box, std::function<void()> search)
{
    QObject::connect(box, &QLineEdit::returnPressed, box, [box, search = std::move(search)] {
        RunAction([&search] { search(); });
        // Done after the search, so the box regains the focus even if the search moved it.
        box->setFocus(Qt::OtherFocusReason);
        box->selectAll();
    });
}

void RefocusWhenNothingFound(QLineEdit *box, const data::MemTable *table)
{
    // With a blank box the empty result does not come from its text, so the focus stays where it
    // is.
    if (!table->isEmpty() || box->text().trimmed().isEmpty())
        return;
    box->setFocus(Qt::OtherFocusReason);
    box->selectAll();
}

} // namespace zelkor::client
