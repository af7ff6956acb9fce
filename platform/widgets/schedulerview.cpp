// The read-only scheduler view.
#include "platform/widgets/schedulerview.h"

#include <QCalendarWidget>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QSplitter>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace zelkor::widgets {

namespace {

// The day and week grid starts right of this column, and relayout() and paintDays() must both use
// it or the event boxes slip off the hour lines.
constexpr int kTimeColumn = 48;    // the hours at the left
constexpr int kHeaderHeight = 22;  // the days at the top
constexpr int kRowHeight = 9;      // one scale unit of the day and week views
// Every lane of both timelines has this height. scrollTo(), paintGantt() and paintTimeline() turn
// a lane number into pixels with it, so it must stay the same for all lanes.
constexpr int kLaneHeight = 36;    // one event of the timeline
constexpr int kTimelineLabel = 220;

// The finish an event is drawn to: a point (its start) when it has none or it ends before it starts.
QDateTime drawnFinish(const SchedulerEvent &event)
{
    // A finish before the start would give a negative length, so the layout code, barsNear() and
    // ganttDays() all take the finish from here instead of reading event.finish. The caller makes
    // sure that the start is valid.
    if (!event.finish.isValid() || event.finish < event.start)
        return event.start;
    return event.finish;
}

} // namespace

// The painted part of the view.
class SchedulerCanvas : public QWidget
{
public:
    // The canvas holds no layout of its own: it paints from the view's placements and turns mouse
    // input into calls on the view. Its size is set by SchedulerView::relayout().
    explicit SchedulerCanvas(SchedulerView *view) : QWidget(view), m_view(view)
    {
        setObjectName(QStringLiteral("SchedulerCanvas"));
        setMouseTracking(false);
        setContextMenuPolicy(Qt::DefaultContextMenu);
    }

protected:
    void paintEvent(QPaintEvent *event) override;
    // A right press on an unselected event selects that event alone. On a selected event, or on
    // empty ground, it leaves the selection as it is, so that a context menu can act on several
    // events. Any other button selects, with Ctrl toggling, and a press on empty ground without
    // Ctrl clears the selection.
    void mousePressEvent(QMouseEvent *event) override
    {
        const int index = m_view->eventAt(event->pos());
        if (event->button() == Qt::RightButton) {
            if (index >= 0 && !m_view->m_selected.contains(index))
                m_view->clickEvent(index, false);
            return;
        }
        m_view->clickEvent(index, event->modifiers() & Qt::ControlModifier);
    }
    void mouseDoubleClickEvent(QMouseEvent *event) override
    {
        const int index = m_view->eventAt(event->pos());
        if (index < 0)
            return;
        // With Ctrl held, the press before the double click may have toggled the event off. It is
        // selected again here, so that listeners find it in selectedIds() when the signal arrives.
        if (!m_view->m_selected.contains(index))
            m_view->clickEvent(index, false);
        emit m_view->eventDoubleClicked(m_view->m_events[index].id);
    }
    void contextMenuEvent(QContextMenuEvent *event) override
    {
        emit m_view->contextMenuRequested(event->globalPos());
    }

private:
    void paintDays(QPainter &painter);
    void paintTimeline(QPainter &painter);
    void paintGantt(QPainter &painter);
    // The area of the current paint event, stored by paintEvent() before it calls the painting
    // methods and read by paintGantt().
    QRect m_paintRect;
    void paintEventBox(QPainter &painter, const SchedulerEvent &event, const QRectF &rect, bool selected,
                       const QString &text);
    // Kept as a pointer of its own because QScrollArea::setWidget() moves the canvas under the
    // scroll area's viewport, after which parentWidget() is no longer the view.
    SchedulerView *m_view;
};

SchedulerView::SchedulerView(QWidget *parent) : QWidget(parent)
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *main = new QVBoxLayout;
    ViewSwitcher = new QComboBox(this);
    ViewSwitcher->setObjectName(QStringLiteral("ViewSwitcher"));
    // The order of the entries must match the values of View: the index is cast to View when the
    // user picks an entry, and setView() casts back to set the index.
    ViewSwitcher->addItems({QStringLiteral("日视图"), QStringLiteral("工作周视图"), QStringLiteral("时间线视图")});
    auto *top = new QHBoxLayout;
    m_switcherLabel = new QLabel(QStringLiteral("视图："), this);
    m_switcherLabel->setBuddy(ViewSwitcher);
    top->addWidget(m_switcherLabel);
    top->addWidget(ViewSwitcher);
    top->addStretch(1);
    main->addLayout(top);
    // A view with its switcher hidden loses the switcher's caption too.
    ViewSwitcher->installEventFilter(this);
    m_scroll = new QScrollArea(this);
    m_canvas = new SchedulerCanvas(this);
    m_scroll->setWidget(m_canvas);
    // relayout() gives the canvas its size from the events and the scale. A resizable widget would
    // be stretched to the viewport by the scroll area instead.
    m_scroll->setWidgetResizable(false);
    // The Gantt chart's days and captions stand still while it scrolls: it is painted whole again.
    for (QScrollBar *bar : {m_scroll->horizontalScrollBar(), m_scroll->verticalScrollBar()})
        connect(bar, &QScrollBar::valueChanged, this, [this] {
            if (m_gantt && m_view == View::Timeline)
                m_canvas->update();
        });
    main->addWidget(m_scroll, 1);
    layout->addLayout(main, 1);
    DateNavigator = new QCalendarWidget(this);
    DateNavigator->setObjectName(QStringLiteral("DateNavigator"));
    DateNavigator->setLocale(QLocale(QLocale::Chinese, QLocale::China));
    // After the locale, which brings its own first day.
    DateNavigator->setFirstDayOfWeek(Qt::Monday);
    DateNavigator->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    // Measured after the locale and the header format are set, since both change the width the
    // calendar asks for.
    DateNavigator->setFixedWidth(DateNavigator->sizeHint().width());
    auto *side = new QVBoxLayout;
    side->addWidget(DateNavigator);
    side->addStretch(1);
    layout->addLayout(side);
    // activated comes only from the user's choice, not from setCurrentIndex(), so setView() can
    // set the index without being called again.
    connect(ViewSwitcher, &QComboBox::activated, this, [this](int index) { setView(View(index)); });
    connect(DateNavigator, &QCalendarWidget::selectionChanged, this,
            [this] { setDate(DateNavigator->selectedDate()); });
    // Set before the calendar is, because its selectionChanged is already connected: setDate()
    // then finds the same date and returns at once.
    m_date = QDate::currentDate();
    DateNavigator->setSelectedDate(m_date);
    relayout(true);
}

bool SchedulerView::eventFilter(QObject *watched, QEvent *event)
{
    // The ToParent events come with an explicit show or hide even while the window itself is not
    // on screen. The label therefore follows the switcher also when it is hidden before the view
    // is first shown.
    if (watched == ViewSwitcher && (event->type() == QEvent::ShowToParent || event->type() == QEvent::HideToParent))
        m_switcherLabel->setVisible(event->type() == QEvent::ShowToParent);
    return QWidget::eventFilter(watched, event);
}

void SchedulerView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The column widths of the day, week and plain timeline views come from the viewport's width,
    // so the placements have to be computed again.
    relayout();
}

void SchedulerView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_openingDay.isValid())
        QTimer::singleShot(0, this, &SchedulerView::scrollToOpeningDay);
}

// Scrolled once the view is shown and laid out; later the user's scrolling stays.
void SchedulerView::scrollToOpeningDay()
{
    // If the view is hidden or shows something other than the Gantt chart, the day stays stored
    // and is tried again at the next show event.
    if (!m_openingDay.isValid() || !isVisible() || !m_gantt || m_view != View::Timeline)
        return;
    scrollTo(m_openingDay);
    m_openingDay = QDate();
}

// Remembers the day and scrolls now if the view is visible, then once more from the event loop. An
// invalid day means today. The stored day is cleared only by scrollToOpeningDay(), after a scroll
// that could take place.
void SchedulerView::showBarsNear(const QDate &day)
{
    m_openingDay = day.isValid() ? day : QDate::currentDate();
    if (!isVisible())
        return;  // the scroll range is known once shown
    scrollTo(m_openingDay);
    // The scroll area takes the canvas's new size with the next events.
    QTimer::singleShot(0, this, &SchedulerView::scrollToOpeningDay);
}

// Finds the lane to scroll to. The first lane whose bar covers the day wins at once; otherwise it
// is the lane with the smallest gap in days, along with the bar's end nearest to the day. For the
// 10th, a bar ending on the 7th has a gap of 3 and one starting on the 12th a gap of 2, so the
// result is the second bar and the 12th.
SchedulerView::BarsNear SchedulerView::barsNear(const QDate &day) const
{
    BarsNear near;
    if (!m_gantt || m_view != View::Timeline)
        return near;
    qint64 best = -1;
    // In the Gantt chart the position in m_placements is the lane number, because relayout()
    // appends one placement per lane from the top down.
    for (int lane = 0; lane < m_placements.size(); ++lane) {
        const SchedulerEvent &event = m_events[m_placements[lane].event];
        const QDate from = event.start.date(), to = drawnFinish(event).date();
        if (from <= day && day <= to)
            return {lane, day, true};
        // The gap to the day; of two bars as near, the upper lane.
        const qint64 gap = to < day ? to.daysTo(day) : day.daysTo(from);
        if (best < 0 || gap < best) {
            best = gap;
            near = {lane, to < day ? to : from, false};
        }
    }
    return near;
}

// Vertically, a scroll of lane * kLaneHeight puts that lane directly under the two header rows.
// Horizontally, with days 24 wide and the target at index 10, ganttDayX() gives 220 + 240 = 460
// and the scroll is 460 - 220 - 24 = 216. The day then stands at 244 in the viewport, one day
// right of the captions.
void SchedulerView::scrollTo(const QDate &day)
{
    QScrollBar *across = m_scroll->horizontalScrollBar();
    const BarsNear near = barsNear(day);
    // The lane at the top of the bars in sight (the bottom lanes as far as the chart goes).
    m_scroll->verticalScrollBar()->setValue(near.lane > 0 ? near.lane * kLaneHeight : 0);
    const QDate target = near.lane >= 0 ? near.day : day;
    const bool barBefore = near.lane >= 0 && !near.covered && target < day;
    int x;
    if (barBefore) {
        // A bar that ended before the day: its last day stands one day left of
        // the right edge, so that the bar runs into sight from the left.
        x = ganttDayX(target) + 2 * int(m_ganttDayWidth) - m_scroll->viewport()->width();
    } else {
        // The day (or the start of the next bar) stands one day right of the captions.
        x = ganttDayX(target) - kTimelineLabel - int(m_ganttDayWidth);
    }
    across->setValue(std::max(0, x));
}

// The left edge of a day's column in canvas coordinates. A day outside the chart is clamped to its
// first or last column, so callers that must tell the difference check the range themselves, as
// paintGantt() does for today.
int SchedulerView::ganttDayX(const QDate &day) const
{
    const QList<QDate> days = visibleDays();
    const int index = int(std::clamp<qint64>(days.first().daysTo(day), 0, days.size() - 1));
    return kTimelineLabel + int(index * m_ganttDayWidth);
}

QRect SchedulerView::ganttBarsInSight() const
{
    // The canvas is a child of the viewport, so its position is the negated scroll offset.
    // Scrolled 100 to the right, pos() is (-100, 0) and the part in sight begins at x = 100; the
    // bars begin 220 further right, at 320.
    const QRect sight(-m_canvas->pos(), m_scroll->viewport()->size());
    return sight.adjusted(kTimelineLabel, 2 * kHeaderHeight, 0, 0);
}

QColor SchedulerView::WindowsColor(int value)
{
    // The value is in the Windows COLORREF order, with red in the lowest byte: 0x0000FF is red and
    // 0xFF0000 is blue. Bits above the lowest 24 are ignored.
    return QColor(value & 0xff, (value >> 8) & 0xff, (value >> 16) & 0xff);
}

QDate SchedulerView::WeekStart(const QDate &date)
{
    // Qt counts Monday as 1 and Sunday as 7, so a Monday moves by 0 days and a Sunday by -6, back
    // to the Monday before it.
    return date.addDays(1 - date.dayOfWeek());
}

// The selection is stored as indexes into m_events, which mean nothing in a new list. The ids are
// taken before the list is replaced and looked up again afterwards, so events that are gone drop
// out of the selection.
void SchedulerView::setEvents(const QList<SchedulerEvent> &events)
{
    QList<QVariant> kept = selectedIds();
    m_events = events;
    m_selected.clear();
    for (int i = 0; i < m_events.size(); ++i)
        if (kept.contains(m_events[i].id))
            m_selected.append(i);
    // The placements also hold indexes into m_events. They are rebuilt before the signal goes out,
    // so that a listener calling eventAt() or placements() gets indexes into the new list.
    relayout();
    emit selectionChanged();
}

void SchedulerView::setView(View view)
{
    m_view = view;
    ViewSwitcher->setCurrentIndex(int(view));
    relayout(true);
}

void SchedulerView::setDate(const QDate &date)
{
    if (!date.isValid() || date == m_date)
        return;
    // Must be stored before the calendar is changed: setSelectedDate() emits selectionChanged,
    // which calls setDate() again, and the comparison above ends that second call.
    m_date = date;
    if (DateNavigator->selectedDate() != date)
        DateNavigator->setSelectedDate(date);
    relayout(true);
}

void SchedulerView::setScaleMinutes(int minutes)
{
    // The scale is a divisor in relayout() and paintDays(), so it may not be zero. The upper limit
    // of 60 gives a day at least 24 rows.
    m_scaleMinutes = std::clamp(minutes, 1, 60);
    relayout();
}

void SchedulerView::setWorkHours(const QTime &start, const QTime &finish)
{
    // Times that are invalid or not in order are ignored and the old hours stay. relayout()
    // divides by the length of the work day, which this check keeps above zero.
    if (start.isValid() && finish.isValid() && start < finish) {
        m_workStart = start;
        m_workFinish = finish;
        relayout();
    }
}

void SchedulerView::setGanttScale(bool on, double dayWidth, const QList<int> &workDays)
{
    m_gantt = on;
    // The day width is a divisor in paintGantt(), and the lower limit also keeps neighbouring days
    // apart on screen.
    m_ganttDayWidth = std::max(4.0, dayWidth);
    m_workDays = workDays;
    relayout();
}

// The unbroken run of days from the earliest start to the latest drawn finish, days without events
// included. Events without a valid start do not count; if none has one, the list is empty.
QList<QDate> SchedulerView::ganttDays() const
{
    QDate first, last;
    for (const SchedulerEvent &event : m_events) {
        if (!event.start.isValid())
            continue;
        const QDate from = event.start.date(), to = drawnFinish(event).date();
        if (!first.isValid() || from < first)
            first = from;
        if (!last.isValid() || to > last)
            last = to;
    }
    QList<QDate> days;
    for (QDate d = first; first.isValid() && d <= last; d = d.addDays(1))
        days << d;
    return days;
}

// The result is never empty, and callers rely on it for first(), last() and division by the number
// of days. A Gantt chart without dated events falls back to a single day; the week view and the
// plain timeline show Monday to Friday.
QList<QDate> SchedulerView::visibleDays() const
{
    if (m_view == View::Timeline && m_gantt) {
        const QList<QDate> days = ganttDays();
        return days.isEmpty() ? QList<QDate>{m_date.isValid() ? m_date : QDate::currentDate()} : days;
    }
    if (m_view == View::Day)
        return {m_date};
    QList<QDate> days;
    const QDate monday = WeekStart(m_date);
    for (int i = 0; i < 5; ++i)
        days << monday.addDays(i);
    return days;
}

QList<QVariant> SchedulerView::selectedIds() const
{
    QList<QVariant> ids;
    for (int index : m_selected)
        ids << m_events[index].id;
    return ids;
}

// The selection follows the order of the ids, and selectedIds() returns it in that order. Unknown
// ids are skipped, an id given twice counts once, and several events with the same id are all
// selected.
void SchedulerView::selectIds(const QList<QVariant> &ids)
{
    m_selected.clear();
    for (const QVariant &id : ids)
        for (int i = 0; i < m_events.size(); ++i)
            if (m_events[i].id == id && !m_selected.contains(i))
                m_selected.append(i);
    m_canvas->update();
    emit selectionChanged();
}

void SchedulerView::clickEvent(int index, bool toggle)
{
    // removeOne() reports whether the index was there, so one call either takes the event out or
    // leads to its being added. A toggle on empty ground changes nothing, but the signal is still
    // emitted.
    if (toggle) {
        if (index >= 0 && !m_selected.removeOne(index))
            m_selected.append(index);
    } else {
        m_selected.clear();
        if (index >= 0)
            m_selected.append(index);
    }
    m_canvas->update();
    emit selectionChanged();
}

// Each day is laid out by itself, so an event that runs over three of the days gets three
// placements, one per column. The area's height stands for 24 hours. At a scale of 30 minutes it
// is 48 * 9 = 432 high, or 0.005 per second; a minimum height of 19 then means 3800 seconds, which
// outweighs the slot's 1800.
QList<EventPlacement> SchedulerView::LayoutDays(const QList<SchedulerEvent> &events, const QList<QDate> &days,
                                                const QRectF &area, int minimumMinutes, double minimumHeight)
{
    QList<EventPlacement> placements;
    if (days.isEmpty())
        return placements;
    const double columnWidth = area.width() / days.size();
    const double perSecond = area.height() / 86400.0;
    // The shortest an event is drawn: its slot, or the height asked for when
    // that is more; events that near share their column as overlapping ones do.
    const qint64 minimumSeconds = std::min<qint64>(
        86400, std::max(qint64(std::max(minimumMinutes, 1)) * 60,
                        perSecond > 0 ? qint64(std::ceil(std::max(0.0, minimumHeight) / perSecond)) : 0));
    for (int d = 0; d < days.size(); ++d) {
        const QDateTime dayStart(days[d], QTime(0, 0));
        const QDateTime dayEnd = dayStart.addDays(1);
        // The events of the day as [from, to) seconds since its midnight.
        struct Span {
            int event;
            qint64 from, to;
        };
        QList<Span> spans;
        for (int i = 0; i < events.size(); ++i) {
            const SchedulerEvent &event = events[i];
            if (!event.start.isValid())
                continue;
            const QDateTime finish = drawnFinish(event);
            // An event that ends exactly at midnight does not belong to the day that begins then.
            // The last comparison makes an exception for a point at midnight, which would
            // otherwise appear on no day.
            if (event.start >= dayEnd || finish < dayStart || (finish == dayStart && finish != event.start))
                continue;
            qint64 from = std::max<qint64>(0, dayStart.secsTo(event.start));
            qint64 to = std::min<qint64>(86400, dayStart.secsTo(finish));
            to = std::max(to, from + minimumSeconds);
            if (to > 86400) {
                // Late in the day: drawn upwards from midnight, as tall as any other.
                from = std::max<qint64>(0, 86400 - std::max(minimumSeconds, to - from));
                to = 86400;
            }
            spans.append({i, from, to});
        }
        // The lane search below needs the spans in order of their start. Of spans that start
        // together the longest comes first and so gets the leftmost free lane.
        std::sort(spans.begin(), spans.end(), [](const Span &a, const Span &b) {
            return a.from != b.from ? a.from < b.from : a.to > b.to;
        });
        // Clusters of overlapping events share the column in lanes.
        int clusterStart = 0;
        qint64 clusterEnd = -1;
        QList<qint64> laneEnds;
        QList<int> lanes(spans.size());
        // The width of a lane is known only when the whole cluster has been seen, so the
        // rectangles are made here and not while lanes are handed out. Every event of a cluster
        // gets the same width.
        const auto closeCluster = [&](int end) {
            const int laneCount = std::max<int>(1, int(laneEnds.size()));
            for (int s = clusterStart; s < end; ++s) {
                const double width = columnWidth / laneCount;
                const QRectF rect(area.left() + d * columnWidth + lanes[s] * width,
                                  area.top() + spans[s].from * perSecond, width,
                                  (spans[s].to - spans[s].from) * perSecond);
                placements.append({spans[s].event, d, rect});
            }
        };
        for (int s = 0; s < spans.size(); ++s) {
            // A span that starts where the cluster ends, or later, overlaps nothing in it and
            // begins a new cluster. The second condition keeps the first span from closing a
            // cluster that is still empty.
            if (spans[s].from >= clusterEnd && s > clusterStart) {
                closeCluster(s);
                clusterStart = s;
                laneEnds.clear();
            }
            int lane = 0;
            // Takes the leftmost lane that is free again. With 9:00-11:00, 9:30-10:00 and
            // 10:00-10:30 the first two take lanes 0 and 1, and the third reuses lane 1 because it
            // ended at 10:00, so all three are half a column wide.
            while (lane < laneEnds.size() && laneEnds[lane] > spans[s].from)
                ++lane;
            if (lane == laneEnds.size())
                laneEnds.append(spans[s].to);
            else
                laneEnds[lane] = spans[s].to;
            lanes[s] = lane;
            clusterEnd = std::max(clusterEnd, spans[s].to);
        }
        if (!spans.isEmpty())
            closeCluster(int(spans.size()));
    }
    return placements;
}

// Rebuilds m_placements and the canvas size for the current view. It must run after every change
// to the events, view, date, scale or work hours, since painting and eventAt() read only its
// results. toWorkStart matters only to the day and week views.
void SchedulerView::relayout(bool toWorkStart)
{
    const QList<QDate> days = visibleDays();
    if (m_view == View::Timeline && m_gantt) {
        // One lane per event with a start, whole days of a fixed width over the events' range.
        m_placements.clear();
        const QDateTime origin(days.first(), QTime(0, 0));
        QList<int> shown;
        for (int i = 0; i < m_events.size(); ++i)
            if (m_events[i].start.isValid())
                shown.append(i);
        // Stable, so that events with the same start keep their order in m_events and do not swap
        // lanes from one layout to the next.
        std::stable_sort(shown.begin(), shown.end(),
                         [this](int a, int b) { return m_events[a].start < m_events[b].start; });
        const double perSecond = m_ganttDayWidth / 86400.0;
        m_placements.reserve(shown.size());
        for (int lane = 0; lane < shown.size(); ++lane) {
            const SchedulerEvent &event = m_events[shown[lane]];
            // The time of day counts too: with days 24 wide, a start at noon on the third day lies
            // 2.5 * 24 = 60 right of the captions, at 280. The next line makes even a point event
            // 4 wide, so that it can be seen and clicked.
            const double x1 = kTimelineLabel + origin.secsTo(event.start) * perSecond;
            const double x2 = std::max(x1 + 4, kTimelineLabel + origin.secsTo(drawnFinish(event)) * perSecond);
            m_placements.append({shown[lane], 0,
                                 QRectF(x1, kHeaderHeight * 2 + lane * kLaneHeight + 4, x2 - x1, kLaneHeight - 8)});
        }
        // The week's date above the last Monday (or the first day) needs its whole width, past the last day too.
        int lastWeek = 0;
        for (int d = 0; d < days.size(); ++d)
            if (days[d].dayOfWeek() == 1)
                lastWeek = d;
        const int weekText = m_canvas->fontMetrics().horizontalAdvance(QStringLiteral("0000-00-00")) + 6;
        const int width = std::max(int(kTimelineLabel + days.size() * m_ganttDayWidth) + 1,
                                   int(kTimelineLabel + lastWeek * m_ganttDayWidth) + 3 + weekText);
        m_canvas->resize(width, kHeaderHeight * 2 + std::max<int>(1, int(shown.size())) * kLaneHeight + 1);
    } else if (m_view == View::Timeline) {
        // One lane per event that touches the work hours of the work days shown.
        m_placements.clear();
        // Despite its name this holds seconds: the length of one work day.
        const int hours = m_workStart.secsTo(m_workFinish);
        // Five days share the room beside the captions, each at least 120 wide. A viewport of 1220
        // gives (1220 - 220) / 5 = 200; below 820 the chart keeps its width and scrolls.
        const double dayWidth = std::max(120.0, (m_scroll->viewport()->width() - kTimelineLabel) / 5.0);
        QList<int> shown;
        for (int i = 0; i < m_events.size(); ++i) {
            const SchedulerEvent &event = m_events[i];
            if (!event.start.isValid())
                continue;
            const QDateTime from(days.first(), m_workStart);
            const QDateTime to(days.last(), m_workFinish);
            if (event.start <= to && drawnFinish(event) >= from)
                shown.append(i);
        }
        std::stable_sort(shown.begin(), shown.end(),
                         [this](int a, int b) { return m_events[a].start < m_events[b].start; });
        // Seconds of work time from the first work hour of the first day.
        const auto workOffset = [&](const QDateTime &at) {
            // Nights take no room here: a time outside the work hours moves to the nearer edge of
            // its day, and a date outside the week to the nearer end of the chart. With work from
            // 8:00 to 18:00 and days 200 wide, Tuesday 13:00 is 1 * 200 + 18000 * 200 / 36000 =
            // 300.
            const int day = std::clamp(int(days.first().daysTo(at.date())), 0, int(days.size()) - 1);
            const bool before = at.date() < days.first();
            const bool after = at.date() > days.last();
            int seconds = before ? 0 : after ? hours : std::clamp(m_workStart.secsTo(at.time()), 0, hours);
            if (after)
                return double(days.size()) * dayWidth;
            return day * dayWidth + seconds * dayWidth / hours;
        };
        for (int lane = 0; lane < shown.size(); ++lane) {
            const SchedulerEvent &event = m_events[shown[lane]];
            const double x1 = kTimelineLabel + workOffset(event.start);
            const double x2 = std::max(x1 + 4, kTimelineLabel + workOffset(drawnFinish(event)));
            m_placements.append({shown[lane], 0,
                                 QRectF(x1, kHeaderHeight + lane * kLaneHeight + 4, x2 - x1, kLaneHeight - 8)});
        }
        m_canvas->resize(int(kTimelineLabel + 5 * dayWidth) + 1,
                         kHeaderHeight + std::max<int>(1, int(shown.size())) * kLaneHeight + 1);
    } else {
        const int rows = 24 * 60 / m_scaleMinutes;
        const int width = std::max(240, m_scroll->viewport()->width() - 2);
        const QRectF grid(kTimeColumn, kHeaderHeight, width - kTimeColumn, rows * kRowHeight);
        // An event is at least one line of its subject high.
        const int line = m_canvas->fontMetrics().height() + 3;
        m_placements = LayoutDays(m_events, days, grid, m_scaleMinutes, line);
        m_canvas->resize(width, int(grid.bottom()) + 1);
        // The day opens at the start of the work hours, once the scroll area knows the new size.
        if (toWorkStart || !m_scrolledToWork) {
            // Whole slots only, so the view opens on a grid line. At a scale of 30, 8:00 gives 480
            // / 30 = 16 rows and y = 22 + 16 * 9 = 166.
            const int y = kHeaderHeight + m_workStart.msecsSinceStartOfDay() / 60000 / m_scaleMinutes * kRowHeight;
            QTimer::singleShot(0, this, [this, y] {
                m_scroll->verticalScrollBar()->setValue(y);
                // The scroll bar limits the value to its range. If it could not reach y, the flag
                // stays false and the next relayout() tries again; once it is true, later layouts
                // leave the user's scrolling alone.
                m_scrolledToWork = m_scroll->verticalScrollBar()->value() == y;
            });
        }
    }
    m_canvas->update();
}

QList<EventPlacement> SchedulerView::placements() const
{
    return m_placements;
}

// Returns an index into m_events, or -1 when no event lies under the point. The point is in canvas
// coordinates, the same as the placements.
int SchedulerView::eventAt(const QPoint &canvasPoint) const
{
    // The Gantt chart's captions and days cover what scrolls below them.
    if (m_gantt && m_view == View::Timeline && !ganttBarsInSight().contains(canvasPoint))
        return -1;
    // The last drawn is on top.
    for (int i = int(m_placements.size()) - 1; i >= 0; --i)
        if (m_placements[i].rect.contains(canvasPoint))
            return m_placements[i].event;
    return -1;
}

// ---------------------------------------------------------------- painting

void SchedulerCanvas::paintEvent(QPaintEvent *event)
{
    m_paintRect = event->rect();
    QPainter painter(this);
    painter.fillRect(rect(), palette().base());
    if (m_view->m_view == SchedulerView::View::Timeline)
        paintTimeline(painter);
    else
        paintDays(painter);
}

void SchedulerCanvas::paintEventBox(QPainter &painter, const SchedulerEvent &event, const QRectF &rect, bool selected,
                                    const QString &text)
{
    const QColor color = SchedulerView::WindowsColor(event.labelColor);
    painter.fillRect(rect, color);
    // A negative progress means that the event has none, and no strip is drawn. Otherwise a strip
    // 4 high runs along the bottom of the box: in a box 102 wide, a progress of 40 fills 40 of the
    // 100 inside the border.
    if (event.progress >= 0) {
        QRectF done = rect.adjusted(1, rect.height() - 5, -1, -1);
        done.setWidth(done.width() * std::clamp(event.progress, 0.0, 100.0) / 100.0);
        painter.fillRect(done, color.darker(160));
    }
    painter.setPen(selected ? QPen(palette().highlight().color(), 2) : QPen(color.darker(140)));
    painter.drawRect(rect.adjusted(0.5, 0.5, -0.5, -0.5));
    painter.setPen(palette().text().color());
    const QRectF room = rect.adjusted(3, 1, -2, -1);
    // A box of one line shows as much of the text as that line holds, and "…" for the rest.
    if (room.height() < 2 * fontMetrics().height()) {
        painter.drawText(room, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                         fontMetrics().elidedText(text, Qt::ElideRight, int(room.width())));
        return;
    }
    painter.drawText(room, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, text);
}

void SchedulerCanvas::paintDays(QPainter &painter)
{
    const QList<QDate> days = m_view->visibleDays();
    const int rows = 24 * 60 / m_view->m_scaleMinutes;
    // Must come to the same column width as LayoutDays(), which gets this canvas width less the
    // time column as its area; otherwise the boxes would not stand in their columns.
    const double columnWidth = double(width() - kTimeColumn) / days.size();
    painter.setPen(palette().mid().color());
    for (int r = 0; r <= rows; ++r) {
        const int y = kHeaderHeight + r * kRowHeight;
        const int minutes = r * m_view->m_scaleMinutes;
        // Only rows on a full hour get a label: at a scale of 15 that is every fourth row.
        if (minutes % 60 == 0) {
            painter.setPen(palette().text().color());
            painter.drawText(QRect(0, y, kTimeColumn - 4, 14), Qt::AlignRight, QStringLiteral("%1:00").arg(minutes / 60));
            painter.setPen(palette().mid().color());
        }
        painter.drawLine(kTimeColumn, y, width(), y);
    }
    for (int d = 0; d < days.size(); ++d) {
        const int x = kTimeColumn + int(d * columnWidth);
        painter.setPen(palette().mid().color());
        painter.drawLine(x, 0, x, height());
        painter.setPen(palette().text().color());
        painter.drawText(QRect(x, 0, int(columnWidth), kHeaderHeight), Qt::AlignCenter,
                         QLocale(QLocale::Chinese, QLocale::China).toString(days[d], QStringLiteral("yyyy-MM-dd dddd")));
    }
    for (const EventPlacement &placement : m_view->m_placements) {
        const SchedulerEvent &event = m_view->m_events[placement.event];
        paintEventBox(painter, event, placement.rect, m_view->m_selected.contains(placement.event), event.caption);
    }
}

// Painted from back to front: day columns, today's line, bars, then the captions, the header rows
// and the corner, each with its own background. The order is what hides bars that have scrolled
// under the fixed parts. Fixed parts are placed from sight, scrolling ones from canvas
// coordinates.
void SchedulerCanvas::paintGantt(QPainter &painter)
{
    const QList<QDate> days = m_view->visibleDays();
    const double dayWidth = m_view->m_ganttDayWidth;
    // The whole part in sight is painted: the days above and the captions at
    // the left stand at its edges, over what scrolls below them.
    const QRect sight = m_view->ganttBarsInSight().adjusted(-kTimelineLabel, -2 * kHeaderHeight, 0, 0);
    const QRect visible = (m_paintRect.isEmpty() ? rect() : m_paintRect).united(sight) & rect();
    const int top = sight.top(), left = sight.left();
    painter.fillRect(visible, palette().base());
    // Begins up to a week before the visible area, because the date of a week is written from its
    // Monday on and may reach into sight when that Monday's column does not.
    const int firstDay = std::max(0, int((visible.left() - kTimelineLabel) / dayWidth) - 7);
    const int lastDay = std::min(int(days.size()) - 1, int((visible.right() - kTimelineLabel) / dayWidth) + 1);
    // The columns of the days, the days off shaded.
    for (int d = firstDay; d <= lastDay; ++d) {
        const int x = kTimelineLabel + int(d * dayWidth);
        // m_workDays holds Qt's day numbers, 1 for Monday to 7 for Sunday. An empty list shades
        // every day.
        if (!m_view->m_workDays.contains(days[d].dayOfWeek()))
            painter.fillRect(QRectF(x, top + kHeaderHeight * 2, dayWidth, visible.height()), palette().alternateBase());
        painter.setPen(palette().mid().color());
        painter.drawLine(x, top + kHeaderHeight, x, visible.bottom());
    }
    // Today, where the chart opens.
    const QDate today = QDate::currentDate();
    if (!days.isEmpty() && today >= days.first() && today <= days.last()) {
        const int x = m_view->ganttDayX(today) + int(dayWidth / 2);
        painter.setPen(QPen(QColor(220, 40, 40), 1, Qt::DashLine));
        painter.drawLine(x, top + 2 * kHeaderHeight, x, visible.bottom());
    }
    // Only lanes that meet the visible area are painted. With its top at 116, the first is (116 -
    // 44) / 36 = lane 2.
    const int firstLane = std::max(0, (visible.top() - 2 * kHeaderHeight) / kLaneHeight);
    const int lastLane = std::min(int(m_view->m_placements.size()) - 1, (visible.bottom() - 2 * kHeaderHeight) / kLaneHeight);
    for (int lane = firstLane; lane <= lastLane; ++lane) {
        const EventPlacement &placement = m_view->m_placements[lane];
        const SchedulerEvent &event = m_view->m_events[placement.event];
        const QString percent = event.progress >= 0
                                    ? QString::number(std::clamp(event.progress, 0.0, 100.0), 'f', 0) + QLatin1Char('%')
                                    : QString();
        paintEventBox(painter, event, placement.rect, m_view->m_selected.contains(placement.event), percent);
    }
    // The captions at the left edge.
    painter.fillRect(QRect(left, top, kTimelineLabel, sight.height()), palette().base());
    for (int lane = firstLane; lane <= lastLane; ++lane) {
        const SchedulerEvent &event = m_view->m_events[m_view->m_placements[lane].event];
        const int y = 2 * kHeaderHeight + lane * kLaneHeight;
        painter.setPen(palette().mid().color());
        painter.drawLine(left, y + kLaneHeight - 1, left + kTimelineLabel - 1, y + kLaneHeight - 1);
        painter.setPen(palette().text().color());
        painter.drawText(QRect(left + 4, y, kTimelineLabel - 8, kLaneHeight), Qt::AlignVCenter | Qt::TextWordWrap,
                         event.caption + (event.details.isEmpty() ? QString() : QStringLiteral("\n") + event.details));
    }
    painter.setPen(palette().mid().color());
    painter.drawLine(left + kTimelineLabel - 1, top, left + kTimelineLabel - 1, sight.bottom());
    // The weeks and the days at the top edge.
    painter.fillRect(QRect(left, top, sight.width(), 2 * kHeaderHeight), palette().button());
    // The first day not wholly under the captions. The caption width cancels out: scrolled by 100
    // with days 24 wide, it is day 100 / 24 = 4, whose column runs from 316 to 340 while the
    // captions end at 320.
    const int firstSeen = std::clamp(int((left) / dayWidth), 0, std::max(0, int(days.size()) - 1));
    for (int d = firstDay; d <= lastDay; ++d) {
        const int x = kTimelineLabel + int(d * dayWidth);
        painter.setPen(palette().mid().color());
        painter.drawLine(x, top + kHeaderHeight, x, top + 2 * kHeaderHeight);
        painter.setPen(palette().buttonText().color());
        painter.drawText(QRect(x, top + kHeaderHeight, int(dayWidth), kHeaderHeight), Qt::AlignCenter,
                         QString::number(days[d].day()));
        // The weeks above the days; the week of the first day in sight up to its Sunday.
        const bool monday = days[d].dayOfWeek() == 1;
        if (monday || d == firstSeen) {
            const int from = monday ? x : left + kTimelineLabel;
            // The left edge of the next Monday. For a Wednesday at index 2 this is 2 + 8 - 3 = 7,
            // five days later.
            const int to = kTimelineLabel + int((d + 8 - days[d].dayOfWeek()) * dayWidth);
            painter.setPen(palette().mid().color());
            painter.drawLine(x, top, x, top + kHeaderHeight);
            painter.setPen(palette().buttonText().color());
            painter.drawText(QRect(from + 3, top, to - from - 3, kHeaderHeight), Qt::AlignVCenter | Qt::AlignLeft,
                             SchedulerView::WeekStart(days[d]).toString(QStringLiteral("yyyy-MM-dd")));
        }
    }
    painter.setPen(palette().mid().color());
    painter.drawLine(left, top + kHeaderHeight, sight.right(), top + kHeaderHeight);
    painter.drawLine(left, top + 2 * kHeaderHeight - 1, sight.right(), top + 2 * kHeaderHeight - 1);
    // The corner above the captions.
    painter.fillRect(QRect(left, top, kTimelineLabel, 2 * kHeaderHeight), palette().button());
    painter.drawLine(left + kTimelineLabel - 1, top, left + kTimelineLabel - 1, top + 2 * kHeaderHeight);
}

void SchedulerCanvas::paintTimeline(QPainter &painter)
{
    if (m_view->m_gantt) {
        paintGantt(painter);
        return;
    }
    const QList<QDate> days = m_view->visibleDays();
    // Worked out from the canvas width that relayout() set from its own day width, so that the day
    // lines match the bars.
    const double dayWidth = double(width() - kTimelineLabel) / days.size();
    painter.setPen(palette().mid().color());
    for (int d = 0; d < days.size(); ++d) {
        const int x = kTimelineLabel + int(d * dayWidth);
        painter.setPen(palette().mid().color());
        painter.drawLine(x, 0, x, height());
        painter.setPen(palette().text().color());
        painter.drawText(QRect(x, 0, int(dayWidth), kHeaderHeight), Qt::AlignCenter,
                         QLocale(QLocale::Chinese, QLocale::China).toString(days[d], QStringLiteral("MM-dd dddd")));
    }
    // As in the Gantt chart, the position in m_placements is the lane, which keeps each caption
    // level with its bar. There is one header row here instead of two, and the captions scroll
    // along with the chart.
    for (int lane = 0; lane < m_view->m_placements.size(); ++lane) {
        const EventPlacement &placement = m_view->m_placements[lane];
        const SchedulerEvent &event = m_view->m_events[placement.event];
        const int y = kHeaderHeight + lane * kLaneHeight;
        painter.setPen(palette().text().color());
        painter.drawText(QRect(4, y, kTimelineLabel - 8, kLaneHeight), Qt::AlignVCenter | Qt::TextWordWrap,
                         event.caption + (event.details.isEmpty() ? QString() : QStringLiteral("\n") + event.details));
        paintEventBox(painter, event, placement.rect, m_view->m_selected.contains(placement.event),
                      event.start.toString(QStringLiteral("MM-dd H:mm")));
    }
}

} // namespace zelkor::widgets
