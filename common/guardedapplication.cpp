// The application object with the last guard around Qt's event dispatch.
#include "common/guardedapplication.h"

#include <QAbstractButton>
#include <QAction>
#include <QEvent>
#include <QMenu>
#include <QPointer>
#include <QRegularExpression>
#include <QToolButton>

#include <vector>

namespace zelkor {

namespace {

// Delivers Qt events with a stack of their receivers and catches what their handlers throw.
// notify() pushes a frame for each event, nested ones included, and pops it when the delivery
// ends. The caption and widget lookups search that stack from the innermost frame outwards, and
// handOver() uses the caption to describe a failure to the escape handler. The stack is kept per
// thread, while the handler is one for the whole program.
GuardedApplication::EscapeHandler &escapeHandler()
{
    static GuardedApplication::EscapeHandler handler;
    return handler;
}

struct Frame {
    // A handler may delete its own receiver; the QPointer then reads null and the searches pass
    // over the frame.
    QPointer<QObject> receiver;
    // Where a dispatch of its own begins (an input at a window, a timer's
    // tick, a queued call): what lies outside it belongs to another action.
    bool origin = false;
};

// The receivers of the events being delivered on this thread, outermost first.
std::vector<Frame> &deliveries()
{
    thread_local std::vector<Frame> stack;
    return stack;
}

bool isOrigin(QObject *receiver, const QEvent *event)
{
    const QEvent::Type type = event->type();
    // isWindowType() holds for a QWindow, not for a top-level QWidget, so the widgets that an
    // input reaches through its window stay in the same action.
    return receiver->isWindowType() || type == QEvent::Timer || type == QEvent::MetaCall;
}

struct Delivering {
    Delivering(QObject *receiver, const QEvent *event)
    {
        deliveries().push_back({QPointer<QObject>(receiver), isOrigin(receiver, event)});
    }
    // Popping in the destructor keeps the stack balanced when an exception leaves the delivery
    // too.
    ~Delivering() { deliveries().pop_back(); }
    Delivering(const Delivering &) = delete;
    Delivering &operator=(const Delivering &) = delete;
};

QString captionOf(QObject *object)
{
    if (auto *action = qobject_cast<QAction *>(object))
        return action->text();
    if (auto *menu = qobject_cast<QMenu *>(object))
        return menu->activeAction() ? menu->activeAction()->text() : QString();
    // Must precede the QAbstractButton test, which a QToolButton would also pass.
    if (auto *tool = qobject_cast<QToolButton *>(object); tool && tool->defaultAction())
        return tool->defaultAction()->text();
    if (auto *button = qobject_cast<QAbstractButton *>(object))
        return button->text().isEmpty() ? button->toolTip() : button->text();
    return QString();
}

QString nameOf(QObject *receiver)
{
    if (!receiver)
        return QStringLiteral("(deleted)");
    const QString name = QString::fromLatin1(receiver->metaObject()->className());
    return receiver->objectName().isEmpty() ? name : name + QLatin1Char(' ') + receiver->objectName();
}

void handOver(QObject *receiver, const std::exception *error)
{
    // The error points at the exception being caught, so a handler must not keep it after
    // returning.
    GuardedApplication::Escape escape{nameOf(receiver), GuardedApplication::CurrentActionCaption(), error};
    if (escapeHandler()) {
        escapeHandler()(escape);
        return;
    }
    qWarning("An exception escaped the handler of %s: %s", qPrintable(escape.receiverName),
             error ? error->what() : "(not a std::exception)");
}

} // namespace

GuardedApplication::GuardedApplication(int &argc, char **argv) : QApplication(argc, argv)
{
}

GuardedApplication::~GuardedApplication() = default;

bool GuardedApplication::notify(QObject *receiver, QEvent *event)
{
    // Declared outside the try, so the frame is still on the stack when a catch block asks for the
    // caption.
    const Delivering delivering(receiver, event);
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception &error) {
        handOver(receiver, &error);
    } catch (...) {
        handOver(receiver, nullptr);
    }
    return true;  // the event is spent: nothing else should act on it
}

void GuardedApplication::SetEscapeHandler(EscapeHandler handler)
{
    escapeHandler() = std::move(handler);
}

QString GuardedApplication::CurrentActionCaption()
{
    const auto &stack = deliveries();
    for (auto it = stack.rbegin(); it != stack.rend(); ++it) {
        if (it->receiver) {
            const QString caption = PlainCaption(captionOf(it->receiver));
            if (!caption.isEmpty())
                return caption;
        }
        // Tested after the frame's own caption. If a timer ticks while a button's click runs a
        // dialog, the search ends at the timer's frame and does not blame the button.
        if (it->origin)
            break;
    }
    return QString();
}

QWidget *GuardedApplication::CurrentWidget()
{
    const auto &stack = deliveries();
    for (auto it = stack.rbegin(); it != stack.rend(); ++it) {
        if (auto *widget = qobject_cast<QWidget *>(it->receiver.data()))
            return widget;
        if (it->origin)
            break;
    }
    return nullptr;
}

QString PlainCaption(const QString &caption)
{
    static const QRegularExpression accelerator(QStringLiteral("\\(&?[A-Za-z0-9]\\)"));
    QString text = caption;
    text.remove(accelerator);
    text.remove(QLatin1Char('&'));
    // Trimmed before the loop, since a trailing blank would hide the dots: "保存(&S)... " becomes
    // "保存... ", then "保存...", then "保存".
    text = text.trimmed();
    while (text.endsWith(QLatin1Char('.')) || text.endsWith(QChar(0x2026)))
        text.chop(1);
    return text.trimmed();
}

} // namespace zelkor
