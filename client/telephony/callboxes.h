#pragma once
// The message boxes, header font and status bar of the call windows: information and
// questions under a caption of their own ("提示信息" unless the window names another).

#include <QFont>
#include <QString>

class QBoxLayout;
class QLabel;
class QToolButton;
class QWidget;

namespace zelkor::client {

void CallInfoBox(const QString &text, const QString &caption = QStringLiteral("提示信息"));
// A bold font some points larger than font (whether font is set in points or pixels).
QFont LargerBoldFont(QFont font, int points);

// True only for Yes.
bool CallQuestion(const QString &text, const QString &caption = QStringLiteral("提示信息"));

// A tool button of a call window with its caption beside the theme's icon.
QToolButton *CallToolButton(QWidget *parent, const char *name, const QString &caption, const char *icon);

// A status bar at the end of layout: hint on the left, the window's state on the right.
// Answers the state's panel ("StatusPanel1"), which the window rewrites.
QLabel *AddCallStatusBar(QBoxLayout *layout, QWidget *parent, const QString &hint, const QString &state);

} // namespace zelkor::client
