#pragma once
// DetailPanel: the detail rows of a card (a document's files, a plan's items,
// a log's problems): a caption with the panel's buttons (添加, 删除, 列配置
// and any of the card's own) on one line, the grid of the detail table under
// it, and under the grid the editors of the current detail row, which a
// binder of the panel's own writes into the detail table. The card keeps its
// handlers, its columns and the moment it binds.
//
// The panel carries tag -10: the card's edit layout, which places the main
// table's editors, leaves it and the editors in it alone.

#include <QString>
#include <QWidget>

class QBoxLayout;
class QPushButton;

namespace zelkor::data {
class MemTable;
}

namespace zelkor::widgets {
class DataBinder;
class DataGrid;
}

namespace zelkor::client {

class DetailPanel : public QWidget
{
    Q_OBJECT
public:
    // editors: the editors under the grid stand in a row (Horizontal) or one above the other (Vertical).
    DetailPanel(const QString &caption, data::MemTable *table, QWidget *parent,
                Qt::Orientation editors = Qt::Horizontal);

    // A button at the end of the caption line; icon names one of the icon theme's icons (empty: none).
    QPushButton *AddButton(const char *name, const QString &caption, const QString &icon = QString());
    widgets::DataGrid *Grid() const { return m_grid; }
    // An editor (or its caption) at the end of the editors under the grid.
    void AddEditor(QWidget *editor, int stretch = 0);
    // Binds the editors under the grid to the detail table (once; later calls answer the same binder).
    widgets::DataBinder *Bind();

private:
    data::MemTable *m_table;
    QBoxLayout *m_buttons;
    widgets::DataGrid *m_grid;
    QWidget *m_editors;
    widgets::DataBinder *m_binder = nullptr;
};

} // namespace zelkor::client
