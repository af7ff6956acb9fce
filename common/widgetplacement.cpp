// Window placement near a point and the visible line count of a control.
#include "common/widgetplacement.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace zelkor {

namespace {

// difference / 2 rounded to the nearest integer, halves to the even neighbour.
int halfRoundedToEven(int difference)
{
    const int lower = difference >= 0 ? difference / 2 : -((1 - difference) / 2);
    if (difference % 2 == 0)
        return lower;
    return lower % 2 == 0 ? lower : lower + 1;
}

} // namespace

int GetVisibleLineCount(const QWidget *control)
{
    if (!control)
        return 0;
    const int lineHeight = QFontMetrics(control->font()).height();
    return lineHeight > 0 ? control->contentsRect().height() / lineHeight : 0;
}

QPoint FormPlacement(const QSize &screen, const QSize &form, int top, int left)
{
    int x = left;
    if (left + form.width() >= screen.width())
        x = halfRoundedToEven(screen.width() - form.width());
    int y = top;
    if (top > screen.height())
        y = screen.height() - form.height();
    else if (top + form.height() >= screen.height())
        y = halfRoundedToEven(screen.height() - form.height());
    return QPoint(x, y);
}

void PlaceFormAt(QWidget *control, int top, int left)
{
    if (!control)
        return;
    const QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    control->move(FormPlacement(screen->geometry().size(), control->size(), top, left));
}

} // namespace zelkor
