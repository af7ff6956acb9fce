#pragma once
// The edit-layout engine behind every card: it applies stored editor rows
// (kind 1 of billconfig.h, on the server only) to a card's editors and
// captures a card's design into such rows.
//
// A card editor is a QLineEdit (a date and time editor is one), QComboBox,
// QAbstractSpinBox, QCheckBox or, data-aware only, a QTextEdit/QPlainTextEdit; it is data-aware
// when its "DataField" property names a field; tags are the "tag" property;
// the tab order is kept in the "TabOrder" property and the focus chain. An
// editor's label is the widget "Lbl_<editor>", its picker button "Btn_<editor>".
//
// All functions run on the main thread and keep no state of their own; each
// sets the filter it reads with and leaves it in place.

#include <QList>
#include <QString>
#include <QStringList>

class QTabWidget;
class QFont;
class QWidget;

namespace zelkor::client {

// pageControl may be null.
void ApplyFormLayoutConfig(const QString &key, QWidget *form, QTabWidget *pageControl,
                           QList<QWidget *> &requiredEdits, QStringList &requiredLabels);
void CaptureFormLayoutConfig(const QString &key, QWidget *form, QTabWidget *pageControl);
// Whether the widget is one of the editor kinds a layout configures.
bool IsLayoutEditor(const QWidget *widget);
// 0 left, 1 right, 2 centre.
int GetEditAlignment(const QWidget *editor);
QString GetEditDataField(const QWidget *editor);
// The editor's key: its data field, else its name without the first three characters.
QString GetEditKey(const QWidget *editor);
QWidget *FindEditLabel(const QString &editName, QWidget *form);
QWidget *FindEditButton(const QString &editName, QWidget *form);

// The stored FONTSTYLE of a font: four flags, bold, italic, underline and strike-out ("1010").
QString FontStyleText(const QFont &font);

} // namespace zelkor::client
