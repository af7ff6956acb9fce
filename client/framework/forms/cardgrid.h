#pragma once
// The field grid of a card: editors in columns and rows, each with its caption
// label (Lbl_ + the editor's name) right-aligned before it, and the "…"
// picker button just after an editor.

#include "client/framework/forms/boundeditor.h"

#include <QLabel>
#include <QString>

class QPushButton;
class QWidget;

namespace zelkor::client {

struct CardGrid
{
    int labelWidth = 68;
    int editWidth = 190;
    int columnStep = 300;
    int rowStep = 30;

    // The caption of the editor named editorName at column and row.
    QLabel *label(QWidget *parent, const QString &editorName, const QString &caption, int column, int row) const;

    // A new editor named name at column and row, bound to field (none: unbound), with its caption; width 0
    // is the grid's editor width.
    template <typename Editor>
    Editor *editor(QWidget *parent, const char *name, const char *field, const QString &caption, int column, int row,
                   int width = 0, int height = 24) const
    {
        auto *editor = BoundEditor<Editor>(parent, QLatin1String(name), QLatin1String(field));
        editor->setGeometry(10 + column * columnStep + labelWidth + 4, 10 + row * rowStep,
                            width > 0 ? width : editWidth, height);
        label(parent, editor->objectName(), caption, column, row);
        return editor;
    }
};

// The "…" button just right of editor, as tall as it, with hint as its tool
// tip; named Btn_ + the editor's name unless a name is given.
QPushButton *PlacePickerButton(QWidget *parent, QWidget *editor, const QString &hint, const QString &name = QString());

} // namespace zelkor::client
