#pragma once
// A person at a card, for the widget tests: the card opened from its list's
// 增加 (it runs modally), tool-bar buttons clicked, and a "…" button clicked,
// a row clicked in the picker dialog that opens and 选择 pressed.

#include <QString>
#include <QStringList>

#include <functional>

class QAbstractButton;
class QAction;
class QWidget;

namespace zelkor::client {
class TZKRDataInfo;
class TZKRDataList;
}

namespace zelkor::client::testing {

// The picker dialogs a "…" button opens.
enum class PickerDialog {
    Tree,      // departments and classification kinds (TFrmFindTree)
    Employee,  // one employee (TFrmFindUserInfo)
};

// Clicks the button and, in the picker dialog it opens, clicks the row that
// shows name and presses 选择. False, with a test failure that says why, when
// the button cannot be clicked, no such dialog showed or it had no such row.
bool PickRow(QAbstractButton *button, PickerDialog dialog, const QString &name);

// Clicks the button on the tool bar that shows the action.
void ClickAction(QAction *action);

// Focuses the editor of the form with that object name and types the
// (Latin) text into it key by key.
void TypeKeys(QWidget *form, const char *editor, const QString &text);
// Opens the drop-down of the combo editor of the form with that object name
// and clicks its item that shows text.
void ChooseItem(QWidget *form, const char *editor, const QString &text);

// Clicks the list's 增加, hands the card it opens to steps and then closes
// the card, answering Yes when it asks. Answers the texts of the message
// boxes shown meanwhile (each is accepted).
QStringList AddThroughList(TZKRDataList *list, const std::function<void(TZKRDataInfo *card)> &steps);

// A picker edit of a card and the rows a person chooses in its picker.
struct CardPick {
    const char *edit;    // the edit's object name
    const char *button;  // its "…" button's
    PickerDialog dialog;
    QString first;       // chosen on the new record
    QString second;      // chosen on the record once saved
    bool searches = false;  // the edit's text is what the picker searches: it is emptied first
};

// A card with pickers and the list that adds its records.
struct PickerCard {
    const char *name;
    std::function<TZKRDataList *()> list;
    // Types what else the card needs to be saved.
    std::function<void(TZKRDataInfo *card)> typeTheRest;
    QList<CardPick> picks;
    // A read of the picked fields of the saved record (%1: its id) and what
    // it answers, as texts, after the first and the second picks.
    QString stored;
    QStringList storedFirst, storedSecond;
};

// Opens the card from its list's 增加, types the rest, picks each edit's
// first row (the edit shows it at once), saves, picks the second rows on
// the saved record, saves again and compares what is stored each time.
void CheckPickerCard(const PickerCard &card);

} // namespace zelkor::client::testing
