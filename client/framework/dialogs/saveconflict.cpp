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
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QHash>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableWidget>
#include <QTextDocumentFragment>
#include <QVBoxLayout>

#include <algorithm>

namespace zelkor::client {

namespace {

const char kSaveAsNewProperty[] = "SaveAsNewTable";
// A window's own captions of fields (a QVariantMap of field -> caption), and
// the field whose value names each row's other fields in a conflict (a table
// of named values, such as the system parameters).
const char kFieldCaptionsProperty[] = "FieldCaptions";
const char kFieldsNamedByRecordProperty[] = "FieldsNamedByRecord";
// A value longer than this, or of several lines, is shown in a box of its own.
constexpr int kShortText = 40;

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
    return QApplication::activeWindow();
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
    // An editor that fills a page of its own goes by the page's title.
    for (QWidget *w = editor; w && w != window; w = w->parentWidget()) {
        auto *stack = qobject_cast<QStackedWidget *>(w->parentWidget());
        auto *tabs = stack ? qobject_cast<QTabWidget *>(stack->parentWidget()) : nullptr;
        if (tabs && w->findChildren<QWidget *>().size() < 8)
            return CaptionWords(tabs->tabText(tabs->indexOf(w)));
        if (tabs)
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

data::MemTable *refusedTable(const QList<data::MemTable *> &sent, const RefusalFacts &refusal)
{
    for (data::MemTable *table : sent) {
        if (table->logicalName().compare(refusal.dataset(), Qt::CaseInsensitive) == 0
            && table->pendingChange(refusal.change()))
            return table;
    }
    return nullptr;
}

bool offerSaveAsNew(data::MemTable *table, quint32 change)
{
    QWidget *window = savingWindow(table);
    const QPointer<QObject> allowed = window ? window->property(kSaveAsNewProperty).value<QObject *>() : nullptr;
    if (allowed != table)
        return false;
    if (!ShowQuestion(QStringLiteral("该记录已被他人删除，是否将当前内容另存为一条新记录？")))
        throw ToldFailure();
    return table->turnIntoInsert(change);
}

bool resolveChanged(data::MemTable *table, const RefusalFacts &refusal)
{
    const data::FieldList fields = table->deltaFields();
    const std::optional<data::DeltaChange> change = table->pendingChange(refusal.change());
    if (!change || change->kind != data::ChangeKind::Update)
        return false;
    data::Row stored;
    try {
        stored = data::RowCodec::decodeRow(fields, refusal.row);
    } catch (const std::exception &e) {
        ReportFailure(QStringLiteral("读取他人保存的记录"), e, FailureAudience::Log);
        return false;
    }
    if (stored.size() != fields.size() || change->oldValues.size() != fields.size())
        return false;
    QWidget *window = savingWindow(table);
    // Without a window there is nobody to ask: the refusal goes on to the caller.
    if (!window)
        return false;
    QList<FieldVersions> versions;
    QList<int> written;
    QHash<int, int> shownBy;  // a code's field -> the joined name a picker filled with it
    // A table of named values (a parameter per row): the row's name names its value.
    const int namedBy = data::fieldIndex(fields, window->property(kFieldsNamedByRecordProperty).toString());
    for (int i = 0; i < fields.size(); ++i) {
        if (!fields[i].writable())
            continue;
        FieldVersions version{fields[i].name, change->newValues[i], stored[i], change->oldValues[i], fields[i].type};
        if (namedBy >= 0 && i != namedBy)
            version.field = change->oldValues[namedBy].toString();
        for (const QString &other : pickedWith(window, fields[i].name)) {
            const int j = data::fieldIndex(fields, other);
            if (j < 0 || fields[j].writable())
                continue;
            shownBy.insert(i, j);
            version.field = fields[j].name;  // the row goes by the name the window shows
            // The name shows for the code; a stored code whose name the row does not carry shows itself.
            const bool nameKnown = !data::sameValue(stored[j], change->oldValues[j]) || data::sameValue(stored[i], change->oldValues[i]);
            version.yoursText = change->newValues[j].toString();
            version.storedText = nameKnown ? stored[j].toString() : stored[i].toString();
            version.originalText = change->oldValues[j].toString();
        }
        versions.append(version);
        written.append(i);
    }
    const QVariantList merged = MergeFieldVersions(window, versions);
    data::Row chosen = change->newValues;
    for (int w = 0; w < written.size(); ++w) {
        const int i = written[w];
        chosen[i] = merged[w];
        // The stored code chosen: its name as stored too, so that the window shows it.
        if (shownBy.contains(i) && data::sameValue(merged[w], stored[i]) && !data::sameValue(merged[w], change->newValues[i]))
            chosen[shownBy[i]] = stored[shownBy[i]];
    }
    table->rebaseChange(refusal.change(), stored, chosen);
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
        asked.append(i);
    }
    if (conflicts.isEmpty())
        return chosen;
    TFrmSaveConflict dialog(window, noun, conflicts);
    if (dialog.exec() != QDialog::Accepted)
        throw ToldFailure();  // the typing stays as it was, nothing more is said
    const QList<bool> storedChosen = dialog.StoredChosen();
    for (int a = 0; a < asked.size(); ++a) {
        if (storedChosen.value(a))
            chosen[asked[a]] = fields[asked[a]].stored;
    }
    return chosen;
}

void InstallSaveConflictHandler()
{
    data::MemTable::setRefusalHandler(&ResolveRefusedSave);
}

bool ResolveRefusedSave(const QList<data::MemTable *> &sent, const std::exception &failure)
{
    const RefusalFacts refusal = RefusalOf(failure);
    if (refusal.kind != SaveRefusal::RecordChanged && refusal.kind != SaveRefusal::RecordDeleted)
        return false;
    data::MemTable *table = refusedTable(sent, refusal);
    if (!table)
        return false;
    if (refusal.kind == SaveRefusal::RecordDeleted)
        return offerSaveAsNew(table, refusal.change());
    return resolveChanged(table, refusal);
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

QWidget *conflictCell(QWidget *parent, const QString &text, QRadioButton **radio, const QString &name, bool ticked)
{
    auto *cell = new QWidget(parent);
    auto *layout = new QVBoxLayout(cell);
    layout->setContentsMargins(4, 2, 4, 2);
    layout->setSpacing(2);
    layout->setAlignment(Qt::AlignTop);
    const bool longText = text.size() > kShortText || text.contains(QLatin1Char('\n'));
    if (radio) {
        *radio = new QRadioButton(longText ? QStringLiteral("采用此值") : text, cell);
        (*radio)->setObjectName(name);
        // As wide as its mark and text: all of it takes a click.
        (*radio)->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
        (*radio)->setChecked(ticked);
        (*radio)->setToolTip(text);
        layout->addWidget(*radio);
    }
    if (longText) {
        // A long text or document: its plain text in a box of a few lines that scrolls.
        auto *box = new QPlainTextEdit(text, cell);
        box->setReadOnly(true);
        box->setFixedHeight(96);
        layout->addWidget(box);
    } else if (!radio) {
        auto *label = new QLabel(text, cell);
        label->setTextInteractionFlags(Qt::TextSelectableByMouse);
        label->setContentsMargins(20, 4, 0, 0);  // in line with the texts of the choices
        layout->addWidget(label);
    }
    return cell;
}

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
    gridConflict->horizontalHeader()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    for (int c = 1; c < 4; ++c)
        gridConflict->horizontalHeader()->setSectionResizeMode(c, QHeaderView::Stretch);
    for (int r = 0; r < fields.size(); ++r) {
        const ConflictField &f = fields[r];
        auto *caption = new QTableWidgetItem(f.caption);
        caption->setTextAlignment(Qt::AlignLeft | Qt::AlignTop);
        caption->setFlags(Qt::ItemIsEnabled);
        gridConflict->setItem(r, 0, caption);
        auto *group = new QButtonGroup(this);
        QRadioButton *yours = nullptr, *stored = nullptr;
        gridConflict->setCellWidget(r, 1, conflictCell(gridConflict, f.yours, &yours, QStringLiteral("yours_") + f.field, true));
        gridConflict->setCellWidget(r, 2, conflictCell(gridConflict, f.stored, &stored, QStringLiteral("stored_") + f.field, false));
        gridConflict->setCellWidget(r, 3, conflictCell(gridConflict, f.original, nullptr, QString(), false));
        group->addButton(yours);
        group->addButton(stored);
    }
    // A row is as tall as its tallest value: a cell widget does not size its row itself.
    int rowsHeight = 0;
    for (int r = 0; r < fields.size(); ++r) {
        int height = gridConflict->verticalHeader()->defaultSectionSize();
        for (int c = 1; c < 4; ++c)
            height = std::max(height, gridConflict->cellWidget(r, c)->sizeHint().height());
        gridConflict->setRowHeight(r, height);
        rowsHeight += height;
    }
    layout->addWidget(gridConflict, 1);

    const QList<QPushButton *> buttons = AddButtonRow(
        layout, this, {{"btnSave", QStringLiteral("保存(&S)")}, {"btnCancel", QStringLiteral("取消(&E)")}});
    connect(buttons[0], &QPushButton::clicked, this, &QDialog::accept);
    connect(buttons[1], &QPushButton::clicked, this, &QDialog::reject);
    buttons[0]->setDefault(true);
    // Every row in view where the screen allows; the grid scrolls beyond.
    resize(880, std::min(620, intro->sizeHint().height() + gridConflict->horizontalHeader()->sizeHint().height() +
                                  rowsHeight + 110));
}

QList<bool> TFrmSaveConflict::StoredChosen() const
{
    QList<bool> chosen;
    for (const ConflictField &f : m_fields) {
        const auto *stored = findChild<QRadioButton *>(QStringLiteral("stored_") + f.field);
        chosen.append(stored && stored->isChecked());
    }
    return chosen;
}

} // namespace zelkor::client
