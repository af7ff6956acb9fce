#pragma once
// The reversible scrambler of stored passwords (operator passwords, the
// remembered password of the client's settings and the server's database
// credentials). Values must stay readable by every installation, so the rule
// is fixed: a random first byte, then each GBK byte of the text chained to the
// previous output byte and mixed with the key, all written as upper-case hex.

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <optional>

namespace zelkor {

// The key every caller of both programs passes.
inline constexpr char kScrambleKey[] = "kbm240";

// Scrambles text's GBK bytes; 2 + 2n hex digits for n bytes, different on each
// call. The empty text gives the empty text. Characters outside GBK are
// scrambled as '?'. An empty key leaves the bytes unmixed.
QString ScrambleText(const QString &text, const QString &key = QString::fromLatin1(kScrambleKey));

// The text ScrambleText was given. The empty text gives the empty text. No
// result for text that is not a scrambled value: odd length, fewer than four
// digits, a character that is not a hex digit, or bytes that are not GBK text
// (a wrong key or a damaged value).
std::optional<QString> UnscrambleText(const QString &text,
                                      const QString &key = QString::fromLatin1(kScrambleKey));

// The byte-level rule, with the first byte given (ScrambleText draws it).
// Bytes 1 to 255 survive a round trip; a NUL byte does not.
QString ScrambleBytes(const QByteArray &bytes, const QByteArray &key, std::uint8_t first);

// Inverse of ScrambleBytes; no result for malformed hex as UnscrambleText.
std::optional<QByteArray> UnscrambleBytes(const QString &hex, const QByteArray &key);

} // namespace zelkor
