#pragma once
// The events a scheduler view shows for the rows of a table: the office-log
// schedule and the task Gantt chart read their rows the same way and differ
// only in what an event shows besides.

#include "platform/widgets/schedulerview.h"

#include <QList>
#include <QString>

#include <functional>

namespace zelkor::data {
class MemTable;
}

namespace zelkor::client {

// The fields of a row that make its event.
struct SchedulerRowFields {
    QString id, caption, start, finish;
    QString color;  // the label colour; a row without one keeps the event's default
};

// One event per row of table (none while it is closed): its id, caption,
// start, finish and label colour; more adds what the window shows besides.
QList<widgets::SchedulerEvent> SchedulerEventsOfRows(const data::MemTable *table, const SchedulerRowFields &fields,
                                                     const std::function<void(int row, widgets::SchedulerEvent &event)> &more);

} // namespace zelkor::client
