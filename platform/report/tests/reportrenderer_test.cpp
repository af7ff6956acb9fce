// Every object kind draws onto a page, and the preview pages through them.
#include "reportfixtures.h"

#include "platform/report/reportpreview.h"
#include "platform/report/reportrenderer.h"

#include <QBuffer>
#include <QComboBox>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

namespace reportrenderer_test {

using namespace zelkor::report;
using namespace zelkor::report::testing;

// Checks report output at two levels. The first test prepares a one-page report holding a list of
// differing objects, compares some computed texts, then renders the page and measures how much of
// each object's rectangle is no longer white. The second opens a preview over a longer list and
// checks its page count, page limits and zoom. Both take their rows from listTable, and the table
// has to outlive whatever was given its raw pointer.
QByteArray pngOfRedSquare()
{
    QImage image(20, 20, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    // The buffer writes straight into bytes, so the array holds the PNG once save() returns.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// The share of the rectangle's pixels that are not white.
double inked(const QImage &image, const QRectF &mm, double dpi)
{
    // Millimetres become pixels by way of inches, cut down to whole pixels: at 100 dpi an 80 by 30
    // mm rectangle is 314 by 118 pixels. QRect's right() and bottom() are the last pixels inside,
    // hence the inclusive loops below.
    const QRect r(int(mm.x() / 25.4 * dpi), int(mm.y() / 25.4 * dpi), int(mm.width() / 25.4 * dpi), int(mm.height() / 25.4 * dpi));
    int ink = 0, all = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x, ++all)
            ink += image.pixel(x, y) != qRgb(255, 255, 255);
    // A rectangle that shrinks to no pixels counts as blank instead of dividing by zero, so the
    // checks on it fail.
    return all ? double(ink) / all : 0;
}

TEST(ReportRenderer, EveryObjectKindDrawsInItsPlace)
{
    auto table = listTable(6);
    const ReportDataSets sets{ReportDataSet(QStringLiteral("T"), table.get())};
    Report report;
    Band band = newBand(QStringLiteral("ReportTitle1"), BandKind::ReportTitle, 0, 250);
    const struct {
        ObjectKind kind;
        QVariantMap props;
    } objects[] = {
        {ObjectKind::Text, {{QStringLiteral("text"), QStringLiteral("中文标题")}, {QStringLiteral("fontSize"), 20}}},
        {ObjectKind::Text, {{QStringLiteral("text"), QStringLiteral("竖排文字")}, {QStringLiteral("angle"), 90}}},
        {ObjectKind::Line, {}},
        {ObjectKind::Rect, {}},
        {ObjectKind::Diagonal, {}},
        {ObjectKind::Picture, {{QStringLiteral("image"), pngOfRedSquare()}}},
        {ObjectKind::CheckBox, {{QStringLiteral("text"), QStringLiteral("1")}}},
        {ObjectKind::MoneyText, {{QStringLiteral("text"), QStringLiteral("[T.AMOUNT]")}}},
        {ObjectKind::RichText, {{QStringLiteral("html"), QStringLiteral("<b>粗体</b>[T.NAME]")}}},
        {ObjectKind::Barcode, {{QStringLiteral("text"), QStringLiteral("[T.CODE]")}}},
        {ObjectKind::Chart, {{QStringLiteral("dataSet"), QStringLiteral("T")}, {QStringLiteral("labelField"), QStringLiteral("CODE")},
                             {QStringLiteral("valueField"), QStringLiteral("AMOUNT")}}},
        {ObjectKind::CrossTab, {{QStringLiteral("dataSet"), QStringLiteral("T")}, {QStringLiteral("rowField"), QStringLiteral("CITY")},
                                {QStringLiteral("columnField"), QStringLiteral("NAME")}, {QStringLiteral("valueField"), QStringLiteral("AMOUNT")}}},
    };
    int i = 0;
    for (const auto &o : objects) {
        ReportObject object;
        object.kind = o.kind;
        // Two columns, 90 mm apart, and a new row every 40 mm, so the 80 by 30 rectangles never
        // overlap and ink in one cannot come from a neighbour's own area. The last object, index
        // 11, sits at x 100, y 200 and ends at 230, within the band's 250 mm.
        object.rect = QRectF(10 + (i % 2) * 90, (i / 2) * 40, 80, 30);
        object.props = o.props;
        band.objects.append(object);
        ++i;
    }
    report.bands = {band};
    const PreparedReport prepared = prepareReport(report, sets);
    // Has to stop the test on failure, since the lines below take the first page.
    ASSERT_EQ(prepared.pages.size(), 1);
    const auto &items = prepared.pages.first().items;
    // Items are looked up by their position in objects, so inserting a kind above shifts these
    // indexes. Item 7 is the money text of the first row's amount, 10.5; item 9 is the barcode;
    // item 11 is the cross table, whose first row is an empty corner followed by the six names.
    EXPECT_EQ(items.at(7).text, QStringLiteral("壹拾元伍角整"));
    EXPECT_EQ(items.at(9).text, QStringLiteral("C00001"));
    EXPECT_EQ(items.at(11).cells.first(), QStringList({QString(), QStringLiteral("客户1"), QStringLiteral("客户2"), QStringLiteral("客户3"),
                                                       QStringLiteral("客户4"), QStringLiteral("客户5"), QStringLiteral("客户6")}));
    const double dpi = 100;
    const QImage image = renderPageImage(prepared.pages.first(), dpi);
    for (const PreparedItem &item : items) {
        // Lines are one stroke of a wide rectangle: look at their own edge.
        const QRectF place = item.object.kind == ObjectKind::Line ? QRectF(item.rect.x(), item.rect.y() - 0.5, item.rect.width(), 1)
                                                                   : item.rect;
        // The threshold is low because outlines and thin strokes cover little: 0.002 of a 314 by
        // 118 pixel rectangle is about 74 pixels.
        EXPECT_GT(inked(image, place, dpi), 0.002) << objectKindName(item.object.kind).toStdString();
    }
    // A mere outline would not pass here. A square kept in proportion at the full 30 mm height
    // would cover 30/80, or 0.375, of the rectangle.
    EXPECT_GT(inked(image, items.at(5).rect, dpi), 0.3) << "the picture";
}

TEST(ReportPreview, PagesThroughThePreparedPagesAtEachZoom)
{
    auto table = listTable(100);
    ReportPreview preview(listReport(QStringLiteral("T")), {ReportDataSet(QStringLiteral("T"), table.get())}, QStringLiteral("客户清单"));
    preview.show();
    EXPECT_EQ(preview.windowTitle(), QStringLiteral("打印预览 - 客户清单"));
    // Page indexes count from 0, so with four pages the request for 10 below ends at 3 and the one
    // for -1 at 0.
    ASSERT_EQ(preview.prepared().pages.size(), 4);
    EXPECT_EQ(preview.prepared().title, QStringLiteral("客户清单"));
    preview.setCurrentPage(10);
    EXPECT_EQ(preview.currentPage(), 3);
    preview.setCurrentPage(-1);
    EXPECT_EQ(preview.currentPage(), 0);
    preview.setZoom(2.0);
    EXPECT_EQ(preview.zoom(), 2.0);
    // The box is found by its object name and must follow a zoom set from code: 2.0 reads as 200%.
    EXPECT_EQ(preview.findChild<QComboBox *>(QStringLiteral("cbxZoom"))->currentText(), QStringLiteral("200%"));
}

} // namespace reportrenderer_test
