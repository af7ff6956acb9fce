// The creation-date filter of a list window's condition row.
#include "client/framework/forms/datefilter.h"

#include "client/framework/calendar/daterangepreset.h"
#include "platform/widgets/datetimeeditor.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QSignalBlocker>
#include <QToolTip>

namespace zelkor::client {

namespace {

const QString kNoDate = QStringLiteral("日期格式不正确，请重新输入！");

// A key that types text into the box (no Ctrl or Alt beside it).
bool typesText(const QKeyEvent *event)
{
    const QString text = event->text();
    if (text.isEmpty() || !text.at(0).isPrint())
        return false;
    return !(event->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier));
}

bool editsText(int key)
{
    switch (key) {
    case Qt::Key_Backspace:
    case Qt::Key_Delete:
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Home:
    case Qt::Key_End:
        return true;
    default:
        return false;
    }
}

} // namespace

FilterDateEdit::FilterDateEdit(QWidget *parent) : QDateEdit(parent)
{
    setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    setCalendarPopup(true);
    lineEdit()->installEventFilter(this);
}

QDate FilterDateEdit::typedDate(const QString &text) const
{
    const std::optional<QVariant> value = widgets::DateTimeEditor::parse(text, widgets::DateTimeEditor::Kind::Date);
    if (!value || value->isNull())
        return {};
    const QDate day = value->toDate();
    return day >= minimumDate() && day <= maximumDate() ? day : QDate();
}

void FilterDateEdit::startTyping()
{
    if (m_typing)
        return;
    m_beforeTyping = date();
    m_typing = true;
}

void FilterDateEdit::finishTyping()
{
    if (!m_typing)
        return;
    const QDate typed = typedDate(lineEdit()->text());
    m_typing = false;
    // The text goes back to yyyy-MM-dd: the same date set again redraws it.
    const QDate shown = typed.isValid() ? typed : m_beforeTyping;
    setDate(shown);
    lineEdit()->setText(textFromDateTime(QDateTime(shown, QTime(0, 0))));
    if (!typed.isValid() && isVisible())
        QToolTip::showText(mapToGlobal(QPoint(0, height())), kNoDate, this);
}

void FilterDateEdit::keyPressEvent(QKeyEvent *event)
{
    const int key = event->key();
    const bool wholeSelected = !lineEdit()->text().isEmpty() && lineEdit()->selectedText() == lineEdit()->text();
    if (typesText(event) || (editsText(key) && (m_typing || (wholeSelected && (key == Qt::Key_Backspace || key == Qt::Key_Delete))))) {
        // Typed as into a line edit: the box's own parts do not take the keys apart.
        // The box's own following of the cursor would put its last date back
        // over a text it cannot read yet: the line edit is quiet meanwhile,
        // and the box takes the text's date itself.
        startTyping();
        QKeyEvent copy(event->type(), key, event->modifiers(), event->text(), event->isAutoRepeat(), ushort(event->count()));
        {
            const QSignalBlocker quiet(lineEdit());
            lineEdit()->event(&copy);
        }
        if (const QDate typed = typedDate(lineEdit()->text()); typed.isValid() && typed != date())
            setDate(typed);
        event->accept();
        return;
    }
    if (m_typing) {
        switch (key) {
        case Qt::Key_Escape:
            // Escape gives the typing up: the date before it stays.
            lineEdit()->setText(QDateEdit::textFromDateTime(QDateTime(m_beforeTyping, QTime(0, 0))));
            finishTyping();
            event->accept();
            return;
        default:
            finishTyping();
            break;
        }
    }
    QDateEdit::keyPressEvent(event);
}

void FilterDateEdit::focusInEvent(QFocusEvent *event)
{
    QDateEdit::focusInEvent(event);
    // Entering the box selects its whole text, so that a date typed replaces it.
    if (event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason)
        lineEdit()->selectAll();
    m_selectOnRelease = event->reason() == Qt::MouseFocusReason;
}

void FilterDateEdit::focusOutEvent(QFocusEvent *event)
{
    m_selectOnRelease = false;
    finishTyping();
    QDateEdit::focusOutEvent(event);
}

bool FilterDateEdit::eventFilter(QObject *watched, QEvent *event)
{
    // A click while typing ends the typing first: the box's parts stand again under the click.
    if (watched == lineEdit() && event->type() == QEvent::MouseButtonPress && m_typing)
        finishTyping();
    if (watched == lineEdit() && event->type() == QEvent::MouseButtonRelease && m_selectOnRelease) {
        m_selectOnRelease = false;
        if (static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton && !lineEdit()->hasSelectedText())
            lineEdit()->selectAll();
    }
    return QDateEdit::eventFilter(watched, event);
}

QValidator::State FilterDateEdit::validate(QString &input, int &pos) const
{
    if (!m_typing)
        return QDateEdit::validate(input, pos);
    return typedDate(input).isValid() ? QValidator::Acceptable : QValidator::Intermediate;
}

QDateTime FilterDateEdit::dateTimeFromText(const QString &text) const
{
    if (!m_typing)
        return QDateEdit::dateTimeFromText(text);
    const QDate typed = typedDate(text);
    return typed.isValid() ? QDateTime(typed, QTime(0, 0)) : dateTime();
}

QString FilterDateEdit::textFromDateTime(const QDateTime &dateTime) const
{
    // While typing, the text typed stands for the date it reads as: it is not redrawn under the person's hands.
    if (m_typing && typedDate(lineEdit()->text()) == dateTime.date())
        return lineEdit()->text();
    return QDateEdit::textFromDateTime(dateTime);
}

DateFilterEdits CreateDateFilterEdits(QWidget *parent)
{
    DateFilterEdits edits;
    edits.preset = new QComboBox(parent);
    edits.preset->setObjectName(QStringLiteral("cbxDate"));
    edits.preset->addItems(DateRangePresetTexts());
    edits.from = new FilterDateEdit(parent);
    edits.from->setObjectName(QStringLiteral("cxDT1"));
    edits.to = new FilterDateEdit(parent);
    edits.to->setObjectName(QStringLiteral("cxDT2"));
    return edits;
}

QLabel *AddDateFilter(QBoxLayout *row, const QString &caption, const DateFilterEdits &edits)
{
    QWidget *parent = edits.preset->parentWidget();
    auto *label = new QLabel(caption, parent);
    row->addWidget(label);
    row->addWidget(edits.preset);
    row->addWidget(edits.from);
    row->addWidget(new QLabel(QStringLiteral("至"), parent));
    row->addWidget(edits.to);
    return label;
}

} // namespace zelkor::client
