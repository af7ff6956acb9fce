#pragma once
// DateTimeEditor: the one editor of a date, a date and time, or a time of day,
// used by the cards, the grid cells and the binder.
//
// It is a line edit. An empty text is no value (null). A person types the
// value as digits, with or without separators: "19850312", "1985-3-12",
// "85.3.12", "1985年3月12日", "3-12" (this year); a time as "9:30", "930",
// "0930", "9:30:15"; a date and time as the date, a blank and the time
// ("2024-3-12 9:30"; the date alone is midnight). The value is taken as soon
// as the text is a whole value, so that a save pressed at once stores it;
// leaving the editor (or Enter) shows the value in the display format again.
// A text that is no value ("2023-02-31", "25:61") is kept as typed when the
// editor is left: the editor is marked, says so once (inputRefused, and the
// refusal teller, after the focus has moved) and its value stays the one the
// typing started from; a save asks hasInvalidText() and refuses. The mark
// goes as soon as the text is a value again. Clearing the text takes null.
//
// A click into the editor from elsewhere selects its whole text, as Tab does,
// so that a time typed over a shown one replaces it rather than joining it.
//
// The date kinds drop a calendar down from their button, Down, Alt+Down or
// F4; it opens at the editor's day, or at today when the editor is empty, and
// a click or Enter on a day takes that day (a date and time keeps its time of
// day, midnight when it had none). Typing while the calendar is open closes
// it and types into the editor, so that a card's empty date, whose calendar
// opens when it is entered, still takes a date typed at once. A time steps with Up and Down in the part
// under the cursor.
//
// valueEdited says that the person changed the value (typing, clearing,
// picking, stepping); valueChanged says that it changed at all (setValue too);
// picked says that a day was taken from the calendar (after valueEdited).

#include <QDate>
#include <QDateTime>
#include <QLineEdit>
#include <QPointer>
#include <QTime>
#include <QVariant>

#include <functional>
#include <optional>

class QCalendarWidget;
class QFrame;

namespace zelkor::data {
enum class FieldType : quint8;
}

namespace zelkor::widgets {

class DateTimeEditor : public QLineEdit
{
    Q_OBJECT
public:
    enum class Kind { Date, DateTime, Time };

    explicit DateTimeEditor(QWidget *parent = nullptr);
    explicit DateTimeEditor(Kind kind, QWidget *parent = nullptr);
    ~DateTimeEditor() override;

    Kind kind() const { return m_kind; }
    // Changing the kind keeps the value where the new kind can hold it.
    void setKind(Kind kind);
    // Qt's date-time format of the shown text ("yyyy-MM-dd", "yyyy-MM-dd HH:mm", "HH:mm" by kind).
    QString displayFormat() const { return m_format; }
    void setDisplayFormat(const QString &format);

    // Null, or a QDate, QDateTime or QTime by kind.
    QVariant value() const { return m_value; }
    // Shows a value (null or an invalid one empties; a QDateTime is taken as its wall-clock time).
    void setValue(const QVariant &value);
    bool isEmpty() const { return m_value.isNull(); }

    // The value as a date, a date and time, or a time; invalid when empty.
    QDate date() const;
    QDateTime dateTime() const;
    QTime time() const;
    void setDate(QDate date) { setValue(date); }
    void setDateTime(const QDateTime &at) { setValue(at); }
    void setTime(QTime time) { setValue(time); }

    // Wide enough for the widest value of the display format, where a line
    // edit's own hint (some average characters) is not ("2026-12-28 23:58:58").
    QSize sizeHint() const override;

    // The date kinds have a calendar; the time kind has none (nullptr).
    bool hasCalendar() const { return m_kind != Kind::Time; }
    QCalendarWidget *calendarWidget();
    // Drops the calendar down; false when it cannot (read-only, a time, open already).
    bool showCalendar();
    void hideCalendar();
    bool calendarVisible() const;

    // What a text stands for: null for an empty text, a value of the kind, or
    // nothing when it is no whole value. Two-digit years fall within the next
    // ten years or the ninety before them; "3-12" is in today's year.
    static std::optional<QVariant> parse(const QString &text, Kind kind, QDate today = QDate::currentDate());

    // The text shown is no value of the kind (and not empty): a save must not go on.
    bool hasInvalidText() const;
    // The editor shows that its text is no value.
    bool isMarked() const { return m_marked; }
    // What the editor says of a text that is no value: "日期格式不正确，请重新输入！"
    // (a time: "时间格式不正确，请重新输入！").
    QString refusalText() const;
    // The owner has told the user about the text shown (a refused save): the
    // editor does not say it again for the same text.
    void noteRefusalTold();

    // Who says refusalText() to the user when an editor with a text that is no
    // value is left (the program's message box); none: only the mark and the signal.
    using RefusalTeller = std::function<void(DateTimeEditor *editor)>;
    static void setRefusalTeller(RefusalTeller teller);

signals:
    void valueChanged(const QVariant &value);
    void valueEdited(const QVariant &value);
    void picked(const QVariant &value);
    // The editor was left with a text that is no value (once per such text).
    void inputRefused();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void changeEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void takeText(const QString &text, bool byUser);
    void takeValue(const QVariant &value, bool byUser);
    void showValue();
    void finishTyping();
    void pick(QDate day);
    void stepTime(int steps);
    void updateCalendarButton();
    QVariant normalised(const QVariant &value) const;
    void setMarked(bool marked);
    void refuseText(bool tell);
    bool inItemView() const;

    Kind m_kind = Kind::Date;
    QString m_format;
    QVariant m_value;
    QVariant m_beforeTyping;         // the value a text that is no value gives back
    bool m_showing = false;          // the text is being set from the value
    bool m_marked = false;           // shows that its text is no value
    QString m_markSheet;             // the style sheet the editor had before the mark
    QString m_toldText;              // the text that is no value the user was told of
    bool m_tellPending = false;      // the telling waits for the focus to settle
    bool m_selectOnPress = false;    // focused by this click: the press selects the text
    Qt::FocusReason m_leaving = Qt::OtherFocusReason;  // why the focus is leaving now
    QAction *m_calendarButton = nullptr;
    QPointer<QFrame> m_popup;
    QCalendarWidget *m_calendar = nullptr;
};

// The day that stands for "no date" under a time of day stored in a date-and-time field.
QDate ZeroDate();

// The value an editor's value is stored as in a field of the given type: null
// stays null; a date goes into a date-and-time field at the time of day the
// field held (midnight when none); a time goes into a date-and-time field on
// the zero date; texts get the grid's text form.
QVariant DateTimeFieldValue(const QVariant &value, data::FieldType type, const QVariant &stored = {});
// The editor kind that edits a field type; nothing for a field that is no date or time.
std::optional<DateTimeEditor::Kind> DateTimeKindOf(data::FieldType type);

} // namespace zelkor::widgets
