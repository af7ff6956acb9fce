// The scheduler events of a table's rows.
#include "client/framework/calendar/schedulerrows.h"

#include "platform/data/memtable.h"

namespace zelkor::client {

// Turns each row of a table into one scheduler event, looking the columns up by name once and then
// reading the cells by row and column index. The table pointer must not be null, as it is used at
// once.
QList<widgets::SchedulerEvent> SchedulerEventsOfRows(const data::MemTable *table, const SchedulerRowFields &fields,
                                                     const std::function<void(int row, widgets::SchedulerEvent &event)> &more)
{
    QList<widgets::SchedulerEvent> events;
    if (!table->isOpen())
        return events;
    const int id = table->fieldIndex(fields.id), caption = table->fieldIndex(fields.caption);
    const int start = table->fieldIndex(fields.start), finish = table->fieldIndex(fields.finish);
    const int color = table->fieldIndex(fields.color);
    events.reserve(table->rowCount());
    for (int row = 0; row < table->rowCount(); ++row) {
        widgets::SchedulerEvent event;
        event.id = table->value(row, id);
        event.caption = table->value(row, caption).toString();
        event.start = table->value(row, start).toDateTime();
        event.finish = table->value(row, finish).toDateTime();
        // With a negative index or a null cell labelColor keeps what a new event starts with;
        // converting the null would give colour 0 instead.
        if (color >= 0 && !table->value(row, color).isNull())
            event.labelColor = table->value(row, color).toInt();
        // Runs after the common fields are set, so the hook sees a filled event and may override
        // it. An empty std::function is skipped because calling it would throw.
        if (more)
            more(row, event);
        events.append(event);
    }
    return events;
}

} // namespace zelkor::client
