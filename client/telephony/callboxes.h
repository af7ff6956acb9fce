#pragma once
// The message boxes and header font of the call windows: information and questions under a
// caption of their own ("提示信息" unless the window names another).

#include <QFont>
#include <QString>

class QWidget;

namespace zelkor::client {

void CallInfoBox(const QString &text, const QString &caption = QStringLiteral("提示信息"));
// A bold font some points larger than font (whether font is set in points or pixels).
QFont LargerBoldFont(QFont font, int points);

// True only for Yes.
bool CallQuestion(const QString &text, const QString &caption = QStringLiteral("提示信息"));

} // namespace zelkor::client
