#pragma once
// The stored form of rich text: what a card keeps in a blob field for the
// rich-text editor, and what the report engine reads back. It is a small
// versioned container of our own:
//
//   magic "ZKRT", version (u16 = 1), reserved (u16 = 0),
//   the document as Qt rich-text HTML: byte count (u32) + UTF-8 bytes,
//   picture count (u32), each picture: name byte count (u16) + UTF-8 name,
//   byte count (u32) + PNG bytes.
//
// Numbers are little-endian; the bytes end with the last picture. Every size
// is checked against its cap before anything is copied, so a corrupt,
// truncated or huge blob is told apart as unreadable, never trusted.
// docs/richtext.md describes the format and the rules of the editor's cards.

#include <QByteArray>
#include <QList>
#include <QString>

namespace zelkor::widgets {

struct RichTextLimits {
    static constexpr qsizetype maxBlobBytes = 48 * 1024 * 1024;
    static constexpr qsizetype maxHtmlBytes = 8 * 1024 * 1024;
    static constexpr qsizetype maxPictures = 64;
    static constexpr qsizetype maxPictureBytes = 8 * 1024 * 1024;
    static constexpr qsizetype maxNameBytes = 200;
};

struct RichTextPicture {
    QString name;    // the name the HTML's <img src> refers to
    QByteArray png;  // PNG bytes

    bool operator==(const RichTextPicture &other) const = default;
};

struct RichTextContent {
    QString html;
    QList<RichTextPicture> pictures;

    bool operator==(const RichTextContent &other) const = default;
};

enum class StoredTextKind {
    Empty,       // a null or empty blob: an empty document
    Document,    // our format
    PlainText,   // UTF-8 text written by others (a to-do's content, say)
    Unreadable,  // corrupt, truncated, too large, or an old editor's format
};

struct DecodedRichText {
    StoredTextKind kind = StoredTextKind::Empty;
    RichTextContent content;  // Document
    QString plainText;        // PlainText
    QString reason;           // Unreadable: why, for the log
};

// Reads stored bytes; never throws.
DecodedRichText DecodeRichText(const QByteArray &bytes);

// Writes the stored form. Throws std::length_error when the content passes a cap.
QByteArray EncodeRichText(const RichTextContent &content);

// True when the bytes start with the format's magic.
bool LooksLikeRichText(const QByteArray &bytes);

} // namespace zelkor::widgets
