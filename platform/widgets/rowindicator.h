#pragma once
// RowIndicator: the narrow strip left of a DataGrid's rows (its vertical
// header) that marks the current row with an arrow and shows nothing else.

#include <QHeaderView>

namespace zelkor::widgets {

class RowIndicator : public QHeaderView
{
    Q_OBJECT
public:
    explicit RowIndicator(QWidget *parent = nullptr);

    void setCurrentRow(int row);
    int currentRow() const { return m_current; }
    // The text a row's section shows: the marker on the current row, else nothing.
    QString sectionText(int row) const;

protected:
    void initStyleOptionForIndex(QStyleOptionHeader *option, int logicalIndex) const override;

private:
    int m_current = -1;
};

} // namespace zelkor::widgets
