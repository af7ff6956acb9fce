#pragma once
// GuardedApplication: the application object of the desktop programs (and of
// the test programs that drive their windows). Qt's event dispatch is no
// place for an exception: one that leaves a handler would end the program.
// notify() is the last guard around it: whatever still escapes a handler is
// handed to the program's escape handler (the client logs it with the
// receiver's name and tells the user) and the program goes on; without a
// handler it is written to the Qt log.
//
// While it delivers an event it remembers the receiver, so that a handler's
// failure can be named after what the user used: the button, the tool-bar
// action, the menu entry or the short cut whose event is being handled.

#include <QApplication>
#include <QString>

#include <exception>
#include <functional>

class QWidget;

namespace zelkor {

class GuardedApplication : public QApplication
{
public:
    GuardedApplication(int &argc, char **argv);
    ~GuardedApplication() override;

    bool notify(QObject *receiver, QEvent *event) override;

    // What escaped: the receiver's name for the log ("QToolButton dxBLBFind"),
    // the caption of what the user used (may be empty), and the error (null
    // for an exception that is no std::exception).
    struct Escape {
        QString receiverName;
        QString caption;
        const std::exception *error = nullptr;
    };
    using EscapeHandler = std::function<void(const Escape &)>;
    // The program's handler of escaped failures; an empty one restores the Qt log.
    static void SetEscapeHandler(EscapeHandler handler);

    // The caption of what the user is using now: the innermost receiver of
    // the events being delivered that is an action, a menu with an active
    // entry or a button (its action's caption for a tool-bar button), without
    // accelerator and ellipsis ("查询(R)" -> "查询"). Empty when none is.
    static QString CurrentActionCaption();
    // The innermost widget that receives an event now; null when none.
    static QWidget *CurrentWidget();
};

// A caption as words: the accelerator "(&R)" or "(R)", a lone "&", a
// trailing ellipsis and the blanks around it removed.
QString PlainCaption(const QString &caption);

} // namespace zelkor
