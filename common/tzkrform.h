#pragma once
// TZKRForm: the base of nearly every window of both programs. It gives every
// window the shared colour and font, its form number, and the keyboard habits
// users rely on: Enter moves to the next control, Escape closes dialogs, and
// date and combo editors drop down on their own.
//
// Cards and dialogs run modally (exec()); list windows are embedded in tabs
// (the host calls setParent(tab, Qt::Widget)). A subclass sets its tag (the
// form number) and, for a card or dialog, BorderStyle::Dialog in its
// constructor, then attaches its date and combo editors with AttachDropDownEdit.

#include <QDialog>
#include <QVariant>
#include <QString>

class QKeyEvent;

namespace zelkor {

class TZKRForm : public QDialog
{
    Q_OBJECT
    Q_PROPERTY(int tag READ tag WRITE setTag)
    Q_PROPERTY(QString FormNo READ FormNo WRITE setFormNo)
    Q_PROPERTY(BorderStyle borderStyle READ borderStyle WRITE setBorderStyle)
    Q_PROPERTY(Position position READ position WRITE setPosition)

public:
    // The frame of the window. Only Dialog makes Escape close the window.
    enum class BorderStyle { None, Single, Sizeable, Dialog, ToolWindow, SizeToolWin };
    Q_ENUM(BorderStyle)

    // Where the window appears when first shown as a window of its own.
    enum class Position { Designed, ScreenCenter };
    Q_ENUM(Position)

    explicit TZKRForm(QWidget *parent = nullptr);
    ~TZKRForm() override;

    // The tag is the window's number; setting it also sets FormNo.
    int tag() const { return tag_; }
    void setTag(int tag);

    // The form number that keys column layouts, edit layouts and print templates.
    QString FormNo() const { return formNo_; }
    void setFormNo(const QString &formNo) { formNo_ = formNo; }

    BorderStyle borderStyle() const { return borderStyle_; }
    void setBorderStyle(BorderStyle style);

    Position position() const { return position_; }
    void setPosition(Position position) { position_ = position; }

    // Handles a key before the focused control sees it (key preview); the key
    // itself goes on to the control unless the form took it (TakeKey).
    // Subclasses that add keys call this first.
    virtual void FormKeyPress(QKeyEvent *event);
    // Runs the key preview; true when the form took the key, which then goes
    // no further (the control must not act on it as well).
    bool PreviewKey(QKeyEvent *event);

    // How the window shows a value of a field it keeps as a code (a
    // department's id by its name), for a box that names values; empty: the
    // value as it is.
    virtual QString ShownValue(const QString &field, const QVariant &value) const;

    // Makes a date editor (a DateTimeEditor with a calendar) or a combo
    // editor (QComboBox) drop down when entered empty and on the Down key.
    void AttachDropDownEdit(QWidget *editor);

    // Opens the editor's drop-down when its text is empty.
    static void DropDownEditEnter(QWidget *editor);
    // Opens the editor's drop-down on the Down key. True when it opened it: the
    // caller then swallows the key so that the editor's value does not step as well.
    static bool DropDownEditKeyDown(QWidget *editor, const QKeyEvent *event);

    // The nearest form that holds widget within its window (widget itself included).
    static TZKRForm *FormOf(QWidget *widget);

protected:
    // Sets FormNo from the tag.
    void FormCreate();
    // In FormKeyPress: the key is the form's alone.
    void TakeKey() { keyTaken_ = true; }

    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void applyBorderStyle();
    void fitIntoScreen(const QRect &room);

    int tag_ = 0;
    QString formNo_;
    BorderStyle borderStyle_ = BorderStyle::Sizeable;
    Position position_ = Position::ScreenCenter;
    bool placed_ = false;
    bool keyTaken_ = false;
};

} // namespace zelkor
