#pragma once
// What the widget tests share: a small memory table of people, and mouse
// input sent straight to a widget (with the button held during moves, which
// QTest's mouse moves do not say for widgets).

#include "platform/data/memtable.h"

#include <QMouseEvent>
#include <QWidget>

namespace zelkor::widgets::testing {

// ID, NAME, CITY, AMOUNT, CHOSEN, KIND, NO, FLAG in the rows
// 3 丙 北京 30 0 1 / 1 甲 上海 10 1 2 / 2 乙 北京 20 0 3 / 4 丁 上海 20 0 9; the cursor on the first.
void FillPeople(data::MemTable &table);

// The IDs of the table's rows in their order.
QList<int> RowIds(const data::MemTable &table);

// A press, moves to each point with the left button held, and a release at the last point.
void DragWithMouse(QWidget *target, QPoint from, const QList<QPoint> &through,
                   Qt::KeyboardModifiers modifiers = Qt::NoModifier);
void SendMouse(QWidget *target, QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons buttons,
               Qt::KeyboardModifiers modifiers = Qt::NoModifier);

} // namespace zelkor::widgets::testing
