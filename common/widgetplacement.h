#pragma once
// Placement of windows near a point (pickers opening under the edit that called
// them) and the number of text lines a control shows.

#include <QPoint>
#include <QSize>

class QWidget;

namespace zelkor {

// Number of whole text lines of the control's font that fit into its client
// height; 0 for no control.
int GetVisibleLineCount(const QWidget *control);

// Position of a window of size form on a screen of size screen when asked for
// (top, left). A window that would reach or pass the right edge is centred
// horizontally; one asked for below the screen sits on the bottom edge; one that
// would reach or pass the bottom edge is centred vertically. Centring halves
// (screen - window) and rounds an odd difference to the even neighbour.
QPoint FormPlacement(const QSize &screen, const QSize &form, int top, int left);

// Moves control to FormPlacement on the primary screen's geometry.
void PlaceFormAt(QWidget *control, int top, int left);

} // namespace zelkor
