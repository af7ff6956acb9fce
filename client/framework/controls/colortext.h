#pragma once
// Colour parameters as the account stores them: "$00BBGGRR" (blue in the high
// byte), the same value in decimal, or a colour name such as clRed.

#include <QColor>
#include <QString>

namespace zelkor::client {

// The colour of a parameter text; fallback when the text names no colour.
QColor ColorFromText(const QString &text, const QColor &fallback = QColor());
// The stored form of a colour: "$00BBGGRR".
QString ColorToText(const QColor &color);

} // namespace zelkor::client
