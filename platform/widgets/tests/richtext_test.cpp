// The stored form of rich text and the rich-text editor on the offscreen
// platform: documents with formatting and pictures come back equal, bytes
// the editor cannot read survive a store, corrupt blobs are told apart, the
// picture kinds are accepted or refused, and the tool bar follows the caret
// without ever applying a style.
#include "platform/widgets/richtextcodec.h"
#include "platform/widgets/richtexteditor.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QBuffer>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QtEndian>

namespace richtext_test {

using zelkor::widgets::DecodeRichText;
using zelkor::widgets::EncodeRichText;
using zelkor::widgets::RichTextContent;
using zelkor::widgets::RichTextEditor;
using zelkor::widgets::RichTextLimits;
using zelkor::widgets::StoredTextKind;

// The PNG is written through a QBuffer into a local byte array, so the tests need no picture file.
// The result of the save is not checked; a failed one would give bytes that are not a PNG.
QByteArray pngOf(int width, int height, QColor color)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(color);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

RichTextContent sampleContent()
{
    // The text names pic-a.png but not pic-b.png, so a test that compares contents also checks
    // that a picture the text does not use is kept. The Chinese characters take three bytes each
    // in UTF-8, which makes the byte length of the text differ from its character count.
    return {QStringLiteral("<p>客户回访 <b>重点</b><img src=\"pic-a.png\"/></p>"),
            {{QStringLiteral("pic-a.png"), pngOf(4, 3, Qt::red)}, {QStringLiteral("pic-b.png"), pngOf(2, 2, Qt::blue)}}};
}

// Overwrites four bytes in place, lowest byte first. The caller must leave four bytes from the
// offset to the end. Asking for the writable data detaches a shared QByteArray, so the blob it was
// copied from stays as it was.
void putU32At(QByteArray &bytes, qsizetype at, quint32 value)
{
    qToLittleEndian(value, bytes.data() + at);
}

TEST(RichTextCodec, OurDocumentComesBackEqual)
{
    const RichTextContent content = sampleContent();
    const auto decoded = DecodeRichText(EncodeRichText(content));
    ASSERT_EQ(decoded.kind, StoredTextKind::Document) << decoded.reason.toStdString();
    EXPECT_EQ(decoded.content, content);
    // Content with no text and no pictures still encodes to a document, which keeps it apart from
    // the null field that decodes as Empty.
    EXPECT_EQ(DecodeRichText(EncodeRichText({})).kind, StoredTextKind::Document);
}

TEST(RichTextCodec, TellsNullPlainOldAndForeignBytesApart)
{
    // Each row fails or passes for one reason. The length 7 is given because the array would
    // otherwise end at the zero after "abc". The byte 0xb0 cannot begin a UTF-8 character. The
    // huge row is plain letters, one byte over the cap, so its size alone makes it unreadable.
    const struct {
        const char *name;
        QByteArray bytes;
        StoredTextKind kind;
    } cases[] = {
        {"null", QByteArray(), StoredTextKind::Empty},
        {"plain UTF-8 text", QStringLiteral("请处理BUG-12：登录失败").toUtf8(), StoredTextKind::PlainText},
        {"old editor's header", QByteArray("-8 1 17\r\n0 0 0 0 0 0\r\n"), StoredTextKind::Unreadable},
        {"binary with zero bytes", QByteArray("abc\0def", 7), StoredTextKind::Unreadable},
        {"not UTF-8", QByteArray("\xb0\xec\xb9\xab"), StoredTextKind::Unreadable},
        {"huge", QByteArray(RichTextLimits::maxBlobBytes + 1, 'a'), StoredTextKind::Unreadable},
    };
    for (const auto &c : cases) {
        const auto decoded = DecodeRichText(c.bytes);
        EXPECT_EQ(decoded.kind, c.kind) << c.name;
    }
    // The index 1 is the plain text row of the table above, so that row must keep its place.
    EXPECT_EQ(DecodeRichText(cases[1].bytes).plainText, QStringLiteral("请处理BUG-12：登录失败"));
}

TEST(RichTextCodec, CorruptOrTruncatedBlobsAreUnreadable)
{
    // The undamaged blob is checked first, since an unreadable result further down proves nothing
    // unless the same bytes decode before the damage.
    const QByteArray good = EncodeRichText(sampleContent());
    ASSERT_EQ(DecodeRichText(good).kind, StoredTextKind::Document);
    // Offsets into the blob: the version is at byte 4, the reserved bits at 6, the text's size at
    // 8, and the text itself starts at 12.
    const qsizetype htmlSizeAt = 8;
    // The picture count follows the text, so its offset needs the UTF-8 byte length. The sample
    // text has 43 characters but 55 bytes, which puts the count at 12 + 55 = 67.
    const qsizetype countAt = 12 + qsizetype(sampleContent().html.toUtf8().size());
    // Every damage is done to a fresh copy of the good blob, so a row tests one fault and the rows
    // do not depend on their order.
    const auto changed = [&](const std::function<void(QByteArray &)> &change) {
        QByteArray bytes = good;
        change(bytes);
        return bytes;
    };
    // Sizes and counts are damaged in two ways: far over the cap, and small enough to pass for
    // real but not matching the bytes. The whole blob's length as the text size runs past the end,
    // since 12 bytes already lie before the text; a count of 3 asks for a picture after the two
    // stored.
    const struct {
        const char *name;
        QByteArray bytes;
    } cases[] = {
        {"unknown version", changed([](QByteArray &b) { b[4] = 2; })},
        {"reserved bits", changed([](QByteArray &b) { b[6] = 1; })},
        {"document size over the cap", changed([&](QByteArray &b) { putU32At(b, htmlSizeAt, 0xfffffff0u); })},
        {"document size past the end", changed([&](QByteArray &b) { putU32At(b, htmlSizeAt, quint32(b.size())); })},
        {"picture count over the cap", changed([&](QByteArray &b) { putU32At(b, countAt, 100000); })},
        {"one picture more than stored", changed([&](QByteArray &b) { putU32At(b, countAt, 3); })},
        {"picture that is not PNG", changed([&](QByteArray &b) { b[b.indexOf("\x89PNG") + 1] = 'X'; })},
        {"bytes after the last picture", good + QByteArray("x")},
        {"document not UTF-8", changed([](QByteArray &b) { b[12] = char(0xff); })},
    };
    for (const auto &c : cases)
        EXPECT_EQ(DecodeRichText(c.bytes).kind, StoredTextKind::Unreadable) << c.name;
    // The cuts fall at 4, 11, 18 and so on, landing in the header, the text and the pictures
    // alike. The full length is left out because that is the good blob.
    for (qsizetype cut = 4; cut < good.size(); cut += 7)
        EXPECT_EQ(DecodeRichText(good.left(cut)).kind, StoredTextKind::Unreadable) << "cut at " << cut;
}

TEST(RichTextCodec, EncodingRefusesWhatDecodingWouldRefuse)
{
    // One field is spoiled in a copy of the good sample, so the exception can come from that field
    // alone. Callers of the encoder must be ready for std::length_error.
    RichTextContent notPng = sampleContent();
    notPng.pictures[0].png = "GIF89a";
    EXPECT_THROW(EncodeRichText(notPng), std::length_error);
    RichTextContent noName = sampleContent();
    noName.pictures[0].name.clear();
    EXPECT_THROW(EncodeRichText(noName), std::length_error);
}

// ---------------------------------------------------------------- pictures on disk

class PictureFiles
{
public:
    PictureFiles()
    {
        // One opaque green image is saved in four formats. A test that reads a pixel back exactly
        // must use a lossless one, as JPEG may shift the colour.
        QImage image(16, 16, QImage::Format_ARGB32);
        image.fill(Qt::green);
        image.save(path("pic.bmp"), "BMP");
        image.save(path("pic.ico"), "ICO");
        image.save(path("pic.png"), "PNG");
        image.save(path("pic.jpg"), "JPEG");
        // A placeable metafile and an enhanced one: their real first bytes.
        QByteArray wmf("\xd7\xcd\xc6\x9a", 4);
        wmf.append(QByteArray(40, '\0'));
        write("pic.wmf", wmf);
        // The mark " EMF" has to stand at byte 40 of the header: 4 bytes of record type and 36
        // zeros come before it.
        QByteArray emf("\x01\x00\x00\x00", 4);
        emf.append(QByteArray(36, '\0'));
        emf.append(" EMF");
        emf.append(QByteArray(40, '\0'));
        write("pic.emf", emf);
        write("notes.txt", "not a picture");
        // One byte over the limit, the smallest size that is too big.
        write("big.bmp", QByteArray(RichTextEditor::maxPictureFileBytes + 1, 'B'));
    }
    QString path(const QString &name) const { return m_dir.filePath(name); }

private:
    void write(const QString &name, const QByteArray &bytes)
    {
        QFile file(path(name));
        file.open(QIODevice::WriteOnly);
        file.write(bytes);
    }
    // The folder and its files are deleted with this object, so it must outlive the editors that
    // load from it.
    QTemporaryDir m_dir;
};

// Qt keeps an inline picture as a character with an image format, so the walk goes through the
// fragments of each block. It counts fragments: equal pictures side by side can share one, which
// does not matter for tests that insert one at most.
int pictureCount(const QTextDocument *document)
{
    int count = 0;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it)
            count += it.fragment().charFormat().isImageFormat() ? 1 : 0;
    return count;
}

TEST(RichTextEditor, InsertsBmpIcoPngAndJpegAndRefusesMetafilesWithTheMessage)
{
    const PictureFiles files;
    const struct {
        const char *file;
        bool inserted;
    } cases[] = {
        {"pic.bmp", true},  {"pic.ico", true},   {"pic.png", true},   {"pic.jpg", true},
        {"pic.wmf", false}, {"pic.emf", false}, {"notes.txt", false}, {"big.bmp", false},
        {"missing.bmp", false},
    };
    for (const auto &c : cases) {
        // A new editor and an empty warning list for each file keep one file's result out of the
        // next. The chooser returns the path and the handler collects the text, so the action runs
        // without a person answering.
        RichTextEditor editor;
        QStringList warnings;
        editor.SetWarningHandler([&](const QString &text) { warnings << text; });
        editor.SetPictureChooser([&] { return files.path(QLatin1String(c.file)); });
        editor.LoadPic->trigger();
        EXPECT_EQ(pictureCount(editor.rve->document()), c.inserted ? 1 : 0) << c.file;
        // The whole list is compared, so a refusal must warn exactly once, with the same message
        // whether the file is missing, too big or of the wrong kind.
        EXPECT_EQ(warnings, c.inserted ? QStringList() : QStringList{QStringLiteral("图片载入错误！")}) << c.file;
    }
}

// ---------------------------------------------------------------- the editor

TEST(RichTextEditor, AFormattedBodyWithAPictureReadsBackEqual)
{
    const PictureFiles files;
    RichTextEditor editor;
    editor.SetStoredContent(QByteArray());
    QTextCursor cursor = editor.rve->textCursor();
    cursor.insertText(QStringLiteral("普通"));
    // The caret is put behind the first two characters with nothing selected, so the bold switched
    // on next applies to what is inserted after it and not to them.
    editor.rve->setTextCursor(cursor);
    editor.BoldButton->trigger();
    editor.rve->insertPlainText(QStringLiteral("粗体"));
    editor.CenterAlign->trigger();
    ASSERT_TRUE(editor.InsertPictureFile(files.path(QStringLiteral("pic.bmp"))));
    ASSERT_TRUE(editor.IsModified());
    const QByteArray stored = editor.StoredContent();

    RichTextEditor reader;
    EXPECT_EQ(reader.SetStoredContent(stored), StoredTextKind::Document);
    QString text = reader.rve->toPlainText();
    // The picture shows up in the plain text as an object replacement character, which is taken
    // out before the words are compared.
    text.remove(QChar::ObjectReplacementCharacter);
    EXPECT_EQ(text, QStringLiteral("普通粗体"));
    QTextCursor at(reader.rve->document());
    // A cursor reports the format of the character before it. Position 1 therefore reads the first
    // plain character and position 4 the last bold one.
    at.setPosition(1);
    EXPECT_FALSE(at.charFormat().font().bold());
    at.setPosition(4);
    EXPECT_TRUE(at.charFormat().font().bold());
    EXPECT_EQ(reader.rve->document()->begin().blockFormat().alignment() & Qt::AlignHCenter, Qt::AlignHCenter);
    ASSERT_EQ(pictureCount(reader.rve->document()), 1);
    const auto content = reader.Content();
    ASSERT_EQ(content.pictures.size(), 1);
    QImage image;
    // The file inserted was a BMP, yet the stored picture must load as PNG, the form the codec
    // accepts.
    ASSERT_TRUE(image.loadFromData(content.pictures[0].png, "PNG"));
    EXPECT_EQ(image.size(), QSize(16, 16));
    EXPECT_EQ(image.pixelColor(3, 3), QColor(Qt::green));
    // Loading must not count as a change, or opening a record would look like editing it.
    EXPECT_FALSE(reader.IsModified());
    EXPECT_EQ(reader.rve->document()->documentMargin(), 5);
}

TEST(RichTextEditor, UnreadableBytesSurviveUntilTheUserChangesTheText)
{
    // The length is explicit and takes in the literal's closing zero: 24 written bytes and that
    // one make 25. The comparison below thus covers control and zero bytes too.
    const QByteArray old("-8 1 17\r\n0 0 0 0 0 0\r\n\x01\x02", 25);
    RichTextEditor editor;
    EXPECT_EQ(editor.SetStoredContent(old), StoredTextKind::Unreadable);
    EXPECT_TRUE(editor.IsEmpty());
    // The editor shows nothing for these bytes but hands them back unchanged as long as the text
    // is not edited. The insertion that follows ends this, and the new document replaces them.
    EXPECT_EQ(editor.StoredContent(), old);
    editor.rve->insertPlainText(QStringLiteral("新的内容"));
    const auto decoded = DecodeRichText(editor.StoredContent());
    ASSERT_EQ(decoded.kind, StoredTextKind::Document);
    EXPECT_TRUE(decoded.content.html.contains(QStringLiteral("新的内容")));
}

TEST(RichTextEditor, NullOpensEmptyAndStoresADocumentPlainTextOpensAsText)
{
    RichTextEditor editor;
    EXPECT_EQ(editor.SetStoredContent(QByteArray()), StoredTextKind::Empty);
    EXPECT_TRUE(editor.IsEmpty());
    EXPECT_EQ(DecodeRichText(editor.StoredContent()).kind, StoredTextKind::Document);
    // The same editor is loaded a second time, so a load must replace what the earlier one left
    // behind.
    EXPECT_EQ(editor.SetStoredContent(QStringLiteral("第一行\n第二行").toUtf8()), StoredTextKind::PlainText);
    EXPECT_EQ(editor.rve->toPlainText(), QStringLiteral("第一行\n第二行"));
    EXPECT_FALSE(editor.IsEmpty());
}

TEST(RichTextEditor, EmptyMeansNoVisibleTextAndNoPicture)
{
    const PictureFiles files;
    RichTextEditor editor;
    editor.rve->setPlainText(QStringLiteral("  \n\t "));
    EXPECT_TRUE(editor.IsEmpty());
    // The blanks are cleared first, so the picture alone makes the editor count as not empty.
    editor.rve->clear();
    ASSERT_TRUE(editor.InsertPictureFile(files.path(QStringLiteral("pic.png"))));
    EXPECT_FALSE(editor.IsEmpty());
}

TEST(RichTextEditor, TheToolBarFollowsTheCaretWithoutApplyingStyles)
{
    RichTextEditor editor;
    editor.rve->setHtml(QStringLiteral("<p>plain<b>bold</b></p><p align=\"right\">right</p>"));
    // Sets a clean starting point, so that the last check can blame a modified document on the
    // caret moves alone.
    editor.rve->document()->setModified(false);
    QTextCursor cursor = editor.rve->textCursor();
    // "plain" fills positions 0 to 4, "bold" 5 to 8, the paragraph break is 9 and "right" starts
    // at 10. Moving this cursor does nothing to the tool bar until it is handed back to the
    // editor.
    cursor.setPosition(7);  // inside "bold"
    editor.rve->setTextCursor(cursor);
    EXPECT_TRUE(editor.BoldButton->isChecked());
    EXPECT_TRUE(editor.LeftAlign->isChecked());
    cursor.setPosition(2);
    editor.rve->setTextCursor(cursor);
    EXPECT_FALSE(editor.BoldButton->isChecked());
    cursor.setPosition(13);  // in the right-aligned paragraph
    editor.rve->setTextCursor(cursor);
    EXPECT_TRUE(editor.RightAlign->isChecked());
    EXPECT_FALSE(editor.rve->document()->isModified()) << "following the caret changed the text";
}

TEST(RichTextEditor, SizeTextThatIsNoNumberCountsAsTen)
{
    RichTextEditor editor;
    editor.rve->setPlainText(QStringLiteral("abc"));
    editor.rve->selectAll();
    editor.FontSize->setEditText(QStringLiteral("大"));
    // Setting the text does not apply it; the Enter signal does, and it is emitted directly
    // because the editor is not shown. The selection must survive the first size, as the second is
    // applied without selecting again.
    emit editor.FontSize->lineEdit()->returnPressed();
    QTextCursor at(editor.rve->document());
    at.setPosition(2);
    EXPECT_EQ(at.charFormat().fontPointSize(), 10);
    editor.FontSize->setEditText(QStringLiteral("18"));
    emit editor.FontSize->lineEdit()->returnPressed();
    at.setPosition(2);
    EXPECT_EQ(at.charFormat().fontPointSize(), 18);
}

TEST(RichTextEditor, IndentStepsByTwentyBetweenZeroAndTwoHundred)
{
    RichTextEditor editor;
    editor.rve->setPlainText(QStringLiteral("abc"));
    // Twelve steps of 20 would make 240, so the last two must stop at 200. On the way back nine
    // steps take 180 to 0 and the other three must not go below it.
    for (int i = 0; i < 12; ++i)
        editor.IdentInc->trigger();
    EXPECT_EQ(editor.rve->textCursor().blockFormat().leftMargin(), 200);
    editor.IdentDec->trigger();
    EXPECT_EQ(editor.rve->textCursor().blockFormat().leftMargin(), 180);
    for (int i = 0; i < 12; ++i)
        editor.IdentDec->trigger();
    EXPECT_EQ(editor.rve->textCursor().blockFormat().leftMargin(), 0);
}

TEST(RichTextEditor, ReadOnlyRefusesTypingStylesAndPictures)
{
    const PictureFiles files;
    RichTextEditor editor;
    editor.SetStoredContent(QStringLiteral("只读").toUtf8());
    editor.SetReadOnly(true);
    // With everything selected, a key that got through would replace the whole text, and a style
    // would have text to change.
    editor.rve->selectAll();
    QTest::keyClicks(editor.rve, "xyz");
    editor.BoldButton->trigger();
    // Called directly, past the disabled tool bar action, so the method itself has to refuse.
    EXPECT_FALSE(editor.InsertPictureFile(files.path(QStringLiteral("pic.png"))));
    EXPECT_EQ(editor.rve->toPlainText(), QStringLiteral("只读"));
    EXPECT_FALSE(editor.IsModified());
    EXPECT_FALSE(editor.LoadPic->isEnabled());
}

TEST(RichTextEditor, SingleControlsCanBeHiddenAndTheMenuCarriesTheShortcuts)
{
    RichTextEditor editor;
    editor.show();
    // Controls are addressed by name as a string. A second one is asked about as well, to show
    // that hiding one leaves the other in place.
    editor.SetControlVisible(QStringLiteral("LoadPic"), false);
    EXPECT_FALSE(editor.IsControlVisible(QStringLiteral("LoadPic")));
    EXPECT_TRUE(editor.IsControlVisible(QStringLiteral("FontName")));
    EXPECT_EQ(editor.RedoAction->shortcut(), QKeySequence(QStringLiteral("Ctrl+Shift+Z")));
    EXPECT_EQ(editor.UndoAction->text(), QStringLiteral("撤销"));
    EXPECT_EQ(editor.FontBakColor->toolTip(), QStringLiteral("字体背景颜色"));
}

} // namespace richtext_test
