// What the widget tests share.
#include "platform/widgets/tests/widgetstesting.h"

#include <QApplication>

namespace zelkor::widgets::testing {

// Builds a table of four fixed rows, reads the row order back as IDs, and hands made-up mouse
// events to a widget. DragWithMouse is a chain of SendMouse calls, with points in the target's own
// coordinates. The events go through sendEvent, which returns only after delivery, so they can
// live on the stack.
void FillPeople(data::MemTable &table)
{
    using data::FieldType;
    table.setFields({{QStringLiteral("ID"), FieldType::Integer, 0, data::FieldKey},
                     {QStringLiteral("NAME"), FieldType::Text, 20, 0},
                     {QStringLiteral("CITY"), FieldType::Text, 20, 0},
                     {QStringLiteral("AMOUNT"), FieldType::Integer, 0, 0},
                     {QStringLiteral("CHOSEN"), FieldType::Integer, 0, 0},
                     {QStringLiteral("KIND"), FieldType::Integer, 0, 0},
                     {QStringLiteral("NO"), FieldType::Integer, 0, 0},
                     {QStringLiteral("FLAG"), FieldType::Text, 1, 0}});
    // The IDs are out of order and AMOUNT 20 occurs twice, so sorting by ID moves rows and sorting
    // by AMOUNT meets a tie. NO is given no value.
    const struct {
        int id;
        const char *name;
        const char *city;
        int amount, chosen, kind;
        const char *flag;
    } rows[] = {{3, "丙", "北京", 30, 0, 1, "N"}, {1, "甲", "上海", 10, 1, 2, "Y"}, {2, "乙", "北京", 20, 0, 3, "N"},
                {4, "丁", "上海", 20, 0, 9, "N"}};
    for (const auto &r : rows) {
        table.insert();
        table.setValue(QStringLiteral("ID"), r.id);
        table.setValue(QStringLiteral("NAME"), QString::fromUtf8(r.name));
        table.setValue(QStringLiteral("CITY"), QString::fromUtf8(r.city));
        table.setValue(QStringLiteral("AMOUNT"), r.amount);
        table.setValue(QStringLiteral("CHOSEN"), r.chosen);
        table.setValue(QStringLiteral("KIND"), r.kind);
        table.setValue(QStringLiteral("FLAG"), QString::fromLatin1(r.flag));
        table.post();
    }
    // Inserting leaves the cursor at the last row added; callers are promised the first.
    table.first();
}

QList<int> RowIds(const data::MemTable &table)
{
    QList<int> ids;
    const int id = table.fieldIndex(QStringLiteral("ID"));
    for (int row = 0; row < table.rowCount(); ++row)
        ids.append(table.value(row, id).toInt());
    return ids;
}

void SendMouse(QWidget *target, QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons buttons,
               Qt::KeyboardModifiers modifiers)
{
    // Qt wants the button that caused the event and, apart from it, the buttons held once it has
    // happened.
    QMouseEvent event(type, QPointF(at), QPointF(target->mapToGlobal(at)), button, buttons, modifiers);
    QApplication::sendEvent(target, &event);
}

void DragWithMouse(QWidget *target, QPoint from, const QList<QPoint> &through, Qt::KeyboardModifiers modifiers)
{
    SendMouse(target, QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton, modifiers);
    for (const QPoint &p : through)
        SendMouse(target, QEvent::MouseMove, p, Qt::NoButton, Qt::LeftButton, modifiers);
    // Without points the release falls on the press, which makes a plain click and keeps last()
    // off an empty list.
    SendMouse(target, QEvent::MouseButtonRelease, through.isEmpty() ? from : through.last(), Qt::LeftButton,
              Qt::NoButton, modifiers);
}

} // namespace zelkor::widgets::testing
