// Printing and the file exports of prepared pages.
#include "platform/report/reportexport.h"

#include "platform/report/pdftextmap.h"
#include "platform/report/reportrenderer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QPageLayout>
#include <QPainter>
#include <QPrinter>
#include <QSaveFile>
#include <QTextDocument>

#include <xlsxwriter.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace zelkor::report {

namespace {

// Turns prepared pages into printer output and into PDF, text, JPEG, HTML and Excel files.
// Printing and PDF both go through printPages, which has renderPage paint each page, while JPEG
// saves a rendered image per page. Text, HTML and Excel don't render at all: textCells flattens a
// page into positioned strings, and each export arranges those in its own way. Exports with one
// file per page take their names from pageFileName, which the HTML links use too, so files and
// links agree. Failures leave through fail, whose constant false lets a caller set the message and
// return in one statement.
bool fail(QString *error, const QString &text)
{
    // A null error pointer is allowed: the caller then learns only that the export failed.
    if (error)
        *error = text;
    return false;
}

QString writeFailedText(const QString &path)
{
    return QStringLiteral("无法写入文件“%1”，请检查文件夹是否存在以及是否有写入权限。").arg(QDir::toNativeSeparators(path));
}

bool writeFile(const QString &path, const QByteArray &bytes, QString *error)
{
    // QSaveFile writes to a temporary file and replaces the target on commit, so a failed or short
    // write leaves an existing file as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        return fail(error, writeFailedText(path));
    return true;
}

// The items that carry text, top to bottom and left to right.
struct TextCell {
    // Both are millimetres from the page's top left corner, taken from the item's rect.
    double top, left;
    QString text;
};

// Blank-fill copies and empty texts are left out, but empty cross table cells are kept. The result
// is sorted into reading order, which exportText relies on to build its lines.
QList<TextCell> textCells(const PreparedPage &page)
{
    QList<TextCell> cells;
    for (const PreparedItem &item : page.items) {
        if (item.blank)
            continue;
        switch (item.object.kind) {
        case ObjectKind::Text:
        case ObjectKind::MoneyText:
        case ObjectKind::Barcode:
            if (!item.text.isEmpty())
                cells.append({item.rect.top(), item.rect.left(), item.text});
            break;
        case ObjectKind::RichText:
            if (!item.text.isEmpty()) {
                // The item holds html; going through a document drops the markup and decodes
                // entities, leaving the characters a reader sees.
                QTextDocument document;
                document.setHtml(item.text);
                cells.append({item.rect.top(), item.rect.left(), document.toPlainText()});
            }
            break;
        case ObjectKind::CrossTab: {
            // The rect is shared evenly among the rows: 30 mm with 6 rows gives 5 mm each, so row
            // 2 starts 10 mm below the top. The empty check avoids dividing by zero.
            const double h = item.cells.isEmpty() ? 0 : item.rect.height() / item.cells.size();
            for (int r = 0; r < item.cells.size(); ++r) {
                const QStringList &row = item.cells.at(r);
                // Computed per row because rows may differ in length: in a 120 mm table a row of 4
                // cells gets 30 mm steps, a row of 3 gets 40 mm.
                const double w = row.isEmpty() ? 0 : item.rect.width() / row.size();
                for (int c = 0; c < row.size(); ++c)
                    cells.append({item.rect.top() + r * h, item.rect.left() + c * w, row.at(c)});
            }
            break;
        }
        default:
            break;
        }
    }
    // Tops are compared in half-millimetre steps, so slightly uneven items still count as one row:
    // 10.1 and 10.2 both round to 20 and are ordered by left edge, while 10.3 rounds to 21 and
    // comes after them. Cells equal in both keep their item order.
    std::stable_sort(cells.begin(), cells.end(), [](const TextCell &a, const TextCell &b) {
        return std::lround(a.top * 2) != std::lround(b.top * 2) ? a.top < b.top : a.left < b.left;
    });
    return cells;
}

// Escaping has to come first; done the other way round, the inserted br tags would be escaped and
// show as text.
QString escaped(const QString &text)
{
    return text.toHtmlEscaped().replace(QLatin1String("\n"), QLatin1String("<br>"));
}

QString mm(double value)
{
    return QString::number(value, 'f', 2) + QStringLiteral("mm");
}

QString htmlPage(const PreparedReport &report, int index, const QString &path)
{
    const int count = int(report.pages.size());
    const auto link = [&](const QString &caption, int target) {
        // Only the file name goes into the link, so the pages keep working when their folder is
        // moved as a whole.
        const QString name = QFileInfo(pageFileName(path, target)).fileName();
        return QStringLiteral("<a href=\"%1\">%2</a>").arg(name.toHtmlEscaped(), caption);
    };
    QString html = QStringLiteral("<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>%1</title></head>\n<body>\n")
                       .arg(escaped(report.title));
    // The targets are clamped to existing pages: on the last of 3 pages, "next" is min(3, 2) = 2,
    // the page itself.
    html += QStringLiteral("<div class=\"nav\">") + link(QStringLiteral("第一页"), 0) + QLatin1Char(' ')
            + link(QStringLiteral("下一页"), qMin(index + 1, count - 1)) + QLatin1Char(' ')
            + link(QStringLiteral("上一页"), qMax(index - 1, 0)) + QLatin1Char(' ')
            + link(QStringLiteral("最后一页"), count - 1) + QStringLiteral("</div>\n");
    const PreparedPage &page = report.pages.at(index);
    html += QStringLiteral("<div class=\"page\" style=\"position:relative;width:%1;height:%2;border:1px solid #ccc\">\n")
                .arg(mm(page.size.width()), mm(page.size.height()));
    // All four values go into a single arg call, so a "%1" inside a cell's text is printed and not
    // taken for a placeholder.
    for (const TextCell &cell : textCells(page))
        html += QStringLiteral("<div style=\"position:absolute;left:%1;top:%2;font-family:'%3'\">%4</div>\n")
                    .arg(mm(cell.left), mm(cell.top), reportFontFamily(), escaped(cell.text));
    html += QStringLiteral("</div>\n</body></html>\n");
    return html;
}

// Cell positions from item positions: every distinct left edge (to half a
// millimetre) is a column, every distinct top edge of a page a row.
QList<double> distinct(QList<double> values)
{
    // Sorting first means each value needs comparing only with the last edge kept. That edge, not
    // the previous value, is the reference: 10, 10.4 and 10.8 keep 10 and 10.8.
    std::sort(values.begin(), values.end());
    QList<double> kept;
    for (double v : values)
        if (kept.isEmpty() || v - kept.last() > 0.5)
            kept.append(v);
    return kept;
}

// Gives the index of the last edge that lies at most half a millimetre beyond the value; the edges
// must be ascending, as distinct returns them. With edges 10 and 40, 40.3 gives 1 and 25 gives 0.
int slot(const QList<double> &edges, double value)
{
    int best = 0;
    for (int i = 0; i < edges.size(); ++i)
        if (edges.at(i) <= value + 0.5)
            best = i;
    return best;
}

} // namespace

// Index 0 returns the path untouched, so the first file is exactly the one chosen. Otherwise the
// one-based page number goes before the last suffix: "out/a.b.html" with index 1 becomes
// "out/a.b_2.html".
QString pageFileName(const QString &path, int index)
{
    if (index == 0)
        return path;
    const QFileInfo info(path);
    const QString suffix = info.suffix().isEmpty() ? QString() : QLatin1Char('.') + info.suffix();
    return info.path() + QLatin1Char('/') + info.completeBaseName() + QLatin1Char('_') + QString::number(index + 1) + suffix;
}

namespace {

// What the pages draw, in the fonts they draw it in: the text a PDF reader
// must find (table cells and rich texts' markup add no wrong characters).
QList<DrawnText> drawnTexts(const PreparedReport &report)
{
    QList<DrawnText> drawn;
    for (const PreparedPage &page : report.pages) {
        for (const PreparedItem &item : page.items) {
            if (item.blank)
                continue;
            QString text = item.text;
            for (const QStringList &row : item.cells)
                text += row.join(QString());
            if (text.isEmpty())
                continue;
            // Family, weight and slant are carried over from the object's properties; the size is
            // left at its default.
            QFont font(item.object.prop(QStringLiteral("fontFamily"), reportFontFamily()).toString());
            font.setBold(item.object.prop(QStringLiteral("bold")).toBool());
            font.setItalic(item.object.prop(QStringLiteral("italic")).toBool());
            drawn.append({font, text});
        }
    }
    return drawn;
}

} // namespace

bool printPages(const PreparedReport &report, QPrinter &printer)
{
    // Puts the painter's origin at the paper's corner instead of the printable area's, matching
    // item positions that are measured on the whole page.
    printer.setFullPage(true);
    printer.setDocName(report.title);
    QPainter painter;
    for (int i = 0; i < report.pages.size(); ++i) {
        const PreparedPage &page = report.pages.at(i);
        // ExactMatch stops Qt from replacing the size with a similar standard one. Portrait keeps
        // width and height as given, since a landscape layout would swap them.
        const QPageSize size(page.size, QPageSize::Millimeter, QString(), QPageSize::ExactMatch);
        printer.setPageLayout(QPageLayout(size, QPageLayout::Portrait, QMarginsF()));
        // Beginning the painter opens the first page and newPage each later one, so the layout has
        // to be set before either for the page to get its own size.
        if (i == 0) {
            if (!painter.begin(&printer))
                return false;
        } else {
            printer.newPage();
        }
        renderPage(painter, page, printer.pageLayout().fullRectPixels(printer.resolution()));
    }
    // A report without pages never began the painter. Otherwise it must end before the file is
    // handed to MendPdfTextMap, because the PDF is complete only then.
    if (painter.isActive())
        painter.end();
    // A PDF file (exported, or printed to a file from the print dialog) carries the text that was drawn.
    if (printer.outputFormat() == QPrinter::PdfFormat && !printer.outputFileName().isEmpty())
        MendPdfTextMap(printer.outputFileName(), drawnTexts(report));
    return true;
}

bool exportPdf(const PreparedReport &report, const QString &path, QString *error)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    printer.setCreator(QStringLiteral("Pellard"));
    // printPages fails only when painting cannot begin, so the file's existence is checked as
    // well.
    if (!printPages(report, printer) || !QFileInfo::exists(path))
        return fail(error, writeFailedText(path));
    return true;
}

bool exportText(const PreparedReport &report, const QString &path, QString *error)
{
    QString text;
    for (int i = 0; i < report.pages.size(); ++i) {
        if (i > 0)
            text += QLatin1Char('\f');
        double top = -1;
        QStringList line;
        for (const TextCell &cell : textCells(report.pages.at(i))) {
            // Uses the same rounding as the sort in textCells; with a different one, cells sorted
            // into one row could be split over several lines.
            if (!line.isEmpty() && std::lround(cell.top * 2) != std::lround(top * 2)) {
                text += line.join(QStringLiteral("  ")) + QLatin1Char('\n');
                line.clear();
            }
            top = cell.top;
            line.append(cell.text);
        }
        // The loop writes a line only when the next row starts, so the page's last line is still
        // pending here.
        if (!line.isEmpty())
            text += line.join(QStringLiteral("  ")) + QLatin1Char('\n');
    }
    return writeFile(path, text.toUtf8(), error);
}

// Stops at the first page that cannot be saved; earlier files stay on disk and are already in the
// files list, if one was passed.
bool exportJpeg(const PreparedReport &report, const QString &path, QString *error, QStringList *files)
{
    for (int i = 0; i < report.pages.size(); ++i) {
        const QString name = pageFileName(path, i);
        if (!renderPageImage(report.pages.at(i), 150).save(name, "JPEG", 90))
            return fail(error, writeFailedText(name));
        if (files)
            files->append(name);
    }
    return true;
}

bool exportHtml(const PreparedReport &report, const QString &path, QString *error, QStringList *files)
{
    for (int i = 0; i < report.pages.size(); ++i) {
        const QString name = pageFileName(path, i);
        if (!writeFile(name, htmlPage(report, i, path).toUtf8(), error))
            return false;
        if (files)
            files->append(name);
    }
    return true;
}

bool exportXlsx(const PreparedReport &report, const QString &path, QString *error)
{
    // Columns come from the left edges of all pages together, so the same position lands in the
    // same column on every page.
    QList<double> lefts;
    for (const PreparedPage &page : report.pages)
        for (const TextCell &cell : textCells(page))
            lefts.append(cell.left);
    const QList<double> columns = distinct(lefts);
    const QByteArray file = QFile::encodeName(path);
    lxw_workbook *workbook = workbook_new(file.constData());
    if (!workbook)
        return fail(error, writeFailedText(path));
    lxw_worksheet *sheet = workbook_add_worksheet(workbook, nullptr);
    for (int c = 0; c < columns.size(); ++c) {
        // The gap to the next column in millimetres, halved, serves as the width in characters: 40
        // mm gives 20. The last column has no neighbour and gets 15; none is narrower than 4.
        const double width = (c + 1 < columns.size() ? columns.at(c + 1) - columns.at(c) : 30) / 2.0;
        worksheet_set_column(sheet, lxw_col_t(c), lxw_col_t(c), qMax(4.0, width), nullptr);
    }
    // Stacks the pages on one sheet: if the first page has 12 distinct rows, the second starts at
    // zero-based row 12.
    int rowBase = 0;
    for (const PreparedPage &page : report.pages) {
        const QList<TextCell> cells = textCells(page);
        QList<double> tops;
        for (const TextCell &cell : cells)
            tops.append(cell.top);
        const QList<double> rows = distinct(tops);
        // Everything is written as a string, so a value like "0012" keeps its zeros.
        for (const TextCell &cell : cells)
            worksheet_write_string(sheet, lxw_row_t(rowBase + slot(rows, cell.top)), lxw_col_t(slot(columns, cell.left)),
                                   cell.text.toUtf8().constData(), nullptr);
        rowBase += int(rows.size());
    }
    // Closing is what writes the file, so write errors show up only here. It also frees the
    // workbook, whatever the result.
    if (workbook_close(workbook) != LXW_NO_ERROR)
        return fail(error, writeFailedText(path));
    return true;
}

} // namespace zelkor::report
