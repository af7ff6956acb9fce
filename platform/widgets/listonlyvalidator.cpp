// The validator of a combo box that takes only the texts of its list.
#include "platform/widgets/listonlyvalidator.h"

#include <QComboBox>

namespace zelkor::widgets {

ListOnlyValidator::ListOnlyValidator(QComboBox *combo) : QValidator(combo), m_combo(combo)
{
}

QValidator::State ListOnlyValidator::validate(QString &input, int &) const
{
    if (input.isEmpty())
        return Acceptable;
    State best = Invalid;
    for (int i = 0; i < m_combo->count(); ++i) {
        const QString item = m_combo->itemText(i);
        if (item == input)
            return Acceptable;
        if (item.startsWith(input, Qt::CaseInsensitive))
            best = Intermediate;
    }
    return best;
}

void ListOnlyValidator::fixup(QString &input) const
{
    int found = -1;
    for (int i = 0; i < m_combo->count(); ++i) {
        if (!m_combo->itemText(i).startsWith(input, Qt::CaseInsensitive))
            continue;
        if (found >= 0)
            return;  // more than one: the user has to say which
        found = i;
    }
    if (found >= 0)
        input = m_combo->itemText(found);
}

} // namespace zelkor::widgets
