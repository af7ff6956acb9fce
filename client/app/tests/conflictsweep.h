#pragma once
// The harness of the two-operator sweep over the client's windows: the
// person's hands on a window's editors, the values an editor of each kind
// can take, the conflict dialog read as a person reads it, and the passes
// that run while a second operator's session changes the same record.
//
// A pass opens nothing itself: the sweep opens the record's window from its
// list and hands it to RunPass as an OpenWindow. Everything that goes wrong
// is collected by window, editor, field and pass (Failures()), so that one
// run tells every gap.

#include "pellardfixture.h"

#include "client/framework/testing/secondsession.h"
#include "platform/data/fielddef.h"

#include <QMap>
#include <QModelIndex>
#include <QStringList>
#include <QVariantMap>

#include <functional>
#include <optional>

class QAbstractButton;
class QAbstractItemView;
class QDialog;
class QLineEdit;

namespace zelkor::data {
class MemTable;
class Schema;
}

namespace conflictsweep {

using zelkor::client::testing::SecondSession;
using zelkor::client::testing::ToldUser;

// ---------------------------------------------------------------- the person's hands

// Brings every tab page that holds the widget to the front, as clicking its tab does.
void BringToFront(QWidget *widget);
void Click(QAbstractItemView *view, const QModelIndex &index, QPoint at = {});
void Click(QAbstractButton *button);
// Replaces the editor's text as a person does: Ctrl+A, Delete, then the
// Chinese part through the input method and the rest key by key.
void TypeInto(QWidget *editor, const QString &chinese, const QString &keys);
// The rows a picker dialog offers: its list of records, else its tree; null when it offers none.
QAbstractItemView *OfferedRows(QDialog *dialog);
// The editor of the grid's open cell; null when no cell is open.
QWidget *CellEditor(QAbstractItemView *grid);
// Chooses the picker dialog's row at index (a tree's leaf; -1 the last) and
// presses 选择; answers how many rows it offered (0: none, and it was closed).
int PickRowAt(QDialog *dialog, int index);

// ---------------------------------------------------------------- editors and values

enum class Kind { Text, Memo, RichText, Date, Number, Combo, Picker, GridCell };
QString KindName(Kind kind);

// A picker's rows as far as they were picked: the fields a pick fills and, per row, what it filled.
struct PickerRows {
    int offered = 0;
    QStringList fields;
    QMap<int, QVariantMap> values;  // row: the window's row after picking it
    QMap<int, QString> shown;
};

// One editor the passes run on: its kind, object name (a grid's, for a cell)
// and the field it shows (empty: a picker edit bound to none).
struct SweptEditor {
    Kind kind = Kind::Text;
    QString name, field;
    PickerRows rows;
    // A grid cell: the record's cell in the grid's model.
    std::function<QModelIndex(QAbstractItemView *grid)> cell = {};
};

// One value an editor can be given: how a person enters it, what the editor
// shows then and what its fields then hold.
struct Candidate {
    QString chinese, keys;  // typed: through the input method, then key by key
    int item = -1;          // a drop-down's item, a picker's row
    QString shown;
    QVariantMap stored;     // field: value (a rich text's: its text); empty for a picker row not picked yet
};

// The kind of a bound editor of that field; nothing (and why) for one no pass changes.
std::optional<Kind> KindOf(QWidget *editor, const zelkor::data::FieldDef &field, QString *why);
// What an editor shows, as text (a grid cell's: its text).
QString ShownText(QWidget *editor, const SweptEditor &swept = {});
bool EditorReadOnly(const QWidget *editor);
// The text a stored rich-text document holds, and a document of a text.
QString DocumentText(const QVariant &stored);
QByteArray DocumentOf(const QString &text);
// Equality of a value entered and a value stored, as the database gives it back.
bool SameStored(Kind kind, const QVariant &want, const QVariant &got);
// The values an editor of the kind can take, the record's first value first.
QList<Candidate> CandidatesOf(QWidget *editor, const SweptEditor &swept, const zelkor::data::FieldDef &field);

// ---------------------------------------------------------------- windows and records

enum class Pass { OtherField, KeepStored, KeepYours, Cancel };
QString PassName(Pass pass);
inline constexpr Pass kPasses[] = {Pass::OtherField, Pass::KeepStored, Pass::KeepYours, Pass::Cancel};

// A window open on the record, as the passes see it: a card or an editing dialog.
struct OpenWindow {
    QWidget *window = nullptr;
    // The table whose current row the window edits (null: only its editors hold what is typed).
    zelkor::data::MemTable *table = nullptr;
    std::function<void()> save;     // presses 保存
    std::function<bool()> unsaved;  // the window holds typing not stored
    QList<std::pair<QLineEdit *, QAbstractButton *>> pickers;
};

// The record one window's sweep works on, and what the sweep found out.
struct RecordSweep {
    QString name;         // the window as the failures name it ("客户")
    QString windowClass;
    QString dataset;      // what the other session writes through; empty: a statement on the table
    // Takes the dataset's definition from the server's schema: where it stores, how it is read.
    bool UseDataset(const zelkor::data::Schema &schema, const QString &name);
    QString table;        // where the record is stored
    QVariantMap key;      // its key fields and values
    SecondSession::Reading reading = SecondSession::Reading::ByKey;  // how the other session reads the dataset
    QVariantMap params;   // the dataset's parameters, as the window reads the record
    QString home;         // the client's, whose error log says why a save failed
    zelkor::data::FieldList columns;  // the table's, for windows that edit no table of their own
    QStringList notSwept; // fields no pass changes (a rule of the window fills them, or the card's notes keep them)
    QList<SweptEditor> editors;    // one per kind
    QList<SweptEditor> witnesses;  // editors whose field the other session may change in pass A
    QMap<QString, PickerRows> pickers;
    QStringList windowOwn;         // columns the window's save writes of its own
    QStringList passedOver;
};

// Everything that went wrong, by window, editor, field and pass.
QStringList &Failures();

// Drives one window's passes, and answers the modal windows that come up meanwhile.
class PassDriver
{
public:
    PassDriver(SecondSession &other, RecordSweep &sweep) : m_other(other), m_sweep(sweep) {}

    // The handler of every modal window while the sweep runs: the window under
    // sweep goes to the window step, then closes. Pickers and the conflict
    // dialog are answered by the step that opens them; any other window is
    // unexpected, told as a failure and closed.
    void OnModal(QDialog *dialog);
    std::function<bool(QDialog *)> isWindow;
    std::function<void(QDialog *)> windowStep;
    std::function<void(QDialog *)> closeWindow;
    ToldUser *told = nullptr;

    // The window's row as it holds it now (the stored row overlaid with its editors when it has no table).
    QVariantMap RowOf(const OpenWindow &window);
    // Picks the picker edit's row and notes what the pick filled in.
    bool LearnPick(const OpenWindow &window, QLineEdit *edit, int row);
    // Gives the editor the value as a person does; false when it does not show it then.
    bool Enter(const OpenWindow &window, QWidget *editor, const SweptEditor &swept, const Candidate &value);
    // Notes an editor the window offers: one per kind is swept, and the others may be changed in pass A.
    void Offer(const OpenWindow &window, QWidget *editor, const QString &field, const zelkor::data::FieldDef &def);
    // A grid cell: swept, or only changed by the other session in pass A.
    void OfferCell(const SweptEditor &cell, bool swept);
    void RunPass(const OpenWindow &window, const SweptEditor &swept, Pass pass);
    QVariantMap StoredRow() { return m_other.StoredRow(m_sweep.table, m_sweep.key); }

private:
    struct Plan;
    void fail(const SweptEditor &editor, Pass pass, const QString &what);
    std::optional<Plan> plan(const OpenWindow &window, QWidget *editor, const SweptEditor &swept, Pass pass);
    zelkor::data::FieldDef fieldDef(const OpenWindow &window, const QString &field) const;
    bool otherSessionWrites(Kind kind, const QVariantMap &values, QString *why);
    QStringList pressSave(const OpenWindow &window, const std::function<void(QDialog *)> &conflict, int *conflicts);
    // Runs run; meanwhile answers each modal window that matches when it comes
    // up (a window kept for the whole run may come again). Answers how many came.
    int answerDuring(const std::function<bool(QDialog *)> &matches, const std::function<void(QDialog *)> &answer,
                     const std::function<void()> &run);
    void answerConflict(QDialog *dialog, const OpenWindow &window, const SweptEditor &swept, const Plan &plan, Pass pass);
    void checkConflictRow(QDialog *dialog, const OpenWindow &window, const SweptEditor &swept, const Plan &plan, Pass pass);
    // toldNote: what the person was told, for the failures of pass A.
    void checkStored(const SweptEditor &swept, const Plan &plan, Pass pass, const QVariantMap &before,
                     const QStringList &personChanged, const QString &toldNote);
    void checkShown(const OpenWindow &window, QWidget *editor, const SweptEditor &swept, const Plan &plan, Pass pass);

    SecondSession &m_other;
    RecordSweep &m_sweep;
    bool m_answering = false;
};

} // namespace conflictsweep
