#pragma once
// SchedulerView: a read-only calendar of events. Three views: a day view
// (time scale of 5 minutes by default), a work-week view (Monday to Friday)
// and a timeline (Gantt) of work days and work hours with each event's
// details and progress (or a Gantt chart over the range of the events); a date navigator whose weeks start on Monday; a view
// switcher. Events are selected by a click (Ctrl adds or removes one); a
// double click and the context menu are reported as signals. Nothing is
// created, moved or edited here.
//
// Label colours are stored Windows colour integers (0x00BBGGRR: 15780518 is
// sky blue). An event without a finish, or finishing before it starts, is
// drawn as a point at its start; one without a start is left out.

#include <QColor>
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QRectF>
#include <QString>
#include <QTime>
#include <QVariant>
#include <QWidget>

class QCalendarWidget;
class QComboBox;
class QLabel;
class QScrollArea;

namespace zelkor::widgets {

struct SchedulerEvent {
    QVariant id;
    QString caption;
    QDateTime start;
    QDateTime finish;
    int labelColor = 15780518;  // a Windows colour integer
    QString details;             // shown in the timeline
    double progress = -1;        // 0..100 draws a progress bar; below 0 none
};

// Where an event lands in a view of day columns.
struct EventPlacement {
    int event = -1;    // index into the events
    int day = 0;       // column
    QRectF rect;       // in the area given
};

class SchedulerView : public QWidget
{
    Q_OBJECT
public:
    enum class View { Day, WorkWeek, Timeline };

    explicit SchedulerView(QWidget *parent = nullptr);

    QComboBox *ViewSwitcher = nullptr;       // 日视图, 工作周视图, 时间线视图
    QCalendarWidget *DateNavigator = nullptr;

    void setEvents(const QList<SchedulerEvent> &events);
    const QList<SchedulerEvent> &events() const { return m_events; }
    void setView(View view);
    View view() const { return m_view; }
    void setDate(const QDate &date);
    QDate date() const { return m_date; }
    // The minutes of one row of the day and week views (5 by default).
    void setScaleMinutes(int minutes);
    int scaleMinutes() const { return m_scaleMinutes; }
    void setWorkHours(const QTime &start, const QTime &finish);
    // The timeline as a Gantt chart: whole days of dayWidth pixels from the
    // first start to the last finish of the events (weeks above the days),
    // the days not in workDays (1 Monday … 7 Sunday) shaded. Off: the work
    // week of the date.
    void setGanttScale(bool on, double dayWidth = 45, const QList<int> &workDays = {1, 2, 3, 4, 5, 6});
    bool ganttScale() const { return m_gantt; }
    // The days of the Gantt chart's range (empty without events).
    QList<QDate> ganttDays() const;
    // Scrolls the Gantt chart to where its bars are near a day, now or once
    // the view is shown: when bars cover the day, to the day and the first of
    // those bars; otherwise to the bar nearest the day (the latest finish
    // before it, the earliest start after it), the bar's near end and its
    // lane in sight. The weeks and days above and the captions at the left
    // stay in sight however the chart is scrolled.
    void showBarsNear(const QDate &day);
    // The lane and the day the chart opens at for a day (lane -1: no bar).
    struct BarsNear {
        int lane = -1;
        QDate day;
        bool covered = false;  // bars cover the day itself
    };
    BarsNear barsNear(const QDate &day) const;
    // The canvas x where a day of the Gantt chart begins.
    int ganttDayX(const QDate &day) const;
    // The canvas part the chart's bars are seen in now (below the days, right of the captions).
    QRect ganttBarsInSight() const;

    // The days the view shows: the date, or Monday to Friday of its week.
    QList<QDate> visibleDays() const;
    // The ids of the selected events, in the order they were selected.
    QList<QVariant> selectedIds() const;
    void selectIds(const QList<QVariant> &ids);
    // The event at a point of the canvas (-1: none).
    int eventAt(const QPoint &canvasPoint) const;
    QWidget *canvas() const { return m_canvas; }
    // The places of the events in the current view's canvas.
    QList<EventPlacement> placements() const;

    // The color of a Windows colour integer.
    static QColor WindowsColor(int value);
    // The monday of a date's week.
    static QDate WeekStart(const QDate &date);
    // Lays events out in day columns: overlapping events share their column
    // side by side. area is the whole grid; each day column is area.width() /
    // days wide and spans the 24 hours of the day. An event is drawn at least
    // minimumMinutes (one slot) and minimumHeight pixels (a line of its
    // subject) high; events whose drawn boxes would meet share the column too.
    static QList<EventPlacement> LayoutDays(const QList<SchedulerEvent> &events, const QList<QDate> &days,
                                            const QRectF &area, int minimumMinutes = 5, double minimumHeight = 0);

signals:
    void selectionChanged();
    void eventDoubleClicked(const QVariant &id);
    void contextMenuRequested(const QPoint &globalPos);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    friend class SchedulerCanvas;
    // Lays the view out again; toWorkStart scrolls the day and week views to the work hours.
    void relayout(bool toWorkStart = false);
    void clickEvent(int index, bool toggle);
    void scrollToOpeningDay();
    void scrollTo(const QDate &day);

    QList<SchedulerEvent> m_events;
    QList<int> m_selected;  // event indexes
    View m_view = View::Day;
    QDate m_date;
    int m_scaleMinutes = 5;
    QTime m_workStart = QTime(8, 0);
    QTime m_workFinish = QTime(18, 0);
    QScrollArea *m_scroll = nullptr;
    QWidget *m_canvas = nullptr;
    QLabel *m_switcherLabel = nullptr;
    QList<EventPlacement> m_placements;
    bool m_scrolledToWork = false;
    bool m_gantt = false;
    double m_ganttDayWidth = 45;
    QList<int> m_workDays{1, 2, 3, 4, 5, 6};  // the day view has been shown from the work hours once
    QDate m_openingDay;  // the Gantt chart still to be scrolled there
};

} // namespace zelkor::widgets
