#pragma once
// The card sweep's hands on a card, shared by the sweeps that fill a card as
// a person does: every editor the card binds filled by the keyboard or the
// mouse, a picker's row chosen, and what each list's card needs beyond its
// editors (the notes by list, the rules by card).

#include "pellardfixture.h"

#include "client/framework/forms/tzkrdatainfo.h"
#include "platform/data/fielddef.h"

#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>

class QAction;
class QDialog;

namespace cardsweep {

using zelkor::client::TZKRDataInfo;
using zelkor::data::FieldType;

// Chooses the picker dialog's first row (a tree's first leaf; a list's row
// ticked where it has a tick column) and presses 选择; notes the dialog's
// class in failures when it offered nothing.
void PickFirstRow(QDialog *dialog, QStringList &failures);
// What an editor shows, as text.
QString CardShownText(const QWidget *editor);

// One editor filled: what it must show and what its field must hold (invalid: not stored by the card).
struct Entry {
    QString kind;    // "picker" or the editor's class
    QString editor;  // object name
    QString field;   // empty for a picker edit bound to no field
    FieldType type = FieldType::Text;
    QString shown;
    QVariant stored;
};

// How the person opens a card from its list.
using Opener = std::function<void(QWidget *list)>;
// The list's own tool-bar action with that caption.
Opener Action(const QString &caption);
// A button of the list (on a page the person turns to first).
Opener Button(const char *name);
// A check box of the list ticked unless it is ticked already (a sweep may
// show the saved record more than once).
Opener Tick(const char *name);

// One list's card and what it needs beyond its editors.
struct SweptCard {
    QString name;
    QString list;             // the list window's class (upper case)
    Opener add, reopen;
    const char *grid;         // the list's grid that shows the saved record
    // Fields not compared, and why.
    QMap<QString, QString> notRoundTrip = {};
    // The item chosen in a field's drop-down where the last one would start more than a save.
    QMap<QString, QString> choose = {};
    // The table that stores the record where the card's dataset is named otherwise.
    const char *storedIn = nullptr;
    // What else the card needs before it saves, typed into editors it binds to no field.
    std::function<void(TZKRDataInfo *card)> typeTheRest = {};
    // What the person does on the list to see the saved record (none: the list shows it).
    Opener showSaved = {};
    // The button that saves (保存 unless the card names it otherwise).
    std::function<QAction *(TZKRDataInfo *card)> save = [](TZKRDataInfo *card) { return card->tbSave; };
    // Taken from the registry without a note: its 增加 may open no card.
    bool fromRegistry = false;
};

// What the cards need beyond their editors, by list; every other registered
// list whose 增加 opens a card is swept as it is.
const QList<SweptCard> &CardNotes();
// The notes of the list's card opened by its 增加 (null: the card needs none).
const SweptCard *NotesOfList(const QString &listClass);
// Tabbed windows whose 增加 opens no card or dialog (they have none, or it
// adds a row in place), by upper-case class: the sweeps of cards pass them over.
const QSet<QString> &ListsWhoseAddOpensNoWindow();
// Tabbed windows with no 查询 or 刷新 of their own (what they show is read by
// the window that opens them or by a panel inside them), by upper-case class.
const QSet<QString> &WindowsWithoutAReadOfTheirOwn();
// The cards to sweep: those of the notes, then one for every registered list
// the notes do not name, opened by its 增加 and reopened by its 修改 (a list
// whose 增加 opens no card is passed over when a sweep meets it).
QList<SweptCard> SweptCards();
// Fields the card's own rule sets whichever list opened it (field: why), by
// the card's class.
QMap<QString, QString> CardRules(const QWidget *card);

// One card filled, and what the sweep found out.
struct Sweep {
    QStringList failures;   // what a picker or the card could not do
    QList<Entry> entries;
    QStringList passedOver; // editor: reason
    int pickerDialogs = 0;
    bool cardSeen = false;
    bool reopened = false;
    int recordId = 0;
    QString table, key;
};


// Fills every editor the card binds and then its pickers (the modal handler
// answers each picker with PickFirstRow and counts it in pickerDialogs); the
// card is not saved.
void FillCard(TZKRDataInfo *card, const SweptCard &c, Sweep &sweep);

} // namespace cardsweep
