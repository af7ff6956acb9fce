#pragma once
// How the widgets compare a stored value with a value a column or an editor
// stands for (a check box's 1, a combo item's value): the table may hold the
// same value as another type (1 as "1", as 1.0 or as true).

#include <QVariant>

namespace zelkor::widgets {

// Null equals only null; numbers compare as numbers, everything else as text.
bool SameStoredValue(const QVariant &stored, const QVariant &wanted);

} // namespace zelkor::widgets
