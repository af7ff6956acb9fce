// The rich-text editor of the cards.
#include "platform/widgets/richtexteditor.h"

#include "platform/widgets/scopedflag.h"

#include <QAction>
#include <QActionGroup>
#include <QBuffer>
#include <QColorDialog>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontComboBox>
#include <QFontDatabase>
#include <QFontDialog>
#include <QIcon>
#include <QImage>
#include <QImageReader>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QSet>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextFragment>
#include <QToolBar>
#include <QUrl>
#include <QUuid>
#include <QVBoxLayout>

namespace zelkor::widgets {

namespace {

// Left-margin units: ten steps of 20 reach the limit of 200, where applyIndent() stops.
constexpr int indentStep = 20;
constexpr int maxIndent = 200;
// Points. The constructor gives it to an empty document, and the size box falls back to it when
// the text or the typed entry yields no usable size.
constexpr int defaultFontSize = 10;

// The names of the pictures the document shows, in document order, once each.
QStringList pictureNames(const QTextDocument *document)
{
    // Walks all blocks, table cells included, and the fragments inside each. The set answers "seen
    // before?" while the list keeps the order: pictures a, b, a give [a, b]. Content() relies on
    // this to store a picture used twice only once.
    QStringList names;
    QSet<QString> seen;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (!fragment.isValid() || !fragment.charFormat().isImageFormat())
                continue;
            const QString name = fragment.charFormat().toImageFormat().name();
            if (!name.isEmpty() && !seen.contains(name)) {
                seen.insert(name);
                names.append(name);
            }
        }
    }
    return names;
}

QImage resourceImage(const QTextDocument *document, const QString &name)
{
    // The picture's name is the key under which loadDocument() and InsertPictureFile() registered
    // the image. A name without a resource that converts to an image gives a null QImage, and
    // Content() skips it.
    const QVariant resource = document->resource(QTextDocument::ImageResource, QUrl(name));
    if (resource.canConvert<QImage>())
        return resource.value<QImage>();
    return {};
}

// Metafiles (placeable WMF, plain WMF, EMF) are refused by their first bytes too:
// no reader of ours draws them.
bool isMetafile(const QByteArray &bytes)
{
    // The explicit length matters in these prefixes: several contain zero bytes, and a QByteArray
    // built from the bare literal would end at the first one and match far too much.
    if (bytes.startsWith(QByteArray("\xd7\xcd\xc6\x9a", 4)))
        return true;
    if (bytes.startsWith(QByteArray("\x01\x00\x09\x00", 4)) || bytes.startsWith(QByteArray("\x02\x00\x09\x00", 4)))
        return true;
    // The first four bytes are too common to decide alone, so the mark at offset 40 must match
    // too. It occupies bytes 40 to 43, hence the minimum of 44.
    return bytes.size() >= 44 && bytes.startsWith(QByteArray("\x01\x00\x00\x00", 4)) && bytes.mid(40, 4) == " EMF";
}

} // namespace

RichTextEditor::RichTextEditor(QWidget *parent) : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The text area must exist before buildMenu(), which connects its actions straight to it.
    rve = new QTextEdit(this);
    rve->setObjectName(QStringLiteral("rve"));
    rve->setAcceptRichText(true);
    rve->setTabChangesFocus(false);
    // A new document is written at the tool bar's default size, not at the desktop's (often 9 points).
    QFont base = rve->font();
    base.setPointSize(defaultFontSize);
    rve->setFont(base);
    buildToolBar();
    buildMenu();
    layout->addWidget(StandardToolBar);
    layout->addWidget(rve, 1);
    // Connected only after buildToolBar(), because RefreshEditorToolbar() uses every font, size,
    // style and alignment control without a null check.
    connect(rve, &QTextEdit::currentCharFormatChanged, this, [this] { RefreshEditorToolbar(); });
    connect(rve, &QTextEdit::cursorPositionChanged, this, [this] { RefreshEditorToolbar(); });
    // Tied to this one QTextDocument object. Loading and resetting change its content but keep the
    // object; replacing it with setDocument() would silently cut contentChanged.
    connect(rve->document(), &QTextDocument::contentsChanged, this, &RichTextEditor::contentChanged);
    // The title is looked up when the warning is shown, so it is that of the window the editor
    // sits in by then.
    m_warn = [this](const QString &text) { QMessageBox::warning(this, window()->windowTitle(), text); };
    Reset();
}

QString RichTextEditor::PictureFilter()
{
    // This only steers the open dialog. What is accepted is decided by InsertPictureFile() from
    // the file's bytes, so PNG and JPEG files picked under "All" load, while a metafile is
    // refused.
    return QStringLiteral("Graphics(*.bmp *.wmf *.emf *.ico);;All(*.*)");
}

QAction *RichTextEditor::addButton(const char *name, const QString &hint, const QString &icon, bool checkable)
{
    auto *action = StandardToolBar->addAction(QIcon::fromTheme(icon), hint);
    action->setObjectName(QLatin1String(name));
    action->setToolTip(hint);
    action->setCheckable(checkable);
    // The name is both the object name and the key for SetControlVisible(), and membership in
    // m_controls is what makes SetReadOnly() disable the control. A new button should therefore be
    // made here.
    m_controls.insert(QLatin1String(name), action);
    return action;
}

void RichTextEditor::buildToolBar()
{
    StandardToolBar = new QToolBar(this);
    StandardToolBar->setObjectName(QStringLiteral("StandardToolBar"));
    StandardToolBar->setIconSize(QSize(16, 16));

    FontName = new QFontComboBox(StandardToolBar);
    FontName->setObjectName(QStringLiteral("FontName"));
    FontName->setToolTip(QStringLiteral("字体"));
    // The map holds the action that addWidget() returns, not the box: a widget in a QToolBar is
    // shown and hidden through its action.
    m_controls.insert(QStringLiteral("FontName"), StandardToolBar->addWidget(FontName));
    // Applied only when the user picks an item, never while the box follows the caret.
    connect(FontName, &QComboBox::activated, this, [this] { applyFontName(); });

    FontSize = new QComboBox(StandardToolBar);
    FontSize->setObjectName(QStringLiteral("FontSize"));
    FontSize->setToolTip(QStringLiteral("字体大小"));
    FontSize->setEditable(true);
    for (int size : QFontDatabase::standardSizes())
        FontSize->addItem(QString::number(size));
    FontSize->setMinimumContentsLength(3);
    m_controls.insert(QStringLiteral("FontSize"), StandardToolBar->addWidget(FontSize));
    connect(FontSize, &QComboBox::activated, this, [this] { applyFontSize(); });
    // Serves sizes typed by hand, which need not be in the list. RefreshEditorToolbar() sets the
    // edit text without causing this signal.
    connect(FontSize->lineEdit(), &QLineEdit::returnPressed, this, [this] { applyFontSize(); });

    BoldButton = addButton("BoldButton", QStringLiteral("粗体"), QStringLiteral("format-text-bold"), true);
    BoldButton->setShortcut(QKeySequence::Bold);
    // Uses triggered, not toggled: setChecked() in RefreshEditorToolbar() emits toggled but never
    // triggered, so showing the caret's style cannot start an edit. The same holds for the other
    // checkable buttons.
    connect(BoldButton, &QAction::triggered, this, [this](bool on) {
        QTextCharFormat format;
        format.setFontWeight(on ? QFont::Bold : QFont::Normal);
        mergeFormat(format);
    });
    ItalicButton = addButton("ItalicButton", QStringLiteral("斜体"), QStringLiteral("format-text-italic"), true);
    ItalicButton->setShortcut(QKeySequence::Italic);
    connect(ItalicButton, &QAction::triggered, this, [this](bool on) {
        QTextCharFormat format;
        format.setFontItalic(on);
        mergeFormat(format);
    });
    UnderlineButton =
        addButton("UnderlineButton", QStringLiteral("下划线"), QStringLiteral("format-text-underline"), true);
    UnderlineButton->setShortcut(QKeySequence::Underline);
    connect(UnderlineButton, &QAction::triggered, this, [this](bool on) {
        QTextCharFormat format;
        format.setFontUnderline(on);
        mergeFormat(format);
    });
    for (QAction *action : {BoldButton, ItalicButton, UnderlineButton})
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    StandardToolBar->addSeparator();

    // An action group is exclusive by default, so checking one alignment unchecks the others.
    // RefreshEditorToolbar() depends on this and only ever checks one.
    m_alignGroup = new QActionGroup(this);
    LeftAlign = addButton("LeftAlign", QStringLiteral("左对齐"), QStringLiteral("format-justify-left"), true);
    CenterAlign = addButton("CenterAlign", QStringLiteral("中间对齐"), QStringLiteral("format-justify-center"), true);
    RightAlign = addButton("RightAlign", QStringLiteral("右对齐"), QStringLiteral("format-justify-right"), true);
    JustifyAlign = addButton("JustifyAlign", QStringLiteral("两边对齐"), QStringLiteral("format-justify-fill"), true);
    for (QAction *action : {LeftAlign, CenterAlign, RightAlign, JustifyAlign}) {
        m_alignGroup->addAction(action);
        connect(action, &QAction::triggered, this, [this, action] { applyAlignment(action); });
    }
    IdentInc = addButton("IdentInc", QStringLiteral("右移"), QStringLiteral("format-indent-more"));
    IdentDec = addButton("IdentDec", QStringLiteral("左移"), QStringLiteral("format-indent-less"));
    connect(IdentInc, &QAction::triggered, this, [this] { applyIndent(indentStep); });
    connect(IdentDec, &QAction::triggered, this, [this] { applyIndent(-indentStep); });
    StandardToolBar->addSeparator();

    FontSet = addButton("FontSet", QStringLiteral("字体"), QStringLiteral("preferences-desktop-font"));
    FontColor = addButton("FontColor", QStringLiteral("字体颜色"), QStringLiteral("format-text-color"));
    FontBakColor = addButton("FontBakColor", QStringLiteral("字体背景颜色"), QStringLiteral("format-fill-color"));
    BakColor = addButton("BakColor", QStringLiteral("界面背景颜色"), QStringLiteral("color-fill"));
    LoadPic = addButton("LoadPic", QStringLiteral("插入图片"), QStringLiteral("insert-image"));
    connect(FontSet, &QAction::triggered, this, [this] { chooseFont(); });
    connect(FontColor, &QAction::triggered, this, [this] { chooseTextColor(); });
    connect(FontBakColor, &QAction::triggered, this, [this] { chooseTextBackground(); });
    connect(BakColor, &QAction::triggered, this, [this] { chooseParagraphBackground(); });
    connect(LoadPic, &QAction::triggered, this, [this] { LoadPicClick(); });
}

void RichTextEditor::buildMenu()
{
    EditorMenu = new QMenu(this);
    EditorMenu->setObjectName(QStringLiteral("EditorMenu"));
    const auto item = [this](const QString &caption, const QString &icon, const QKeySequence &key) {
        auto *action = EditorMenu->addAction(QIcon::fromTheme(icon), caption);
        action->setShortcut(key);
        // Keeps these keys from competing across the window with the ones QTextEdit handles itself
        // while it has the focus; beside the entries they serve as a reminder.
        action->setShortcutContext(Qt::WidgetShortcut);
        return action;
    };
    UndoAction = item(QStringLiteral("撤销"), QStringLiteral("edit-undo"), QKeySequence(Qt::CTRL | Qt::Key_Z));
    RedoAction = item(QStringLiteral("恢复"), QStringLiteral("edit-redo"),
                      QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z));
    EditorMenu->addSeparator();
    CutAction = item(QStringLiteral("剪切"), QStringLiteral("edit-cut"), QKeySequence(Qt::CTRL | Qt::Key_X));
    CopyAction = item(QStringLiteral("复制"), QStringLiteral("edit-copy"), QKeySequence(Qt::CTRL | Qt::Key_C));
    PasteAction = item(QStringLiteral("粘贴"), QStringLiteral("edit-paste"), QKeySequence(Qt::CTRL | Qt::Key_V));
    EditorMenu->addSeparator();
    SelectAllAction =
        item(QStringLiteral("全选"), QStringLiteral("edit-select-all"), QKeySequence(Qt::CTRL | Qt::Key_A));
    connect(UndoAction, &QAction::triggered, rve, &QTextEdit::undo);
    connect(RedoAction, &QAction::triggered, rve, &QTextEdit::redo);
    connect(CutAction, &QAction::triggered, rve, &QTextEdit::cut);
    connect(CopyAction, &QAction::triggered, rve, &QTextEdit::copy);
    connect(PasteAction, &QAction::triggered, rve, &QTextEdit::paste);
    connect(SelectAllAction, &QAction::triggered, rve, &QTextEdit::selectAll);
    // Replaces QTextEdit's built-in context menu with EditorMenu, which showMenu() opens.
    rve->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(rve, &QWidget::customContextMenuRequested, this, &RichTextEditor::showMenu);
}

void RichTextEditor::showMenu(const QPoint &pos)
{
    // The states are worked out at each opening, since the menu's actions are not in m_controls
    // and SetReadOnly() does not touch them. Copy stays available in a read-only editor.
    const bool selected = rve->textCursor().hasSelection();
    UndoAction->setEnabled(!m_readOnly && rve->document()->isUndoAvailable());
    RedoAction->setEnabled(!m_readOnly && rve->document()->isRedoAvailable());
    CutAction->setEnabled(!m_readOnly && selected);
    CopyAction->setEnabled(selected);
    PasteAction->setEnabled(!m_readOnly && rve->canPaste());
    // For a scroll area such as QTextEdit the requested position is in viewport coordinates, so it
    // is mapped from the viewport and not from the widget.
    EditorMenu->popup(rve->viewport()->mapToGlobal(pos));
}

// ---------------------------------------------------------------- styles

void RichTextEditor::mergeFormat(const QTextCharFormat &format)
{
    // The common gate for character styles: nothing is applied while the tool bar is following the
    // caret or the editor is read-only. Callers pass a format holding only the properties they
    // mean to change.
    if (m_syncing || m_readOnly)
        return;
    // Only the one property changes; the rest of the text keeps its own style.
    QTextCursor cursor = rve->textCursor();
    // textCursor() returns a copy, so this merge reaches selected text only. The call on the
    // editor also changes the format at its own caret, so with nothing selected the next typed
    // characters take the style.
    cursor.mergeCharFormat(format);
    rve->mergeCurrentCharFormat(format);
    // Gives the keyboard back to the text after a pick in the font or size box.
    rve->setFocus();
}

void RichTextEditor::applyFontName()
{
    QTextCharFormat format;
    format.setFontFamilies({FontName->currentFont().family()});
    mergeFormat(format);
}

void RichTextEditor::applyFontSize()
{
    bool ok = false;
    // Only whole positive numbers count: " 14 " gives 14, while "abc", "0" and "10.5" all fall
    // back to 10.
    int size = FontSize->currentText().trimmed().toInt(&ok);
    if (!ok || size <= 0)
        size = defaultFontSize;
    QTextCharFormat format;
    format.setFontPointSize(size);
    mergeFormat(format);
}

void RichTextEditor::applyAlignment(QAction *action)
{
    if (m_syncing || m_readOnly)
        return;
    // AlignAbsolute pins left and right to the physical side; without it Qt swaps them in
    // right-to-left paragraphs. The initial value covers LeftAlign, which has no branch below.
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignAbsolute;
    if (action == CenterAlign)
        alignment = Qt::AlignHCenter;
    else if (action == RightAlign)
        alignment = Qt::AlignRight | Qt::AlignAbsolute;
    else if (action == JustifyAlign)
        alignment = Qt::AlignJustify;
    QTextBlockFormat format;
    format.setAlignment(alignment);
    rve->textCursor().mergeBlockFormat(format);
}

void RichTextEditor::applyIndent(int step)
{
    if (m_syncing || m_readOnly)
        return;
    QTextCursor cursor = rve->textCursor();
    // The new margin is worked out from the caret's paragraph and then given to every selected
    // one: with the caret at 60 and another paragraph at 0, one step right puts both at 80. The
    // clamp turns 10 - 20 into 0 and 200 + 20 into 200.
    const int margin = std::clamp(int(cursor.blockFormat().leftMargin()) + step, 0, maxIndent);
    QTextBlockFormat format;
    format.setLeftMargin(margin);
    cursor.mergeBlockFormat(format);
}

void RichTextEditor::chooseFont()
{
    if (m_readOnly)
        return;
    bool ok = false;
    const QFont font = QFontDialog::getFont(&ok, rve->currentCharFormat().font(), this, QStringLiteral("字体"));
    if (!ok)
        return;
    QTextCharFormat format;
    // Copies only the properties explicitly set on the chosen font. The size is set afterwards
    // because it must override the one copied here: 96 points becomes 72.
    format.setFont(font, QTextCharFormat::FontPropertiesSpecifiedOnly);
    format.setFontPointSize(std::clamp(font.pointSizeF(), 1.0, 72.0));
    mergeFormat(format);
}

void RichTextEditor::chooseTextColor()
{
    if (m_readOnly)
        return;
    // Text with no colour of its own has a default brush, whose colour is black, so the dialog
    // opens on black. An invalid colour coming back means the user cancelled.
    const QColor color = QColorDialog::getColor(rve->currentCharFormat().foreground().color(), this);
    if (!color.isValid())
        return;
    QTextCharFormat format;
    format.setForeground(color);
    mergeFormat(format);
}

void RichTextEditor::chooseTextBackground()
{
    if (m_readOnly)
        return;
    // A transparent background opens the dialog at white.
    const QBrush brush = rve->currentCharFormat().background();
    const QColor start = brush.style() == Qt::NoBrush || brush.color().alpha() == 0 ? QColor(Qt::white) : brush.color();
    const QColor color = QColorDialog::getColor(start, this);
    if (!color.isValid())
        return;
    QTextCharFormat format;
    format.setBackground(color);
    mergeFormat(format);
}

void RichTextEditor::chooseParagraphBackground()
{
    if (m_readOnly)
        return;
    // Sets a block property, so it colours the whole paragraphs touched by the caret or selection,
    // not the page. It goes around mergeFormat(), which handles character formats only, and so
    // needs its own read-only check above.
    QTextCursor cursor = rve->textCursor();
    const QBrush brush = cursor.blockFormat().background();
    const QColor start = brush.style() == Qt::NoBrush || brush.color().alpha() == 0 ? QColor(Qt::white) : brush.color();
    const QColor color = QColorDialog::getColor(start, this);
    if (!color.isValid())
        return;
    QTextBlockFormat format;
    format.setBackground(color);
    cursor.mergeBlockFormat(format);
}

void RichTextEditor::RefreshEditorToolbar()
{
    // Following the caret shows; it never applies.
    const ScopedFlag guard(m_syncing);
    const QTextCharFormat format = rve->currentCharFormat();
    const QFont font = format.font();
    FontName->setCurrentFont(font);
    // An explicit size in the format wins; otherwise the resolved font's size is used. That is -1
    // for a font sized in pixels, and then the box shows 10. Fractions are rounded for display
    // only: 10.5 shows as 11, and the text keeps 10.5.
    const double points = format.fontPointSize() > 0 ? format.fontPointSize() : font.pointSizeF();
    FontSize->setEditText(QString::number(points > 0 ? int(points + 0.5) : defaultFontSize));
    BoldButton->setChecked(font.bold());
    ItalicButton->setChecked(font.italic());
    UnderlineButton->setChecked(font.underline());
    const Qt::Alignment alignment = rve->alignment();
    if (alignment & Qt::AlignHCenter)
        CenterAlign->setChecked(true);
    else if (alignment & Qt::AlignRight)
        RightAlign->setChecked(true);
    else if (alignment & Qt::AlignJustify)
        JustifyAlign->setChecked(true);
    else
        LeftAlign->setChecked(true);
}

// ---------------------------------------------------------------- pictures

QString RichTextEditor::newPictureName() const
{
    // One name serves as resource key, as <img src> in the HTML and as the stored picture's name,
    // so it must be unique: a repeated name would replace an earlier picture. At 4 + 36 + 4 = 44
    // bytes it fits maxNameBytes.
    return QStringLiteral("pic-") + QUuid::createUuid().toString(QUuid::WithoutBraces) + QStringLiteral(".png");
}

bool RichTextEditor::InsertPictureFile(const QString &path)
{
    if (m_readOnly)
        return false;
    QFile file(path);
    if (file.size() > maxPictureFileBytes || !file.open(QIODevice::ReadOnly))
        return false;
    // Asks for one byte over the cap, so a file that grew after the size check is still noticed. A
    // file of exactly the cap passes.
    QByteArray bytes = file.read(maxPictureFileBytes + 1);
    if (bytes.size() > maxPictureFileBytes || isMetafile(bytes))
        return false;
    QBuffer buffer(&bytes);
    QImageReader reader(&buffer);
    // The format is detected from the content, not from the file name: a PNG named .bmp is
    // accepted, and an empty or unknown file gives an empty format and is refused.
    const QByteArray format = reader.format().toLower();
    if (format != "bmp" && format != "ico" && format != "png" && format != "jpeg" && format != "jpg")
        return false;
    // The dimensions are checked before the pixels are decoded, so a small file declaring a huge
    // picture is refused before its memory is allocated. 8000 x 8000 passes; a side of 8001, or a
    // size that cannot be read, does not.
    const QSize size = reader.size();
    if (!size.isValid() || size.width() > maxPictureSide || size.height() > maxPictureSide)
        return false;
    const QImage image = reader.read();
    if (image.isNull())
        return false;
    const QString name = newPictureName();
    // The resource is registered before the text refers to it, so the picture is found when the
    // inserted image is laid out.
    rve->document()->addResource(QTextDocument::ImageResource, QUrl(name), image);
    QTextImageFormat imageFormat;
    imageFormat.setName(name);
    imageFormat.setWidth(image.width());
    imageFormat.setHeight(image.height());
    rve->textCursor().insertImage(imageFormat);
    return true;
}

void RichTextEditor::LoadPicClick()
{
    if (m_readOnly)
        return;
    // A chooser set through SetPictureChooser() takes the place of the dialog. In both cases an
    // empty path means cancelled and ends without a warning.
    const QString path = m_choosePicture
                             ? m_choosePicture()
                             : QFileDialog::getOpenFileName(this, QStringLiteral("载入图片"), QString(), PictureFilter());
    if (path.isEmpty())
        return;
    if (!InsertPictureFile(path) && m_warn)
        m_warn(QStringLiteral("图片载入错误！"));
}

// ---------------------------------------------------------------- content

void RichTextEditor::Reset()
{
    // The kept bytes must go together with the text; otherwise StoredContent() would hand back the
    // previous body for an unmodified, empty editor.
    m_loaded.clear();
    m_loadedKind = StoredTextKind::Empty;
    QTextDocument *document = rve->document();
    document->clear();
    document->setDocumentMargin(5);
    rve->setStyleSheet(QString());
    // Emptying is an edit too, so the modified flag is cleared after it, and the undo history is
    // dropped so that undo cannot bring back the previous text.
    document->setModified(false);
    document->clearUndoRedoStacks();
    RefreshEditorToolbar();
}

void RichTextEditor::loadDocument(const RichTextContent &content)
{
    QTextDocument *document = rve->document();
    // The pictures are there before the HTML names them, and again after it, in
    // case setting the HTML let go of them.
    QList<std::pair<QString, QImage>> images;
    for (const RichTextPicture &picture : content.pictures) {
        QImage image;
        // A picture that does not decode is left out and the rest of the document still loads. Its
        // name stays in the HTML, but Content() finds no image for it; only the untouched loaded
        // bytes still carry it.
        if (image.loadFromData(picture.png, "PNG"))
            images.append({picture.name, image});
    }
    for (const auto &[name, image] : images)
        document->addResource(QTextDocument::ImageResource, QUrl(name), image);
    rve->setHtml(content.html);
    for (const auto &[name, image] : images)
        document->addResource(QTextDocument::ImageResource, QUrl(name), image);
    document->setDocumentMargin(5);
    // Requests a new layout of the whole text now that the pictures are registered again.
    document->markContentsDirty(0, document->characterCount());
}

StoredTextKind RichTextEditor::SetStoredContent(const QByteArray &bytes)
{
    const DecodedRichText decoded = DecodeRichText(bytes);
    {
        // Holds back the document's signals during the several edits of a load. Listeners get the
        // single contentChanged at the end, when text, kept bytes, kind and modified flag agree.
        const QSignalBlocker block(rve->document());
        Reset();
        // Empty and Unreadable have no branch: both leave the editor empty after Reset(), and only
        // the returned kind or LoadedKind() tells them apart.
        if (decoded.kind == StoredTextKind::Document)
            loadDocument(decoded.content);
        else if (decoded.kind == StoredTextKind::PlainText)
            rve->setPlainText(decoded.plainText);
        rve->document()->setDocumentMargin(5);
    }
    // Set after Reset(), which clears it. The bytes are kept for every kind, so unreadable and
    // plain-text bodies also go back exactly as they came while nothing is edited.
    m_loaded = bytes;
    m_loadedKind = decoded.kind;
    // Must follow all changes made by the load: StoredContent() reads a set flag as an edit by the
    // user and would encode the document instead of returning the loaded bytes.
    rve->document()->setModified(false);
    rve->document()->clearUndoRedoStacks();
    rve->moveCursor(QTextCursor::Start);
    RefreshEditorToolbar();
    emit contentChanged();
    return decoded.kind;
}

RichTextContent RichTextEditor::Content() const
{
    const QTextDocument *document = rve->document();
    RichTextContent content;
    content.html = document->toHtml();
    // Starts from the names the text still uses, so a picture deleted from the text is not stored
    // even if its resource remains in the document.
    for (const QString &name : pictureNames(document)) {
        const QImage image = resourceImage(document, name);
        if (image.isNull())
            continue;
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        // Pictures are written as PNG whatever their source format was. Their sizes and count are
        // not limited here; EncodeRichText() checks the caps.
        image.save(&buffer, "PNG");
        content.pictures.append({name, png});
    }
    return content;
}

QByteArray RichTextEditor::StoredContent() const
{
    // Untouched bytes are returned as they are, without a decode and encode round trip. With
    // nothing loaded, even an unmodified editor is encoded, so the result is a valid empty
    // document and not an empty blob.
    if (!IsModified() && !m_loaded.isEmpty())
        return m_loaded;
    return EncodeRichText(Content());
}

void RichTextEditor::MarkStored(const QByteArray &bytes)
{
    // Call this only after the write succeeded, with the bytes that were written: the text is not
    // reloaded from them, and later StoredContent() calls return them until the next edit. The
    // undo history is kept, so the user can still undo past a save.
    m_loaded = bytes;
    m_loadedKind = DecodeRichText(bytes).kind;
    rve->document()->setModified(false);
}

bool RichTextEditor::IsModified() const
{
    return rve->document()->isModified();
}

bool RichTextEditor::IsEmpty() const
{
    QString text = rve->document()->toPlainText();
    // toPlainText() puts this character where a picture stands. It is removed so that text and
    // pictures are judged separately: blanks and line breaks alone count as empty, a named picture
    // alone does not. An unreadable body also looks empty here; LoadedKind() tells the difference.
    text.remove(QChar::ObjectReplacementCharacter);
    return text.trimmed().isEmpty() && pictureNames(rve->document()).isEmpty();
}

void RichTextEditor::SetReadOnly(bool readOnly)
{
    // The flag backs up the disabled controls: the style methods and InsertPictureFile() check it,
    // so calls from code are refused too. Reset() and SetStoredContent() do not check it, so a
    // read-only card can still be filled.
    m_readOnly = readOnly;
    rve->setReadOnly(readOnly);
    // as_const keeps the loop from detaching, and so copying, the hash if it is shared.
    for (QAction *action : std::as_const(m_controls))
        action->setEnabled(!readOnly);
    FontName->setEnabled(!readOnly);
    FontSize->setEnabled(!readOnly);
}

void RichTextEditor::SetControlVisible(const QString &name, bool visible)
{
    // An unknown name yields a null action and is ignored.
    if (QAction *action = m_controls.value(name))
        action->setVisible(visible);
}

bool RichTextEditor::IsControlVisible(const QString &name) const
{
    const QAction *action = m_controls.value(name);
    // Reports the control's own setting, not whether it is on screen: it can be true before the
    // card is shown. An unknown name gives false.
    return action && action->isVisible();
}

} // namespace zelkor::widgets
