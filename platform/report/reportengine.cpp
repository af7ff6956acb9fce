// Page preparation and expression evaluation.
#include "platform/report/reportengine.h"

#include "platform/data/memtable.h"
#include "platform/report/moneytext.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QMap>
#include <QTime>

#include <algorithm>

namespace zelkor::report {

namespace {

// Page numbers are known only once every page is prepared: the first pass
// writes these marks, the second replaces them.
const QString kPageMark = QStringLiteral("\x01P\x01");
// Both marks are framed by the control character \x01, which numberPages looks for before it
// replaces anything, so both must keep it.
const QString kTotalMark = QStringLiteral("\x01T\x01");

// Resolves what stands between the brackets of a text. Keywords are matched first, in any letter
// case; whatever is left must read as set.field. An unknown keyword or data set gives an invalid
// QVariant, which formatValue turns into empty text.
QVariant expressionValue(const QString &expression, const ExpressionContext &context)
{
    const QString upper = expression.trimmed().toUpper();
    if (upper == QLatin1String("PAGE#"))
        return kPageMark;
    if (upper == QLatin1String("TOTALPAGES"))
        return kTotalMark;
    if (upper == QLatin1String("DATE"))
        return QDate::currentDate();
    if (upper == QLatin1String("TIME"))
        return QTime::currentTime();
    if (upper == QLatin1String("LINE#"))
        return context.line;
    // The first dot splits the name, so a quoted field may hold dots itself: Orders."Unit.Price"
    // reads field Unit.Price of set Orders.
    const qsizetype dot = expression.indexOf(u'.');
    if (dot < 0 || !context.sets)
        return QVariant();
    const QString setName = expression.left(dot).trimmed();
    QString fieldName = expression.mid(dot + 1).trimmed();
    if (fieldName.size() >= 2 && fieldName.startsWith(u'"') && fieldName.endsWith(u'"'))
        fieldName = fieldName.mid(1, fieldName.size() - 2);
    const ReportDataSet *set = findDataSet(*context.sets, setName);
    if (!set)
        return QVariant();
    // A set that no band has stepped through yet has no entry in rows and is read at its first
    // row, which is what a page header or title on the first page sees.
    return set->value(context.rows.value(set, 0), set->fieldIndex(fieldName));
}

// Takes only two things from the format: the number of 0 or # places after the first dot, and
// whether a comma occurs anywhere. With "#,##0.00", 1234.5 becomes "1,234.50". A # counts like a
// 0, so "0.0#" writes 1.5 as "1.50".
QString numberText(double number, const QString &format)
{
    const qsizetype point = format.indexOf(u'.');
    int decimals = 0;
    if (point >= 0)
        while (point + 1 + decimals < format.size()
               && (format.at(point + 1 + decimals) == u'0' || format.at(point + 1 + decimals) == u'#'))
            ++decimals;
    QLocale locale(QLocale::C);
    // The C locale leaves out group separators by default, so the options are cleared explicitly
    // when the format asks for them.
    locale.setNumberOptions(format.contains(u',') ? QLocale::NumberOptions() : QLocale::OmitGroupSeparator);
    return locale.toString(number, 'f', decimals);
}

// Tells number formats from date patterns by their characters alone: "#,##0.00" passes,
// "yyyy-MM-dd" does not.
bool isNumberFormat(const QString &format)
{
    return !format.isEmpty() && std::all_of(format.begin(), format.end(), [](QChar c) {
        return c == u'0' || c == u'#' || c == u'.' || c == u',';
    });
}

} // namespace

// Applies the format only where it suits the value; otherwise the value falls through to the plain
// form of its type below. That lets the page marks pass unharmed through an object with a number
// format, since they do not convert to a double.
QString formatValue(const QVariant &value, const QString &format)
{
    if (value.isNull() || !value.isValid())
        return QString();
    const int type = value.typeId();
    if (!format.isEmpty()) {
        if (isNumberFormat(format)) {
            bool ok = false;
            const double number = value.toDouble(&ok);
            if (ok)
                return numberText(number, format);
        } else if (type == QMetaType::QDateTime) {
            return value.toDateTime().toString(format);
        } else if (type == QMetaType::QDate) {
            return value.toDate().toString(format);
        } else if (type == QMetaType::QTime) {
            return value.toTime().toString(format);
        }
    }
    switch (type) {
    case QMetaType::QDate: return value.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    case QMetaType::QTime: return value.toTime().toString(QStringLiteral("hh:mm:ss"));
    case QMetaType::QDateTime: return value.toDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    // Fifteen significant digits hide binary rounding noise: a sum of 0.1 and 0.2 prints as 0.3.
    case QMetaType::Double: return QLocale(QLocale::C).toString(value.toDouble(), 'g', 15);
    default: return value.toString();
    }
}

// Copies the text and replaces each [expression] by its formatted value; the format never touches
// the literal text around it. A bracket ends at the next ], so brackets do not nest.
QString evaluateText(const QString &text, const ExpressionContext &context, const QString &format)
{
    QString out;
    out.reserve(text.size());
    qsizetype at = 0;
    while (at < text.size()) {
        const qsizetype open = text.indexOf(u'[', at);
        const qsizetype close = open < 0 ? -1 : text.indexOf(u']', open + 1);
        // An opening bracket without a closing one is no expression: the rest of the text is
        // copied as it stands, bracket included.
        if (open < 0 || close < 0) {
            out += QStringView(text).mid(at);
            break;
        }
        out += QStringView(text).mid(at, open - at);
        out += formatValue(expressionValue(text.mid(open + 1, close - open - 1), context), format);
        at = close + 1;
    }
    return out;
}

namespace {

class Preparer
{
public:
    // Sorts the visible bands by kind and then by their top, so the order of printing follows the
    // design and not the order in the report's list. The stable sort keeps list order for bands
    // with equal tops. The footer height must be known before the first page starts, because
    // limit() depends on it.
    Preparer(const Report &report, const ReportDataSets &sets, const PrepareOptions &options)
        : m_report(report), m_options(options), m_size(pageSizeMm(report.page))
    {
        m_context.sets = &sets;
        for (const Band &band : report.bands)
            if (band.visible)
                m_bands[band.kind].append(&band);
        for (auto &list : m_bands)
            std::stable_sort(list.begin(), list.end(), [](const Band *a, const Band *b) { return a->top < b->top; });
        const Band *footer = first(BandKind::PageFooter);
        m_footerHeight = footer ? footer->height : 0;
    }

    // Lays out the whole report and may run only once per object, since the result is moved out at
    // the end. Numbering comes last because the total is final only after the last page is
    // finished.
    PreparedReport run()
    {
        m_result.page = m_report.page;
        startPage();
        for (const Band *title : bands(BandKind::ReportTitle))
            place(*title);
        runMasters();
        for (const Band *summary : bands(BandKind::Summary))
            if (!stopped()) {
                ensure(summary->height);
                place(*summary);
            }
        finishPage(true);
        numberPages();
        return std::move(m_result);
    }

private:
    const QList<const Band *> &bands(BandKind kind) const
    {
        // Gives callers a reference that stays valid for a kind without bands, without adding an
        // empty entry to the map.
        static const QList<const Band *> none;
        const auto it = m_bands.find(kind);
        return it == m_bands.end() ? none : it.value();
    }
    const Band *first(BandKind kind) const
    {
        const auto &list = bands(kind);
        return list.isEmpty() ? nullptr : list.first();
    }
    const ReportDataSet *dataSetOf(const Band &band) const
    {
        return band.dataSet.isEmpty() ? nullptr : findDataSet(*m_context.sets, band.dataSet);
    }
    // Becomes true only when a page beyond the limit has been started. With a limit of 2, layout
    // goes on until page 3 exists, so page 2 is filled completely; numberPages then drops page 3.
    // A limit of 0 means no limit.
    bool stopped() const { return m_options.pageLimit > 0 && m_result.pages.size() > m_options.pageLimit; }

    // ------------------------------------------------------------ pages
    double limit() const { return m_size.height() - m_report.page.bottom - m_footerHeight; }
    // The small tolerance keeps rounding in summed heights from pushing a band that fits exactly
    // onto a new page.
    bool fits(double height) const { return m_y + height <= limit() + 1e-6; }

    void startPage()
    {
        m_result.pages.append(PreparedPage{m_size, {}});
        m_y = m_report.page.top;
        for (const Band *header : bands(BandKind::PageHeader))
            place(*header);
        for (const Band *header : bands(BandKind::ColumnHeader))
            place(*header);
        // Marks where the headers end. ensure compares against it to see whether the page holds
        // anything else, and runMaster uses it to work out the room on an empty page.
        m_pageStart = m_y;
    }

    // Prints the footers at the bottom of the page. A cut last page is shortened instead: with
    // content ending at 80, a footer of 10 and a bottom margin of 10, the footer goes to 80 and
    // the page becomes 100 high.
    void finishPage(bool last)
    {
        PreparedPage &page = m_result.pages.last();
        double footerTop = limit();
        if (last && m_report.cutLastPage) {
            footerTop = m_y;
            page.size.setHeight(m_y + m_footerHeight + m_report.page.bottom);
        }
        m_y = footerTop;
        for (const Band *footer : bands(BandKind::PageFooter))
            place(*footer);
    }

    void newPage()
    {
        finishPage(false);
        startPage();
    }

    // A band that does not fit starts a new page, unless the page holds
    // nothing but its headers (then it prints over the footer's place).
    void ensure(double height)
    {
        // Without the second test, a band taller than the page would start one new page after
        // another and never be placed there.
        if (!fits(height) && m_y > m_pageStart + 1e-6)
            newPage();
    }

    // A band of no height prints nothing (a footer switched off that way).
    void place(const Band &band, bool blank = false)
    {
        if (band.height <= 0)
            return;
        PreparedPage &page = m_result.pages.last();
        // Object rectangles are relative to their band; the left margin and m_y turn them into
        // page positions.
        const QPointF origin(m_report.page.left, m_y);
        for (const ReportObject &object : band.objects)
            page.items.append(prepareItem(object, object.rect.translated(origin), blank));
        m_y += band.height;
    }

    // Evaluates an object against the rows current at this moment, so the context must be set
    // before the band is placed. A blank item keeps its object and rectangle but gets no text,
    // image or cells.
    PreparedItem prepareItem(const ReportObject &object, const QRectF &rect, bool blank) const
    {
        PreparedItem item{object, rect, {}, {}, {}, blank};
        if (blank)
            return item;
        const QString format = object.prop(QStringLiteral("format")).toString();
        switch (object.kind) {
        case ObjectKind::Text:
        case ObjectKind::CheckBox:
        case ObjectKind::Barcode:
            item.text = evaluateText(object.text(), m_context, format);
            break;
        case ObjectKind::MoneyText: {
            bool ok = false;
            // Evaluated without the object's format, because a grouped number such as "1,234.50"
            // would not convert back to a double.
            const double amount = evaluateText(object.text(), m_context).trimmed().toDouble(&ok);
            item.text = ok ? chineseMoneyText(amount) : QString();
            break;
        }
        case ObjectKind::RichText:
            item.text = evaluateText(object.prop(QStringLiteral("html")).toString(), m_context, format);
            break;
        case ObjectKind::Picture:
            item.image = pictureBytes(object);
            break;
        case ObjectKind::Chart:
        case ObjectKind::CrossTab:
            item.cells = tableCells(object);
            break;
        default:
            break;
        }
        return item;
    }

    // Without a field the picture stored in the object is used. The field may be written with or
    // without brackets, and its value is read directly, since formatValue would turn the bytes
    // into text.
    QByteArray pictureBytes(const ReportObject &object) const
    {
        const QString field = object.prop(QStringLiteral("field")).toString().trimmed();
        if (field.isEmpty())
            return object.prop(QStringLiteral("image")).toByteArray();
        QString expression = field;
        if (expression.startsWith(u'[') && expression.endsWith(u']'))
            expression = expression.mid(1, expression.size() - 2);
        return expressionValue(expression, m_context).toByteArray();
    }

    // A chart's label and value per row; a cross table's row captions down,
    // column captions across and the sums in the cells.
    QList<QStringList> tableCells(const ReportObject &object) const
    {
        // Reads the whole data set whatever row is current, so the table does not depend on the
        // band it stands in.
        const ReportDataSet *set = findDataSet(*m_context.sets, object.prop(QStringLiteral("dataSet")).toString());
        if (!set)
            return {};
        const auto field = [&](const char *key) { return set->fieldIndex(object.prop(QLatin1String(key)).toString()); };
        QList<QStringList> cells;
        if (object.kind == ObjectKind::Chart) {
            const int label = field("labelField"), value = field("valueField");
            for (int row = 0; row < set->rowCount(); ++row)
                cells.append({formatValue(set->value(row, label), {}), formatValue(set->value(row, value), {})});
            return cells;
        }
        const int rowField = field("rowField"), columnField = field("columnField"), valueField = field("valueField");
        // The lists keep captions in order of first appearance, while the map would return them
        // sorted by key.
        QStringList rows, columns;
        QMap<QPair<QString, QString>, double> sums;
        for (int row = 0; row < set->rowCount(); ++row) {
            const QString r = formatValue(set->value(row, rowField), {});
            const QString c = formatValue(set->value(row, columnField), {});
            if (!rows.contains(r))
                rows.append(r);
            if (!columns.contains(c))
                columns.append(c);
            sums[{r, c}] += set->value(row, valueField).toDouble();
        }
        cells.append(QStringList{QString()} + columns);
        for (const QString &r : rows) {
            QStringList line{r};
            // A combination that never occurs stays empty, which sets it apart from one whose sum
            // is 0.
            for (const QString &c : columns)
                line.append(sums.contains({r, c}) ? formatValue(sums.value({r, c}), {}) : QString());
            cells.append(line);
        }
        return cells;
    }

    // ------------------------------------------------------------ data
    void runMasters()
    {
        const QList<const Band *> masters = bands(BandKind::MasterData);
        for (const Band *master : masters) {
            const Band *detail = detailOf(*master);
            runMaster(*master, detail);
            if (stopped())
                return;
        }
    }

    // The detail band of a master: the first detail band designed below it.
    const Band *detailOf(const Band &master) const
    {
        // The list is sorted by top, so the first match is the nearest. With masters at 10 and 50
        // and details at 30 and 70, the pairs are 10 with 30 and 50 with 70.
        for (const Band *detail : bands(BandKind::DetailData))
            if (detail->top >= master.top)
                return detail;
        return nullptr;
    }

    void runMaster(const Band &master, const Band *detail)
    {
        const ReportDataSet *set = dataSetOf(master);
        // A master without a data set name prints once, as a static band; one whose named set is
        // not found prints no rows.
        const int rows = master.dataSet.isEmpty() ? 1 : (set ? set->rowCount() : 0);
        const QList<const Band *> headers = bands(BandKind::GroupHeader);
        const QList<const Band *> footers = bands(BandKind::GroupFooter);
        QStringList groupValues;
        for (int row = 0; row < rows && !stopped(); ++row) {
            // Must come first in the row: it makes this row the current one, which the detail's
            // key match and the master's own expressions rely on.
            groupBreaks(headers, footers, &groupValues, set, row);
            m_context.line = row + 1;
            const QList<int> detailRows = detail ? rowsOfDetail(*detail, set) : QList<int>();
            double needed = master.height;
            if (master.keepTogether && detail)
                needed += detail->height * detailRows.size();
            // A group too tall even for an empty page cannot be kept together, so only the master
            // itself has to fit. With 200 of room, a master of 10 and 30 details of 8 would need
            // 250, and the request falls back to 10.
            if (needed > limit() - m_pageStart)
                needed = master.height;
            ensure(needed);
            place(master);
            if (detail)
                runDetail(*detail, detailRows);
        }
        // The last groups have no following row to end them, so their footers are closed here, in
        // reverse order. The current row is still the last one, so they show its values.
        if (rows > 0)
            for (int i = footers.size() - 1; i >= 0; --i)
                if (i < headers.size()) {
                    ensure(footers.at(i)->height);
                    place(*footers.at(i));
                }
        if (stopped())
            return;
        if (detail && detail->autoAppendBlank)
            fillBlank(*detail);
        else if (master.autoAppendBlank)
            fillBlank(master);
    }

    // Group headers print when their expression's value changes, after the
    // footers of the groups that end.
    void groupBreaks(const QList<const Band *> &headers, const QList<const Band *> &footers,
                     QStringList *values, const ReportDataSet *set, int row)
    {
        const bool notFirst = row > 0;
        if (set)
            m_context.rows[set] = row;
        int changed = -1;
        // The loop runs on after the first change, because the next row is compared against the
        // values stored here for each level. A change at an outer level also reopens the inner
        // ones: going from (A, 1) to (B, 1) sets changed to 0 and reprints both headers, while (A,
        // 1) to (A, 2) reprints only the second.
        for (int i = 0; i < headers.size(); ++i) {
            const QString value = evaluateText(headers.at(i)->groupExpression, m_context);
            if (i >= values->size())
                values->append(QString());
            if (changed < 0 && (!notFirst || values->at(i) != value))
                changed = i;
            (*values)[i] = value;
        }
        if (changed < 0)
            return;
        if (notFirst) {
            // The footers see the previous row: it is the group that ends.
            if (set)
                m_context.rows[set] = row - 1;
            // Footer i belongs to header i. They close from the last level back to the changed
            // one, and footers beyond the number of headers are ignored.
            for (int i = qMin(footers.size(), headers.size()) - 1; i >= changed; --i) {
                ensure(footers.at(i)->height);
                place(*footers.at(i));
            }
            if (set)
                m_context.rows[set] = row;
        }
        for (int i = changed; i < headers.size(); ++i) {
            ensure(headers.at(i)->height);
            place(*headers.at(i));
        }
    }

    // Picks the detail rows whose key fields equal those of the current master row. If the set
    // names no master fields, or its master is another set, there are no keys and each row
    // matches.
    QList<int> rowsOfDetail(const Band &detail, const ReportDataSet *masterSet) const
    {
        QList<int> rows;
        const ReportDataSet *set = dataSetOf(detail);
        if (!set)
            return rows;
        QList<QPair<int, QVariant>> keys;
        if (masterSet && !set->masterFields.isEmpty() && set->masterName.isEmpty() == false
            && masterSet->matches(set->masterName)) {
            const int masterRow = m_context.rows.value(masterSet, 0);
            for (int i = 0; i < set->masterFields.size() && i < set->detailFields.size(); ++i)
                keys.append({set->fieldIndex(set->detailFields.at(i)),
                             masterSet->value(masterRow, masterSet->table ? masterSet->table->fieldIndex(set->masterFields.at(i)) : -1)});
        }
        for (int row = 0; row < set->rowCount(); ++row) {
            bool match = true;
            for (const auto &[field, value] : keys)
                match = match && set->value(row, field) == value;
            if (match)
                rows.append(row);
        }
        return rows;
    }

    // Numbers the lines afresh for each master row. The row is set before ensure and place, so a
    // page header printed by the break already sees the new row.
    void runDetail(const Band &detail, const QList<int> &rows)
    {
        const ReportDataSet *set = dataSetOf(detail);
        int line = 0;
        for (int row : rows) {
            if (stopped())
                return;
            m_context.rows[set] = row;
            m_context.line = ++line;
            ensure(detail.height);
            place(detail);
        }
    }

    // Blank copies of the band until the page is full, keeping room for the summary.
    void fillBlank(const Band &band)
    {
        // place would not move m_y for such a band, and the loop below would never end.
        if (band.height <= 0)
            return;
        double reserve = 0;
        for (const Band *summary : bands(BandKind::Summary))
            reserve += summary->height;
        // With the limit at 250, m_y at 200, a band of 10 and a summary of 20, three blanks are
        // placed; a fourth would leave the summary too little room.
        while (m_y + band.height + reserve <= limit() + 1e-6)
            place(band, true);
    }

    // ------------------------------------------------------------ second pass
    void numberPages()
    {
        // Pages beyond the limit go before the total is taken, so the total counts the pages that
        // are returned.
        if (m_options.pageLimit > 0)
            while (m_result.pages.size() > m_options.pageLimit)
                m_result.pages.removeLast();
        const QString total = QString::number(m_result.pages.size());
        for (int i = 0; i < m_result.pages.size(); ++i) {
            const QString number = QString::number(i + 1);
            for (PreparedItem &item : m_result.pages[i].items)
                if (item.text.contains(u'\x01'))
                    item.text.replace(kPageMark, number).replace(kTotalMark, total);
        }
    }

    const Report &m_report;
    PrepareOptions m_options;
    QSizeF m_size;
    // Points into the report's own bands, so the report must stay alive and unchanged while the
    // pages are prepared.
    QMap<BandKind, QList<const Band *>> m_bands;
    ExpressionContext m_context;
    PreparedReport m_result;
    double m_footerHeight = 0;
    // Top of the next band on the current page, measured from the page's upper edge and so
    // including the top margin.
    double m_y = 0;
    double m_pageStart = 0;
};

} // namespace

// The preparer only refers to the report and the sets, which is enough because it lives no longer
// than this call.
PreparedReport prepareReport(const Report &report, const ReportDataSets &sets, const PrepareOptions &options)
{
    return Preparer(report, sets, options).run();
}

} // namespace zelkor::report
