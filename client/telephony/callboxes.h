#pragma once
// The message boxes of the call windows: information and questions under a
// caption of their own ("提示信息" unless the window names another).

#include <QString>

class QWidget;

namespace zelkor::client {

void CallInfoBox(const QString &text, const QString &caption = QStringLiteral("提示信息"));
// True only for Yes.
bool CallQuestion(const QString &text, const QString &caption = QStringLiteral("提示信息"));

} // namespace zelkor::client
