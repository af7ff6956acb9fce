// The button row of a dialog.
#include "client/framework/controls/buttonrow.h"

#include <QBoxLayout>
#include <QPushButton>

namespace zelkor::client {

// The leading stretch takes the spare width and so pushes the buttons to the right end. The
// buttons belong to parent and the row to layout, so the caller deletes nothing.
QList<QPushButton *> AddButtonRow(QBoxLayout *layout, QWidget *parent,
                                  const QList<std::pair<const char *, QString>> &buttons)
{
    auto *row = new QHBoxLayout;
    row->addStretch();
    QList<QPushButton *> made;
    for (const auto &[name, caption] : buttons) {
        auto *button = new QPushButton(caption, parent);
        button->setObjectName(QLatin1String(name));
        row->addWidget(button);
        made << button;
    }
    layout->addLayout(row);
    return made;
}

} // namespace zelkor::client
