#pragma once
// Pinyin codes of Chinese text: the upper-case codes stored in every pinyin
// column (names ending in PYM) and matched by search boxes.

#include <QByteArray>
#include <QString>

namespace zelkor {

// Flag bits of GetPYCode.
enum PinyinFlag : int {
    PinyinFullSyllables = 1,   // whole syllables instead of initials
    PinyinMarkUnknown = 2,     // "?" for a double-byte character without a code
    PinyinKeepAllSingleBytes = 4, // keep every single-byte character, not only 0-9, A-Z, a-z
};

// The code of text, computed over its GBK bytes (characters outside GBK count
// as '?'), cut to its first maxLen characters. Initials of ideographs, letters
// and digits upper-cased, numbered symbols as their numbers (⑩ -> 10),
// full-width letters and digits as themselves, Greek letters transliterated.
// Every caller passes flags 0 and length 255. A negative flags gives "".
QString GetPYCode(const QString &text, int flags = 0, int maxLen = 255);

// The same over GBK bytes.
QByteArray GetPYCodeOfGbk(const QByteArray &gbk, int flags = 0, int maxLen = 255);

// The syllable (lower case, "v" for u-umlaut) of the double-byte GBK code
// (lead, trail) in the reading table; empty when it has none.
QByteArray PinyinSyllableOf(unsigned char lead, unsigned char trail);

// Number of syllables of the reading table and its non-zero index entries.
int PinyinSyllableCount();
int PinyinIndexedCodeCount();

} // namespace zelkor
