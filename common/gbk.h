#pragma once
// Conversion between QString and the GBK (code page 936) and GB18030 byte forms.
// The system keeps UTF-8 everywhere; GBK is used only where it computes over GBK
// bytes (password scrambler, pinyin index, byte-length limits of typed texts)
// and where imports read files written in GBK or GB18030.

#include <QByteArray>
#include <QString>

#include <optional>

namespace zelkor {

// GBK bytes of text. A character that GBK cannot encode (an emoji, a rare
// ideograph outside GBK, an unpaired surrogate) becomes the single byte '?',
// as the Windows ANSI conversion does, so the byte length stays predictable.
QByteArray ToGbk(const QString &text);

// Text of GBK bytes. Each byte that does not start a valid GBK character, and
// an incomplete character at the end, becomes U+FFFD.
QString FromGbk(const QByteArray &bytes);

// Text of GBK bytes, or no result when any byte sequence is not valid GBK.
std::optional<QString> FromGbkStrict(const QByteArray &bytes);

// GB18030 encodes every Unicode character, so these convert without loss
// (invalid input bytes become U+FFFD when decoding).
QByteArray ToGb18030(const QString &text);
QString FromGb18030(const QByteArray &bytes);

// Number of bytes of text's GBK form: typed texts are limited in these bytes
// ("500 bytes of GBK text"); a character GBK cannot encode counts as one byte.
int GbkByteLength(const QString &text);

// The longest leading part of text whose GBK form has at most maxBytes bytes;
// a character is never cut in half.
QString GbkLeft(const QString &text, int maxBytes);

} // namespace zelkor
