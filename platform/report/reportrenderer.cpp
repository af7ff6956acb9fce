// One drawing routine per object kind.
#include "platform/report/reportrenderer.h"

#include <QAbstractTextDocumentLayout>
#include <QBarSeries>
#include <QBarSet>
#include <QBarCategoryAxis>
#include <QChart>
#include <QGraphicsScene>
#include <QLineSeries>
#include <QPainter>
#include <QPieSeries>
#include <QTextDocument>
#include <QValueAxis>

#include <zint.h>

#include <cmath>
#include <cstring>
#include <memory>

namespace zelkor::report {

namespace {

// Turns prepared pages into painter calls. renderPage() scales the painter so that its logical
// units fit the target, then drawItem() converts each item's rectangle to those units and picks a
// routine by object kind. Settings come from the object's properties, with fallbacks for those not
// set, while texts, cells and picture bytes come from the prepared item. Rich text and charts are
// laid out in pixels and scaled onto the rectangle, and barcodes become images first.
// renderPageImage() takes the same path onto an image.
constexpr double kUnitsPerMm = 100;  // logical units per mm

QRectF units(const QRectF &mm)
{
    return QRectF(mm.x() * kUnitsPerMm, mm.y() * kUnitsPerMm, mm.width() * kUnitsPerMm, mm.height() * kUnitsPerMm);
}

// The fallback applies only when the key is absent; a value that is not a number reads as 0.
double mmProp(const ReportObject &object, const char *key, double fallback)
{
    return object.prop(QLatin1String(key), fallback).toDouble();
}

// Colours are stored as numbers with red, green and blue in the low three bytes, so 255 is blue.
// An absent or negative value means the fallback. QColor::fromRgb ignores the alpha byte, so a
// stored colour is always opaque and only a fallback can be transparent.
QColor colorProp(const ReportObject &object, const char *key, QColor fallback)
{
    const QVariant value = object.prop(QLatin1String(key));
    if (!value.isValid() || value.toLongLong() < 0)
        return fallback;
    return QColor::fromRgb(QRgb(value.toLongLong()));
}

QPen linePen(const ReportObject &object)
{
    QPen pen(colorProp(object, "color", Qt::black));
    // The width is in logical units and scales with the page: the default 0.2 mm is 20 units.
    pen.setWidthF(mmProp(object, "lineWidth", 0.2) * kUnitsPerMm);
    return pen;
}

QFont objectFont(const ReportObject &object)
{
    QFont font(object.prop(QStringLiteral("fontFamily"), reportFontFamily()).toString());
    const double points = object.prop(QStringLiteral("fontSize"), 10.0).toDouble();
    // The size is set in logical units, not points, because the painter's scale already brings it
    // to the device; a point size would bring the device's resolution in a second time. 10 points
    // give 10 × 25.4 / 72 × 100, rounded to 353. The minimum of 1 is there because Qt rejects a
    // pixel size of 0 or less.
    font.setPixelSize(qMax(1, int(std::lround(points * 25.4 / 72 * kUnitsPerMm))));
    font.setBold(object.prop(QStringLiteral("bold")).toBool());
    font.setItalic(object.prop(QStringLiteral("italic")).toBool());
    font.setUnderline(object.prop(QStringLiteral("underline")).toBool());
    return font;
}

Qt::Alignment objectAlignment(const ReportObject &object)
{
    // The property holds Qt's alignment flags as one integer, so horizontal and vertical alignment
    // are set together.
    const int align = object.prop(QStringLiteral("align"), int(Qt::AlignLeft | Qt::AlignVCenter)).toInt();
    return Qt::Alignment(align);
}

// The fill goes first so that it does not cover the inner half of the frame line. Without a fill
// colour the fallback has alpha 0 and what lies beneath stays visible.
void drawFrameAndFill(QPainter &painter, const PreparedItem &item, const QRectF &rect)
{
    const QColor fill = colorProp(item.object, "fillColor", Qt::transparent);
    if (fill.alpha() > 0)
        painter.fillRect(rect, fill);
    if (item.object.prop(QStringLiteral("frame")).toBool()) {
        painter.setPen(linePen(item.object));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(rect);
    }
}

void drawText(QPainter &painter, const PreparedItem &item, const QRectF &rect)
{
    drawFrameAndFill(painter, item, rect);
    // An empty text still gets its fill and frame, which were drawn above.
    if (item.text.isEmpty())
        return;
    painter.setFont(objectFont(item.object));
    painter.setPen(colorProp(item.object, "textColor", Qt::black));
    int flags = int(objectAlignment(item.object));
    if (item.object.prop(QStringLiteral("wordWrap")).toBool())
        flags |= Qt::TextWordWrap;
    const double angle = item.object.prop(QStringLiteral("angle"), 0).toDouble();
    // Half a millimetre, 50 units, keeps upright text clear of the frame on the left and right;
    // turned text is drawn without it.
    const double pad = 0.5 * kUnitsPerMm;
    if (angle == 0) {
        painter.drawText(rect.adjusted(pad, 0, -pad, 0), flags, item.text);
        return;
    }
    // Turned text: drawn into the rectangle turned about its centre.
    painter.save();
    painter.translate(rect.center());
    // QPainter turns clockwise for positive angles, so the minus sign makes a positive property
    // turn the text counter-clockwise.
    painter.rotate(-angle);
    // True for odd multiples of 90 degrees, such as 90, -90 and 270. Width and height are then
    // swapped, so a cell 500 wide and 2000 high gets a text area of 2000 by 500 that covers the
    // cell once turned. Other angles keep the cell's own size.
    const bool upright = std::fmod(std::fabs(angle), 180.0) == 90.0;
    const QSizeF size = upright ? rect.size().transposed() : rect.size();
    painter.drawText(QRectF(QPointF(-size.width() / 2, -size.height() / 2), size), flags, item.text);
    painter.restore();
}

void drawCheckBox(QPainter &painter, const PreparedItem &item, const QRectF &rect)
{
    const double side = qMin(rect.width(), rect.height());
    // The box is the largest square that fits, centred in the rectangle.
    const QRectF box(rect.center().x() - side / 2, rect.center().y() - side / 2, side, side);
    painter.setPen(linePen(item.object));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(box);
    const QString value = item.text.trimmed().toLower();
    // Any text counts as ticked except an empty one, "0", "false" and "否", after trimming and
    // lowering the case. An item marked blank keeps its empty box.
    const bool ticked = !item.blank && !value.isEmpty() && value != QLatin1String("0")
                        && value != QLatin1String("false") && value != QStringLiteral("否");
    if (!ticked)
        return;
    QPen pen = linePen(item.object);
    // The tick is at least a tenth of the box's side: in a 4 mm box it is 0.4 mm wide even when
    // the border is 0.2 mm.
    pen.setWidthF(qMax(pen.widthF(), side / 10));
    painter.setPen(pen);
    const QPolygonF tick({QPointF(box.left() + side * 0.2, box.top() + side * 0.5),
                          QPointF(box.left() + side * 0.42, box.top() + side * 0.75),
                          QPointF(box.left() + side * 0.8, box.top() + side * 0.25)});
    painter.drawPolyline(tick);
}

void drawImageFitted(QPainter &painter, const QImage &image, const QRectF &rect)
{
    if (image.isNull())
        return;
    // The image grows or shrinks to the largest size that keeps its proportions, then is centred.
    // A 200 × 100 image in a 3000 × 3000 rectangle is drawn 3000 × 1500, with 750 units free above
    // and below.
    const QSizeF size = QSizeF(image.size()).scaled(rect.size(), Qt::KeepAspectRatio);
    const QRectF place(rect.center().x() - size.width() / 2, rect.center().y() - size.height() / 2,
                       size.width(), size.height());
    painter.drawImage(place, image);
}

QImage barcodeImage(const PreparedItem &item)
{
    const QByteArray payload = item.text.toUtf8();
    if (payload.isEmpty())
        return QImage();
    // The deleter frees the symbol on each way out. The pixels must therefore be copied into the
    // QImage before returning.
    std::unique_ptr<zint_symbol, void (*)(zint_symbol *)> symbol(ZBarcode_Create(), ZBarcode_Delete);
    if (!symbol)
        return QImage();
    symbol->symbology = item.object.prop(QStringLiteral("symbology"), BARCODE_CODE128).toInt();
    symbol->input_mode = UNICODE_MODE;
    symbol->show_hrt = item.object.prop(QStringLiteral("showText"), true).toBool() ? 1 : 0;
    symbol->scale = 2;
    // Results below ZINT_ERROR are warnings that still leave a usable bitmap; from ZINT_ERROR on,
    // a null image is returned and drawImageFitted() draws nothing.
    if (ZBarcode_Encode_and_Buffer(symbol.get(), reinterpret_cast<const unsigned char *>(payload.constData()),
                                   int(payload.size()), 0) >= ZINT_ERROR)
        return QImage();
    QImage image(symbol->bitmap_width, symbol->bitmap_height, QImage::Format_RGB888);
    // The bitmap packs 3 bytes per pixel without gaps, while QImage pads its lines to 4 bytes. At
    // a width of 101 that is 303 bytes against 304, so one copy of the whole block would skew the
    // picture.
    for (int y = 0; y < symbol->bitmap_height; ++y)
        std::memcpy(image.scanLine(y), symbol->bitmap + y * symbol->bitmap_width * 3, size_t(symbol->bitmap_width) * 3);
    return image;
}

void drawRichText(QPainter &painter, const PreparedItem &item, const QRectF &rect)
{
    drawFrameAndFill(painter, item, rect);
    if (item.text.isEmpty())
        return;
    // The document lays out in pixels of 96 per inch; scale those onto mm.
    constexpr double kPixelsPerMm = 96 / 25.4;
    QTextDocument document;
    document.setDefaultFont(QFont(reportFontFamily(), 10));
    document.setHtml(item.text);
    // The text wraps at the rectangle's width in layout pixels: 50 mm is about 189.
    document.setTextWidth(rect.width() / kUnitsPerMm * kPixelsPerMm);
    painter.save();
    painter.translate(rect.topLeft());
    const double scale = kUnitsPerMm / kPixelsPerMm;
    painter.scale(scale, scale);
    // The clip is set after the scaling and so is given in layout pixels. Text that runs past the
    // rectangle is cut off there, and restore() lifts the clip again.
    painter.setClipRect(QRectF(0, 0, rect.width() / scale, rect.height() / scale));
    document.drawContents(&painter);
    painter.restore();
}

void drawCrossTab(QPainter &painter, const PreparedItem &item, const QRectF &rect)
{
    if (item.cells.isEmpty())
        return;
    const int rows = int(item.cells.size());
    int columns = 0;
    // The longest row sets the number of columns. Shorter rows are filled up with empty cells,
    // since value(c) returns an empty string past the end.
    for (const QStringList &row : item.cells)
        columns = qMax(columns, int(row.size()));
    const double w = rect.width() / columns, h = rect.height() / rows;
    painter.setFont(objectFont(item.object));
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c) {
            const QRectF cell(rect.left() + c * w, rect.top() + r * h, w, h);
            // The border pen is set again for each cell because the text below switches the pen to
            // black.
            painter.setPen(linePen(item.object));
            painter.drawRect(cell);
            painter.setPen(Qt::black);
            painter.drawText(cell, Qt::AlignCenter, item.cells.at(r).value(c));
        }
}

// Each row of cells holds a label and a value; a missing or non-numeric value is plotted as 0.
// Type 2 draws a pie, type 1 a line over the row index, and other values draw bars. The chart owns
// its series and axes.
void drawChart(QPainter &painter, const PreparedItem &item, const QRectF &rect)
{
    if (item.cells.isEmpty())
        return;
    auto *chart = new QChart;
    chart->legend()->setVisible(false);
    chart->setBackgroundVisible(false);
    const int type = item.object.prop(QStringLiteral("chartType"), 0).toInt();
    QStringList labels;
    if (type == 2) {
        auto *series = new QPieSeries;
        for (const QStringList &row : item.cells)
            series->append(row.value(0), row.value(1).toDouble());
        chart->addSeries(series);
    } else if (type == 1) {
        auto *series = new QLineSeries;
        for (int i = 0; i < item.cells.size(); ++i)
            series->append(i, item.cells.at(i).value(1).toDouble());
        chart->addSeries(series);
        // The default axes are made for the series already in the chart, so this must follow
        // addSeries().
        chart->createDefaultAxes();
    } else {
        auto *set = new QBarSet(QString());
        for (const QStringList &row : item.cells) {
            labels.append(row.value(0));
            set->append(row.value(1).toDouble());
        }
        auto *series = new QBarSeries;
        series->append(set);
        chart->addSeries(series);
        auto *axisX = new QBarCategoryAxis;
        axisX->append(labels);
        chart->addAxis(axisX, Qt::AlignBottom);
        // An axis can be attached only once both it and the series belong to the chart, hence the
        // order here.
        series->attachAxis(axisX);
        auto *axisY = new QValueAxis;
        chart->addAxis(axisY, Qt::AlignLeft);
        series->attachAxis(axisY);
    }
    // The chart lays out in pixels of 96 per inch, drawn onto the object's rectangle.
    const QSizeF pixels(rect.width() / kUnitsPerMm * 96 / 25.4, rect.height() / kUnitsPerMm * 96 / 25.4);
    QGraphicsScene scene;
    // The scene takes ownership of the chart and deletes it on return.
    scene.addItem(chart);
    chart->setGeometry(QRectF(QPointF(0, 0), pixels));
    scene.render(&painter, rect, QRectF(QPointF(0, 0), pixels));
}

// Saving and restoring around each item keeps its pen, brush, font and transform from reaching the
// next one. A kind without a case here is silently not drawn.
void drawItem(QPainter &painter, const PreparedItem &item)
{
    const QRectF rect = units(item.rect);
    painter.save();
    switch (item.object.kind) {
    case ObjectKind::Text:
    case ObjectKind::MoneyText:
        drawText(painter, item, rect);
        break;
    case ObjectKind::Line:
        painter.setPen(linePen(item.object));
        // The line follows the rectangle's top edge, or its left edge when the rectangle is taller
        // than wide; equal sides count as horizontal.
        if (rect.width() >= rect.height())
            painter.drawLine(rect.topLeft(), rect.topRight());
        else
            painter.drawLine(rect.topLeft(), rect.bottomLeft());
        break;
    case ObjectKind::Rect:
        painter.setPen(linePen(item.object));
        painter.setBrush(colorProp(item.object, "fillColor", Qt::transparent));
        painter.drawRect(rect);
        break;
    case ObjectKind::Diagonal:
        painter.setPen(linePen(item.object));
        painter.drawLine(rect.topLeft(), rect.bottomRight());
        break;
    case ObjectKind::Picture:
        drawImageFitted(painter, QImage::fromData(item.image), rect);
        break;
    case ObjectKind::CheckBox:
        drawCheckBox(painter, item, rect);
        break;
    case ObjectKind::RichText:
        drawRichText(painter, item, rect);
        break;
    case ObjectKind::Barcode:
        drawImageFitted(painter, barcodeImage(item), rect);
        break;
    case ObjectKind::Chart:
        drawChart(painter, item, rect);
        break;
    case ObjectKind::CrossTab:
        drawCrossTab(painter, item, rect);
        break;
    }
    painter.restore();
}

} // namespace

QString reportFontFamily()
{
    return QStringLiteral("Noto Sans CJK SC");
}

void renderPage(QPainter &painter, const PreparedPage &page, const QRectF &target)
{
    // An empty page size would make the scale below divide by zero.
    if (page.size.isEmpty())
        return;
    painter.save();
    painter.translate(target.topLeft());
    // The two directions scale independently, so a target with other proportions than the page
    // stretches it. An A4 page on a target 794 pixels wide gets 794 / 21000 horizontally.
    painter.scale(target.width() / (page.size.width() * kUnitsPerMm), target.height() / (page.size.height() * kUnitsPerMm));
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    // Items are painted in list order, so later ones cover earlier ones.
    for (const PreparedItem &item : page.items)
        drawItem(painter, item);
    painter.restore();
}

QImage renderPageImage(const PreparedPage &page, double dotsPerInch)
{
    // A4 at 300 dots per inch gives 2480 × 3508 pixels. The minimum of 1 avoids a null image,
    // which a painter cannot open.
    const QSize size(qMax(1, int(std::lround(page.size.width() / 25.4 * dotsPerInch))),
                     qMax(1, int(std::lround(page.size.height() / 25.4 * dotsPerInch))));
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    // The image records its resolution in dots per metre, 11811 for 300 dots per inch, so that its
    // physical size can be recovered.
    image.setDotsPerMeterX(int(std::lround(dotsPerInch / 0.0254)));
    image.setDotsPerMeterY(int(std::lround(dotsPerInch / 0.0254)));
    QPainter painter(&image);
    renderPage(painter, page, QRectF(QPointF(0, 0), QSizeF(size)));
    return image;
}

} // namespace zelkor::report
