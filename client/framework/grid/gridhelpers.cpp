// Grid, tree and combo helpers of the client's windows.
#include "client/framework/grid/gridhelpers.h"

#include "client/framework/registry/formregistry.h"
#include "client/framework/data/globals.h"
#include "client/framework/data/tdm.h"
#include "client/framework/dialogs/tfrmfindrecord.h"
#include "client/framework/dialogs/tfrmfindtree.h"
#include "client/framework/export/tfrmpublic.h"
#include "common/messagebox.h"
#include "common/msgform.h"
#include "platform/data/dataerror.h"
#include "platform/data/memtable.h"
#include "platform/data/memtablemodel.h"
#include "platform/data/sqltext.h"

#include <QAbstractItemView>
#include <QAbstractProxyModel>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QSaveFile>
#include <QSet>
#include <QTabWidget>
#include <QTableView>
#include <QTextEdit>
#include <QTreeView>
#include <QTreeWidget>
#include <QUrl>
#include <QXmlStreamWriter>

#include <xlsxwriter.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>

namespace zelkor::client {

namespace {

// ---- Grid export ----

struct GridExportCell {
    QString text;
    bool numeric = false;
    double number = 0;
};

// What an export writes: captions, the fields behind them, and the rows.
struct GridExportTable {
    QStringList captions;
    QStringList fields;
    QList<QList<GridExportCell>> rows;
};

bool gridIsNumericValue(const QVariant &value)
{
    switch (value.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Double:
    case QMetaType::Float:
        return true;
    default:
        return false;
    }
}

GridExportCell exportCellOf(const QModelIndex &index)
{
    GridExportCell cell;
    cell.text = index.data(Qt::DisplayRole).toString();
    const QVariant raw = index.data(Qt::EditRole);
    if (!cell.text.isEmpty() && gridIsNumericValue(raw)) {
        bool ok = false;
        const double number = raw.toDouble(&ok);
        if (ok && std::isfinite(number)) {
            cell.numeric = true;
            cell.number = number;
        }
    }
    return cell;
}

// Rows depth first: a tree row's children follow it, as if every group were expanded.
void collectExportRows(const QAbstractItemModel *model, const QModelIndex &parent, const QList<int> &columns,
                       QList<QList<GridExportCell>> &rows)
{
    const int count = model->rowCount(parent);
    for (int r = 0; r < count; ++r) {
        QList<GridExportCell> cells;
        cells.reserve(columns.size());
        for (int c : columns)
            cells.append(exportCellOf(model->index(r, c, parent)));
        rows.append(cells);
        const QModelIndex first = model->index(r, 0, parent);
        if (model->hasChildren(first))
            collectExportRows(model, first, columns, rows);
    }
}

GridExportTable exportTableOf(const QAbstractItemModel *model, const QModelIndex &root, const QList<int> &columns)
{
    GridExportTable table;
    for (int c : columns) {
        table.captions.append(model->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString());
        table.fields.append(GridColumnFieldName(model, c));
    }
    collectExportRows(model, root, columns, table.rows);
    return table;
}

// Tabs and line breaks inside a cell would break the row structure of a text file.
QString plainCellText(QString text)
{
    for (QChar &ch : text) {
        if (ch == QLatin1Char('\t') || ch == QLatin1Char('\r') || ch == QLatin1Char('\n'))
            ch = QLatin1Char(' ');
    }
    return text;
}

bool writeExportFile(const QString &path, const QByteArray &bytes)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    if (file.write(bytes) != bytes.size())
        return false;
    return file.commit();
}

bool writeTextExport(const GridExportTable &table, const QString &path)
{
    QString text;
    QStringList line;
    for (const QString &caption : table.captions)
        line.append(plainCellText(caption));
    text += line.join(QLatin1Char('\t')) + QLatin1Char('\n');
    for (const auto &row : table.rows) {
        line.clear();
        for (const GridExportCell &cell : row)
            line.append(plainCellText(cell.text));
        text += line.join(QLatin1Char('\t')) + QLatin1Char('\n');
    }
    return writeExportFile(path, text.toUtf8());
}

bool writeHtmlExport(const GridExportTable &table, const QString &path)
{
    QString html;
    html += QStringLiteral("<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n<title>");
    html += QFileInfo(path).completeBaseName().toHtmlEscaped();
    html += QStringLiteral("</title>\n</head>\n<body>\n<table border=\"1\" cellspacing=\"0\" cellpadding=\"2\">\n");
    html += QStringLiteral("<thead>\n<tr>");
    for (const QString &caption : table.captions)
        html += QStringLiteral("<th>") + caption.toHtmlEscaped() + QStringLiteral("</th>");
    html += QStringLiteral("</tr>\n</thead>\n<tbody>\n");
    for (const auto &row : table.rows) {
        html += QStringLiteral("<tr>");
        for (const GridExportCell &cell : row) {
            html += cell.numeric ? QStringLiteral("<td align=\"right\">") : QStringLiteral("<td>");
            html += cell.text.toHtmlEscaped() + QStringLiteral("</td>");
        }
        html += QStringLiteral("</tr>\n");
    }
    html += QStringLiteral("</tbody>\n</table>\n</body>\n</html>\n");
    return writeExportFile(path, html.toUtf8());
}

// XML 1.0 allows no control characters but tab, line feed and carriage return.
QString xmlSafeText(const QString &text)
{
    QString safe;
    safe.reserve(text.size());
    for (QChar ch : text) {
        const char16_t u = ch.unicode();
        if (u >= 0x20 ? (u != 0xFFFE && u != 0xFFFF) : (u == 0x09 || u == 0x0A || u == 0x0D))
            safe.append(ch);
    }
    return safe;
}

bool writeXmlExport(const GridExportTable &table, const QString &path)
{
    QByteArray bytes;
    QXmlStreamWriter xml(&bytes);
    xml.setAutoFormatting(true);
    xml.writeStartDocument();
    xml.writeStartElement(QStringLiteral("grid"));
    xml.writeStartElement(QStringLiteral("columns"));
    for (int c = 0; c < table.captions.size(); ++c) {
        xml.writeStartElement(QStringLiteral("column"));
        if (!table.fields[c].isEmpty())
            xml.writeAttribute(QStringLiteral("field"), xmlSafeText(table.fields[c]));
        xml.writeCharacters(xmlSafeText(table.captions[c]));
        xml.writeEndElement();
    }
    xml.writeEndElement();
    xml.writeStartElement(QStringLiteral("rows"));
    for (const auto &row : table.rows) {
        xml.writeStartElement(QStringLiteral("row"));
        for (const GridExportCell &cell : row)
            xml.writeTextElement(QStringLiteral("cell"), xmlSafeText(cell.text));
        xml.writeEndElement();
    }
    xml.writeEndElement();
    xml.writeEndElement();
    xml.writeEndDocument();
    return !xml.hasError() && writeExportFile(path, bytes);
}

// Width of a column in Excel's character units; an ideograph takes two.
double excelColumnWidth(const GridExportTable &table, int column)
{
    auto widthOf = [](const QString &text) {
        int units = 0;
        for (QChar ch : text)
            units += ch.unicode() >= 0x2E80 ? 2 : 1;
        return units;
    };
    int widest = widthOf(table.captions[column]);
    const int sampled = int(std::min<qsizetype>(table.rows.size(), 1000));
    for (int r = 0; r < sampled; ++r)
        widest = std::max(widest, widthOf(table.rows[r][column].text));
    return std::clamp(widest + 2, 8, 60);
}

bool writeExcelExport(const GridExportTable &table, const QString &path)
{
    constexpr qsizetype kMaxRows = 1048576;
    constexpr qsizetype kMaxColumns = 16384;
    constexpr qsizetype kMaxCellText = 32767;
    if (table.rows.size() + 1 > kMaxRows || table.captions.size() > kMaxColumns)
        return false;
    lxw_workbook *book = workbook_new(QFile::encodeName(path).constData());
    if (!book)
        return false;
    lxw_worksheet *sheet = workbook_add_worksheet(book, nullptr);
    lxw_format *bold = workbook_add_format(book);
    format_set_bold(bold);
    bool ok = sheet != nullptr;
    auto writeText = [&](lxw_row_t r, lxw_col_t c, const QString &text, lxw_format *format) {
        if (text.isEmpty())
            return;
        const QByteArray utf8 = text.left(kMaxCellText).toUtf8();
        ok = ok && worksheet_write_string(sheet, r, c, utf8.constData(), format) == LXW_NO_ERROR;
    };
    for (int c = 0; ok && c < table.captions.size(); ++c) {
        writeText(0, lxw_col_t(c), table.captions[c], bold);
        ok = ok && worksheet_set_column(sheet, lxw_col_t(c), lxw_col_t(c), excelColumnWidth(table, c), nullptr)
                       == LXW_NO_ERROR;
    }
    if (ok)
        worksheet_freeze_panes(sheet, 1, 0);
    for (qsizetype r = 0; ok && r < table.rows.size(); ++r) {
        const auto &row = table.rows[r];
        for (int c = 0; ok && c < row.size(); ++c) {
            const GridExportCell &cell = row[c];
            if (cell.numeric)
                ok = worksheet_write_number(sheet, lxw_row_t(r + 1), lxw_col_t(c), cell.number, nullptr)
                     == LXW_NO_ERROR;
            else
                writeText(lxw_row_t(r + 1), lxw_col_t(c), cell.text, nullptr);
        }
    }
    // The workbook is freed by closing it, also after a failed write.
    const bool closed = workbook_close(book) == LXW_NO_ERROR;
    if (!ok)
        QFile::remove(path);
    return ok && closed;
}

bool writeGridExport(const GridExportTable &table, const QString &path, GridExportFormat format)
{
    switch (format) {
    case GridExportFormat::Text: return writeTextExport(table, path);
    case GridExportFormat::Excel: return writeExcelExport(table, path);
    case GridExportFormat::Html: return writeHtmlExport(table, path);
    case GridExportFormat::Xml: return writeXmlExport(table, path);
    }
    return false;
}

const QHeaderView *columnHeaderOf(const QAbstractItemView *grid)
{
    if (auto *table = qobject_cast<const QTableView *>(grid))
        return table->horizontalHeader();
    if (auto *tree = qobject_cast<const QTreeView *>(grid))
        return tree->header();
    return nullptr;
}

// ---- Trees ----

void appendTreeListItem(QString &list, const QString &item)
{
    if (!list.isEmpty())
        list += QLatin1Char(',');
    list += item;
}

void appendTreeValue(QString &list, const QString &value, int mode)
{
    if (mode == 0)
        appendTreeListItem(list, data::QuotedStr(value));
    else if (mode == 1)
        appendTreeListItem(list, value);
}

void collectIndexSubtree(const QModelIndex &node, QString &list, int mode)
{
    appendTreeValue(list, node.siblingAtColumn(mode == 0 ? 0 : 1).data().toString(), mode);
    const QAbstractItemModel *model = node.model();
    const int children = model->rowCount(node);
    for (int r = 0; r < children; ++r)
        collectIndexSubtree(model->index(r, 0, node), list, mode);
}

void collectItemSubtree(const QTreeWidgetItem *node, QString &list, int mode)
{
    appendTreeValue(list, node->text(mode == 0 ? 0 : 1), mode);
    for (int i = 0; i < node->childCount(); ++i)
        collectItemSubtree(node->child(i), list, mode);
}

const QTreeWidgetItem *nextSiblingItem(const QTreeWidgetItem *item)
{
    if (const QTreeWidgetItem *parent = item->parent()) {
        const int at = parent->indexOfChild(const_cast<QTreeWidgetItem *>(item));
        return parent->child(at + 1);
    }
    const QTreeWidget *tree = item->treeWidget();
    if (!tree)
        return nullptr;
    return tree->topLevelItem(tree->indexOfTopLevelItem(const_cast<QTreeWidgetItem *>(item)) + 1);
}

// One row of a tree level, read before the next level changes the filter.
struct TreeLevelRow {
    QString key;
    QString parentKey;
    QString name;
    QString extra;
};

QString gridFieldText(const data::MemTable *table, int row, int field)
{
    if (field < 0)
        return {};
    return data::MemTableModel::displayText(table->value(row, field), table->fields()[field].type);
}

int treeNodeDepth(const QTreeWidgetItem *node)
{
    int depth = 0;
    for (const QTreeWidgetItem *p = node; p; p = p->parent())
        ++depth;
    return depth;
}

struct TreeFillRequest {
    QTreeWidget *tree;
    data::MemTable *table;
    QString keyField, parentField, nameField, extraFilter, extraField;
    bool withData;
};

void fillTreeLevel(const TreeFillRequest &request, QTreeWidgetItem *parentNode, const QString &parentValue,
                   QSet<QString> &ancestors)
{
    data::MemTable *table = request.table;
    QString filter = request.parentField + QLatin1Char('=') + data::QuotedStr(parentValue);
    if (!request.extraFilter.isEmpty())
        filter += QStringLiteral(" And ") + request.extraFilter;
    table->setFilter(filter);
    table->setFiltered(true);

    const int keyIndex = table->fieldIndex(request.keyField);
    const int parentIndex = table->fieldIndex(request.parentField);
    const int nameIndex = table->fieldIndex(request.nameField);
    const int extraIndex = request.extraField.isEmpty() ? -1 : table->fieldIndex(request.extraField);
    QList<TreeLevelRow> rows;
    for (int r = 0; r < table->rowCount(); ++r)
        rows.append({gridFieldText(table, r, keyIndex), gridFieldText(table, r, parentIndex), gridFieldText(table, r, nameIndex),
                     gridFieldText(table, r, extraIndex)});

    const int depth = treeNodeDepth(parentNode); // 0 for top-level nodes
    const int image = std::min(depth, 2);
    const int selectedImage = depth == 0 ? 0 : 3;
    for (const TreeLevelRow &row : std::as_const(rows)) {
        // A row among its own ancestors would recurse without end.
        if (ancestors.contains(row.key))
            continue;
        auto *node = parentNode ? new QTreeWidgetItem(parentNode) : new QTreeWidgetItem(request.tree);
        node->setText(0, row.name);
        node->setData(0, TreeImageRole, image);
        node->setData(0, TreeSelectedImageRole, selectedImage);
        if (request.withData)
            TTreeInfo{row.key, row.parentKey, row.name, row.extra}.attachTo(node);
        ancestors.insert(row.key);
        fillTreeLevel(request, node, row.key, ancestors);
        ancestors.remove(row.key);
    }
}

// ---- Required fields ----

// The text a required editor holds, or nullopt for a control the check does not know.
std::optional<QString> requiredEditorText(const QWidget *edit)
{
    if (auto *line = qobject_cast<const QLineEdit *>(edit))
        return line->text();
    if (auto *combo = qobject_cast<const QComboBox *>(edit))
        return combo->currentText();
    if (auto *memo = qobject_cast<const QPlainTextEdit *>(edit))
        return memo->toPlainText();
    if (auto *rich = qobject_cast<const QTextEdit *>(edit))
        return rich->toPlainText();
    if (auto *spin = qobject_cast<const QAbstractSpinBox *>(edit)) {
        // A date or number editor shows "no value" as its special value text.
        const QString text = spin->text();
        if (!spin->specialValueText().isEmpty() && text == spin->specialValueText())
            return QString();
        return text;
    }
    return std::nullopt;
}

QString requiredFieldCaption(QString label)
{
    label.remove(QLatin1Char('*'));
    label.remove(QChar(0xFF1A)); // full-width colon
    label.remove(QLatin1Char(':'));
    label.removeIf([](QChar ch) { return ch.isSpace(); });
    return label;
}

void showRequiredPage(QTabWidget *pages, QWidget *edit)
{
    bool tagged = false;
    const int tag = edit->property("tag").toInt(&tagged);
    if (tagged && tag >= 0 && tag < pages->count()) {
        pages->setCurrentIndex(tag);
        return;
    }
    for (int i = 0; i < pages->count(); ++i) {
        if (pages->widget(i)->isAncestorOf(edit)) {
            pages->setCurrentIndex(i);
            return;
        }
    }
}

// The data-dictionary window is a modal dialog; this marks the run through
// ShowDataDictInfo, the window check below any other way it was opened.
bool dataDictInfoRunning = false;

bool dataDictInfoOpen()
{
    if (dataDictInfoRunning)
        return true;
    const auto windows = QApplication::topLevelWidgets();
    return std::any_of(windows.begin(), windows.end(), [](const QWidget *w) {
        const QString name = QString::fromLatin1(w->metaObject()->className());
        return w->isVisible() && name.section(QStringLiteral("::"), -1) == QLatin1String("TFrmDataDictInfo");
    });
}

} // namespace

// ---- Grid export ----

QString GridExportExtension(GridExportFormat format)
{
    switch (format) {
    case GridExportFormat::Text: return QStringLiteral("txt");
    case GridExportFormat::Excel: return QStringLiteral("xlsx");
    case GridExportFormat::Html: return QStringLiteral("html");
    case GridExportFormat::Xml: return QStringLiteral("xml");
    }
    return {};
}

QString GridExportFileName(const QString &chosen, GridExportFormat format)
{
    const QString suffix = QLatin1Char('.') + GridExportExtension(format);
    if (chosen.endsWith(suffix, Qt::CaseInsensitive))
        return chosen;
    return chosen + suffix;
}

bool ExportModelToFile(const QAbstractItemModel *model, const QString &path, GridExportFormat format)
{
    if (!model)
        return false;
    QList<int> columns;
    for (int c = 0; c < model->columnCount(); ++c)
        columns.append(c);
    return writeGridExport(exportTableOf(model, QModelIndex(), columns), path, format);
}

bool ExportGridViewToFile(const QAbstractItemView *grid, const QString &path, GridExportFormat format)
{
    const QAbstractItemModel *model = grid ? grid->model() : nullptr;
    if (!model)
        return false;
    QList<int> columns;
    const QHeaderView *header = columnHeaderOf(grid);
    for (int visual = 0; visual < model->columnCount(); ++visual) {
        const int logical = header ? header->logicalIndex(visual) : visual;
        if (logical < 0 || (header && header->isSectionHidden(logical)))
            continue;
        columns.append(logical);
    }
    return writeGridExport(exportTableOf(model, grid->rootIndex(), columns), path, format);
}

bool ExportGridToFile(TFrmPublic *holder, const QString &fileName, QAbstractItemView *grid)
{
    std::unique_ptr<TFrmPublic> ownHolder;
    if (!holder)
        holder = FrmPublic;
    if (!holder) {
        ownHolder = std::make_unique<TFrmPublic>();
        holder = ownHolder.get();
    }
    QFileDialog *dialog = holder->SaveDialog1;
    dialog->selectFile(fileName);
    if (dialog->exec() != QDialog::Accepted || dialog->selectedFiles().isEmpty())
        return false;
    const int filterIndex = int(TFrmPublic::ExportFilters().indexOf(dialog->selectedNameFilter()));
    const auto format = GridExportFormat(std::max(filterIndex, 0) + 1);
    const QString path = GridExportFileName(dialog->selectedFiles().constFirst(), format);

    if (!ExportGridViewToFile(grid, path, format)) {
        ShowWarning(QStringLiteral("数据导出失败，无法写入文件：\r\n") + QDir::toNativeSeparators(path));
        return false;
    }
    if (format == GridExportFormat::Excel) {
        QApplication::processEvents();
        QDesktopServices::openUrl(QUrl::fromLocalFile(path));
    }
    ShowMsg(QStringLiteral("数据导出成功！"), 1);
    return true;
}

// ---- Files ----

QString FormatFileSize(qint64 bytes)
{
    if (bytes < 0)
        return {};
    const qint64 k = bytes / 1024 + (bytes % 1024 != 0 ? 1 : 0);
    if (k < 1)
        return QStringLiteral("1 K");
    if (k <= 1024)
        return QStringLiteral("%1 K").arg(k);
    if (k / 1024 <= 1024)
        return QString::asprintf("%.1f M", double(k) / 1024);
    return QString::asprintf("%.2f G", double(k) / 1024 / 1024);
}

bool CreateEmptyFile(const QString &fileName)
{
    QFile file(fileName);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate);
}

// ---- Trees ----

void CollectTreeListValues(const QModelIndex &node, QString &list, int mode)
{
    for (QModelIndex n = node.siblingAtColumn(0); n.isValid(); n = n.sibling(n.row() + 1, 0))
        collectIndexSubtree(n, list, mode);
}

void CollectTreeListValues(const QTreeWidgetItem *node, QString &list, int mode)
{
    for (const QTreeWidgetItem *n = node; n; n = nextSiblingItem(n))
        collectItemSubtree(n, list, mode);
}

void FillTreeView(QTreeWidget *treeView, QTreeWidgetItem *parentNode, data::MemTable *table,
                  const QString &parentValue, const QString &keyField, const QString &parentField,
                  const QString &nameField, const QString &extraFilter, bool withData, const QString &extraField)
{
    if (!treeView || !table)
        return;
    data::ControlsDisabled off(table);
    table->refresh();
    const QString savedFilter = table->filter();
    const bool savedFiltered = table->filtered();
    const TreeFillRequest request{treeView, table, keyField, parentField, nameField, extraFilter, extraField, withData};
    QSet<QString> ancestors;
    if (const std::optional<TTreeInfo> info = TTreeInfo::of(parentNode))
        ancestors.insert(info->key);
    auto restore = [&] {
        table->setFiltered(false);
        table->setFilter(savedFilter);
        table->setFiltered(savedFiltered);
    };
    try {
        fillTreeLevel(request, parentNode, parentValue, ancestors);
    } catch (...) {
        restore();
        throw;
    }
    restore();
}

void FreeTreeNodeData(QTreeWidget *treeView, bool clearNodes)
{
    if (!treeView)
        return;
    for (QTreeWidgetItemIterator it(treeView); *it; ++it)
        TTreeInfo::detachFrom(*it);
    if (clearNodes)
        treeView->clear();
}

// ---- Combo boxes ----

void FillComboPropertiesFromTable(QStringList &items, data::MemTable *table, const QString &fieldName)
{
    items.clear();
    if (!table)
        return;
    data::ControlsDisabled off(table);
    const int field = table->fieldIndex(fieldName);
    if (field < 0)
        throw data::DataError(QStringLiteral("%1 has no field %2").arg(table->objectName(), fieldName));
    const int count = table->rowCount();
    table->first();
    for (int r = 0; r < count; ++r) {
        if (r > 0)
            table->next();
        items.append(gridFieldText(table, table->currentRow(), field));
    }
}

void FillComboFromTable(QComboBox *combo, data::MemTable *table, const QString &fieldName)
{
    if (!combo)
        return;
    QStringList items;
    FillComboPropertiesFromTable(items, table, fieldName);
    combo->clear();
    combo->addItems(items);
}

// ---- Dialogs ----

bool SelectFromTree(const QString &kind, QString &names, QString &codes)
{
    codes.clear();
    if (TFrmFindTree::Instance())
        return false;
    // The kinds and the data module's tables they are picked from.
    struct TreeSource {
        const char16_t *kind;
        const char *table;
    };
    static const TreeSource sources[] = {
        {u"部门信息", "dtDeptInfo"},         {u"客户分类", "dtClientKindList"},
        {u"地区编码", "dtRegionList"},       {u"行业分类", "dtIndustryKindList"},
        {u"客户来源", "dtClientFromList"},   {u"文档类别", "dtDocTypeList"},
        {u"办公类别", "dtOfficeTypeList"},   {u"建议类别", "dtOfficeTypeList"},
        {u"知识类别", "dtThesaurusType"},
    };
    auto picker = std::make_unique<TFrmFindTree>();
    QApplication::processEvents();
    try {
        for (const TreeSource &source : sources) {
            if (kind != QString::fromUtf16(source.kind))
                continue;
            data::MemTable *table = DM ? DM->Table(QLatin1String(source.table)) : nullptr;
            if (!table)
                break;
            if (kind == QStringLiteral("部门信息"))
                picker->LoadTree(table, kind, QString(), QStringLiteral("DEPTPYM"), QStringLiteral("DEPTNAME"),
                                 QStringLiteral("DEPTPARENT"), QStringLiteral("DEPTID"));
            else
                picker->LoadTree(table, kind, QStringLiteral(" CLASSIFY =") + data::QuotedStr(kind),
                                 QStringLiteral("PYM"), QStringLiteral("NAME"), QStringLiteral("PARENTCODE"),
                                 QStringLiteral("CODE"));
            break;
        }
    } catch (const std::exception &error) {
        ShowWarning(QString::fromUtf8(error.what()));
        return false;
    }
    if (picker->exec() != QDialog::Accepted)
        return false;
    names = picker->Names();
    codes = picker->Code();
    return true;
}

void ShowDataDictInfo(const QString &dictType)
{
    if (dataDictInfoOpen())
        return;
    const QString className = QStringLiteral("TFrmDataDictInfo");
    if (!FormRegistry::HasModal(className)) {
        FormRegistry::ShowNotAvailable(QStringLiteral("数据资料维护"));
        return;
    }
    WindowRequest request;
    request.kind = dictType;
    dataDictInfoRunning = true;
    try {
        FormRegistry::RunModal(className, nullptr, request);
    } catch (...) {
        dataDictInfoRunning = false;
        throw;
    }
    dataDictInfoRunning = false;
}

bool CheckRequiredFields(const QList<QWidget *> &edits, const QStringList &labels, QTabWidget *pageControl)
{
    for (qsizetype i = 0; i < edits.size(); ++i) {
        QWidget *edit = edits[i];
        if (!edit)
            continue;
        const std::optional<QString> text = requiredEditorText(edit);
        if (!text || !text->trimmed().isEmpty())
            continue;
        if (pageControl)
            showRequiredPage(pageControl, edit);
        if (edit->isEnabled() && edit->isVisibleTo(edit->window()) && edit->focusPolicy() != Qt::NoFocus)
            edit->setFocus(Qt::OtherFocusReason);
        const QString label = i < labels.size() ? labels[i] : QString();
        ShowWarning(QStringLiteral("数据项[") + requiredFieldCaption(label) + QStringLiteral("]不能为空，请输入！"));
        return true;
    }
    return false;
}

void ShowFindRecord(QAbstractItemView *view, const QString &fieldName)
{
    QPointer<TFrmFindRecord> window = TFrmFindRecord::Instance();
    if (!window)
        window = new TFrmFindRecord();
    if (!window->SetGridView(view, fieldName)) {
        delete window.data();
        return;
    }
    window->show();
    window->raise();
    window->activateWindow();
}

QString GridColumnFieldName(const QAbstractItemModel *model, int column)
{
    const QAbstractItemModel *source = model;
    int sourceColumn = column;
    while (auto *proxy = qobject_cast<const QAbstractProxyModel *>(source)) {
        if (!proxy->sourceModel())
            return {};
        if (proxy->rowCount() > 0)
            sourceColumn = proxy->mapToSource(proxy->index(0, sourceColumn)).column();
        source = proxy->sourceModel();
        if (sourceColumn < 0)
            return {};
    }
    if (auto *tableModel = qobject_cast<const data::MemTableModel *>(source)) {
        const data::MemTable *table = tableModel->table();
        if (!table || sourceColumn < 0 || sourceColumn >= table->fields().size())
            return {};
        return table->fields()[sourceColumn].name;
    }
    return model ? model->headerData(column, Qt::Horizontal, Qt::UserRole).toString() : QString();
}

} // namespace zelkor::client
