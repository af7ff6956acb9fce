#pragma once
// RightCheckList: a list of check boxes, one line per row of a catalogue read
// with raw SQL (the rights of level 0, the roles), the first column holding
// the code that ticking gives or takes.

#include <QStringList>
#include <QTreeWidget>

namespace zelkor::client {

class RightCheckList : public QTreeWidget
{
    Q_OBJECT
public:
    explicit RightCheckList(QWidget *parent = nullptr);

    // Fills the list from a SELECT: one line per row, the columns the fields
    // named (the first is the code). False when the read failed (logged).
    bool Load(const QString &sql, const QStringList &fields);
    // The rights of level 0 (code, name, note, system), by code.
    bool LoadRights();
    // Ticks exactly the lines whose code is listed.
    void SetTicked(const QStringList &codes);
    // The codes of the ticked lines, in list order.
    QStringList Ticked() const;
    void TickAll(bool ticked);
    QStringList Codes() const;
};

} // namespace zelkor::client
