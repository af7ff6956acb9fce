// The base form: shared look, form number, key preview (Enter and Escape) and
// the drop-down habits of date and combo editors.
#include "common/tzkrform.h"

#include "common/uilook.h"
#include "platform/widgets/datetimeeditor.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QCalendarWidget>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTextEdit>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <utility>

namespace zelkor {

namespace {

// Marks the editors a form watches for the drop-down habits.
constexpr char kDropDownEditMark[] = "zelkorDropDownEdit";
// Entered by a click that is not over yet.
constexpr char kOpenAfterClick[] = "zelkorOpenAfterClick";

// One application-wide filter gives every form its key preview: it sees a key
// before the focused control does and lets the form act on it. Qt offers key
// events to the parents of a control that ignores them, and application
// filters see each of those deliveries; only the first one, to the focused
// control (or to a window without one), counts.
class FormKeyPreview : public QObject
{
public:
    using QObject::QObject;

    static void ensureInstalled()
    {
        static QPointer<FormKeyPreview> instance;
        if (instance || !qApp)
            return;
        instance = new FormKeyPreview(qApp);
        qApp->installEventFilter(instance);
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::FocusIn)
            showBeginningWhenSelected(qobject_cast<QLineEdit *>(watched));
        if (event->type() == QEvent::MouseButtonPress && watched->isWidgetType())
            return passClickBesidePopup(static_cast<QWidget *>(watched), static_cast<QMouseEvent *>(event));
        if (event->type() != QEvent::KeyPress || !watched->isWidgetType())
            return false;
        auto *widget = static_cast<QWidget *>(watched);
        if (!isFirstReceiver(widget))
            return false;
        TZKRForm *form = TZKRForm::FormOf(widget);
        if (!form)
            return false;
        // What the form does with the key may run a question, during whose
        // loop the control can be destroyed or let go (a grid cell's editor
        // is closed when the question takes the focus): a key the form took,
        // or whose control is gone, goes no further.
        const QPointer<QWidget> receiver(widget);
        const bool taken = form->PreviewKey(static_cast<QKeyEvent *>(event));
        return taken || !receiver;
    }

private:
    // A line edit entered with its whole text selected (Tab, Enter, a card's
    // first editor) shows the beginning of a text longer than the box, as a
    // reader expects of a name, with the whole text still selected for typing
    // over. The edit selects on its own focus handling, after this filter.
    static void showBeginningWhenSelected(QLineEdit *line)
    {
        if (!line || !TZKRForm::FormOf(line))
            return;
        QTimer::singleShot(0, line, [line] {
            const int length = int(line->text().size());
            if (line->hasFocus() && length > 0 && line->selectionStart() == 0 && line->selectedText().size() == length)
                line->setSelection(length, -length);
        });
    }

    // A press beside an open drop-down (a calendar, a combo's list) closes it
    // and goes on to what it was aimed at in the drop-down's window: a click
    // on 保存 while a calendar is open saves, as it does where no calendar is
    // open. Qt would close the drop-down and drop the press wherever the
    // window system gives it no mouse grab, and replays it only after the
    // press has been handled (a quick click's release then comes first). A
    // press on the drop-down's own editor only closes it (its arrow or
    // calendar button does not open it again); menus keep their own habits.
    static bool passClickBesidePopup(QWidget *popup, QMouseEvent *event)
    {
        if (popup->windowType() != Qt::Popup || qobject_cast<QMenu *>(popup)
            || popup != QApplication::activePopupWidget())
            return false;
        const QPointF global = event->globalPosition();
        if (popup->rect().contains(popup->mapFromGlobal(global.toPoint())))
            return false;
        QWidget *owner = popup->parentWidget();
        if (!owner)
            return false;
        QWidget *window = owner->window();
        const QPoint inWindow = window->mapFromGlobal(global.toPoint());
        QWidget *target = window->rect().contains(inWindow) ? window->childAt(inWindow) : nullptr;
        if (!target)
            target = window->rect().contains(inWindow) ? window : nullptr;
        // Qt's own replay (where it has the grab) would come on top of this one.
        popup->setAttribute(Qt::WA_NoMouseReplay);
        if (!target || target == owner || owner->isAncestorOf(target) || !window->windowHandle())
            return false;
        if (auto *combo = qobject_cast<QComboBox *>(owner))
            combo->hidePopup();
        else
            popup->close();
        if (QApplication::activePopupWidget())
            return true;  // a drop-down below it is open still: it gets the next press
        // The press a person makes on the window: the control that takes a
        // click's focus gets it, the pressed button is the one the release goes to.
        for (QWidget *w = target; w; w = w->isWindow() ? nullptr : w->parentWidget()) {
            if (w->isEnabled() && (w->focusPolicy() & Qt::ClickFocus)) {
                w->setFocus(Qt::MouseFocusReason);
                break;
            }
        }
        QWindow *handle = window->windowHandle();
        QMouseEvent press(QEvent::MouseButtonPress, handle->mapFromGlobal(global), global, event->button(),
                          event->buttons(), event->modifiers(), event->pointingDevice());
        press.setTimestamp(event->timestamp());
        QCoreApplication::sendEvent(handle, &press);
        return true;
    }

    static bool isFirstReceiver(QWidget *widget)
    {
        QWidget *focus = widget->window()->focusWidget();
        return focus ? focus == widget : widget->isWindow();
    }
};

// Enter and Escape count alone or with Shift; with Ctrl or Alt they are other keys.
bool isPlainKey(const QKeyEvent *event)
{
    return !(event->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier));
}

// Controls that use Enter themselves: memos and rich-text editors take it as a
// line break, push buttons as a click; the focus stays on them.
bool keepsEnter(const QWidget *widget)
{
    return qobject_cast<const QPlainTextEdit *>(widget) || qobject_cast<const QTextEdit *>(widget)
           || qobject_cast<const QPushButton *>(widget);
}

widgets::DateTimeEditor *calendarEditor(QWidget *editor)
{
    auto *edit = qobject_cast<widgets::DateTimeEditor *>(editor);
    return edit && edit->hasCalendar() ? edit : nullptr;
}

// The date pairs of list filters (never empty) keep Qt's date editor.
QDateTimeEdit *popupDateEdit(QWidget *editor)
{
    auto *edit = qobject_cast<QDateTimeEdit *>(editor);
    return edit && edit->calendarPopup() ? edit : nullptr;
}

bool editorIsEmpty(QWidget *editor)
{
    if (auto *combo = qobject_cast<QComboBox *>(editor))
        return combo->currentText().isEmpty();
    if (auto *edit = qobject_cast<widgets::DateTimeEditor *>(editor))
        return edit->text().trimmed().isEmpty();
    return false;
}

// Qt opens a date editor's calendar only from a click on its arrow, so the
// click is made there.
bool openCalendar(QDateTimeEdit *edit)
{
    if (edit->isReadOnly() || edit->calendarWidget()->isVisible())
        return false;
    QStyleOptionComboBox option;
    option.initFrom(edit);
    option.editable = true;
    option.subControls = QStyle::SC_All;
    const QRect arrow = edit->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxArrow, edit);
    const QPointF at = arrow.center();
    QMouseEvent press(QEvent::MouseButtonPress, at, edit->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(edit, &press);
    return edit->calendarWidget()->isVisible();
}

bool openDropDown(QWidget *editor)
{
    if (auto *combo = qobject_cast<QComboBox *>(editor)) {
        if (combo->view()->isVisible())
            return false;
        combo->showPopup();
        return combo->view()->isVisible();
    }
    if (widgets::DateTimeEditor *edit = calendarEditor(editor))
        return edit->showCalendar();
    if (QDateTimeEdit *edit = popupDateEdit(editor))
        return openCalendar(edit);
    return false;
}

} // namespace

TZKRForm::TZKRForm(QWidget *parent)
    : QDialog(parent)
{
    FormKeyPreview::ensureInstalled();
    QPalette pal = palette();
    pal.setColor(QPalette::Window, ColorFromBgr(kFormColorBgr));
    setPalette(pal);
    setAutoFillBackground(true); // embedded in a tab it paints its own colour too
    setFont(SongFont(13));
    applyBorderStyle();
    FormCreate();
}

TZKRForm::~TZKRForm() = default;

void TZKRForm::FormCreate()
{
    formNo_ = QString::number(tag_);
}

void TZKRForm::setTag(int tag)
{
    tag_ = tag;
    FormCreate();
}

void TZKRForm::setBorderStyle(BorderStyle style)
{
    if (style == borderStyle_)
        return;
    borderStyle_ = style;
    applyBorderStyle();
}

// The frame only matters while the form is a window of its own; a form
// embedded in a tab keeps its style for the Escape rule alone.
void TZKRForm::applyBorderStyle()
{
    if (!isWindow())
        return;
    const Qt::WindowFlags kept = windowFlags() & Qt::WindowStaysOnTopHint;
    const Qt::WindowFlags titled = Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    Qt::WindowFlags flags;
    switch (borderStyle_) {
    case BorderStyle::None:
        flags = Qt::Dialog | Qt::FramelessWindowHint;
        break;
    case BorderStyle::Single:
    case BorderStyle::Dialog:
        flags = Qt::Dialog | Qt::CustomizeWindowHint | titled;
        break;
    case BorderStyle::ToolWindow:
    case BorderStyle::SizeToolWin:
        flags = Qt::Tool | Qt::CustomizeWindowHint | titled;
        break;
    case BorderStyle::Sizeable:
        flags = Qt::Window | Qt::CustomizeWindowHint | titled | Qt::WindowMinMaxButtonsHint;
        break;
    }
    const bool wasVisible = isVisible();
    setWindowFlags(flags | kept);
    if (wasVisible)
        show();
}

TZKRForm *TZKRForm::FormOf(QWidget *widget)
{
    for (QWidget *w = widget; w; w = w->isWindow() ? nullptr : w->parentWidget()) {
        if (auto *form = qobject_cast<TZKRForm *>(w))
            return form;
    }
    return nullptr;
}

QString TZKRForm::ShownValue(const QString &, const QVariant &) const
{
    return QString();
}

bool TZKRForm::PreviewKey(QKeyEvent *event)
{
    const QPointer<TZKRForm> self(this);
    // A question the form asks runs a loop that may preview keys of its own.
    const bool outer = std::exchange(keyTaken_, false);
    FormKeyPress(event);
    return !self || std::exchange(keyTaken_, outer);
}

void TZKRForm::FormKeyPress(QKeyEvent *event)
{
    if (!isPlainKey(event))
        return;
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (!keepsEnter(window()->focusWidget()))
            focusNextChild();
        break;
    case Qt::Key_Escape:
        // Closing (or its question, answered 否) is all Escape does: the
        // control does not also undo its typing.
        if (borderStyle_ == BorderStyle::Dialog) {
            TakeKey();
            close();
        }
        break;
    default:
        break;
    }
}

// Enter and Escape belong to FormKeyPress: QDialog's own handling (default
// button on Enter, reject on Escape) would close sizeable windows as well.
void TZKRForm::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
        event->ignore();
        return;
    default:
        QDialog::keyPressEvent(event);
    }
}

void TZKRForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (placed_ || !isWindow() || event->spontaneous())
        return;
    placed_ = true;
    const QScreen *scr = screen() ? screen() : QGuiApplication::primaryScreen();
    if (!scr)
        return;
    fitIntoScreen(scr->availableGeometry());
}

// A window designed for a large screen shrinks to the room of a small one
// (1024×700 and up) and keeps its frame on the screen, so that its tool bar,
// its buttons and its title bar stay in reach; its layout or scroll area takes
// the smaller size. Until the window manager has framed the window once, a
// title bar's height is reserved. move() places the frame's corner.
void TZKRForm::fitIntoScreen(const QRect &room)
{
    // A maximised window (the main window) is the window manager's to place.
    if (windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen))
        return;
    const QRect client = geometry();
    const QRect known = frameGeometry();
    QMargins frameMargins(client.left() - known.left(), client.top() - known.top(), known.right() - client.right(),
                          known.bottom() - client.bottom());
    if (frameMargins.isNull() && !(windowFlags() & Qt::FramelessWindowHint))
        frameMargins.setTop(style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, this) + 8);
    const QSize fitted = client.size().boundedTo(room.size().shrunkBy(frameMargins)).expandedTo(minimumSize());
    if (fitted != client.size())
        resize(fitted);
    QRect frame(known.topLeft(), fitted.grownBy(frameMargins));
    if (position_ == Position::ScreenCenter) {
        QRect centred(known.topLeft(), known.size() - client.size() + fitted);
        centred.moveCenter(room.center());
        frame.moveTopLeft(centred.topLeft());
    }
    frame.moveRight(std::min(frame.right(), room.right()));
    frame.moveBottom(std::min(frame.bottom(), room.bottom()));
    frame.moveLeft(std::max(frame.left(), room.left()));
    frame.moveTop(std::max(frame.top(), room.top()));
    if (frame.topLeft() != known.topLeft())
        move(frame.topLeft());
}

void TZKRForm::AttachDropDownEdit(QWidget *editor)
{
    if (!editor || editor->property(kDropDownEditMark).toBool())
        return;
    editor->setProperty(kDropDownEditMark, true);
    editor->installEventFilter(this);
    // A click may land on a part of the editor (an editable combo's text):
    // its release is watched there too.
    for (QWidget *part : editor->findChildren<QWidget *>())
        part->installEventFilter(this);
}

void TZKRForm::DropDownEditEnter(QWidget *editor)
{
    if (editorIsEmpty(editor))
        openDropDown(editor);
}

bool TZKRForm::DropDownEditKeyDown(QWidget *editor, const QKeyEvent *event)
{
    if (event->key() != Qt::Key_Down || (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier)))
        return false;
    return openDropDown(editor);
}

namespace {

// The click that entered an empty editor opens its list once it is over: a
// list opened at the press would be closed again by the release, so the first
// click only focused. A click on the arrow has opened it already, one on a
// button of the editor (a calendar's) does its own work.
void dropDownEditClicked(QWidget *clicked)
{
    QWidget *editor = clicked;
    while (editor && !editor->property(kDropDownEditMark).toBool())
        editor = editor->isWindow() ? nullptr : editor->parentWidget();
    if (!editor || !editor->property(kOpenAfterClick).toBool())
        return;
    editor->setProperty(kOpenAfterClick, false);
    if (qobject_cast<QAbstractButton *>(clicked) || !editor->hasFocus())
        return;
    TZKRForm::DropDownEditEnter(editor);
}

} // namespace

bool TZKRForm::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonRelease && watched->isWidgetType())
        dropDownEditClicked(static_cast<QWidget *>(watched));
    if (!watched->property(kDropDownEditMark).toBool())
        return QDialog::eventFilter(watched, event);
    auto *editor = static_cast<QWidget *>(watched);
    switch (event->type()) {
    case QEvent::FocusIn: {
        // Entering means coming from another control: not the return from the
        // editor's own drop-down, nor the window getting active again. Entered
        // by a click, the list opens when the click is over (see below).
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        if (reason == Qt::MouseFocusReason)
            editor->setProperty(kOpenAfterClick, true);
        else if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason)
            DropDownEditEnter(editor);
        break;
    }
    case QEvent::FocusOut:
        editor->setProperty(kOpenAfterClick, false);
        break;
    case QEvent::KeyPress:
        editor->setProperty(kOpenAfterClick, false);
        if (DropDownEditKeyDown(editor, static_cast<QKeyEvent *>(event)))
            return true;
        break;
    default:
        break;
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace zelkor
