#pragma once
// The customer box of a list window's condition row: a caption and a line
// edit the list narrows by; a double click or Enter in it opens the customer
// picker (RunClientPicker), and the customer chosen puts its name in the box.

#include <QObject>
#include <QString>

class QBoxLayout;
class QLineEdit;
class QWidget;

namespace zelkor::client {

class ListClientBox : public QObject
{
    Q_OBJECT
public:
    // Adds the caption and the box named objectName to row, the widgets on
    // the row's panel; the box takes the rest of the row. The picker belongs to owner.
    ListClientBox(QBoxLayout *row, QWidget *panel, const QString &caption, const QString &objectName, QWidget *owner);

    QLineEdit *box = nullptr;

    // The name typed or chosen, trimmed.
    QString Name() const;
    // The id of the customer last chosen in the picker; -1 when none was.
    int ClientId() const { return m_clientId; }
    // Opens the picker below the box; a customer chosen (one that has a name)
    // puts its name in the box. The box keeps the focus.
    void Pick();

private:
    QWidget *m_owner;
    int m_clientId = -1;
};

} // namespace zelkor::client
