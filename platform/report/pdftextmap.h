#pragma once
// The text of a PDF that Qt's printer wrote, made the text that was drawn.
//
// Qt names each glyph of an embedded font in the PDF's ToUnicode map by the
// lowest code point the font's cmap gives that glyph. CJK fonts share one
// glyph between an ideograph and its Kangxi or supplement radical (日 and
// ⽇ U+2F47, 一 and ⼀ U+2F00, 户 and ⼾ U+2F3E …), so a reader copying or
// searching the page got the radicals although the page shows ideographs.
// The mender names each such glyph again by the character that was drawn
// with it: a code of the map that was never drawn becomes the drawn
// character with the same glyph in one of the drawing fonts, else the
// radical's equivalent ideograph (Unicode's EquivalentUnifiedIdeograph).
// Codes are rewritten in place, four hex digits for four, so the file's
// cross-reference offsets stay right.

#include <QFont>
#include <QList>
#include <QString>

namespace zelkor::report {

struct DrawnText {
    QFont font;
    QString text;
};

// The unified ideograph a radical or stroke stands for; 0 for any other code.
char16_t EquivalentIdeograph(char16_t code);

// Mends the ToUnicode maps of the PDF at path; false when it cannot be read
// or written (a file without such maps is left as it is).
bool MendPdfTextMap(const QString &path, const QList<DrawnText> &drawn);

} // namespace zelkor::report
