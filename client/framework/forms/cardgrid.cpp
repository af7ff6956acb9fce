// The field grid of a card.
#include "client/framework/forms/cardgrid.h"

#include <QPushButton>

namespace zelkor::client {

// Places a card's captions and picker buttons by fixed pixel arithmetic, with no layout to move
// them later. With the default steps, column 1 and row 2 put a caption at x 310, y 72, two pixels
// below its editor's top.
QLabel *CardGrid::label(QWidget *parent, const QString &editorName, const QString &caption, int column, int row) const
{
    auto *label = new QLabel(caption, parent);
    label->setObjectName(QStringLiteral("Lbl_") + editorName);
    label->setGeometry(10 + column * columnStep, 12 + row * rowStep, labelWidth, 22);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return label;
}

QPushButton *PlacePickerButton(QWidget *parent, QWidget *editor, const QString &hint, const QString &name)
{
    auto *button = new QPushButton(QStringLiteral("…"), parent);
    button->setObjectName(name.isEmpty() ? QStringLiteral("Btn_") + editor->objectName() : name);
    button->setToolTip(hint);
    // The geometry is read once, so the editor must already have its final place, in the same
    // parent. An editor at x 82, 190 wide, has right() 271, so the button starts at 273.
    const QRect at = editor->geometry();
    button->setGeometry(at.right() + 2, at.top(), 24, at.height());
    return button;
}

} // namespace zelkor::client
