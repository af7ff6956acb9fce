#pragma once
// The creation-date filter of a list window's condition row: a preset combo
// (cbxDate) and the two dates (cxDT1, cxDT2) between a caption and "至".

#include <QDate>
#include <QDateEdit>
#include <QString>

class QBoxLayout;
class QComboBox;
class QLabel;
class QWidget;

namespace zelkor::client {

// The date box of a list's date range. It is typed as a card's date editor
// is: entering it by a click or Tab selects its whole text, and typing over
// a selection (Ctrl+A too) or into the text edits it as plain text, read as
// the card reads a date ("20240312", "2024-3-12", "24.3.12", "3-12"). The
// date is taken as soon as the text is a whole date, so a 查询 pressed at
// once uses it; leaving the box (or Enter) shows it as yyyy-MM-dd again. A
// text that is no date is given up when the box is left: the box shows the
// date it had, and a tip below it says why. Up and Down step the part under
// the cursor; the calendar drops down from its button.
class FilterDateEdit : public QDateEdit
{
public:
    explicit FilterDateEdit(QWidget *parent = nullptr);

    // A text is being typed (not yet shown as yyyy-MM-dd again).
    bool isTyping() const { return m_typing; }

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    QValidator::State validate(QString &input, int &pos) const override;
    QDateTime dateTimeFromText(const QString &text) const override;
    QString textFromDateTime(const QDateTime &dateTime) const override;

private:
    void startTyping();
    // Ends the typing: shows the date typed, or the date before it when the text is no date.
    void finishTyping();
    QDate typedDate(const QString &text) const;

    bool m_typing = false;
    bool m_selectOnRelease = false;  // focused by this click: its release selects the text
    QDate m_beforeTyping;
};

struct DateFilterEdits
{
    QComboBox *preset = nullptr;
    QDateEdit *from = nullptr;
    QDateEdit *to = nullptr;
};

// Creates on parent the preset combo cbxDate with the preset texts and the
// dates cxDT1 and cxDT2 (FilterDateEdit: yyyy-MM-dd, calendar popup), in that order.
DateFilterEdits CreateDateFilterEdits(QWidget *parent);

// Adds to row the caption, the combo, the first date, "至" and the second
// date; the labels belong to the combo's parent. Answers the caption's label.
QLabel *AddDateFilter(QBoxLayout *row, const QString &caption, const DateFilterEdits &edits);

} // namespace zelkor::client
