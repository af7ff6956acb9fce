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
// into it. A refused action (ActionAborted, already told) ends silently.
//
// The lost connection or session has one road for every window (lists, cards,
// dialogs, the panel): the first failure of it in an action asks, in one box,
// whether to log in again as the same operator (OfferLogInAgain); 是 logs in
// (the login dialog, modal over whatever is open, so a modal dialog can log
// in too), every window keeps its typing, and the action runs once more from
// its start: 查询 queries, 保存 saves. 否 leaves every window as it is; the
// action asks no second time. A handler that catches its failure itself
// (answering false, showing its own words) hands it to OfferLogInAgain, or
// reports it through ReportFailure, which does; the guard re-runs the handler
// after it returned.
//
// Timers and other work the user did not start run through RunBackground:
// failures go to the log only, and nothing asks.
//
// Behind both, the application object (common/guardedapplication.h) catches
// what still escapes any handler; InstallLastGuard points it at the error log
// and tells the user once.

#include "client/framework/data/failurereport.h"
#include "client/framework/data/logagain.h"

#include <QObject>
#include <QString>

#include <exception>
#include <functional>
#include <tuple>
#include <type_traits>
#include <utility>

class QAction;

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

// After a failure: when it is the lost connection or session, the road back
// of logagain.h (OfferLogInAgain()); true when the failure took it.
bool OfferLogInAgain(const std::exception &error);
// For a handler that read from the server through a helper that keeps its
// failure to itself, before checks and boxes of its own that mean nothing
// without the server: when the running action met the lost connection, asks
// (unless asked already) and stops the action silently; 是 runs it again.
void StopIfLostConnection();

// Points the application's last guard at the client's failure path (the
// context does it while it lives); RemoveLastGuard undoes it.
void InstallLastGuard();
void RemoveLastGuard();

} // namespace zelkor::client
