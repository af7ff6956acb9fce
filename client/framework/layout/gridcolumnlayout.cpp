// The grid-column engine.
#include "client/framework/layout/gridcolumnlayout.h"

#include "client/framework/data/failurereport.h"
#include "client/framework/data/globals.h"
#include "client/framework/data/remotehelpers.h"
#include "client/framework/data/tdm.h"
#include "client/framework/layout/billconfig.h"
#include "common/messagebox.h"
#include "platform/data/memtable.h"
#include "platform/data/memtablemodel.h"
#include "platform/widgets/gridcolumndelegate.h"

#include <QAbstractProxyModel>
#include <QFile>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QTableView>
#include <QVariantMap>

#include <algorithm>

namespace zelkor::client {

namespace {

// The view property that maps upper-case field names to tags, so a tag belongs to the field and
// not to a column number.
const char kColumnTagsProperty[] = "ColumnTags";

// Deletes what the table's current filter lets through, taking the first row until none is left.
// The filter must be set beforehand, or rows of other keys go too.
void deleteAllVisibleRows(data::MemTable *table)
{
    while (!table->isEmpty()) {
        table->first();
        table->deleteCurrent();
    }
}

// The memory-table model under a view's proxies.
data::MemTableModel *memTableModelOf(const QTableView *view)
{
    QAbstractItemModel *model = view->model();
    // Each pass peels off one proxy. A view without a model ends the loop at once and gives null,
    // which the callers test for.
    while (auto *proxy = qobject_cast<QAbstractProxyModel *>(model))
        model = proxy->sourceModel();
    return qobject_cast<data::MemTableModel *>(model);
}

// The model column bound to the field, or -1. The comparison is case-sensitive, unlike the tag
// lookup.
int columnOfField(const QTableView *view, const QString &field)
{
    const int count = view->model() ? view->model()->columnCount() : 0;
    for (int c = 0; c < count; ++c)
        if (GridColumnField(view, c) == field)
            return c;
    return -1;
}

} // namespace

void SetGridColumnTag(QTableView *view, const QString &field, int tag)
{
    QVariantMap tags = view->property(kColumnTagsProperty).toMap();
    tags.insert(field.toUpper(), tag);
    view->setProperty(kColumnTagsProperty, tags);
}

int GridColumnTag(const QTableView *view, int column)
{
    // A field that was never tagged gives 0, which is not negative, so its column keeps its local
    // row.
    return view->property(kColumnTagsProperty).toMap().value(GridColumnField(view, column).toUpper()).toInt();
}

QString GridColumnField(const QTableView *view, int column)
{
    const data::MemTableModel *model = memTableModelOf(view);
    if (!model || !model->table())
        return {};
    const data::FieldList &fields = model->table()->fields();
    // The column number indexes the table's field list directly, which holds only while the
    // proxies leave the columns in place. A number out of range gives an empty name.
    return column >= 0 && column < fields.size() ? fields[column].name : QString();
}

int GridColumnWidth(QTableView *view, int column)
{
    // A hidden section answers 0: it is shown for the moment of asking, without signals.
    QHeaderView *header = view->horizontalHeader();
    if (!header->isSectionHidden(column))
        return header->sectionSize(column);
    const QSignalBlocker block(header);
    header->setSectionHidden(column, false);
    const int width = header->sectionSize(column);
    header->setSectionHidden(column, true);
    return width;
}

void AppendGridColumnRow(data::MemTable *local, const QString &key, QTableView *view, int column, int order)
{
    const QString caption = view->model()->headerData(column, Qt::Horizontal).toString();
    const int width = GridColumnWidth(view, column);
    const auto *delegate = qobject_cast<widgets::GridColumnDelegate *>(view->itemDelegateForColumn(column));
    // Stored one higher than the delegate's value, so 2 is stored as 3; a column without a
    // delegate gets 1. ApplyColumnConfigFrom takes the one off again.
    const int alignType = delegate ? delegate->alignment() + 1 : 1;
    local->insert();
    SetBillCfg(local, "BTYPE", 0);
    SetBillCfg(local, "FORMNO", key);
    SetBillCfg(local, "COLUMNNAME", GridColumnField(view, column));
    SetBillCfg(local, "COLUMNCNAME", caption);
    // In a new row each default equals the current value, so the look a column has when it is
    // first recorded becomes its default.
    SetBillCfg(local, "COLUMNCNAMEDEFAULT", caption);
    SetBillCfg(local, "COLUMNWIDTH", width);
    SetBillCfg(local, "COLUMNWIDTHDEFAULT", width);
    SetBillCfg(local, "COLUMNORDER", order);
    SetBillCfg(local, "COLUMNORDERDEFAULT", order);
    SetBillCfg(local, "ALIGNTYPE", alignType);
    SetBillCfg(local, "ALIGNTYPEDEFAULT", alignType);
    SetBillCfg(local, "ISDISPLAY", view->isColumnHidden(column) ? QStringLiteral("0") : QStringLiteral("1"));
    SetBillCfg(local, "NOTE", QString());
    local->post();
}

void CopyGridColumnRow(data::MemTable *from, data::MemTable *to, const QString &key)
{
    to->insert();
    SetBillCfg(to, "BTYPE", 0);
    // The key comes from the caller and not from the source row, so a row can be copied under
    // another key.
    SetBillCfg(to, "FORMNO", key);
    for (const char *field : {"COLUMNNAME", "COLUMNCNAME", "COLUMNCNAMEDEFAULT", "COLUMNWIDTH", "COLUMNWIDTHDEFAULT",
                              "COLUMNORDERDEFAULT", "COLUMNORDER", "ALIGNTYPE", "ALIGNTYPEDEFAULT", "ISDISPLAY", "NOTE"})
        SetBillCfg(to, field, from->value(QLatin1String(field)));
    to->post();
}

void ApplyGridColumnConfig(const QString &key, QTableView *view, bool applyWidths)
{
    data::MemTable *local = DM->dtBillCfgLocal;
    if (LoadLocalGridConfig()) {
        FilterBillCfg(local, 0, key);
        // The choice is made per key: an open local table without rows for this key still falls
        // back to the server's. The server table is not opened here; while it is closed the grid
        // stays as it is.
        ApplyColumnConfigFrom(local->isEmpty() ? DM->dtBillCfg : local, key, view, applyWidths);
        return;
    }
    ApplyColumnConfigFrom(DM->dtBillCfg, key, view, applyWidths);
}

void ApplyColumnConfigFrom(data::MemTable *table, const QString &key, QTableView *view, bool applyWidths)
{
    if (!table || !table->isOpen())
        return;
    FilterBillCfg(table, 0, key);
    if (table->isEmpty())
        return;

    // Without a memory table under the view no column is bound to a field.
    data::MemTableModel *model = memTableModelOf(view);
    if (!model || !model->table())
        return;
    // One redraw: the view's updates, its current-item signals and its data set's controls are off meanwhile.
    struct ViewQuiet {
        QTableView *view;
        QSignalBlocker selection;
        // The destructor turns updates back on at every way out, an exception included.
        explicit ViewQuiet(QTableView *v) : view(v), selection(v->selectionModel()) { view->setUpdatesEnabled(false); }
        ~ViewQuiet() { view->setUpdatesEnabled(true); }
    };
    const ViewQuiet quiet(view);
    const data::ControlsDisabled off(model->table());

    QHeaderView *header = view->horizontalHeader();
    for (int row = 0; row < table->rowCount(); ++row) {
        table->setCurrentRow(row);
        const QString field = BillCfgText(table, "COLUMNNAME");
        // A stored row whose field the grid no longer has is skipped, and a column without a row
        // keeps its design.
        const int column = columnOfField(view, field);
        if (column < 0)
            continue;
        model->setCaption(field, BillCfgText(table, "COLUMNCNAME"));
        if (auto *delegate = qobject_cast<widgets::GridColumnDelegate *>(view->itemDelegateForColumn(column))) {
            const int align = BillCfgInt(table, "ALIGNTYPE");
            // Undoes the one added on storing: 3 becomes 2 and 1 becomes 0. A row without an
            // alignment reads as 0 and must not become -1.
            delegate->setAlignment(align == 0 ? 0 : align - 1);
        }
        // A width of 0 or none would collapse the column: only real widths are taken.
        const int width = BillCfgInt(table, "COLUMNWIDTH");
        if (applyWidths && width > 0)
            header->resizeSection(column, width);
        // Only "0" hides. An empty or other value shows the column, even one the design hides.
        view->setColumnHidden(column, BillCfgText(table, "ISDISPLAY") == QLatin1String("0"));
        // Stored orders start at 1 and visual positions at 0. An order of 0 gives -1 and leaves
        // the column where it is, as does one past the last section.
        const int position = BillCfgInt(table, "COLUMNORDER") - 1;
        if (position >= 0 && position < header->count())
            header->moveSection(header->visualIndex(column), position);
    }
}

void SyncGridColumnRows(data::MemTable *local, const QString &key, QTableView *view,
                        const std::function<void(int column, int visual)> &update)
{
    FilterBillCfg(local, 0, key);
    QHeaderView *header = view->horizontalHeader();
    for (int visual = 0; visual < header->count(); ++visual) {
        // Walking by visual position takes in hidden sections too, so they count in the stored
        // order.
        const int column = header->logicalIndex(visual);
        const QString field = GridColumnField(view, column);
        if (field.isEmpty())
            continue;
        // A hit leaves the row current, and both the deletion and the update callback below rely
        // on that.
        const bool found = LocateBillCfgColumn(local, field);
        if (GridColumnTag(view, column) < 0) {
            if (found)
                local->deleteCurrent();
            continue;
        }
        // A new row takes the column's present place counted from 1: visual position 0 is stored
        // as 1.
        if (!found)
            AppendGridColumnRow(local, key, view, column, visual + 1);
        else if (update)
            update(column, visual);
    }
}

void SaveGridColumnLayout(const QString &key, QTableView *view)
{
    if (!LoadLocalGridConfig())
        return;
    data::MemTable *local = DM->dtBillCfgLocal;
    {
        const data::ControlsDisabled off(local);
        // Called with the column's row current, so the edit below changes that row. Columns
        // without a row never get here, as SyncGridColumnRows appends theirs complete.
        SyncGridColumnRows(local, key, view, [&](int column, int visual) {
            const int p = visual + 1;
            const QString caption = view->model()->headerData(column, Qt::Horizontal).toString();
            const int width = GridColumnWidth(view, column);
            const auto *delegate = qobject_cast<widgets::GridColumnDelegate *>(view->itemDelegateForColumn(column));
            const int alignType = delegate ? delegate->alignment() + 1 : 1;
            local->edit();
            SetBillCfg(local, "COLUMNCNAME", caption);
            SetBillCfg(local, "COLUMNWIDTH", width);
            SetBillCfg(local, "COLUMNORDER", p);
            SetBillCfg(local, "ALIGNTYPE", alignType);
            SetBillCfg(local, "ALIGNTYPEDEFAULT", alignType);
            SetBillCfg(local, "ISDISPLAY", view->isColumnHidden(column) ? QStringLiteral("0") : QStringLiteral("1"));
            // These defaults are filled only while empty or 0, so the first recorded value
            // survives later changes: a column recorded at width 80 and dragged to 120 keeps 80 as
            // its default.
            if (BillCfgText(local, "COLUMNCNAMEDEFAULT").isEmpty())
                SetBillCfg(local, "COLUMNCNAMEDEFAULT", caption);
            if (BillCfgInt(local, "COLUMNWIDTHDEFAULT") == 0)
                SetBillCfg(local, "COLUMNWIDTHDEFAULT", width);
            if (BillCfgInt(local, "COLUMNORDERDEFAULT") == 0)
                SetBillCfg(local, "COLUMNORDERDEFAULT", p);
            local->post();
        });
        SaveLocalGridConfig();
    }
}

bool LoadLocalGridConfig()
{
    data::MemTable *local = DM->dtBillCfgLocal;
    // An open table is used as it stands, so the file is not read again and rows changed in memory
    // are not lost.
    if (local->isOpen())
        return true;
    const data::ControlsDisabled off(local);
    const QString path = BillCfgLocalFile();
    bool loaded = false;
    if (QFile::exists(path)) {
        try {
            local->close();
            local->loadFromFile(path);
            const data::FieldList wanted = BillCfgLocalFields();
            // A file that loads but lacks one of the wanted fields counts as unreadable too, since
            // the code here reads and writes rows by those field names.
            loaded = std::all_of(wanted.begin(), wanted.end(),
                                 [local](const data::FieldDef &f) { return local->fieldIndex(f.name) >= 0; });
        } catch (const std::exception &e) {
            ReportFailure(QStringLiteral("读取本机表格列配置文件"), e, FailureAudience::Log);
        }
        if (!loaded) {
            // The unreadable file is kept aside rather than overwritten, so nothing is lost for good.
            QFile::remove(path + QStringLiteral(".bad"));
            // QFile::rename does not replace an existing file, hence the removal before it. Only
            // the latest bad file is kept.
            QFile::rename(path, path + QStringLiteral(".bad"));
        }
    }
    if (!loaded) {
        // Starts over with the current fields, both when there was no file and when it was set
        // aside.
        local->setFields(BillCfgLocalFields());
        try {
            SaveLocalGridConfig();
        } catch (const std::exception &e) {
            // An unwritable home folder still leaves a working table for this run.
            ReportFailure(QStringLiteral("保存本机表格列配置文件"), e, FailureAudience::Log);
        }
    }
    return local->isOpen();
}

bool OpenServerGridConfig()
{
    data::MemTable *server = DM->dtBillCfg;
    if (server->isOpen())
        return true;
    // The exception ends here, so callers need only test the result.
    try {
        server->close();
        server->open();
    } catch (const std::exception &e) {
        ReportFailure(QStringLiteral("读取服务器的表格列配置"), e, FailureAudience::Log);
    }
    return server->isOpen();
}

void SaveLocalGridConfig()
{
    data::MemTable *local = DM->dtBillCfgLocal;
    if (!local->isOpen())
        return;
    // Declared before the guard below and so released after it: the filter is back in place before
    // the controls wake up.
    const data::ControlsDisabled off(local);
    const QString filter = local->filter();
    const bool filtered = local->filtered();
    // The filter is usually down to one key by now. It is lifted so that the rows of the other
    // keys are in view when the file is written.
    local->setFiltered(false);
    struct FilterBack {
        data::MemTable *table;
        const QString &filter;
        bool filtered;
        // Runs also when saveToFile throws, which LoadLocalGridConfig catches and carries on from,
        // so the caller's filter survives a failed write.
        ~FilterBack()
        {
            table->setFilter(filter);
            table->setFiltered(filtered);
        }
    } back{local, filter, filtered};
    // A row still being edited is posted first so that its changes reach the file.
    PostIfEditing(local);
    local->saveToFile(BillCfgLocalFile());
}

bool RestoreDefaultGridConfig(const QString &key)
{
    data::MemTable *server = DM->dtBillCfg;
    if (OpenServerGridConfig())
        FilterBillCfg(server, 0, key);
    // Checked before anything local is touched: without server rows for the key the user's own
    // rows stay as they are.
    if (!server->isOpen() || server->isEmpty()) {
        ShowInfo(QStringLiteral("系统中没有默认表格数据列配置信息，无法还原为默认配置！"));
        return false;
    }
    if (!LoadLocalGridConfig())
        return false;
    data::MemTable *local = DM->dtBillCfgLocal;
    {
        const data::ControlsDisabled offServer(server);
        const data::ControlsDisabled offLocal(local);
        // Must come before the deletion, which clears whatever the filter shows; this limits it to
        // the rows of this key.
        FilterBillCfg(local, 0, key);
        deleteAllVisibleRows(local);
        for (int row = 0; row < server->rowCount(); ++row) {
            server->setCurrentRow(row);
            CopyGridColumnRow(server, local, key);
        }
    }
    // Only the stored rows have changed. A live grid shows them once ApplyGridColumnConfig runs
    // for the key.
    SaveLocalGridConfig();
    return true;
}

} // namespace zelkor::client
