#pragma once
// Drawing prepared pages with QPainter, the same way on the screen, the
// printer, PDF files and images. A page is drawn in hundredths of a
// millimetre scaled onto the target rectangle, so fonts given in points keep
// their size on every device.

#include "platform/report/reportengine.h"

#include <QImage>
#include <QRectF>

class QPainter;

namespace zelkor::report {

void renderPage(QPainter &painter, const PreparedPage &page, const QRectF &target);
// The page as an image at the given resolution, on white.
QImage renderPageImage(const PreparedPage &page, double dotsPerInch);
// The family every text falls back on, so Chinese prints the same everywhere.
QString reportFontFamily();

} // namespace zelkor::report
