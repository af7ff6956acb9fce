#pragma once
// What a save carries for the road a refusal takes (the conflict dialog, a
// record saved as new, the words of a refusal): the window that saves, the
// names it declares for what it shows, and what it does with a refusal. The
// window gives it with each save (SaveTablesIn, dialogs/saveconflict.h):
// nothing of it is held for the process or looked for among the windows.

#include <QHash>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <QList>
#include <QStringList>

#include <functional>
#include <utility>

namespace zelkor::data {
class MemTable;
}

namespace zelkor::client {

// The names a window declares for its fields where no editor bound to the
// field names it (an editor's own caption is found by its binding). A
// binder that binds an editor to something other than a field of the
// table declares the caption as it binds it.
struct SaveCaptions {
    // field or bound name (any case) -> caption ("提醒间隔")
    QHash<QString, QString> fields;
    // A table of named values (one row per parameter): the field holding
    // each row's name; a conflict names the row's values by that name.
    QString fieldsNamedByRecord;
    // Records the window shows in editors of its own, by "<TABLE>_<key>":
    // their fields go by "<name>的<caption>" ("一级审核环节的环节名称").
    QHash<QString, QString> recordNames;
    // A table the window lists one row per line, each named by a value of
    // its own: that field ("DTVALUE"); a field of a row goes by "<value>的<caption>".
    QHash<const data::MemTable *, QString> rowsNamedBy;
    // Editors that show fields they are not bound to (the name of the
    // employee whose id the card keeps, a time written from an editor of the
    // card's own): such a field goes by the editor's caption.
    QList<std::pair<QPointer<QWidget>, QStringList>> shownIn;

    QString field(const QString &name) const { return fields.value(name.toUpper()); }
    void declare(const QString &name, const QString &caption) { fields.insert(name.toUpper(), caption); }
    void showsIn(QWidget *editor, const QStringList &names) { shownIn.append({editor, names}); }
};

// What the window does with a refusal the conflict road can put right.
struct RefusalPolicy {
    // The table whose records may be saved as new when another user deleted
    // them (a card in which adding is allowed); null: none.
    QPointer<data::MemTable> savesAsNew;
    // Run after the conflict dialog was answered, before the save goes out
    // again (values of the window that follow the ones chosen there).
    std::function<void()> afterAnswered;
};

struct SaveContext {
    explicit SaveContext(QWidget *savingWindow = nullptr) : window(savingWindow) {}

    QPointer<QWidget> window;  // the window that saves: asked over, its fields named as it shows them
    SaveCaptions captions;
    RefusalPolicy refusal;
    // Fields the window's saves stamp themselves (the time of the change):
    // never asked about, the window's stamp is what the save stores.
    QStringList stampedFields;

    bool stamps(const QString &field) const { return stampedFields.contains(field, Qt::CaseInsensitive); }
};

} // namespace zelkor::client
