#pragma once
// A press: one person's button press or menu choice as the action guard
// (actionguard.h) runs it, the first time and again after a lost connection
// and a login (logagain.h). The press is one object: its question state
// (whether the question to log in again was put in it, its answer, whether it
// is quiet about the lost connection), whether a window it opened wrote, and
// what it chose, kept under typed keys for its run again.
//
// The guard opens a press for a handler the person started and holds it on its
// stack while the handler runs; a handler that runs another through the guard
// in the same press (a save that runs a read) joins it as a further run. A
// modal window a press opened runs its own event loop: what is pressed there
// is a press of its own, on top of the first, with its own choices and its own
// question. A press remembers the event loop it runs in, so that a handler a
// modal window runs outside the guard finds no press of its own (it is not
// the press that opened the window). How the person answered a window the
// press opened (a picker) is one of its choices: its run again takes the
// answer and does not show the window a second time (ShowOncePerPress).

#include <QList>
#include <QString>

#include <any>
#include <functional>
#include <map>
#include <optional>
#include <type_traits>
#include <utility>

namespace zelkor::client {

// The key of one choice a press keeps, declared once at namespace scope next
// to the code that keeps it; it holds values of T alone:
//   const ChoiceKey<QVariantList> kChosenKeys{"删除.记录"};
//   const QVariantList keys = KeptChoice(kChosenKeys, chosen);
// Two keys are two choices even under one name: a key is known by itself,
// its name only says what it is.
template <typename T>
class ChoiceKey
{
public:
    explicit constexpr ChoiceKey(const char *name) : m_name(name) {}
    ChoiceKey(const ChoiceKey &) = delete;
    ChoiceKey &operator=(const ChoiceKey &) = delete;

    constexpr const char *Name() const { return m_name; }

private:
    const char *m_name;
};

// One run of a handler through the guard inside a press; a run again after a
// login is the same run once more.
struct PressRun {
    bool user = false;               // the person started it (only his runs ask)
    bool metLostConnection = false;  // met the lost connection (asked, or would have)
    bool asked = false;              // the question was put while it ran
    bool runAgain = false;           // 是, and the login succeeded: the handler runs once more
    bool again = false;              // the handler runs once more now
    int windowsBefore = 0;           // the windows the press had opened when the run began
    // What this run left that its run again makes anew, latest first.
    QList<std::function<void()>> undoBeforeRunAgain;
};

class Press
{
public:
    Press() = default;
    Press(const Press &) = delete;
    Press &operator=(const Press &) = delete;

    // The press of the handler running now: the one on top of the guard's
    // stack when it runs in this event loop; null outside every press (a
    // handler a modal window runs outside the guard, a timer).
    static Press *Running();
    // The presses whose modal windows run the code running now (of an earlier
    // event loop), first pressed first.
    static QList<Press *> Earlier();

    // The runs of the handlers it runs now: the first, the innermost.
    PressRun *FirstRun() const { return m_runs.isEmpty() ? nullptr : m_runs.first(); }
    PressRun *CurrentRun() const { return m_runs.isEmpty() ? nullptr : m_runs.last(); }
    // The person started it.
    bool User() const { return FirstRun() && FirstRun()->user; }

    // The question to log in again was put in this press (by any of its runs),
    // or a window it opened wrote, so that a run again would not open that
    // window over what it wrote: it asks no more.
    bool AsksNoMore() const;
    // The question is put now: every run of the press counts it as its own.
    void MarkAsked();
    // The lost connection was met by the press (a failure its handler kept to
    // itself asks when the run ends).
    void NoteLostConnection();
    // One of its runs runs again now.
    bool RunningAgain() const;
    // While quiet, the lost connection met by the press asks nothing and is not noted.
    bool Quiet() const { return m_quiet > 0; }
    // A window this press opened sent writes of its own.
    void NoteWindowWrote() { m_windowWrote = true; }
    // The run runs once more from its start: the windows it opens count from
    // where they counted when it began, so that each finds its answer again.
    void StartAgain(PressRun &run);
    // The part under which the next window the press opens keeps its answer:
    // its place among the windows the press opened.
    QString NextWindow() { return QString::number(m_windowsOpened++); }

    // KeptChoice and ChosenBefore (below) for this press; part tells apart the
    // choices one key makes per field.
    template <typename T>
    T Keep(const ChoiceKey<T> &key, const QString &part, T now)
    {
        if (!FirstRun())
            return now;
        const Slot slot {&key, part};
        if (RunningAgain()) {
            if (const auto found = m_kept.find(slot); found != m_kept.end())
                return std::any_cast<T>(found->second);
        }
        m_kept.insert_or_assign(slot, std::any(now));
        return now;
    }
    // Keeps now under key and part whether or not the press runs again (a
    // choice the run again had to make anew, its first one being gone).
    template <typename T>
    void KeepAnew(const ChoiceKey<T> &key, const QString &part, T now)
    {
        if (FirstRun())
            m_kept.insert_or_assign(Slot {&key, part}, std::any(std::move(now)));
    }
    template <typename T>
    std::optional<T> Chosen(const ChoiceKey<T> &key, const QString &part) const
    {
        if (!FirstRun() || !RunningAgain())
            return std::nullopt;
        const auto found = m_kept.find(Slot {&key, part});
        if (found == m_kept.end())
            return std::nullopt;
        return std::any_cast<T>(found->second);
    }

private:
    friend class PressScope;
    friend class PressRunScope;
    friend class QuietAboutLostConnection;  // logagain.h

    using Slot = std::pair<const void *, QString>;

    int m_loop = 0;  // the event loop it runs in
    QList<PressRun *> m_runs;
    int m_quiet = 0;
    bool m_windowWrote = false;
    int m_windowsOpened = 0;
    std::map<Slot, std::any> m_kept;
};

// The guard's hold on the press of the running event loop: joins the press
// open in it, or opens one and puts it on the guard's stack for its lifetime.
class PressScope
{
public:
    PressScope();
    ~PressScope();
    PressScope(const PressScope &) = delete;
    PressScope &operator=(const PressScope &) = delete;

    Press &press() const { return *m_press; }

private:
    std::optional<Press> m_own;
    Press *m_press = nullptr;
};

// Puts a run on its press for the run's lifetime; the first run starts the
// press afresh (nothing chosen, nothing written).
class PressRunScope
{
public:
    PressRunScope(Press &press, PressRun *run);
    ~PressRunScope();
    PressRunScope(const PressRunScope &) = delete;
    PressRunScope &operator=(const PressRunScope &) = delete;

private:
    Press &m_press;
};

// What the running press chose, bound for its run again: the first run keeps
// now under key, a run again after the login gets that value back whatever
// the windows show by then (the keys of the rows to delete, a typed opinion).
// Outside a press: now. The key takes values of its own type alone.
template <typename T>
T KeptChoice(const ChoiceKey<T> &key, std::type_identity_t<T> now)
{
    Press *press = Press::Running();
    return press ? press->Keep(key, QString(), std::move(now)) : now;
}
// The same for one choice of a kind that a window makes per field (the row
// chosen in the table keyed by part).
template <typename T>
T KeptChoice(const ChoiceKey<T> &key, const QString &part, std::type_identity_t<T> now)
{
    Press *press = Press::Running();
    return press ? press->Keep(key, part, std::move(now)) : now;
}
// What the first run of the running press kept under key, when the press runs
// again now; none otherwise (the first run asks the person for it).
template <typename T>
std::optional<T> ChosenBefore(const ChoiceKey<T> &key)
{
    const Press *press = Press::Running();
    return press ? press->Chosen(key, QString()) : std::nullopt;
}

// How a person answered a window a press opened: the window's result (as
// QDialog::exec gives it) and what was chosen in it (none: closed without
// a choice, 取消).
template <typename T>
struct WindowAnswer {
    int result = 0;
    std::optional<T> chosen;
};

// A window the running press opens for the person to answer (a picker: 选择
// on a chosen row, or 取消) opens once per press. The first run shows it
// (show() runs it and gives its result) and keeps the answer (answer() reads
// what was chosen once it closed, none for a result without a choice). A run
// again after a login does not show it: take() puts the chosen back into the
// window and the answer's result is given; when take() finds the chosen gone
// (false), the window shows again and its new answer is kept. Each window
// the press opens keeps its answer by its place among them, so that the run
// again, opening them in the same order, finds each its own. Outside a press
// the window just shows.
template <typename T>
int ShowOncePerPress(const ChoiceKey<WindowAnswer<T>> &key, const std::function<int()> &show,
                     const std::function<std::optional<T>(int result)> &answer,
                     const std::function<bool(const T &chosen)> &take)
{
    Press *press = Press::Running();
    if (!press || !press->FirstRun())
        return show();
    const QString place = press->NextWindow();
    if (const std::optional<WindowAnswer<T>> before = press->Chosen(key, place)) {
        if (!before->chosen || take(*before->chosen))
            return before->result;
    }
    const int result = show();
    press->KeepAnew(key, place, WindowAnswer<T> {result, answer(result)});
    return result;
}

} // namespace zelkor::client
