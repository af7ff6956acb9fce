// The four grid exports (text, Excel workbook, HTML, XML) and the save dialog
// that chooses among them.
#include "client/framework/export/gridexport.h"

#include "client/framework/export/tfrmpublic.h"
#include "client/framework/grid/gridhelpers.h"
#include "common/messagebox.h"
#include "common/msgform.h"
#include "platform/widgets/gridcolumndelegate.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QHash>
#include <QHeaderView>
#include <QSaveFile>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTreeView>
#include <QUrl>
#include <QXmlStreamWriter>

#include <xlsxwriter.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>

namespace zelkor::client {

namespace {

// Turns a grid or a bare model into a text, xlsx, HTML or XML file. The rows are first flattened
// into a GridExportTable, whose cells hold the text to show and, where one applies, a number or a
// date. writeGridExport then hands that table to one writer, so the writers do not touch the model
// or the view. The text, HTML and XML writers build the whole content in memory and save it
// through writeExportFile, while the workbook is written by libxlsxwriter. ExportGridToFile puts
// the save dialog and the user messages around this path.
struct GridExportCell {
    // Filled for every kind of cell; the text, HTML and XML writers take the content from here
    // alone.
    QString text;
    // Not set together with timeFormat, because exportCellOf returns as soon as a date form fits.
    bool numeric = false;
    double number = 0;
    // A date or time the grid shows in one of the system's forms: the
    // workbook stores it as a date with that form.
    QDateTime time;
    // Null unless the cell is a date. It points into kTimeForms, so cells of one form share the
    // same pointer, which the workbook writer uses as a key.
    const char *timeFormat = nullptr;
};

// The forms in which grids show dates and times, with the workbook's number format for each.
struct TimeForm {
    // Qt's notation, in which MM is the month and mm the minutes.
    const char *shown;
    // Excel's notation, which writes both in small letters and tells them apart by their
    // neighbours.
    const char *excel;
};
// Parsing must match the whole text, so a text fits at most one of these forms.
const TimeForm kTimeForms[] = {
    {"yyyy-MM-dd HH:mm:ss", "yyyy-mm-dd hh:mm:ss"},
    {"yyyy-MM-dd HH:mm", "yyyy-mm-dd hh:mm"},
    {"yyyy-MM-dd", "yyyy-mm-dd"},
};

// What an export writes: captions, the fields behind them, and the rows.
struct GridExportTable {
    // Captions, fields and the cells of each row share one column order, so index c means the same
    // column in all three.
    QStringList captions;
    QStringList fields;
    QList<QList<GridExportCell>> rows;
};

// The stored type decides, not whether the value could be converted: a string "007" is not numeric
// and keeps its zeros in the workbook.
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

// A bare QTime is left out, as kTimeForms has no form without a date.
bool isTimeValue(const QVariant &value)
{
    const int type = value.metaType().id();
    return type == QMetaType::QDateTime || type == QMetaType::QDate;
}

// The text a cell shows in its grid: a column's own texts for stored values
// (已阅读 for 1), a check box as 是 or 否, a row number; else the model's text.
// Null for a cell whose grid draws the model's text as it is.
std::optional<QString> textTheGridShows(const QAbstractItemView *view, const QModelIndex &index)
{
    // ExportModelToFile passes no view, so its cells use the model's text.
    if (!view)
        return std::nullopt;
    const QAbstractItemDelegate *delegate = view->itemDelegateForIndex(index);
    if (auto *column = qobject_cast<const widgets::GridColumnDelegate *>(delegate)) {
        if (column->isCheckBox())
            return column->isChecked(index) ? QStringLiteral("是") : QStringLiteral("否");
        // A text equal to the model's is reported as null, which sends the cell on to the date and
        // number checks in exportCellOf.
        const QString text = column->cellText(index);
        if (text != index.data(Qt::DisplayRole).toString())
            return text;
        return std::nullopt;
    }
    // A styled delegate may format the value by the view's locale, so its text can differ from the
    // plain conversion. An invalid value gives two empty texts and so null.
    if (auto *styled = qobject_cast<const QStyledItemDelegate *>(delegate)) {
        const QVariant shown = index.data(Qt::DisplayRole);
        const QString text = shown.isValid() ? styled->displayText(shown, view->locale()) : QString();
        if (text != shown.toString())
            return text;
    }
    return std::nullopt;
}

// The kind is settled in a fixed order: a text of the grid's own, then a date, then a number, else
// plain text.
GridExportCell exportCellOf(const QModelIndex &index, const QAbstractItemView *view)
{
    GridExportCell cell;
    if (const std::optional<QString> shown = textTheGridShows(view, index)) {
        cell.text = *shown;
        // A row number stays a number; a stored value shown as words is text.
        bool ok = false;
        const double number = shown->toDouble(&ok);
        // Both the shown text and the stored value must be numbers. A stored 1 shown as 已阅读 fails
        // the first test and stays text.
        if (ok && gridIsNumericValue(index.data(Qt::EditRole)) && std::isfinite(number)) {
            cell.numeric = true;
            cell.number = number;
        }
        return cell;
    }
    cell.text = index.data(Qt::DisplayRole).toString();
    const QVariant raw = index.data(Qt::EditRole);
    // Dates, and the times many tables keep as text ("yyyy-MM-dd hh:mm:ss"), in a form the grid shows them.
    if (!cell.text.isEmpty() && (isTimeValue(raw) || raw.metaType().id() == QMetaType::QString)) {
        // The shown text is parsed, not the raw value, so seconds the grid hides under the minute
        // form stay out of the workbook too. A text that fits no form falls through to the checks
        // below.
        for (const TimeForm &form : kTimeForms) {
            const QDateTime time = QDateTime::fromString(cell.text, QLatin1String(form.shown));
            if (time.isValid()) {
                cell.time = time;
                cell.timeFormat = form.excel;
                return cell;
            }
        }
    }
    if (!cell.text.isEmpty() && gridIsNumericValue(raw)) {
        bool ok = false;
        // The number comes from the stored value, so a 2.345 displayed as 2.35 reaches the
        // workbook unrounded. Infinity and NaN stay text, as a workbook cell cannot hold them as
        // numbers.
        const double number = raw.toDouble(&ok);
        if (ok && std::isfinite(number)) {
            cell.numeric = true;
            cell.number = number;
        }
    }
    return cell;
}

// Rows depth first: a tree row's children follow it, as if every group were expanded.
void collectExportRows(const QAbstractItemModel *model, const QAbstractItemView *view, const QModelIndex &parent,
                       const QList<int> &columns, QList<QList<GridExportCell>> &rows)
{
    const int count = model->rowCount(parent);
    for (int r = 0; r < count; ++r) {
        QList<GridExportCell> cells;
        cells.reserve(columns.size());
        for (int c : columns)
            cells.append(exportCellOf(model->index(r, c, parent), view));
        // Appended before the recursion below, which puts a parent ahead of its children.
        rows.append(cells);
        // Children are looked up under column 0, the usual place in Qt tree models, even when that
        // column is hidden or moved and so not first in columns.
        const QModelIndex first = model->index(r, 0, parent);
        if (model->hasChildren(first))
            collectExportRows(model, view, first, columns, rows);
    }
}

// The order of columns decides the order in the file, and a column left out of it is not exported.
GridExportTable exportTableOf(const QAbstractItemModel *model, const QAbstractItemView *view, const QModelIndex &root,
                              const QList<int> &columns)
{
    GridExportTable table;
    for (int c : columns) {
        table.captions.append(model->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString());
        table.fields.append(GridColumnFieldName(model, c));
    }
    collectExportRows(model, view, root, columns, table.rows);
    return table;
}

// Tabs and line breaks inside a cell would break the row structure of a text file.
QString plainCellText(QString text)
{
    // Each character is replaced one for one, so a CR LF pair becomes two spaces.
    for (QChar &ch : text) {
        if (ch == QLatin1Char('\t') || ch == QLatin1Char('\r') || ch == QLatin1Char('\n'))
            ch = QLatin1Char(' ');
    }
    return text;
}

// QSaveFile writes to a temporary file and puts it in place on commit. An early return drops that
// file and leaves an existing target as it was.
bool writeExportFile(const QString &path, const QByteArray &bytes)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    if (file.write(bytes) != bytes.size())
        return false;
    return file.commit();
}

// The first line holds the captions. Cells are parted by tabs, which works because plainCellText
// has removed tabs and line breaks from them. The encoding is UTF-8 without a byte order mark.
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
    // The title is the file name without its last suffix: "a.b.html" gives "a.b". Like all text
    // put in here it is escaped, so that < or & does not become markup.
    html += QFileInfo(path).completeBaseName().toHtmlEscaped();
    html += QStringLiteral("</title>\n</head>\n<body>\n<table border=\"1\" cellspacing=\"0\" cellpadding=\"2\">\n");
    html += QStringLiteral("<thead>\n<tr>");
    for (const QString &caption : table.captions)
        html += QStringLiteral("<th>") + caption.toHtmlEscaped() + QStringLiteral("</th>");
    html += QStringLiteral("</tr>\n</thead>\n<tbody>\n");
    for (const auto &row : table.rows) {
        html += QStringLiteral("<tr>");
        for (const GridExportCell &cell : row) {
            // Only numbers are aligned right; dates have numeric unset and stay left.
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
        // Besides control characters this drops U+FFFE and U+FFFF, which XML also forbids. The
        // test sees UTF-16 units, so both halves of a surrogate pair pass.
        if (u >= 0x20 ? (u != 0xFFFE && u != 0xFFFF) : (u == 0x09 || u == 0x0A || u == 0x0D))
            safe.append(ch);
    }
    return safe;
}

// A cell belongs to a column by position alone, so an empty cell still gets its element; skipping
// it would shift the cells after it.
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
        // A column without a field name gets no attribute rather than an empty one.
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
    // The document is complete in memory by now, so an error while building it leaves the target
    // file untouched.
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
    // Only the first 1000 rows are measured, which bounds the work on long lists; a wider text
    // further down does not count.
    const int sampled = int(std::min<qsizetype>(table.rows.size(), 1000));
    for (int r = 0; r < sampled; ++r)
        widest = std::max(widest, widthOf(table.rows[r][column].text));
    // Two units are added as margin. Four ideographs give 8 + 2 = 10, a single letter gives 3 and
    // is raised to 8, and 100 letters are cut to 60.
    return std::clamp(widest + 2, 8, 60);
}

// ok carries the first failure: once it is false the loops end and nothing more is written, but
// control still reaches the close at the end.
bool writeExcelExport(const GridExportTable &table, const QString &path)
{
    // These are the limits of an xlsx sheet: rows, columns and characters in a cell.
    constexpr qsizetype kMaxRows = 1048576;
    constexpr qsizetype kMaxColumns = 16384;
    constexpr qsizetype kMaxCellText = 32767;
    // The caption row takes one of the rows, so 1048575 data rows still fit and one more is
    // refused before a file is created.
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
        // An empty text leaves the cell blank and is no failure. Longer texts are cut to the cell
        // limit below, as the library would reject them.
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
    // Keeps the caption row in sight while the rows scroll.
    if (ok)
        worksheet_freeze_panes(sheet, 1, 0);
    // One number format per form of date the grid shows.
    QHash<const char *, lxw_format *> timeFormats;
    auto timeFormat = [&](const char *form) {
        // The key is the pointer, not the characters, which works because the forms come from
        // kTimeForms. A new entry starts as null, and filling it through the reference stores the
        // format for the next cell.
        lxw_format *&format = timeFormats[form];
        if (!format) {
            format = workbook_add_format(book);
            format_set_num_format(format, form);
            // Excel would align dates right; this keeps them left like text.
            format_set_align(format, LXW_ALIGN_LEFT);
        }
        return format;
    };
    // Data row r goes to sheet row r + 1, below the captions.
    for (qsizetype r = 0; ok && r < table.rows.size(); ++r) {
        const auto &row = table.rows[r];
        for (int c = 0; ok && c < row.size(); ++c) {
            const GridExportCell &cell = row[c];
            if (cell.timeFormat) {
                const QDate date = cell.time.date();
                const QTime time = cell.time.time();
                // The fields go in the order year, month, day, hour, minute, second. A form
                // without a time gives midnight, and its number format does not show it.
                lxw_datetime value{date.year(), date.month(), date.day(), time.hour(), time.minute(), double(time.second())};
                ok = worksheet_write_datetime(sheet, lxw_row_t(r + 1), lxw_col_t(c), &value, timeFormat(cell.timeFormat))
                     == LXW_NO_ERROR;
            } else if (cell.numeric)
                ok = worksheet_write_number(sheet, lxw_row_t(r + 1), lxw_col_t(c), cell.number, nullptr)
                     == LXW_NO_ERROR;
            else
                writeText(lxw_row_t(r + 1), lxw_col_t(c), cell.text, nullptr);
        }
    }
    // The workbook is freed by closing it, also after a failed write.
    const bool closed = workbook_close(book) == LXW_NO_ERROR;
    // Must follow the close, which writes the file even after a failed cell; removing it earlier
    // would let a partial workbook appear again.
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
    // Reached only by a value outside the enum, which can arise because ExportGridToFile makes the
    // format from a filter index by a cast.
    return false;
}

// Null for other kinds of view; ExportGridViewToFile then takes the columns in model order and
// treats none as hidden.
const QHeaderView *columnHeaderOf(const QAbstractItemView *grid)
{
    if (auto *table = qobject_cast<const QTableView *>(grid))
        return table->horizontalHeader();
    if (auto *tree = qobject_cast<const QTreeView *>(grid))
        return tree->header();
    return nullptr;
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

// The suffix is added, not swapped: "a.txt" exported as Excel becomes "a.txt.xlsx", while "A.XLSX"
// stays as it is.
QString GridExportFileName(const QString &chosen, GridExportFormat format)
{
    const QString suffix = QLatin1Char('.') + GridExportExtension(format);
    if (chosen.endsWith(suffix, Qt::CaseInsensitive))
        return chosen;
    return chosen + suffix;
}

// Without a view there are no hidden or moved columns and no delegate texts: all columns go out in
// model order, from the top of the model.
bool ExportModelToFile(const QAbstractItemModel *model, const QString &path, GridExportFormat format)
{
    if (!model)
        return false;
    QList<int> columns;
    for (int c = 0; c < model->columnCount(); ++c)
        columns.append(c);
    return writeGridExport(exportTableOf(model, nullptr, QModelIndex(), columns), path, format);
}

bool ExportGridViewToFile(const QAbstractItemView *grid, const QString &path, GridExportFormat format)
{
    const QAbstractItemModel *model = grid ? grid->model() : nullptr;
    if (!model)
        return false;
    QList<int> columns;
    const QHeaderView *header = columnHeaderOf(grid);
    // Walks the columns from left to right as the user arranged them. With A, B, C, where C was
    // dragged to the front and B is hidden, the result is C, A, that is 2, 0.
    for (int visual = 0; visual < model->columnCount(); ++visual) {
        const int logical = header ? header->logicalIndex(visual) : visual;
        if (logical < 0 || (header && header->isSectionHidden(logical)))
            continue;
        columns.append(logical);
    }
    // Starting at the view's root index keeps the export to the branch the grid shows.
    return writeGridExport(exportTableOf(model, grid, grid->rootIndex(), columns), path, format);
}

// Asks for a file and format, exports, and tells the user the result; true only when the file was
// written. Cancelling the dialog returns false without a message.
bool ExportGridToFile(TFrmPublic *holder, const QString &fileName, QAbstractItemView *grid)
{
    // A list without rows has nothing to write: said, and no file is asked for.
    if (!grid || !grid->model() || grid->model()->rowCount() == 0) {
        ShowMsg(QStringLiteral("没有可以导出的数据！"), 1);
        return false;
    }
    // Declared at function level so that a holder made here, and with it the dialog used below,
    // lives until the return.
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
    // The chosen filter's position selects the format: index 2 gives value 3. This relies on
    // ExportFilters listing the formats in the order of the enum's values, starting at 1. An
    // unknown filter gives -1, which is raised to 0 and so selects value 1.
    const int filterIndex = int(TFrmPublic::ExportFilters().indexOf(dialog->selectedNameFilter()));
    const auto format = GridExportFormat(std::max(filterIndex, 0) + 1);
    const QString path = GridExportFileName(dialog->selectedFiles().constFirst(), format);

    if (!ExportGridViewToFile(grid, path, format)) {
        ShowWarning(QStringLiteral("数据导出失败，无法写入文件：\r\n") + QDir::toNativeSeparators(path));
        return false;
    }
    if (format == GridExportFormat::Excel) {
        // Lets pending repaints run, such as the area the closed dialog covered, before the
        // workbook is opened in the desktop's program.
        QApplication::processEvents();
        QDesktopServices::openUrl(QUrl::fromLocalFile(path));
    }
    ShowMsg(QStringLiteral("数据导出成功！"), 1);
    return true;
}

} // namespace zelkor::client
