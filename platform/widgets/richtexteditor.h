#pragma once
// RichTextEditor: the rich-text editor of the cards (office log, task,
// announcement, knowledge item, bug): the text area rve with the tool bar
// StandardToolBar (font, size, bold/italic/underline, alignment, indent, font
// and colour dialogs, picture) and the editor menu (undo, redo, cut, copy,
// paste, select all). The tool bar follows the caret under a guard flag, so
// following never applies a style; each control applies only the one
// property it stands for. A card can hide single controls by name.
//
// The body is loaded from and stored to the stored form of
// richtextcodec.h. Bytes the editor cannot read open as an empty document and
// are handed back unchanged on store unless the user changed the editor, so a
// body is never lost by merely opening and saving a card.

#include "platform/widgets/richtextcodec.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QWidget>

#include <functional>

class QAction;
class QActionGroup;
class QComboBox;
class QFontComboBox;
class QMenu;
class QTextCharFormat;
class QTextDocument;
class QTextEdit;
class QToolBar;

namespace zelkor::widgets {

class RichTextEditor : public QWidget
{
    Q_OBJECT
public:
    explicit RichTextEditor(QWidget *parent = nullptr);

    QToolBar *StandardToolBar = nullptr;
    QFontComboBox *FontName = nullptr;
    QComboBox *FontSize = nullptr;
    QAction *BoldButton = nullptr, *ItalicButton = nullptr, *UnderlineButton = nullptr;
    QAction *LeftAlign = nullptr, *CenterAlign = nullptr, *RightAlign = nullptr, *JustifyAlign = nullptr;
    QAction *IdentInc = nullptr, *IdentDec = nullptr;
    QAction *FontSet = nullptr, *FontColor = nullptr, *FontBakColor = nullptr, *BakColor = nullptr;
    QAction *LoadPic = nullptr;
    QTextEdit *rve = nullptr;
    QMenu *EditorMenu = nullptr;
    QAction *UndoAction = nullptr, *RedoAction = nullptr, *CutAction = nullptr, *CopyAction = nullptr,
            *PasteAction = nullptr, *SelectAllAction = nullptr;

    // Loads stored bytes (null: an empty document); the editor is unmodified afterwards.
    StoredTextKind SetStoredContent(const QByteArray &bytes);
    // The bytes to store: those loaded when the user changed nothing and
    // there were any, else the document in the stored form (also when empty).
    // Throws std::length_error when the document passes the format's caps.
    QByteArray StoredContent() const;
    // The document in the stored form, whatever was loaded.
    RichTextContent Content() const;
    // After the bytes were stored: they are what the editor now holds, unmodified.
    void MarkStored(const QByteArray &bytes);
    StoredTextKind LoadedKind() const { return m_loadedKind; }
    bool IsModified() const;
    // No visible text and no picture.
    bool IsEmpty() const;
    // Empties the editor: margins 5, no background, nothing kept.
    void Reset();

    void SetReadOnly(bool readOnly);
    bool IsReadOnly() const { return m_readOnly; }

    // Shows or hides one control of the tool bar by its name ("LoadPic", "FontName", …).
    void SetControlVisible(const QString &name, bool visible);
    bool IsControlVisible(const QString &name) const;

    // Inserts a copy of the picture file at the caret (BMP, ICO, PNG, JPEG).
    // A metafile, an unreadable or too large file is refused: false, nothing inserted.
    bool InsertPictureFile(const QString &path);
    // The LoadPic button: the open dialog, then the picture; a refusal warns "图片载入错误！".
    void LoadPicClick();
    // How the editor warns (the application's message box); by default a plain warning box.
    void SetWarningHandler(std::function<void(const QString &)> warn) { m_warn = std::move(warn); }
    // Replaces the open dialog of LoadPic (tests, or a card that picks files its own way).
    void SetPictureChooser(std::function<QString()> choose) { m_choosePicture = std::move(choose); }

    // What the tool bar shows now follows the caret (also run on every caret move).
    void RefreshEditorToolbar();

    static QString PictureFilter();
    static constexpr qint64 maxPictureFileBytes = 8 * 1024 * 1024;
    static constexpr int maxPictureSide = 8000;

signals:
    void contentChanged();

private:
    void buildToolBar();
    void buildMenu();
    QAction *addButton(const char *name, const QString &hint, const QString &icon, bool checkable = false);
    void mergeFormat(const QTextCharFormat &format);
    void applyFontName();
    void applyFontSize();
    void applyAlignment(QAction *action);
    void applyIndent(int step);
    void chooseFont();
    void chooseTextColor();
    void chooseTextBackground();
    void chooseParagraphBackground();
    void showMenu(const QPoint &pos);
    void loadDocument(const RichTextContent &content);
    QString newPictureName() const;

    QHash<QString, QAction *> m_controls;
    QActionGroup *m_alignGroup = nullptr;
    bool m_syncing = false;
    bool m_readOnly = false;
    QByteArray m_loaded;
    StoredTextKind m_loadedKind = StoredTextKind::Empty;
    std::function<void(const QString &)> m_warn;
    std::function<QString()> m_choosePicture;
};

} // namespace zelkor::widgets
