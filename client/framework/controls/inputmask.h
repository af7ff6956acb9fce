#pragma once
// The account's edit masks as Qt input masks. The account stores a mask in
// the syntax of its original editors: "0" a required digit, "9" an optional
// digit, "\" makes the next character a literal, and every other character
// stands for itself (for example "9999\年99\月第9\周工作计划"). Qt reads 0 and 9
// the other way round and gives many more characters a meaning, so the
// stored text is converted, not handed over.

#include <QString>

#include <optional>

class QLineEdit;

namespace zelkor::client {

// The Qt input mask of a stored mask ("" for an empty one); nullopt when it
// cannot be converted: a trailing lone "\", or a character the stored syntax
// gives a meaning this converter does not carry (the letter, case and field
// marks of the original editors: L l A a C c # ! > < ; _).
std::optional<QString> InputMaskFromStored(const QString &stored);

// Gives the editor the mask of that name from DM->Styles().masks. A name
// with no mask, or a mask that cannot be converted, leaves the editor
// without a mask and is written to the error log.
void ApplyStoredMask(QLineEdit *editor, const QString &maskName);

} // namespace zelkor::client
