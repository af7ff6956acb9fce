#pragma once
// Yes/no system parameters. The account stores them as "True" and "False";
// older accounts and hand edits also hold numbers. One reader serves every
// yes/no parameter of the client, so that they all read the same value alike.

#include <QString>

#include <optional>

namespace zelkor::client {

class TZKRParams;

// "True"/"False" in any case, or a number (non-zero is yes), blanks around
// allowed; nothing for an empty or any other text.
std::optional<bool> ParseParamBoolean(const QString &text);
// The same, with an empty or unreadable text read as no.
bool ParamBooleanValue(const QString &text);
// The parameter of that name as yes/no (a missing one reads as no).
bool ReadParamBoolean(TZKRParams &params, const QString &name);
// The stored form of a yes/no value: "True" or "False".
QString ParamBooleanText(bool value);

} // namespace zelkor::client
