#pragma once
// Small helpers the widget tests of the client share.

#include "client/framework/data/tpubvars.h"

#include <QStringList>

class QComboBox;
class QWidget;

namespace zelkor::widgets {
class DataGrid;
}

namespace zelkor::client::testing {

// Types text the way an input method commits it (QTest::keyClicks cannot type Chinese).
void TypeText(QWidget *editor, const QString &text);
// Types Latin text key by key into whatever has the keyboard focus at each
// key, as a keyboard does: a drop-down that opens or closes meanwhile gets or
// loses the keys.
void TypeKeysAtFocus(const QString &text);
QStringList ComboItems(const QComboBox *combo);
// The text an editor shows (a line edit's or a spin box's); empty for other editors.
QString ShownText(QWidget *editor);
// The texts a grid shows in a field's column, top to bottom.
QStringList ColumnTexts(widgets::DataGrid *grid, const QString &field);
// The texts of the corner notices alive now, oldest first.
QStringList NoticeTexts();
bool NoticeShown(const QString &text);
// The settings as Pellard.ini holds them now.
TPubvars StoredSettings();
// A loopback port where nobody listens (at the moment of asking).
quint16 UnusedLoopbackPort();
// Today's error log of the home folder; empty when nothing was logged today.
QString TodaysErrorLog(const QString &home);
// The box of a refusal for a missing right as the operator reads it: the
// refusal, then the right's code and name and where an administrator grants it.
QString RefusedForRight(const QString &refusal, const QString &code, const QString &name);
// RefusedForRight with "对不起，您无此权限！".
QString NoRightBox(const QString &code, const QString &name);

} // namespace zelkor::client::testing
