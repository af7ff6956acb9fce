// The creation-date filter of a list window's condition row.
#include "client/framework/forms/datefilter.h"

#include "client/framework/calendar/daterangepreset.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>

namespace zelkor::client {

DateFilterEdits CreateDateFilterEdits(QWidget *parent)
{
    DateFilterEdits edits;
    edits.preset = new QComboBox(parent);
    edits.preset->setObjectName(QStringLiteral("cbxDate"));
    edits.preset->addItems(DateRangePresetTexts());
    edits.from = new QDateEdit(parent);
    edits.from->setObjectName(QStringLiteral("cxDT1"));
    edits.to = new QDateEdit(parent);
    edits.to->setObjectName(QStringLiteral("cxDT2"));
    for (QDateEdit *edit : {edits.from, edits.to}) {
        edit->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        edit->setCalendarPopup(true);
    }
    return edits;
}

QLabel *AddDateFilter(QBoxLayout *row, const QString &caption, const DateFilterEdits &edits)
{
    QWidget *parent = edits.preset->parentWidget();
    auto *label = new QLabel(caption, parent);
    row->addWidget(label);
    row->addWidget(edits.preset);
    row->addWidget(edits.from);
    row->addWidget(new QLabel(QStringLiteral("至"), parent));
    row->addWidget(edits.to);
    return label;
}

} // namespace zelkor::client
