// Saves another user got in the way of: the conflict dialog, a deleted
// record saved as new, and the words of every refusal in the window's terms.
#include "client/framework/dialogs/saveconflict.h"

#include "client/framework/controls/buttonrow.h"
#include "client/framework/data/actionguard.h"
#include "client/framework/data/failurereport.h"
#include "client/framework/data/saverefusal.h"
#include "client/framework/grid/gridhelpers.h"
#include "client/framework/layout/fieldcaptions.h"
#include "client/framework/layout/inputrefusals.h"
#include "common/messagebox.h"
#include "platform/data/memtable.h"
#include "platform/data/memtablemodel.h"
#include "platform/data/rowcodec.h"
#include "platform/widgets/richtextcodec.h"

#include <QAbstractItemView>
#include <QAbstractProxyModel>
#include <QApplication>
#include <QBoxLayout>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QHash>
#include <QHeaderView>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollBar>
#include <QStackedWidget>
#include <QStyle>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextEdit>
#include <QVBoxLayout>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <optional>

namespace zelkor::client {

namespace {

const char kSaveAsNewProperty[] = "SaveAsNewTable";
// A window's own captions of fields (a QVariantMap of field -> caption), and
// the field whose value names each row's other fields in a conflict (a table
// of named values, such as the system parameters).
const char kFieldCaptionsProperty[] = "FieldCaptions";
const char kFieldsNamedByRecordProperty[] = "FieldsNamedByRecord";
// The names a window gives records it shows in editors of its own, by table
// and key ("FLOWPHASE_7" -> "一级审核环节"): their fields go by "<name>的<caption>".
const char kRecordNamesProperty[] = "RecordNames";
// The field whose value names each row of a table a window lists one row per
// line ("DTVALUE": 主管): its fields go by "<value>的<caption>".
const char kRecordNamedByProperty[] = "RecordNamedBy";

// The memory table a view shows, through its proxies.
const data::MemTable *tableOfView(const QAbstractItemView *view)
{
    const QAbstractItemModel *model = view->model();
    while (auto *proxy = qobject_cast<const QAbstractProxyModel *>(model))
        model = proxy->sourceModel();
    const auto *tableModel = qobject_cast<const data::MemTableModel *>(model);
    return tableModel ? tableModel->table() : nullptr;
}

// The grid that shows the table, in any window.
QAbstractItemView *viewOf(const QObject *table)
{
    if (!table)
        return nullptr;
    for (QWidget *top : QApplication::topLevelWidgets()) {
        for (QAbstractItemView *view : top->findChildren<QAbstractItemView *>()) {
            if (tableOfView(view) == table)
                return view;
        }
    }
    return nullptr;
}

// The window a save runs in: the modal card or dialog, else the window that
// owns the table (a card's tables are its children) or shows it in a grid,
// else the active window.
QWidget *savingWindow(const QObject *table = nullptr)
{
    if (QWidget *modal = QApplication::activeModalWidget())
        return modal;
    for (const QObject *o = table; o; o = o->parent()) {
        if (const auto *widget = qobject_cast<const QWidget *>(o))
            return widget->window();
    }
    if (QAbstractItemView *view = viewOf(table))
        return view->window();
    // A corner notice that slid in last is no window to ask in: it goes away by itself.
    QWidget *active = QApplication::activeWindow();
    return active && !active->windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus) ? active : nullptr;
}

// Runs the conflict dialog over window: the stored value chosen per line, or
// nothing when the user cancelled (or the window went away meanwhile).
std::optional<QList<bool>> askConflicts(QWidget *window, const QString &noun, const QList<ConflictField> &lines)
{
    const QPointer<TFrmSaveConflict> dialog = new TFrmSaveConflict(window, noun, lines);
    const bool saved = dialog->exec() == QDialog::Accepted;
    if (!dialog)
        return std::nullopt;
    const QList<bool> chosen = dialog->StoredChosen();
    delete dialog.data();
    return saved ? std::optional<QList<bool>>(chosen) : std::nullopt;
}

// The editors that show a field: bound ones (DataField) and the rich-text
// editors of documents a card keeps in a field (DocumentField).
QList<QWidget *> fieldEditors(QWidget *window, const QString &field)
{
    QList<QWidget *> editors;
    if (!window)
        return editors;
    for (QWidget *w : window->findChildren<QWidget *>()) {
        for (const char *name : {"DataField", "DocumentField"}) {
            if (w->property(name).toString().compare(field, Qt::CaseInsensitive) == 0)
                editors.append(w);
        }
        if (w->property("PickedFields").toStringList().contains(field, Qt::CaseInsensitive) && !editors.contains(w))
            editors.append(w);
    }
    return editors;
}

// The fields a picker edit of the window filled together with field (the
// name it shows beside the code it stores).
QStringList pickedWith(QWidget *window, const QString &field)
{
    for (QWidget *editor : fieldEditors(window, field)) {
        const QStringList picked = editor->property("PickedFields").toStringList();
        if (picked.contains(field, Qt::CaseInsensitive))
            return picked;
    }
    return {};
}

QString captionOfEditor(QWidget *window, QWidget *editor)
{
    // The caption beside it, as the editor's own refusals name it; a bare
    // field name is no caption the user reads.
    const QString caption = EditorCaption(editor);
    if (!caption.isEmpty() && caption.compare(editor->property("DataField").toString(), Qt::CaseInsensitive) != 0)
        return caption;
    if (const QString document = editor->property("DocumentCaption").toString(); !document.isEmpty())
        return document;
    // The label that heads it in a column ("研发回复" over its document), or,
    // for an editor that fills a page of its own, the page's title: climbing
    // only while each step is the one widget of its parent.
    const auto onlyWidgetOfParent = [](QWidget *w) {
        int widgets = 0;
        for (QObject *child : w->parentWidget()->children()) {
            if (auto *sibling = qobject_cast<QWidget *>(child); sibling && !sibling->isWindow())
                ++widgets;
        }
        return widgets == 1;
    };
    for (QWidget *w = editor; w && w != window && w->parentWidget(); w = w->parentWidget()) {
        auto *stack = qobject_cast<QStackedWidget *>(w->parentWidget());
        if (auto *tabs = stack ? qobject_cast<QTabWidget *>(stack->parentWidget()) : nullptr)
            return CaptionWords(tabs->tabText(tabs->indexOf(w)));
        if (auto *column = qobject_cast<QBoxLayout *>(w->parentWidget()->layout());
            column && column->direction() == QBoxLayout::TopToBottom) {
            const int at = column->indexOf(w);
            auto *label = at > 0 ? qobject_cast<QLabel *>(column->itemAt(at - 1)->widget()) : nullptr;
            if (label && !CaptionWords(label->text()).isEmpty())
                return CaptionWords(label->text());
        }
        if (!onlyWidgetOfParent(w))
            break;
    }
    return editor->property("DocumentField").isValid() ? QStringLiteral("正文内容") : QString();
}

QString captionOfColumn(QWidget *window, const QString &field)
{
    // The grids that show a table of the save come first: other grids may show the field under other captions.
    QList<QAbstractItemView *> views = window->findChildren<QAbstractItemView *>();
    std::stable_partition(views.begin(), views.end(), [](const QAbstractItemView *view) {
        return view->isVisible() && tableOfView(view);
    });
    for (QAbstractItemView *view : std::as_const(views)) {
        const QAbstractItemModel *model = view->model();
        if (!model)
            continue;
        for (int column = 0; column < model->columnCount(); ++column) {
            if (GridColumnFieldName(model, column).compare(field, Qt::CaseInsensitive) == 0)
                return CaptionWords(model->headerData(column, Qt::Horizontal).toString());
        }
    }
    return QString();
}

// A stored rich-text document or long text as plain text.
QString documentText(const QByteArray &bytes)
{
    const widgets::DecodedRichText decoded = widgets::DecodeRichText(bytes);
    switch (decoded.kind) {
    case widgets::StoredTextKind::Empty: return QString();
    case widgets::StoredTextKind::Document: return QTextDocumentFragment::fromHtml(decoded.content.html).toPlainText();
    case widgets::StoredTextKind::PlainText: return decoded.plainText;
    case widgets::StoredTextKind::Unreadable: break;
    }
    return QStringLiteral("（无法显示的内容）");
}

// A value as the window shows it: a combo's text for its value, 是/否 for a
// tick box, a document's plain text, dates as the user types them.
QString conflictValueText(QWidget *window, const data::FieldDef &field, const QVariant &value)
{
    if (data::isNullValue(value))
        return QStringLiteral("（空）");
    if (const auto *form = qobject_cast<const TZKRForm *>(window)) {
        if (const QString shown = form->ShownValue(field.name, value); !shown.isEmpty())
            return shown;
    }
    for (QWidget *editor : fieldEditors(window, field.name)) {
        if (auto *combo = qobject_cast<QComboBox *>(editor); combo && combo->property("ValueTexts").toBool()) {
            for (int i = 0; i < combo->count(); ++i) {
                if (data::sameValue(data::convertToFieldType(combo->itemData(i), field.type), value))
                    return combo->itemText(i);
            }
        }
        if (qobject_cast<QCheckBox *>(editor) && editor->property("CheckedValue").isValid()) {
            const QVariant ticked = data::convertToFieldType(editor->property("CheckedValue"), field.type);
            return data::sameValue(ticked, value) ? QStringLiteral("是") : QStringLiteral("否");
        }
    }
    switch (field.type) {
    case data::FieldType::Blob: return documentText(value.toByteArray());
    case data::FieldType::Boolean: return value.toBool() ? QStringLiteral("是") : QStringLiteral("否");
    case data::FieldType::Date: return value.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    case data::FieldType::Time: return value.toTime().toString(QStringLiteral("H:mm:ss"));
    case data::FieldType::DateTime: {
        const QDateTime at = value.toDateTime();
        return at.time() == QTime(0, 0) ? at.date().toString(QStringLiteral("yyyy-MM-dd"))
                                        : at.toString(QStringLiteral("yyyy-MM-dd H:mm:ss"));
    }
    default: break;
    }
    return value.toString();
}

// Two versions of a text or document that read alike but are not the same
// value (the formatting alone changed, blanks at the end): each of 您的输入
// and 当前存储值 that reads like another version it differs from says so.
void markFormatOnly(ConflictField &line, data::FieldType type, const QVariant &yours, const QVariant &stored,
                    const QVariant &original)
{
    if (type != data::FieldType::Blob && type != data::FieldType::Memo && type != data::FieldType::Text)
        return;
    const auto looksAlike = [](const QString &a, const QVariant &va, const QString &b, const QVariant &vb) {
        return a == b && !data::sameValue(va, vb);
    };
    const QString mark = QStringLiteral("（格式不同）");
    const bool yoursMarked = looksAlike(line.yours, yours, line.original, original)
        || looksAlike(line.yours, yours, line.stored, stored);
    const bool storedMarked = looksAlike(line.stored, stored, line.original, original)
        || looksAlike(line.stored, stored, line.yours, yours);
    if (yoursMarked)
        line.yours += mark;
    if (storedMarked)
        line.stored += mark;
}

data::MemTable *refusedTable(const QList<data::MemTable *> &sent, const RefusalFacts &refusal)
{
    for (data::MemTable *table : sent) {
        if (table->logicalName().compare(refusal.dataset(), Qt::CaseInsensitive) == 0
            && table->pendingChange(refusal.change()))
            return table;
    }
    return nullptr;
}

bool mayBeSavedAsNew(data::MemTable *table)
{
    QWidget *window = savingWindow(table);
    const QPointer<QObject> allowed = window ? window->property(kSaveAsNewProperty).value<QObject *>() : nullptr;
    return allowed == table;
}

bool offerSaveAsNew(data::MemTable *table, quint32 change)
{
    if (!mayBeSavedAsNew(table))
        return false;
    if (!ShowQuestion(QStringLiteral("该记录已被他人删除，是否将当前内容另存为一条新记录？")))
        throw ToldFailure();
    return table->turnIntoInsert(change);
}

// ---------------------------------------------------------------- the whole record

// One pending change of a save and what is stored of its row now (none: the row is gone).
struct PendingRecord {
    data::MemTable *table = nullptr;
    data::FieldList fields;
    data::DeltaChange change;
    std::optional<data::Row> stored;
    bool detail = false;
};

// One line of the dialog: a field of a record both sides changed, or a
// detail row as a whole (the other deleted a row this save changes, or
// changed a row this save deletes).
struct AskedLine {
    int record = -1;
    int field = -1;  // -1: the row as a whole
};

QString joinedKey(const data::FieldList &fields, const data::Row &row)
{
    QStringList parts;
    for (int i = 0; i < fields.size(); ++i) {
        if (fields[i].has(data::FieldKey))
            parts.append(row.value(i).toString());
    }
    return parts.join(QLatin1Char('_')).replace(QLatin1Char('-'), QLatin1Char('n'));
}

// The grid of the window that shows the table, and what the window calls it
// ("疑难问题"): its GridCaption, else the words beside it.
QAbstractItemView *viewIn(QWidget *window, const QObject *table)
{
    if (!window)
        return nullptr;
    for (QAbstractItemView *view : window->findChildren<QAbstractItemView *>()) {
        if (tableOfView(view) == table)
            return view;
    }
    return nullptr;
}

QString gridCaption(QWidget *window, const data::MemTable *table)
{
    QAbstractItemView *view = viewIn(window, table);
    if (!view)
        return QStringLiteral("明细");
    if (const QString own = CaptionWords(view->property("GridCaption").toString()); !own.isEmpty())
        return own;
    const QString beside = EditorCaption(view);
    return beside.isEmpty() ? QStringLiteral("明细") : beside;
}

// The caption of a detail row's field: its column in the row's grid, else an
// editor of the window that shows it (an editor under the grid).
QString detailFieldCaption(QWidget *window, const data::MemTable *table, const QString &field)
{
    if (QAbstractItemView *view = viewIn(window, table); view && view->model()) {
        const QAbstractItemModel *model = view->model();
        auto *grid = qobject_cast<QTableView *>(view);
        for (int column = 0; column < model->columnCount(); ++column) {
            if (grid && grid->isColumnHidden(column))
                continue;  // a column the grid does not show names nothing the user sees
            if (GridColumnFieldName(model, column).compare(field, Qt::CaseInsensitive) != 0)
                continue;
            const QString caption = CaptionWords(model->headerData(column, Qt::Horizontal).toString());
            if (!caption.isEmpty() && caption.compare(field, Qt::CaseInsensitive) != 0)
                return caption;
        }
    }
    const QString caption = FieldCaptionIn(window, field);
    return caption.isEmpty() ? field : caption;
}

// A detail row as the window names it: its grid and the first value the grid shows of it
// ("疑难问题「网络不稳定」"); keys and empty cells are passed over.
QString rowName(QWidget *window, const PendingRecord &record, const data::Row &row)
{
    QString first;
    if (QAbstractItemView *view = viewIn(window, record.table); view && view->model()) {
        const QAbstractItemModel *model = view->model();
        auto *table = qobject_cast<QTableView *>(view);
        for (int column = 0; column < model->columnCount() && first.isEmpty(); ++column) {
            const int visual = table ? table->horizontalHeader()->logicalIndex(column) : column;
            if (table && table->isColumnHidden(visual))
                continue;
            const int i = data::fieldIndex(record.fields, GridColumnFieldName(model, visual));
            if (i < 0 || record.fields[i].has(data::FieldKey) || record.fields[i].has(data::FieldGenerated)
                || data::isNullValue(row.value(i)) || row.value(i).toString().trimmed().isEmpty())
                continue;
            first = conflictValueText(nullptr, record.fields[i], row.value(i)).simplified();
        }
    }
    if (first.size() > 20)
        first = first.left(20) + QStringLiteral("…");
    const QString grid = gridCaption(window, record.table);
    return first.isEmpty() ? grid : QStringLiteral("%1「%2」").arg(grid, first);
}

// The writable fields of a row as text, for a row shown as a whole.
QString rowText(const PendingRecord &record, QWidget *window, const data::Row &row)
{
    QStringList parts;
    for (int i = 0; i < record.fields.size(); ++i) {
        const data::FieldDef &f = record.fields[i];
        if (!f.writable() || f.has(data::FieldKey) || f.has(data::FieldGenerated) || data::isNullValue(row.value(i))
            || row.value(i).toString().isEmpty())
            continue;
        // A field the grid shows nowhere is no part of what the user knows of the row.
        const QString caption = detailFieldCaption(window, record.table, f.name);
        if (caption == f.name)
            continue;
        parts.append(QStringLiteral("%1：%2").arg(caption, conflictValueText(nullptr, f, row.value(i))));
    }
    return parts.join(QLatin1Char('\n'));
}

bool sameWritten(const data::FieldList &fields, const data::Row &a, const data::Row &b)
{
    for (int i = 0; i < fields.size(); ++i) {
        if (fields[i].writable() && !data::sameValue(a.value(i), b.value(i)))
            return false;
    }
    return true;
}

// Every pending update and delete of the save with what is stored of its row
// now: the refused one from the refusal, the others read again. Nothing when
// a read fails (the refusal then goes on to the caller as it is).
std::optional<QList<PendingRecord>> pendingRecords(const QList<data::MemTable *> &sent, data::MemTable *refusedIn,
                                                   const RefusalFacts &refusal)
{
    QList<PendingRecord> records;
    for (data::MemTable *table : sent) {
        const data::DatasetDelta delta = table->delta();
        bool others = false;
        for (const data::DeltaChange &change : delta.changes) {
            if (change.kind != data::ChangeKind::Insert && !(table == refusedIn && change.id == refusal.change()))
                others = true;
        }
        std::optional<QHash<quint32, std::optional<data::Row>>> stored;
        if (others) {
            try {
                stored = table->storedOfPending();
            } catch (const std::exception &e) {
                ReportFailure(QStringLiteral("读取他人保存的记录"), e, FailureAudience::Log);
                return std::nullopt;
            }
        }
        for (const data::DeltaChange &change : delta.changes) {
            const bool refused = table == refusedIn && change.id == refusal.change();
            // A row the table cannot find again (no key, another master's row) is left as it is.
            if (change.kind == data::ChangeKind::Insert || (!refused && (!stored || !stored->contains(change.id))))
                continue;
            // A detail the window shows in a grid is a row of that grid; one it shows in editors of
            // its own (no grid) is named by them as a record is.
            PendingRecord record{table, delta.fields, change, std::nullopt,
                                 table->master() != nullptr && viewIn(savingWindow(table), table)};
            if (refused) {
                if (refusal.kind == SaveRefusal::RecordChanged) {
                    try {
                        record.stored = data::RowCodec::decodeRow(delta.fields, refusal.row);
                    } catch (const std::exception &e) {
                        ReportFailure(QStringLiteral("读取他人保存的记录"), e, FailureAudience::Log);
                        return std::nullopt;
                    }
                }
            } else {
                record.stored = stored->value(change.id);
            }
            if (record.stored && record.stored->size() != delta.fields.size())
                return std::nullopt;
            records.append(record);
        }
    }
    return records;
}

// What the dialog asks about a save and what it writes unless asked otherwise.
struct WholeRecordQuestions {
    QList<data::Row> chosen;         // per record: the values to write
    QList<QHash<int, int>> shownBy;  // per record: a code field -> the joined name a picker filled with it
    QList<AskedLine> asked;          // per line of the dialog
    QList<ConflictField> lines;
    QList<bool> rowKept;             // per record asked as a whole: 您的输入 chosen
};

// The line of a row asked as a whole: deleted here and changed there, or changed here and deleted there.
ConflictField rowLine(QWidget *window, const PendingRecord &record, const QString &rowKey)
{
    const data::DeltaChange &change = record.change;
    const QString read = rowText(record, window, change.oldValues);
    if (change.kind == data::ChangeKind::Delete)
        return {rowKey, rowName(window, record, change.oldValues), QString(), rowText(record, window, *record.stored),
                read, rowKey, QStringLiteral("删除此行"), QStringLiteral("保留他人修改后的此行")};
    return {rowKey, rowName(window, record, change.newValues), rowText(record, window, change.newValues), QString(),
            read, rowKey, QStringLiteral("保留此行"), QStringLiteral("此行已被他人删除")};
}

// The line of field i of a record both sides changed, named as the window shows it.
ConflictField fieldLine(QWidget *window, const PendingRecord &record, const QString &rowKey, int i,
                        QHash<int, int> &shownBy)
{
    const data::DeltaChange &change = record.change;
    const data::Row &stored = *record.stored;
    const data::FieldDef &f = record.fields[i];
    ConflictField line;
    line.field = f.name;
    QString yoursText, storedText, readText;
    if (record.detail) {
        line.name = rowKey + QLatin1Char('_') + f.name;
    } else {
        // A table of named values (a parameter per row): the row's name names its value.
        const int namedBy = data::fieldIndex(record.fields, window->property(kFieldsNamedByRecordProperty).toString());
        if (namedBy >= 0 && i != namedBy)
            line.field = change.oldValues[namedBy].toString();
        for (const QString &other : pickedWith(window, f.name)) {
            const int j = data::fieldIndex(record.fields, other);
            if (j < 0 || record.fields[j].writable())
                continue;
            shownBy.insert(i, j);
            line.field = record.fields[j].name;  // the row goes by the name the window shows
            // The name shows for the code; a stored code whose name the row does not carry shows itself.
            const bool nameKnown = !data::sameValue(stored[j], change.oldValues[j])
                || data::sameValue(stored[i], change.oldValues[i]);
            yoursText = change.newValues[j].toString();
            storedText = nameKnown ? stored[j].toString() : stored[i].toString();
            readText = change.oldValues[j].toString();
        }
    }
    // A detail row's values as its grid shows them; a record's as the window's editors do.
    QWidget *shownIn = record.detail ? nullptr : window;
    const QString caption = record.detail ? detailFieldCaption(window, record.table, f.name)
                                          : FieldCaptionIn(window, line.field);
    QString recordName =
        record.detail ? QString() : window->property(kRecordNamesProperty).toMap().value(rowKey).toString();
    // The name itself goes by its caption: its 原值 says which row it is.
    if (const int namer = data::fieldIndex(record.fields, record.table->property(kRecordNamedByProperty).toString());
        !record.detail && recordName.isEmpty() && namer >= 0 && namer != i)
        recordName = change.oldValues[namer].toString().trimmed();
    const QString prefix = record.detail ? rowName(window, record, change.newValues) + QStringLiteral("的")
        : recordName.isEmpty()           ? QString()
                                         : recordName + QStringLiteral("的");
    line.caption = prefix + (caption.isEmpty() ? line.field : caption);
    // A named value is shown as the window shows that name's value.
    const data::FieldDef shownAs{record.detail ? f.name : line.field, f.type, f.size, f.flags};
    line.yours = yoursText.isEmpty() ? conflictValueText(shownIn, shownAs, change.newValues[i]) : yoursText;
    line.stored = storedText.isEmpty() ? conflictValueText(shownIn, shownAs, stored[i]) : storedText;
    line.original = readText.isEmpty() ? conflictValueText(shownIn, shownAs, change.oldValues[i]) : readText;
    markFormatOnly(line, f.type, change.newValues[i], stored[i], change.oldValues[i]);
    return line;
}

WholeRecordQuestions questionsOf(QWidget *window, const QList<PendingRecord> &records)
{
    WholeRecordQuestions q;
    q.shownBy.resize(records.size());
    q.rowKept.fill(true, records.size());
    for (int r = 0; r < records.size(); ++r) {
        const PendingRecord &record = records[r];
        const data::DeltaChange &change = record.change;
        q.chosen.append(change.kind == data::ChangeKind::Update ? change.newValues : data::Row());
        const QString rowKey = record.table->logicalName() + QLatin1Char('_') + joinedKey(record.fields, change.oldValues);
        // Deleted here and changed there (the other's change is no row to drop unseen), or changed here
        // and deleted there: the row as a whole. Deleted on both sides: nothing to ask.
        const bool deletedChanged = change.kind == data::ChangeKind::Delete && record.stored
            && !sameWritten(record.fields, *record.stored, change.oldValues);
        if (deletedChanged || (change.kind == data::ChangeKind::Update && !record.stored)) {
            q.asked.append({r, -1});
            q.lines.append(rowLine(window, record, rowKey));
            continue;
        }
        if (change.kind != data::ChangeKind::Update)
            continue;
        const data::Row &stored = *record.stored;
        for (int i = 0; i < record.fields.size(); ++i) {
            if (!record.fields[i].writable())
                continue;
            const QVariant &yours = change.newValues[i], &now = stored[i], &read = change.oldValues[i];
            if (data::sameValue(now, read) || data::sameValue(yours, now))
                continue;  // the other user left it, or both wrote the same
            if (data::sameValue(yours, read)) {
                q.chosen[r][i] = now;  // only the other user changed it
                continue;
            }
            if (!record.detail && StampedField(window, record.fields[i].name))
                continue;  // the window's stamp of this save wins
            q.asked.append({r, i});
            q.lines.append(fieldLine(window, record, rowKey, i, q.shownBy[r]));
        }
    }
    return q;
}

// Takes the answers of the dialog (per line: the stored value chosen) into what is written.
void takeAnswers(const QList<PendingRecord> &records, WholeRecordQuestions &q, const QList<bool> &storedChosen)
{
    for (int a = 0; a < q.asked.size(); ++a) {
        const bool takeStored = storedChosen.value(a);
        const auto [r, i] = q.asked[a];
        if (i < 0) {
            q.rowKept[r] = !takeStored;
            continue;
        }
        if (!takeStored)
            continue;
        q.chosen[r][i] = (*records[r].stored)[i];
        // The stored code chosen: its name as stored too, so that the window shows it.
        const auto joined = q.shownBy[r].constFind(i);
        if (joined != q.shownBy[r].constEnd())
            q.chosen[r][*joined] = (*records[r].stored)[*joined];
    }
}

// Every record as chosen: rebased on what is stored, sent again as new, dropped or restored.
void writeAnswers(const QList<PendingRecord> &records, const WholeRecordQuestions &q)
{
    for (int r = 0; r < records.size(); ++r) {
        const PendingRecord &record = records[r];
        const quint32 id = record.change.id;
        if (record.change.kind == data::ChangeKind::Delete) {
            if (!record.stored)
                record.table->dropChange(id);  // gone already
            else if (!q.rowKept[r])
                record.table->restoreDeleted(id, *record.stored);
            else
                record.table->rebaseChange(id, *record.stored, {});  // deleted as stored now
        } else if (!record.stored) {
            if (q.rowKept[r])
                record.table->turnIntoInsert(id);
            else
                record.table->dropChange(id);
        } else {
            record.table->rebaseChange(id, *record.stored, q.chosen[r]);
        }
    }
}

// One dialog for the whole record: the master's fields and every detail row
// both sides changed, each answered at once; 取消 touches nothing, 保存
// writes exactly what was chosen.
bool resolveWholeRecord(const QList<data::MemTable *> &sent, data::MemTable *refusedIn, const RefusalFacts &refusal)
{
    QWidget *window = savingWindow(refusedIn ? refusedIn : sent.value(0));
    // Without a window there is nobody to ask: the refusal goes on to the caller.
    if (!window)
        return false;
    const std::optional<QList<PendingRecord>> found = pendingRecords(sent, refusedIn, refusal);
    if (!found)
        return false;
    const QList<PendingRecord> &records = *found;
    // A record (not a detail row) another user deleted is no conflict of fields:
    // its words, or the offer to save it as new, say so.
    for (const PendingRecord &record : records) {
        if (!record.detail && !record.stored && record.change.kind == data::ChangeKind::Update)
            return false;
        // A record deleted from its list that another user changed meanwhile
        // is not deleted: the refusal tells, and the person decides again on
        // what is stored now.
        if (!record.detail && record.stored && record.change.kind == data::ChangeKind::Delete)
            return false;
    }
    WholeRecordQuestions questions = questionsOf(window, records);
    if (!questions.lines.isEmpty()) {
        const std::optional<QList<bool>> answered = askConflicts(window, QString(), questions.lines);
        if (!answered)
            throw ToldFailure();  // the typing stays as it was, nothing more is said
        takeAnswers(records, questions, *answered);
    }
    // Only now is anything touched.
    writeAnswers(records, questions);
    return true;
}

} // namespace

QVariantList MergeFieldVersions(QWidget *window, const QList<FieldVersions> &fields, const QString &noun)
{
    QVariantList chosen;
    QList<int> asked;
    QList<ConflictField> conflicts;
    for (int i = 0; i < fields.size(); ++i) {
        const FieldVersions &f = fields[i];
        chosen.append(f.yours);
        if (data::sameValue(f.stored, f.original) || data::sameValue(f.yours, f.stored))
            continue;  // the other user left it, or both wrote the same
        if (data::sameValue(f.yours, f.original)) {
            chosen[i] = f.stored;  // only the other user changed it
            continue;
        }
        if (StampedField(window, f.field))
            continue;  // the window's stamp of this save wins
        const data::FieldDef def{f.field, f.type};
        const QString caption = FieldCaptionIn(window, f.field);
        const auto shown = [&](const QString &text, const QVariant &value) {
            return text.isEmpty() ? conflictValueText(window, def, value) : text;
        };
        conflicts.append({f.field, caption.isEmpty() ? f.field : caption, shown(f.yoursText, f.yours),
                          shown(f.storedText, f.stored), shown(f.originalText, f.original)});
        markFormatOnly(conflicts.last(), f.type, f.yours, f.stored, f.original);
        asked.append(i);
    }
    if (conflicts.isEmpty())
        return chosen;
    const std::optional<QList<bool>> answered = askConflicts(window, noun, conflicts);
    if (!answered)
        throw ToldFailure();  // the typing stays as it was, nothing more is said
    const QList<bool> storedChosen = *answered;
    for (int a = 0; a < asked.size(); ++a) {
        if (storedChosen.value(a))
            chosen[asked[a]] = fields[asked[a]].stored;
    }
    return chosen;
}

void InstallSaveConflictHandler()
{
    data::MemTable::setRefusalHandler(&ResolveRefusedSave);
    data::MemTable::setSendCheck(&CheckDeletedDetails);
}

bool ResolveRefusedSave(const QList<data::MemTable *> &sent, const std::exception &failure)
{
    const RefusalFacts refusal = RefusalOf(failure);
    if (refusal.kind != SaveRefusal::RecordChanged && refusal.kind != SaveRefusal::RecordDeleted)
        return false;
    data::MemTable *table = refusedTable(sent, refusal);
    if (!table)
        return false;
    // The record itself deleted: saved as new where the window may add records.
    if (refusal.kind == SaveRefusal::RecordDeleted && (!table->master() || mayBeSavedAsNew(table)))
        return offerSaveAsNew(table, refusal.change());
    return resolveWholeRecord(sent, table, refusal);
}

bool CheckDeletedDetails(const QList<data::MemTable *> &sent)
{
    bool changedThere = false;
    for (data::MemTable *table : sent) {
        if (!table->master())
            continue;
        const data::DatasetDelta delta = table->delta();
        const bool deletes = std::any_of(delta.changes.begin(), delta.changes.end(), [](const data::DeltaChange &c) {
            return c.kind == data::ChangeKind::Delete;
        });
        if (!deletes)
            continue;
        std::optional<QHash<quint32, std::optional<data::Row>>> stored;
        try {
            stored = table->storedOfPending();
        } catch (const std::exception &e) {
            // The save goes out as it is: the server's answer says what is wrong with it.
            ReportFailure(QStringLiteral("读取他人保存的明细"), e, FailureAudience::Log);
            return false;
        }
        if (!stored)
            continue;
        for (const data::DeltaChange &change : delta.changes) {
            const std::optional<data::Row> now = stored->value(change.id);
            if (change.kind == data::ChangeKind::Delete && now && !sameWritten(delta.fields, *now, change.oldValues))
                changedThere = true;
        }
    }
    return changedThere && resolveWholeRecord(sent, nullptr, RefusalFacts{});
}

QString FieldCaptionIn(QWidget *window, const QString &field)
{
    if (!window || field.isEmpty())
        return QString();
    if (const QString own = window->property(kFieldCaptionsProperty).toMap().value(field).toString(); !own.isEmpty())
        return own;
    for (QWidget *editor : fieldEditors(window, field)) {
        const QString caption = captionOfEditor(window, editor);
        if (!caption.isEmpty())
            return caption;
    }
    if (const QString declared = DeclaredFieldCaption(window, field); !declared.isEmpty())
        return declared;
    return captionOfColumn(window, field);
}

void SetSaveAsNewTable(QWidget *window, data::MemTable *table)
{
    window->setProperty(kSaveAsNewProperty, QVariant::fromValue<QObject *>(table));
}

QString RefusalTextIn(QWidget *window, const std::exception &error, const QString &noun)
{
    return SaveRefusalText(RefusalOf(error), noun,
                           [window](const QString &field) { return FieldCaptionIn(window, field); });
}

void ReportSaveFailure(const QString &purpose, const std::exception &error, const QString &generalText,
                       const QString &noun)
{
    if (ToldAlready(error))
        return;
    ReportFailure(purpose, error, FailureAudience::Log);
    const QString refused = RefusalTextIn(savingWindow(), error, noun);
    const QString text = refused.isEmpty() ? WithReason(generalText, RefusalReason(error)) : refused;
    // A lost connection: the question to log in again alone (no failure above
    // it); after 是 the action guard runs the save again.
    if (!OfferLogInAgain(error))
        ShowWarning(text);
}

// ---------------------------------------------------------------- the dialog

namespace {

// A value wrapped in its cell shows this many lines at most; a longer one scrolls there.
constexpr int kValueLines = 10;
// The margins of a cell around its choice and value, and the grid's line beside it.
constexpr int kCellMargin = 4;
constexpr int kGridLine = 1;
// A value column is never narrower than this.
constexpr int kNarrowestColumn = 80;

// One value of the dialog in its cell: in one line (a choice's own text, or
// a caption below a row's choice or without a choice), or wrapped in a box
// as tall as its text when a line of the cell cannot hold it.
struct ValueCell {
    QWidget *cell = nullptr;
    QVBoxLayout *layout = nullptr;
    QRadioButton *radio = nullptr;
    QLabel *label = nullptr;
    QTextEdit *box = nullptr;
    QString text;
    bool valueInRadio = false;
    int oneLine = 0;  // the cell's width with the value in one line

    bool wrapped() const { return box != nullptr; }
    bool needsWrapping(int width) const { return !wrapped() && oneLine > width; }

    void wrap()
    {
        if (valueInRadio) {
            radio->setText(QStringLiteral("采用此值"));
            radio->setToolTip(text);
            valueInRadio = false;
        }
        delete label;
        label = nullptr;
        box = new QTextEdit(cell);
        box->setReadOnly(true);
        box->setAcceptRichText(false);
        box->setPlainText(text);
        box->setLineWrapMode(QTextEdit::WidgetWidth);
        box->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        box->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        box->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        layout->addWidget(box);
    }

    // The width the value needs without wrapping (its longest line).
    int naturalWidth() const
    {
        if (!wrapped())
            return oneLine;
        int longest = 0;
        for (const QString &line : text.split(QLatin1Char('\n')))
            longest = std::max(longest, box->fontMetrics().horizontalAdvance(line));
        const int chrome = 2 * box->frameWidth() + int(std::ceil(2 * box->document()->documentMargin()));
        return 2 * kCellMargin + kGridLine + chrome + longest + 2;
    }

    // Sets the box as tall as its text at the cell's width, up to kValueLines lines.
    void fitBox(int cellWidth)
    {
        if (!box)
            return;
        const int frame = 2 * box->frameWidth();
        std::unique_ptr<QTextDocument> document(box->document()->clone());
        document->setTextWidth(std::max(1, cellWidth - 2 * kCellMargin - kGridLine - frame));
        const int margin = int(std::ceil(2 * document->documentMargin()));
        const int most = kValueLines * box->fontMetrics().lineSpacing() + margin;
        box->setFixedHeight(std::min(int(std::ceil(document->size().height())), most) + frame);
    }

    int height()
    {
        layout->invalidate();
        return layout->sizeHint().height();
    }
};

// choice: the caption of the choice itself (a row as a whole), the text then shown below it.
ValueCell conflictCell(QWidget *parent, const QString &text, QRadioButton **radio, const QString &name, bool ticked,
                       const QString &choice = QString())
{
    ValueCell value;
    value.text = text;
    value.cell = new QWidget(parent);
    value.layout = new QVBoxLayout(value.cell);
    value.layout->setContentsMargins(kCellMargin, 2, kCellMargin, 2);
    value.layout->setSpacing(2);
    value.layout->setAlignment(Qt::AlignTop);
    int oneLine = 0;
    if (radio) {
        value.valueInRadio = choice.isEmpty();
        *radio = value.radio = new QRadioButton(value.valueInRadio ? text : choice, value.cell);
        value.radio->setObjectName(name);
        // As wide as its mark and text: all of it takes a click.
        value.radio->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
        value.radio->setChecked(ticked);
        value.layout->addWidget(value.radio);
        oneLine = value.radio->sizeHint().width();
    }
    if (!radio || (!choice.isEmpty() && !text.isEmpty())) {
        value.label = new QLabel(text, value.cell);
        value.label->setTextInteractionFlags(Qt::TextSelectableByMouse);
        value.label->setContentsMargins(20, 4, 0, 0);  // in line with the texts of the choices
        value.layout->addWidget(value.label);
        oneLine = std::max(oneLine, value.label->sizeHint().width());
    }
    value.oneLine = oneLine + 2 * kCellMargin + kGridLine;
    if (text.contains(QLatin1Char('\n')))
        value.wrap();  // several lines are never one
    return value;
}

// The frame the window manager puts around a window: as around the window
// the dialog opens over, else a title bar and borders reserved.
QMargins windowFrame(const QWidget *parent, const QWidget *dialog)
{
    if (const QWidget *window = parent ? parent->window() : nullptr; window && window->isVisible()) {
        const QRect inner = window->geometry(), outer = window->frameGeometry();
        const QMargins frame(inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
                             outer.bottom() - inner.bottom());
        if (!frame.isNull())
            return frame;
    }
    const int titleBar = dialog->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, dialog);
    return QMargins(8, titleBar + 8, 8, 8);
}

// The value columns share the grid's width (the fields' captions keep
// theirs); each row is as tall as its values at their widths. Fitted again
// whenever the grid's view changes its size.
class ConflictRows : public QObject
{
public:
    ConflictRows(QTableWidget *grid, QList<std::array<ValueCell, 3>> cells)
        : QObject(grid), m_grid(grid), m_cells(std::move(cells))
    {
        m_grid->viewport()->installEventFilter(this);
    }

    // The widths of the value columns in a view of a width.
    std::array<int, 3> columns(int view) const
    {
        const int share = std::max(kNarrowestColumn, (view - m_grid->columnWidth(0)) / 3);
        return {share, share, std::max(kNarrowestColumn, view - m_grid->columnWidth(0) - 2 * share)};
    }

    // Wraps the values a line of their column cannot hold.
    void wrapFor(const std::array<int, 3> &widths)
    {
        for (std::array<ValueCell, 3> &row : m_cells) {
            for (int c = 0; c < 3; ++c) {
                if (row[c].needsWrapping(widths[c]))
                    row[c].wrap();
            }
        }
    }

    // Sets the columns and rows for the widths; the rows' height.
    int fit(const std::array<int, 3> &widths)
    {
        int total = 0;
        for (int c = 0; c < 3; ++c)
            m_grid->setColumnWidth(c + 1, widths[c]);
        for (int r = 0; r < m_cells.size(); ++r) {
            int height = m_grid->verticalHeader()->defaultSectionSize();
            for (int c = 0; c < 3; ++c) {
                m_cells[r][c].fitBox(widths[c]);
                height = std::max(height, m_cells[r][c].height());
            }
            m_grid->setRowHeight(r, height);
            total += height;
        }
        return total;
    }

    // The widest a value column needs to show its values in one line, and
    // what the values shown in one line need at least.
    int natural() const
    {
        int widest = 0;
        for (const std::array<ValueCell, 3> &row : m_cells)
            for (const ValueCell &value : row)
                widest = std::max(widest, value.naturalWidth());
        return widest;
    }
    int leastInOneLine() const
    {
        int least = kNarrowestColumn;
        for (const std::array<ValueCell, 3> &row : m_cells)
            for (const ValueCell &value : row)
                if (!value.wrapped())
                    least = std::max(least, value.oneLine);
        return least;
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // A view that changes its width while it is being shown hears of it only as it shows.
        if (watched == m_grid->viewport() && (event->type() == QEvent::Resize || event->type() == QEvent::Show)
            && m_grid->viewport()->width() != m_fittedView) {
            m_fittedView = m_grid->viewport()->width();
            fit(columns(m_fittedView));
        }
        return false;
    }

private:
    QTableWidget *m_grid;
    QList<std::array<ValueCell, 3>> m_cells;
    int m_fittedView = -1;
};

} // namespace

TFrmSaveConflict::TFrmSaveConflict(QWidget *parent, const QString &noun, const QList<ConflictField> &fields)
    : TZKRForm(parent), m_fields(fields)
{
    setObjectName(QStringLiteral("FrmSaveConflict"));
    setWindowTitle(QStringLiteral("保存冲突"));
    setBorderStyle(BorderStyle::Dialog);
    auto *layout = new QVBoxLayout(this);
    auto *intro = new QLabel(
        QStringLiteral("您修改的以下内容在您打开%1之后已被其他操作员修改并保存。请逐项选择要保存的值"
                       "（默认采用您的输入），然后按“保存”；按“取消”则不保存，您的输入保留在窗口中。\n"
                       "其他操作员修改、而您未修改的内容已自动合并。")
            .arg(noun.isEmpty() ? QStringLiteral("记录") : noun),
        this);
    intro->setWordWrap(true);
    layout->addWidget(intro);

    gridConflict = new QTableWidget(int(fields.size()), 4, this);
    gridConflict->setObjectName(QStringLiteral("gridConflict"));
    gridConflict->setHorizontalHeaderLabels(
        {QStringLiteral("字段"), QStringLiteral("您的输入"), QStringLiteral("当前存储值"), QStringLiteral("原值")});
    gridConflict->verticalHeader()->hide();
    gridConflict->setSelectionMode(QAbstractItemView::NoSelection);
    gridConflict->setFocusPolicy(Qt::NoFocus);
    gridConflict->setEditTriggers(QAbstractItemView::NoEditTriggers);
    gridConflict->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    gridConflict->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    gridConflict->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    QList<std::array<ValueCell, 3>> cells;
    for (int r = 0; r < fields.size(); ++r) {
        const ConflictField &f = fields[r];
        auto *caption = new QTableWidgetItem(f.caption);
        caption->setTextAlignment(Qt::AlignLeft | Qt::AlignTop);
        caption->setFlags(Qt::ItemIsEnabled);
        gridConflict->setItem(r, 0, caption);
        auto *group = new QButtonGroup(this);
        QRadioButton *yours = nullptr, *stored = nullptr;
        std::array<ValueCell, 3> row{
            conflictCell(gridConflict, f.yours, &yours, QStringLiteral("yours_") + f.objectKey(), true, f.yoursChoice),
            conflictCell(gridConflict, f.stored, &stored, QStringLiteral("stored_") + f.objectKey(), false,
                         f.storedChoice),
            conflictCell(gridConflict, f.original, nullptr, QString(), false)};
        for (int c = 0; c < 3; ++c)
            gridConflict->setCellWidget(r, c + 1, row[c].cell);
        cells.append(row);
        group->addButton(yours);
        group->addButton(stored);
        m_storedChoices.append(stored);
    }
    gridConflict->resizeColumnToContents(0);
    auto *rows = new ConflictRows(gridConflict, std::move(cells));
    layout->addWidget(gridConflict, 1);

    const QList<QPushButton *> buttons = AddButtonRow(
        layout, this, {{"btnSave", QStringLiteral("保存(&S)")}, {"btnCancel", QStringLiteral("取消(&E)")}});
    connect(buttons[0], &QPushButton::clicked, this, &QDialog::accept);
    connect(buttons[1], &QPushButton::clicked, this, &QDialog::reject);
    buttons[0]->setDefault(true);

    // As wide as the values need in one line, as the screen allows; as tall
    // as the rows, as the screen allows: the rows beyond it scroll.
    const QScreen *screen = parent ? parent->screen() : QGuiApplication::primaryScreen();
    const QMargins frame = windowFrame(parent, this);
    const QSize room = screen->availableGeometry().size().shrunkBy(frame);
    const QMargins margins = layout->contentsMargins();
    const int gridFrame = 2 * gridConflict->frameWidth();
    const int beside = margins.left() + margins.right() + gridFrame + gridConflict->columnWidth(0);
    const int width = std::clamp(beside + 3 * rows->natural(), std::min(880, room.width()), room.width());
    int view = width - margins.left() - margins.right() - gridFrame;
    rows->wrapFor(rows->columns(view));
    int rowsHeight = rows->fit(rows->columns(view));
    layout->invalidate();
    // Everything but the rows: the words above, the buttons below, the grid's frame and captions.
    const int gridHint = layout->itemAt(layout->indexOf(gridConflict))->sizeHint().height();
    const int outside = layout->totalHeightForWidth(width) - gridHint + gridFrame
                        + gridConflict->horizontalHeader()->sizeHint().height();
    if (outside + rowsHeight > room.height()) {
        // The rows scroll: their view loses the scroll bar's width.
        view -= style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, gridConflict->verticalScrollBar());
        rows->wrapFor(rows->columns(view));
        rowsHeight = rows->fit(rows->columns(view));
    }
    // Narrower, a value shown in one line would be cut.
    setMinimumWidth(std::min(width, beside + 3 * rows->leastInOneLine()
                                        + style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, gridConflict)));
    resize(width, std::min(room.height(), outside + rowsHeight));
}

QList<bool> TFrmSaveConflict::StoredChosen() const
{
    QList<bool> chosen;
    for (const QPointer<QRadioButton> &stored : m_storedChoices)
        chosen.append(stored && stored->isChecked());
    return chosen;
}

} // namespace zelkor::client
