// The editor of dates, dates and times, and times of day.
#include "platform/widgets/datetimeeditor.h"

#include "platform/data/fielddef.h"
#include "platform/data/memtablemodel.h"

#include <QAbstractItemView>
#include <QAction>
#include <QCalendarWidget>
#include <QCoreApplication>
#include <QFrame>
#include <QIcon>
#include <QKeyEvent>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QStyle>
#include <QStyleOption>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace zelkor::widgets {

namespace {

// The digit groups of a typed text and whether it was digits alone. A
// character that is neither a digit nor one of the separators makes it no value.
struct DigitGroups {
    // The runs of digits in reading order, none empty, written in ASCII digits: "2024年1月5日" gives
    // 2024, 1, 5.
    QStringList parts;
    // A separator or blank anywhere clears this, even one after the last digit.
    bool digitsOnly = true;
    bool ok = true;
};

// Splits at separators and at any white space. When ok comes back false the parts are incomplete,
// so callers check it first.
DigitGroups digitGroups(const QString &text, const QString &separators)
{
    DigitGroups groups;
    QString current;
    for (const QChar ch : text) {
        if (const int digit = ch.digitValue(); digit >= 0) {
            current.append(QChar(u'0' + digit));  // full-width digits of an input method too
            continue;
        }
        if (!separators.contains(ch) && !ch.isSpace()) {
            groups.ok = false;
            return groups;
        }
        groups.digitsOnly = false;
        // Empty runs are dropped, so two separators in a row count as one.
        if (!current.isEmpty())
            groups.parts.append(current);
        current.clear();
    }
    // The last run has no separator behind it to close it.
    if (!current.isEmpty())
        groups.parts.append(current);
    return groups;
}

const QString &dateSeparators()
{
    static const QString separators = QStringLiteral("-/.年月日－／．");
    return separators;
}

// stepTime counts these characters as well, to find which part of the time the cursor is in.
const QString &timeSeparators()
{
    static const QString separators = QStringLiteral(":.时分秒點点：");
    return separators;
}

// Four digits are taken as they are, one or two are put in today's century and moved back a
// hundred years when more than ten years ahead. In 2025, "35" is 2035 and "36" is 1936. Any other
// length gives 0, which dateOf refuses.
int yearOf(const QString &part, QDate today)
{
    if (part.size() == 4)
        return part.toInt();
    if (part.size() > 2)
        return 0;
    int year = today.year() / 100 * 100 + part.toInt();
    if (year > today.year() + 10)
        year -= 100;
    return year;
}

// Checks only the lengths and the year; QDate itself turns an impossible day such as 2024-2-30
// into an invalid date.
QDate dateOf(int year, const QString &month, const QString &day)
{
    if (year <= 0 || month.size() > 2 || day.size() > 2)
        return {};
    return QDate(year, month.toInt(), day.toInt());
}

// Reads yyyyMMdd, year-month-day or month-day, and returns an invalid date for anything else.
QDate parseDate(const QString &text, QDate today)
{
    const DigitGroups groups = digitGroups(text, dateSeparators());
    if (!groups.ok)
        return {};
    const QStringList &p = groups.parts;
    // Digits alone only as a whole yyyyMMdd: a shorter run is the start of one.
    if (p.size() == 1 && groups.digitsOnly && p[0].size() == 8)
        return dateOf(p[0].left(4).toInt(), p[0].mid(4, 2), p[0].mid(6, 2));
    if (p.size() == 3)
        return dateOf(yearOf(p[0], today), p[1], p[2]);
    // Two groups are month and day of today's year: "3-5" is 5 March.
    if (p.size() == 2)
        return dateOf(today.year(), p[0], p[1]);
    return {};
}

// A part left out is empty, which toInt reads as 0. Hours above 23 or minutes above 59 make QTime
// invalid.
QTime timeOf(const QString &hour, const QString &minute = QString(), const QString &second = QString())
{
    if (hour.size() > 2 || minute.size() > 2 || second.size() > 2)
        return {};
    return QTime(hour.toInt(), minute.toInt(), second.toInt());
}

QTime parseTime(const QString &text)
{
    const DigitGroups groups = digitGroups(text, timeSeparators());
    if (!groups.ok)
        return {};
    const QStringList &p = groups.parts;
    if (p.size() == 3)
        return timeOf(p[0], p[1], p[2]);
    if (p.size() == 2)
        return timeOf(p[0], p[1]);
    if (p.size() != 1)
        return {};
    const QString &d = p[0];
    // One group is split by its length: "9" is 09:00, "930" is 09:30, "1430" is 14:30 and "143005"
    // is 14:30:05. Five digits could be split in more than one way and are no value.
    switch (d.size()) {
    case 1:
    case 2: return timeOf(d);
    case 3: return timeOf(d.left(1), d.mid(1));
    case 4: return timeOf(d.left(2), d.mid(2));
    case 6: return timeOf(d.left(2), d.mid(2, 2), d.mid(4));
    default: return {};
    }
}

// A date and time: the date, then a blank (or the 日 of a written date) and the time.
std::optional<QDateTime> parseDateTime(const QString &text, QDate today)
{
    qsizetype split = -1;
    for (qsizetype i = 0; i < text.size() && split < 0; ++i) {
        // The first of these ends the date. 日 belongs to the date part, so the cut falls behind
        // it; a blank or T stays with the time part and is removed there.
        if (text[i].isSpace() || text[i] == u'T' || text[i] == u'日')
            split = text[i] == u'日' ? i + 1 : i;
    }
    QString datePart = split < 0 ? text : text.left(split);
    QString timePart = split < 0 ? QString() : text.mid(split).trimmed();
    if (timePart.startsWith(u'T'))
        timePart.remove(0, 1);
    // Digits alone: yyyyMMdd followed by the time's digits.
    if (split < 0 && text.size() > 8 && digitGroups(text, QString()).ok) {
        // "202401050930" becomes 20240105 and 0930, which is 2024-01-05 09:30.
        datePart = text.left(8);
        timePart = text.mid(8);
    }
    const QDate date = parseDate(datePart, today);
    if (!date.isValid())
        return std::nullopt;
    // A date alone is that day's midnight.
    if (timePart.isEmpty())
        return QDateTime(date, QTime(0, 0));
    const QTime time = parseTime(timePart);
    // A wrong time makes the whole text no value, instead of leaving the date at midnight.
    if (!time.isValid())
        return std::nullopt;
    return QDateTime(date, time);
}

// A stored QDateTime keeps its wall clock in any time spec; the editor holds it as local time.
QDateTime wallClock(const QDateTime &at)
{
    return at.isValid() ? QDateTime(at.date(), at.time()) : QDateTime();
}

// Without an icon theme the button shows the arrow of the style's drop-downs.
QIcon dropDownArrow(const QWidget *editor)
{
    QPixmap arrow(12, 12);
    // A new pixmap's content is undefined until it is filled.
    arrow.fill(Qt::transparent);
    QPainter painter(&arrow);
    QStyleOption option;
    option.initFrom(editor);
    option.rect = arrow.rect();
    editor->style()->drawPrimitive(QStyle::PE_IndicatorArrowDown, &option, &painter, editor);
    return QIcon(arrow);
}

QString defaultFormat(DateTimeEditor::Kind kind)
{
    switch (kind) {
    case DateTimeEditor::Kind::Date: return QStringLiteral("yyyy-MM-dd");
    case DateTimeEditor::Kind::DateTime: return QStringLiteral("yyyy-MM-dd HH:mm");
    case DateTimeEditor::Kind::Time: return QStringLiteral("HH:mm");
    }
    return {};
}

// One teller shared by all editors of the process, created on first use.
DateTimeEditor::RefusalTeller &refusalTeller()
{
    static DateTimeEditor::RefusalTeller teller;
    return teller;
}

} // namespace

// The day that stands in where a time of day has to be held as a date and time.
QDate ZeroDate()
{
    return QDate(1899, 12, 30);
}

DateTimeEditor::DateTimeEditor(QWidget *parent) : DateTimeEditor(Kind::Date, parent)
{
}

// Typing comes in through textEdited, any change of the text through textChanged. QLineEdit sends
// textEdited first, so a typed text is taken as the user's and the second call finds the value
// unchanged. Both lead through takeText to takeValue, which sets m_value and signals; the text
// itself is rewritten only by showValue.
DateTimeEditor::DateTimeEditor(Kind kind, QWidget *parent)
    : QLineEdit(parent), m_kind(kind), m_format(defaultFormat(kind))
{
    connect(this, &QLineEdit::textEdited, this, [this](const QString &text) { takeText(text, true); });
    connect(this, &QLineEdit::textChanged, this, [this](const QString &text) {
        if (m_marked && !hasInvalidText())
            setMarked(false);
        // A text that showValue wrote is not read back, because the format may show less than the
        // value holds: 14:30:05 shown as 14:30 would lose its seconds.
        if (!m_showing)
            takeText(text, false);
    });
    // Left or Enter: a text that is no value stays, marked; any other shows its value.
    connect(this, &QLineEdit::editingFinished, this, [this] {
        // Switching to another window or opening a popup is not leaving the field: a wrong text is
        // marked, but the user is not told.
        const bool tell = m_leaving != Qt::ActiveWindowFocusReason && m_leaving != Qt::PopupFocusReason;
        if (hasInvalidText())
            refuseText(tell);
        else
            finishTyping();
    });
    updateCalendarButton();
}

DateTimeEditor::~DateTimeEditor() = default;

void DateTimeEditor::setKind(Kind kind)
{
    if (kind == m_kind)
        return;
    // Asked before the kind changes, so that only a format nobody has replaced follows the new
    // kind.
    const bool defaultShown = m_format == defaultFormat(m_kind);
    m_kind = kind;
    if (defaultShown)
        m_format = defaultFormat(kind);
    hideCalendar();
    updateCalendarButton();
    // After kind and format are set, since it converts the value to the new kind: a date becomes
    // midnight of that day, a date and time loses its time for Kind::Date, and a time alone
    // becomes null there.
    setValue(m_value);
    updateGeometry();
}

// Affects only how the value is shown; typed text is read by parse whatever the format.
void DateTimeEditor::setDisplayFormat(const QString &format)
{
    m_format = format;
    showValue();
    updateGeometry();
}

QSize DateTimeEditor::sizeHint() const
{
    // The widest text of the format: two-digit parts at their most, every digit the font's widest.
    const QDateTime widest(QDate(2000, 12, 28), QTime(23, 58, 58));
    QString text = m_kind == Kind::Time ? widest.time().toString(m_format)
                 : m_kind == Kind::Date ? widest.date().toString(m_format)
                                        : widest.toString(m_format);
    const QFontMetrics metrics = fontMetrics();
    QChar widestDigit = u'0';
    for (char16_t digit = u'0'; digit <= u'9'; ++digit) {
        if (metrics.horizontalAdvance(QChar(digit)) > metrics.horizontalAdvance(widestDigit))
            widestDigit = QChar(digit);
    }
    for (QChar &c : text) {
        if (c.isDigit())
            c = widestDigit;
    }
    // QLineEdit's hint holds 17 'x' beside its margins and buttons; the text and the cursor need this much.
    QSize hint = QLineEdit::sizeHint();
    const int room = metrics.horizontalAdvance(u'x') * 17;
    const int needed = metrics.horizontalAdvance(text) + 2 * metrics.averageCharWidth();
    // Only the excess is added: with 17 'x' at 119 pixels and a need of 150, the hint grows by 31.
    if (needed > room)
        hint.rwidth() += needed - room;
    return hint;
}

// m_value is null or of the type normalised gives for the kind. A time of day has no date, so the
// result is invalid for it.
QDate DateTimeEditor::date() const
{
    if (m_value.typeId() == QMetaType::QDate)
        return m_value.toDate();
    return m_value.typeId() == QMetaType::QDateTime ? m_value.toDateTime().date() : QDate();
}

// Fills in the missing half: midnight for a date, ZeroDate for a time. Null gives an invalid
// QDateTime.
QDateTime DateTimeEditor::dateTime() const
{
    switch (m_value.typeId()) {
    case QMetaType::QDateTime: return m_value.toDateTime();
    case QMetaType::QDate: return QDateTime(m_value.toDate(), QTime(0, 0));
    case QMetaType::QTime: return QDateTime(ZeroDate(), m_value.toTime());
    default: return {};
    }
}

QTime DateTimeEditor::time() const
{
    if (m_value.typeId() == QMetaType::QTime)
        return m_value.toTime();
    return m_value.typeId() == QMetaType::QDateTime ? m_value.toDateTime().time() : QTime();
}

// Turns a value into the one type m_kind holds, or null when it cannot. The value passes through a
// QDateTime first, and the kind then picks its part.
QVariant DateTimeEditor::normalised(const QVariant &value) const
{
    if (data::isNullValue(value))
        return {};
    QDateTime at;
    switch (value.typeId()) {
    case QMetaType::QDateTime: at = wallClock(value.toDateTime()); break;
    case QMetaType::QDate: at = QDateTime(value.toDate(), QTime(0, 0)); break;
    case QMetaType::QTime: at = QDateTime(ZeroDate(), value.toTime()); break;
    case QMetaType::QString: {
        const std::optional<QVariant> typed = parse(value.toString(), Kind::DateTime);
        // A text such as "9:30" is no date, so a time editor reads it as a time. The call repeats
        // only once, as parse returns a QTime or nothing.
        if (!typed && m_kind == Kind::Time)
            return normalised(parse(value.toString(), Kind::Time).value_or(QVariant()));
        at = typed ? typed->toDateTime() : QDateTime();
        break;
    }
    default: break;
    }
    if (!at.isValid())
        return {};
    switch (m_kind) {
    // A time alone has no date, and below a date alone has no time of day; both give null, not the
    // filled-in half.
    case Kind::Date: return value.typeId() == QMetaType::QTime ? QVariant() : QVariant(at.date());
    case Kind::Time: return value.typeId() == QMetaType::QDate ? QVariant() : QVariant(at.time());
    case Kind::DateTime: return at;
    }
    return {};
}

// For values set by code: signals valueChanged when the value differs, but not valueEdited. It
// also becomes the value that later wrong typing falls back to.
void DateTimeEditor::setValue(const QVariant &value)
{
    const QVariant was = m_value;
    m_value = normalised(value);
    m_beforeTyping = m_value;
    // A text that says the value already stays as typed, with its cursor.
    if (const std::optional<QVariant> shown = parse(text(), m_kind); m_value == was && shown && *shown == m_value)
        return;
    // The text is brought up to date before the signal, so a receiver sees text and value agree.
    showValue();
    if (m_value != was)
        emit valueChanged(m_value);
}

void DateTimeEditor::showValue()
{
    QString text;
    switch (m_value.typeId()) {
    case QMetaType::QDate: text = m_value.toDate().toString(m_format); break;
    case QMetaType::QDateTime: text = m_value.toDateTime().toString(m_format); break;
    case QMetaType::QTime: text = m_value.toTime().toString(m_format); break;
    default: break;
    }
    // setText would move the cursor to the end, so an unchanged text is left alone.
    if (text == this->text())
        return;
    // The earlier state is put back rather than false, so a nested call does not end the outer
    // one's protection.
    const bool was = m_showing;
    m_showing = true;
    setText(text);
    m_showing = was;
}

// A text on its way to a value (or a wrong one) stands for the value the
// typing started from, so that the start of a date ("1985-2-3" of
// "1985-2-30") is not left behind as the value.
void DateTimeEditor::takeText(const QString &text, bool byUser)
{
    // An empty text parses to a null value, so clearing the field takes null and does not fall
    // back. A text set by code that cannot be read leaves the value as it is.
    if (const std::optional<QVariant> typed = parse(text, m_kind))
        takeValue(*typed, byUser);
    else if (byUser)
        takeValue(m_beforeTyping, true);
}

// Signals only a real change, valueChanged before valueEdited. The text is left alone here, so
// that typing is not rewritten under the cursor.
void DateTimeEditor::takeValue(const QVariant &value, bool byUser)
{
    const QVariant taken = normalised(value);
    if (taken == m_value)
        return;
    m_value = taken;
    emit valueChanged(m_value);
    if (byUser)
        emit valueEdited(m_value);
}

// The value in its own form, and the value a later wrong text gives back.
void DateTimeEditor::finishTyping()
{
    showValue();
    m_beforeTyping = m_value;
}

// An empty text counts as valid: it stands for no value.
bool DateTimeEditor::hasInvalidText() const
{
    return !parse(text(), m_kind).has_value();
}

QString DateTimeEditor::refusalText() const
{
    return m_kind == Kind::Time ? QStringLiteral("时间格式不正确，请重新输入！")
                               : QStringLiteral("日期格式不正确，请重新输入！");
}

void DateTimeEditor::setRefusalTeller(RefusalTeller teller)
{
    refusalTeller() = std::move(teller);
}

// For a caller that has told the user itself: the delayed message of refuseText is dropped, and
// this same text is not told again.
void DateTimeEditor::noteRefusalTold()
{
    m_toldText = text();
    m_tellPending = false;
}

void DateTimeEditor::setMarked(bool marked)
{
    // Marking twice would save the marked sheet as the one to restore, and the colours would stay.
    if (marked == m_marked)
        return;
    m_marked = marked;
    setProperty("inputInvalid", marked);
    if (marked) {
        m_markSheet = styleSheet();
        // Appended behind the editor's own sheet, so these rules win over equal ones in it.
        setStyleSheet(m_markSheet +
                      QStringLiteral("\nQLineEdit { background-color: #FFE1E1; border: 1px solid #D24B4B; }"));
    } else {
        setStyleSheet(m_markSheet);
    }
}

// A grid cell's editor is closed by its grid when left; the grid says what it refuses.
bool DateTimeEditor::inItemView() const
{
    for (const QWidget *up = parentWidget(); up; up = up->parentWidget()) {
        if (qobject_cast<const QAbstractItemView *>(up))
            return true;
        // The search ends at the editor's own window, so an editor in a dialog opened from a grid
        // does not count as a cell.
        if (up->isWindow())
            break;
    }
    return false;
}

// The text stays as typed and marked; the user hears of it once, after the
// focus has moved on, and is taken back into the editor to type it anew.
void DateTimeEditor::refuseText(bool tell)
{
    setMarked(true);
    // The mark is set in each case, but the same text is told only once, and an editor in a grid
    // leaves the telling to the grid.
    if (!tell || inItemView() || text() == m_toldText)
        return;
    m_toldText = text();
    m_tellPending = true;
    // Sent at once, ahead of the timer: a receiver can call noteRefusalTold and so take over the
    // message.
    emit inputRefused();
    // Runs from the event loop after the focus change is complete. The text, its validity and the
    // editor's visibility are checked again because they may have changed by then.
    QTimer::singleShot(0, this, [this, told = m_toldText] {
        if (!m_tellPending || text() != told || !hasInvalidText() || !isVisible())
            return;
        // Cleared before the teller runs, since a message box has its own event loop in which
        // another such timer could fire.
        m_tellPending = false;
        if (const RefusalTeller &teller = refusalTeller())
            teller(this);
        // Checked anew, as the editor may have been hidden or disabled while the user was being
        // told.
        if (isVisible() && isEnabled() && !hasFocus()) {
            setFocus(Qt::OtherFocusReason);
            selectAll();
        }
    });
}

// The result has three cases: a value, a null QVariant for an empty text, and nullopt for a text
// that is no value. Callers have to keep the last two apart.
std::optional<QVariant> DateTimeEditor::parse(const QString &text, Kind kind, QDate today)
{
    const QString typed = text.trimmed();
    if (typed.isEmpty())
        return QVariant();
    switch (kind) {
    case Kind::Date: {
        const QDate date = parseDate(typed, today);
        return date.isValid() ? std::optional<QVariant>(date) : std::nullopt;
    }
    case Kind::Time: {
        const QTime time = parseTime(typed);
        return time.isValid() ? std::optional<QVariant>(time) : std::nullopt;
    }
    case Kind::DateTime: {
        const std::optional<QDateTime> at = parseDateTime(typed, today);
        return at ? std::optional<QVariant>(*at) : std::nullopt;
    }
    }
    return std::nullopt;
}

// ---- Calendar ----

void DateTimeEditor::updateCalendarButton()
{
    // Makes the button match the kind, so it can be called repeatedly: it adds a missing button,
    // removes a superfluous one and otherwise changes nothing.
    if (!hasCalendar()) {
        if (m_calendarButton) {
            removeAction(m_calendarButton);
            delete m_calendarButton;
            m_calendarButton = nullptr;
        }
        return;
    }
    if (m_calendarButton)
        return;
    m_calendarButton = addAction(QIcon::fromTheme(QStringLiteral("view-calendar"), dropDownArrow(this)),
                                 QLineEdit::TrailingPosition);
    // Sets the state only at creation; changeEvent keeps it up to date afterwards.
    m_calendarButton->setEnabled(!isReadOnly());
    connect(m_calendarButton, &QAction::triggered, this, &DateTimeEditor::showCalendar);
}

// The popup is built on first use and kept for later ones. Null when the kind has no calendar.
QCalendarWidget *DateTimeEditor::calendarWidget()
{
    if (!hasCalendar())
        return nullptr;
    if (!m_popup) {
        // A child of the editor, so that a grid's delegate sees the calendar as part of its editor.
        m_popup = new QFrame(this, Qt::Popup);
        m_popup->setFrameShape(QFrame::StyledPanel);
        auto *layout = new QVBoxLayout(m_popup);
        layout->setContentsMargins(1, 1, 1, 1);
        m_calendar = new QCalendarWidget(m_popup);
        m_calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
        // Otherwise the calendar would take typed digits for its own date field, and eventFilter
        // is meant to hand them to the text.
        m_calendar->setDateEditEnabled(false);
        layout->addWidget(m_calendar);
        // The days are an item view inside the calendar that receives its keys, so the filter sits
        // there and not on the calendar.
        if (auto *days = m_calendar->findChild<QAbstractItemView *>())
            days->installEventFilter(this);
        connect(m_calendar, &QCalendarWidget::clicked, this, &DateTimeEditor::pick);
        connect(m_calendar, &QCalendarWidget::activated, this, &DateTimeEditor::pick);
    }
    return m_calendar;
}

bool DateTimeEditor::calendarVisible() const
{
    return m_popup && m_popup->isVisible();
}

// Returns whether the calendar has opened; on false keyPressEvent treats the key as an ordinary
// one.
bool DateTimeEditor::showCalendar()
{
    if (!hasCalendar() || isReadOnly() || !isEnabled() || calendarVisible())
        return false;
    QCalendarWidget *calendar = calendarWidget();
    // Without a date the calendar opens on today, which does not change the value until a day is
    // picked.
    const QDate day = date().isValid() ? date() : QDate::currentDate();
    calendar->setSelectedDate(day);
    calendar->setCurrentPage(day.year(), day.month());
    m_popup->adjustSize();
    const QSize size = m_popup->sizeHint();
    QPoint at = mapToGlobal(QPoint(0, height()));
    if (const QScreen *screen = this->screen()) {
        const QRect room = screen->availableGeometry();
        // When it does not fit below, the popup goes above the editor. With the editor's top at
        // 1000, a height of 24, a popup of 200 and the screen's bottom at 1079, 1224 is too low
        // and the popup moves to 800.
        if (at.y() + size.height() > room.bottom())
            at.setY(mapToGlobal(QPoint(0, 0)).y() - size.height());
        // The inner max keeps the upper bound from falling below the lower one on a narrow screen,
        // which std::clamp does not allow.
        at.setX(std::clamp(at.x(), room.left(), std::max(room.left(), room.right() - size.width())));
    }
    m_popup->move(at);
    m_popup->show();
    calendar->setFocus(Qt::PopupFocusReason);
    return calendarVisible();
}

void DateTimeEditor::hideCalendar()
{
    if (calendarVisible())
        m_popup->hide();
}

// A click may be followed by the calendar's activation of the same day: the first one picks.
void DateTimeEditor::pick(QDate day)
{
    // The first signal hides the popup, so the second one ends here.
    if (!calendarVisible())
        return;
    hideCalendar();
    if (isReadOnly() || !day.isValid())
        return;
    // Picking a day keeps the time: 2024-01-05 09:30 with the 8th picked becomes 2024-01-08 09:30.
    // Without a time it is midnight.
    const QTime timeOfDay = time().isValid() ? time() : QTime(0, 0);
    takeValue(m_kind == Kind::DateTime ? QVariant(QDateTime(day, timeOfDay)) : QVariant(day), true);
    // takeValue leaves the text alone, so the picked day is written here. This also replaces a
    // half-typed text when the day equals the value.
    finishTyping();
    if (!hasFocus())
        setFocus(Qt::PopupFocusReason);
    emit picked(m_value);
}

// ---- Keys ----

void DateTimeEditor::stepTime(int steps)
{
    const QString shown = text();
    const int cursor = cursorPosition();
    int part = 0;
    for (int i = 0; i < cursor && i < shown.size(); ++i)
        part += timeSeparators().contains(shown[i]) ? 1 : 0;
    static constexpr int kSeconds[] = {3600, 60, 1};
    // An empty editor starts from the current hour and minute, with seconds at zero.
    const QTime from = time().isValid() ? time() : QTime(QTime::currentTime().hour(), QTime::currentTime().minute());
    // addSecs wraps at midnight, so 23:30 and one hour more is 00:30. Parts carry as well: 14:59
    // and one minute is 15:00.
    takeValue(from.addSecs(steps * kSeconds[std::min(part, 2)]), true);
    finishTyping();
    // Rewriting the text moves the cursor to the end; putting it back lets the next key step the
    // same part.
    setCursorPosition(std::min(cursor, int(text().size())));
}

void DateTimeEditor::keyPressEvent(QKeyEvent *event)
{
    const int key = event->key();
    // The keypad flag is dropped, so that arrow keys on the keypad work like the others.
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    const bool plain = !modifiers;
    // Down and Alt+Down drop the calendar down, and F4 alone (Alt+F4 closes the window).
    const bool dropsDown = (key == Qt::Key_Down && (plain || modifiers == Qt::AltModifier)) || (key == Qt::Key_F4 && plain);
    // showCalendar stands last because it acts: it runs only for the right key, and when it opens
    // nothing the key goes on to the code below.
    if (hasCalendar() && dropsDown && showCalendar()) {
        event->accept();
        return;
    }
    if (m_kind == Kind::Time && plain && (key == Qt::Key_Up || key == Qt::Key_Down) && !isReadOnly()) {
        stepTime(key == Qt::Key_Up ? 1 : -1);
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

// Keys that type (digits, separators, Backspace) go from the calendar's days to the text.
bool DateTimeEditor::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress || !calendarVisible())
        return QLineEdit::eventFilter(watched, event);
    const auto *key = static_cast<QKeyEvent *>(event);
    // Arrow keys carry no text and Enter no printable one, so both stay with the calendar for
    // moving and choosing.
    const bool typing = (!key->text().isEmpty() && key->text().front().isPrint()
                         && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier)))
                        || key->key() == Qt::Key_Backspace || key->key() == Qt::Key_Delete;
    if (!typing)
        return QLineEdit::eventFilter(watched, event);
    hideCalendar();
    setFocus(Qt::PopupFocusReason);
    // A copy is sent, since the event itself belongs to the calendar's view. The focus is back in
    // the editor by then, and the key goes through the editor's own keyPressEvent.
    QKeyEvent typed(key->type(), key->key(), key->modifiers(), key->text(), key->isAutoRepeat(), key->count());
    QCoreApplication::sendEvent(this, &typed);
    // The key is used up here; otherwise the calendar would act on it as well.
    return true;
}

void DateTimeEditor::focusInEvent(QFocusEvent *event)
{
    // The focus arrives before the press that caused it, so the reason is remembered for
    // mousePressEvent.
    m_selectOnPress = event->reason() == Qt::MouseFocusReason;
    QLineEdit::focusInEvent(event);
}

void DateTimeEditor::focusOutEvent(QFocusEvent *event)
{
    m_selectOnPress = false;
    // Set before the base call, which can emit editingFinished, whose handler reads it. It is
    // reset afterwards, so that Enter, which comes without a focus change, counts as a reason to
    // tell the user.
    m_leaving = event->reason();
    QLineEdit::focusOutEvent(event);
    m_leaving = Qt::OtherFocusReason;
}

// The click that brings the focus selects the whole text, as Tab does.
void DateTimeEditor::mousePressEvent(QMouseEvent *event)
{
    const bool select = m_selectOnPress && event->button() == Qt::LeftButton;
    // Only the click that brought the focus selects all; the next one places the cursor.
    m_selectOnPress = false;
    QLineEdit::mousePressEvent(event);
    // After the base call, because the press itself places the cursor and drops a selection.
    if (select)
        selectAll();
}

void DateTimeEditor::changeEvent(QEvent *event)
{
    // QLineEdit sends this event from setReadOnly, so the button is enabled only while the value
    // can be changed.
    if (event->type() == QEvent::ReadOnlyChange && m_calendarButton)
        m_calendarButton->setEnabled(!isReadOnly());
    QLineEdit::changeEvent(event);
}

// ---- Fields ----

QVariant DateTimeFieldValue(const QVariant &value, data::FieldType type, const QVariant &stored)
{
    if (data::isNullValue(value))
        return {};
    switch (type) {
    case data::FieldType::Date:
        // A time alone names no day, so a date field gets null rather than ZeroDate.
        if (value.typeId() == QMetaType::QTime)
            return {};
        return value.typeId() == QMetaType::QDate ? value : QVariant(value.toDateTime().date());
    case data::FieldType::Time:
        if (value.typeId() == QMetaType::QDate)
            return {};
        return value.typeId() == QMetaType::QTime ? value : QVariant(value.toDateTime().time());
    case data::FieldType::DateTime:
        switch (value.typeId()) {
        case QMetaType::QTime: return QDateTime(ZeroDate(), value.toTime());
        case QMetaType::QDate: {
            // The stored time of day survives a change of the date: 2024-01-05 14:30 with
            // 2024-01-08 entered becomes 2024-01-08 14:30. With nothing stored it is midnight.
            const QDateTime held = data::isNullValue(stored) ? QDateTime() : stored.toDateTime();
            return QDateTime(value.toDate(), held.isValid() ? held.time() : QTime(0, 0));
        }
        default: return wallClock(value.toDateTime());
        }
    default: {
        // A field of any other type gets the text, formatted by the kind of the value and not by
        // the field's type.
        const data::FieldType shown = value.typeId() == QMetaType::QDate   ? data::FieldType::Date
                                      : value.typeId() == QMetaType::QTime ? data::FieldType::Time
                                                                           : data::FieldType::DateTime;
        return data::MemTableModel::displayText(value, shown);
    }
    }
}

// nullopt means that the field's type has no editor kind of its own; DateTimeFieldValue can still
// write a text into such a field.
std::optional<DateTimeEditor::Kind> DateTimeKindOf(data::FieldType type)
{
    switch (type) {
    case data::FieldType::Date: return DateTimeEditor::Kind::Date;
    case data::FieldType::DateTime: return DateTimeEditor::Kind::DateTime;
    case data::FieldType::Time: return DateTimeEditor::Kind::Time;
    default: return std::nullopt;
    }
}

} // namespace zelkor::widgets
