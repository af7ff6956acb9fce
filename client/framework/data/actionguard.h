#pragma once
// The one guard of the client's actions. Whatever the user starts (a tool-bar
// or menu action, a button, a double click, a key, a picker, a row of the
// right-hand panel) runs its handler through RunAction; the framework's
// helpers do it for the windows: ConnectAction, Guarded (a slot for any
// signal), OnDoubleClick, the lists' and cards' own tool bars and pickers. No
// window needs a try of its own around a handler.
//
// A handler that fails is reported through ReportFailure with what the user
// was doing, in his words: the purpose given, else the caption of the action,
// button or menu entry whose event is being handled ("查询(R)" -> "查询"),
// else the window's title. The window stays as it is and keeps what was typed
// into it. A failure of the lost connection or session shows no second box
// (the disconnected state's notice said how to log in again); inside a card or
// dialog, where the tool bar's 更换操作员 cannot be reached, the user is told
// and asked whether to log in again at once (OfferLogInAgain), and the card
// keeps its typing for the next 保存. A refused action (ActionAborted, already
// told) ends silently.
//
// Timers and other work the user did not start run through RunBackground:
// failures go to the log only.
//
// Behind both, the application object (common/guardedapplication.h) catches
// what still escapes any handler; InstallLastGuard points it at the error log
// and tells the user once.

#include "client/framework/data/failurereport.h"

#include <QString>

#include <exception>
#include <functional>
#include <tuple>
#include <type_traits>
#include <utility>

class QAction;
class QObject;

namespace zelkor::client {

// A refused action, already told to the user: nothing more is to be said.
class ActionAborted : public ToldFailure
{
public:
    const char *what() const noexcept override { return "action aborted"; }
};

// Aborts the running handler silently (the caller has told the user why).
[[noreturn]] void AbortAction();

// Runs a handler the user started; a failure is reported (see above). Answers
// whether it ran to its end.
bool RunAction(const std::function<void()> &handler);
bool RunAction(const QString &purpose, const std::function<void()> &handler);
// Runs work the user did not start (a timer's tick); a failure goes to the log.
bool RunBackground(const QString &purpose, const std::function<void()> &handler);

// Connects an action's trigger to a handler run through RunAction; the purpose
// is the action's caption.
void ConnectAction(QAction *action, QObject *context, std::function<void()> handler);

namespace detail {

template <typename Handler, typename Args, std::size_t... I>
constexpr bool takesLeading(std::index_sequence<I...>)
{
    return std::is_invocable_v<Handler &, std::tuple_element_t<I, Args>...>;
}

// Calls the handler with as many of the signal's leading arguments as it takes, as a slot gets them.
template <typename Handler, typename Args, std::size_t Count = std::tuple_size_v<Args>>
void callWithLeading(Handler &handler, const Args &args)
{
    if constexpr (takesLeading<Handler, Args>(std::make_index_sequence<Count>{})) {
        [&]<std::size_t... I>(std::index_sequence<I...>) {
            std::invoke(handler, std::get<I>(args)...);
        }(std::make_index_sequence<Count>{});
    } else {
        static_assert(Count > 0, "the handler takes none of the signal's arguments");
        callWithLeading<Handler, Args, Count - 1>(handler, args);
    }
}

} // namespace detail

// A slot that runs the handler through RunAction, for any signal a person
// sets off (a click, a double click, a pick, Enter in a box):
//   connect(button, &QPushButton::clicked, this, Guarded(this, &TFrmX::SaveClick));
//   connect(grid, &QAbstractItemView::doubleClicked, this, Guarded([this](const QModelIndex &i) { open(i); }));
// The handler takes the signal's leading arguments it wants, as a slot does.
template <typename Handler>
auto Guarded(Handler handler)
{
    return [handler = std::move(handler)](const auto &...args) mutable -> void {
        const auto values = std::forward_as_tuple(args...);
        RunAction([&] { detail::callWithLeading(handler, values); });
    };
}
template <typename Object, typename Method>
auto Guarded(Object *object, Method method)
{
    return Guarded(std::bind_front(method, object));
}

// What the user is doing now, in his words (for a failure's purpose).
QString CurrentActionPurpose();

// How the client logs the same operator in again while windows stay open
// (registered by the main window); true after a successful login.
void SetLogInAgain(std::function<bool()> logInAgain);
// After a failure of the lost connection inside a card or dialog: tells the
// failure and asks whether to log in again at once (the window keeps its
// typing for the next try). False, without a word, where that does not apply
// (another failure, no modal window, no main window to log in with).
bool OfferLogInAgain(const QString &failureText, const std::exception &error);

// Points the application's last guard at the client's failure path (the
// context does it while it lives); RemoveLastGuard undoes it.
void InstallLastGuard();
void RemoveLastGuard();

} // namespace zelkor::client
