#pragma once
// Page preparation: the template's bands laid out over the data sets into
// pages of placed items with their texts evaluated. Page header and column
// header start every page, the report title the first, the page footer ends
// every page at its bottom; master rows are followed by their detail rows,
// groups break when their expression's value changes, a band that does not
// fit starts a new page (a master with keep-together takes its detail rows
// along). A data band with blank-row fill appends empty copies of itself
// until the last page is full; with the last-page cut the last page ends
// where its content ends. Page numbers and the page total are filled in a
// second pass over the prepared pages.
//
// Expressions in texts are written in brackets: [DataSet.Field] (the data
// set by alias or name, the field by caption or name), [PAGE#],
// [TOTALPAGES], [DATE], [TIME], [LINE#] (the row's number in its band).
// Unknown data sets or fields print empty.

#include "platform/report/reportdataset.h"
#include "platform/report/reportmodel.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QSizeF>
#include <QString>
#include <QStringList>

namespace zelkor::report {

struct PreparedItem {
    ReportObject object;   // the template's object, for its look
    QRectF rect;           // mm on the page
    QString text;          // evaluated text (html for rich text)
    QByteArray image;      // a picture's bytes
    QList<QStringList> cells;  // a cross table's or chart's rows
    bool blank = false;    // a blank-row fill copy: frames only
};

struct PreparedPage {
    QSizeF size;  // mm
    QList<PreparedItem> items;
};

struct PreparedReport {
    QString title;        // the template's name: window titles and the print job
    PageSetup page;
    QList<PreparedPage> pages;
};

struct PrepareOptions {
    int pageLimit = 0;    // stop after so many pages; 0: all
};

PreparedReport prepareReport(const Report &report, const ReportDataSets &sets, const PrepareOptions &options = {});

// Evaluates one text's bracketed expressions (used by the engine and the
// designer's preview of a single object).
struct ExpressionContext {
    const ReportDataSets *sets = nullptr;
    QHash<const ReportDataSet *, int> rows;  // the current row of each data set
    int line = 0;
};
QString evaluateText(const QString &text, const ExpressionContext &context, const QString &format = {});
// A value formatted by a display format: "0.00", "#,##0.00" for numbers,
// date and time patterns ("yyyy-MM-dd") for dates.
QString formatValue(const QVariant &value, const QString &format);

} // namespace zelkor::report
