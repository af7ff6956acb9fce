#pragma once
// The call kinds: the dictionary type "来电类型", listed by the incoming-call
// window's kind box and the call log's filter, and kept in the dictionary
// editor that both open beside their box.

#include <QString>

class QComboBox;

namespace zelkor::client {

inline const QString CallKindDictType = QStringLiteral("来电类型");

// Fills the box with the kinds in dictionary order, after firstItem when
// given ("全部"); the box's text stays when it is one of them.
void FillCallKinds(QComboBox *box, const QString &firstItem = {});
// Opens the dictionary editor for the kinds, then refills the box and drops it down.
void MaintainCallKinds(QComboBox *box, const QString &firstItem = {});

} // namespace zelkor::client
