// The detail rows of a card.
#include "client/framework/forms/detailpanel.h"

#include "client/framework/layout/inputrefusals.h"

#include "platform/widgets/databinder.h"
#include "platform/widgets/datagrid.h"

#include <QBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPushButton>

namespace zelkor::client {

// Builds a panel from three stacked parts: a caption line, a grid on the detail table and a
// container for editors. The constructor makes them all, so AddButton and AddEditor only append to
// layouts that already exist. Bind joins the table to the editor container when first called and
// keeps that binder.
DetailPanel::DetailPanel(const QString &caption, data::MemTable *table, QWidget *parent, Qt::Orientation editors)
    : QWidget(parent), m_table(table)
{
    setProperty("tag", -10);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_buttons = new QHBoxLayout;
    // The stretch after the label pushes every button added later to the right end.
    m_buttons->addWidget(new QLabel(caption, this));
    m_buttons->addStretch(1);
    layout->addLayout(m_buttons);
    m_grid = new widgets::DataGrid(this);
    m_grid->setTable(table);
    // What a box that names one of the rows calls the grid (the conflict dialog).
    m_grid->setProperty("GridCaption", CaptionWords(caption));
    layout->addWidget(m_grid, 1);
    m_editors = new QWidget(this);
    auto *row = new QBoxLayout(editors == Qt::Horizontal ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom, m_editors);
    row->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_editors);
}

QPushButton *DetailPanel::AddButton(const char *name, const QString &caption, const QString &icon)
{
    auto *button = new QPushButton(caption, this);
    button->setObjectName(QLatin1String(name));
    if (!icon.isEmpty())
        button->setIcon(QIcon::fromTheme(icon));
    m_buttons->addWidget(button);
    return button;
}

void DetailPanel::AddEditor(QWidget *editor, int stretch)
{
    editor->setParent(m_editors);
    // The cast holds because the constructor gives m_editors a QBoxLayout, whichever direction was
    // chosen.
    static_cast<QBoxLayout *>(m_editors->layout())->addWidget(editor, stretch);
}

widgets::DataBinder *DetailPanel::Bind()
{
    // Later calls skip this block, so the refusal handling is attached once per binder.
    if (!m_binder) {
        m_binder = new widgets::DataBinder(m_table, m_editors, this);
        TellBinderRefusals(m_binder);
    }
    return m_binder;
}

} // namespace zelkor::client
