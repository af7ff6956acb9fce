// The saving window's words for a conflict: captions, values, the dialog's lines.
#include "client/framework/dialogs/saveconflictnames.h"

#include "client/framework/grid/gridhelpers.h"
#include "client/framework/layout/inputrefusals.h"
#include "common/tzkrform.h"
#include "platform/data/memtable.h"
#include "platform/data/memtablemodel.h"
#include "platform/widgets/richtextcodec.h"

#include <QAbstractItemView>
#include <QAbstractProxyModel>
#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableView>
#include <QTextDocumentFragment>

#include <algorithm>

namespace zelkor::client {

namespace {

// The memory table a view shows, through its proxies.
const data::MemTable *tableOfView(const QAbstractItemView *view)
{
    const QAbstractItemModel *model = view->model();
    while (auto *proxy = qobject_cast<const QAbstractProxyModel *>(model))
        model = proxy->sourceModel();
    const auto *tableModel = qobject_cast<const data::MemTableModel *>(model);
    return tableModel ? tableModel->table() : nullptr;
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
QString valueText(QWidget *window, const data::FieldDef &field, const QVariant &value)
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
void formatOnly(ConflictField &line, data::FieldType type, const QVariant &yours, const QVariant &stored,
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
QString detailFieldCaption(const SaveContext &context, const data::MemTable *table, const QString &field)
{
    if (QAbstractItemView *view = viewIn(context.window, table); view && view->model()) {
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
    const QString caption = FieldCaptionIn(context, field);
    return caption.isEmpty() ? field : caption;
}

// A detail row as the window names it: its grid and the first value the grid shows of it
// ("疑难问题「网络不稳定」"); keys and empty cells are passed over.
QString rowName(const SaveContext &context, const PendingRecord &record, const data::Row &row)
{
    QString first;
    if (QAbstractItemView *view = viewIn(context.window, record.table); view && view->model()) {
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
            first = valueText(nullptr, record.fields[i], row.value(i)).simplified();
        }
    }
    if (first.size() > 20)
        first = first.left(20) + QStringLiteral("…");
    const QString grid = gridCaption(context.window, record.table);
    return first.isEmpty() ? grid : QStringLiteral("%1「%2」").arg(grid, first);
}

// The writable fields of a row as text, for a row shown as a whole.
QString rowText(const PendingRecord &record, const SaveContext &context, const data::Row &row)
{
    QStringList parts;
    for (int i = 0; i < record.fields.size(); ++i) {
        const data::FieldDef &f = record.fields[i];
        if (!f.writable() || f.has(data::FieldKey) || f.has(data::FieldGenerated) || data::isNullValue(row.value(i))
            || row.value(i).toString().isEmpty())
            continue;
        // A field the grid shows nowhere is no part of what the user knows of the row.
        const QString caption = detailFieldCaption(context, record.table, f.name);
        if (caption == f.name)
            continue;
        parts.append(QStringLiteral("%1：%2").arg(caption, valueText(nullptr, f, row.value(i))));
    }
    return parts.join(QLatin1Char('\n'));
}

// The line of a row asked as a whole: deleted here and changed there, or changed here and deleted there.
ConflictField rowLine(const SaveContext &context, const PendingRecord &record, const QString &rowKey)
{
    const data::DeltaChange &change = record.change;
    const QString read = rowText(record, context, change.oldValues);
    if (change.kind == data::ChangeKind::Delete)
        return {rowKey, rowName(context, record, change.oldValues), QString(), rowText(record, context, *record.stored),
                read, rowKey, QStringLiteral("删除此行"), QStringLiteral("保留他人修改后的此行")};
    return {rowKey, rowName(context, record, change.newValues), rowText(record, context, change.newValues), QString(),
            read, rowKey, QStringLiteral("保留此行"), QStringLiteral("此行已被他人删除")};
}

// The line of field i of a record both sides changed, named as the window shows it.
ConflictField fieldLine(const SaveContext &context, const PendingRecord &record, const QString &rowKey, int i,
                        QHash<int, int> &shownBy)
{
    QWidget *window = context.window;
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
        const int namedBy = data::fieldIndex(record.fields, context.captions.fieldsNamedByRecord);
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
    const QString caption = record.detail ? detailFieldCaption(context, record.table, f.name)
                                          : FieldCaptionIn(context, line.field);
    QString recordName =
        record.detail ? QString() : context.captions.recordNames.value(rowKey);
    // The name itself goes by its caption: its 原值 says which row it is.
    if (const int namer = data::fieldIndex(record.fields, context.captions.rowsNamedBy.value(record.table));
        !record.detail && recordName.isEmpty() && namer >= 0 && namer != i)
        recordName = change.oldValues[namer].toString().trimmed();
    const QString prefix = record.detail ? rowName(context, record, change.newValues) + QStringLiteral("的")
        : recordName.isEmpty()           ? QString()
                                         : recordName + QStringLiteral("的");
    line.caption = prefix + (caption.isEmpty() ? line.field : caption);
    // A named value is shown as the window shows that name's value.
    const data::FieldDef shownAs{record.detail ? f.name : line.field, f.type, f.size, f.flags};
    line.yours = yoursText.isEmpty() ? valueText(shownIn, shownAs, change.newValues[i]) : yoursText;
    line.stored = storedText.isEmpty() ? valueText(shownIn, shownAs, stored[i]) : storedText;
    line.original = readText.isEmpty() ? valueText(shownIn, shownAs, change.oldValues[i]) : readText;
    formatOnly(line, f.type, change.newValues[i], stored[i], change.oldValues[i]);
    return line;
}

// The caption of the editor bound to field; empty when none names it.
QString boundEditorCaption(QWidget *window, const QString &field)
{
    for (QWidget *editor : fieldEditors(window, field)) {
        if (const QString caption = captionOfEditor(window, editor); !caption.isEmpty())
            return caption;
    }
    return QString();
}

// The caption of an editor the window declares to show field though it is not bound to it.
QString shownInCaption(const SaveCaptions &captions, const QString &field)
{
    for (const auto &[editor, fields] : captions.shownIn) {
        if (!editor || !fields.contains(field, Qt::CaseInsensitive))
            continue;
        if (const QString caption = EditorCaption(editor); !caption.isEmpty() && caption.compare(field, Qt::CaseInsensitive) != 0)
            return caption;
    }
    return QString();
}

} // namespace

QString FieldCaptionIn(QWidget *window, const QString &field)
{
    if (!window || field.isEmpty())
        return QString();
    if (const QString bound = boundEditorCaption(window, field); !bound.isEmpty())
        return bound;
    return captionOfColumn(window, field);
}

QString FieldCaptionIn(const SaveContext &context, const QString &field)
{
    if (field.isEmpty())
        return QString();
    if (const QString declared = context.captions.field(field); !declared.isEmpty())
        return declared;
    if (!context.window)
        return QString();
    if (const QString bound = boundEditorCaption(context.window, field); !bound.isEmpty())
        return bound;
    if (const QString shown = shownInCaption(context.captions, field); !shown.isEmpty())
        return shown;
    return captionOfColumn(context.window, field);
}

QString ConflictValueText(QWidget *window, const data::FieldDef &field, const QVariant &value)
{
    return valueText(window, field, value);
}

void MarkFormatOnly(ConflictField &line, data::FieldType type, const QVariant &yours, const QVariant &stored,
                    const QVariant &original)
{
    formatOnly(line, type, yours, stored, original);
}

bool ShowsInGrid(QWidget *window, const data::MemTable *table)
{
    return viewIn(window, table) != nullptr;
}

QList<ConflictField> QuestionLines(const SaveContext &context, const QList<PendingRecord> &records,
                                   WholeRecordQuestions &q)
{
    QList<ConflictField> lines;
    for (const AskedLine &asked : std::as_const(q.asked)) {
        const PendingRecord &record = records[asked.record];
        const QString rowKey = RecordKey(record);
        lines.append(asked.field < 0 ? rowLine(context, record, rowKey)
                                     : fieldLine(context, record, rowKey, asked.field, q.shownBy[asked.record]));
    }
    return lines;
}

} // namespace zelkor::client
