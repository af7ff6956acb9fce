#pragma once
// The three message boxes of both programs, all captioned "Zelkor提示". They
// are modal: they return when the user has answered. In a process without
// widgets (the server run headless) they write the text to the log instead,
// and a question answers No.

#include <QString>

#include <functional>

class QWidget;

namespace zelkor {

// The caption of every message box.
QString MessageBoxCaption();

// Information with an OK button.
void ShowInfo(const QString &text);

// A question with Yes and No; true only for Yes (No, Escape and closing give false).
bool ShowQuestion(const QString &text);

// A refusal, a failed check or a server command's message, with an OK button.
void ShowWarning(const QString &text);

// A refusal that names what it refuses: "<name> 的<refusal>", or the refusal
// alone without a name.
QString NamedRefusal(const QString &name, const QString &refusal);
// What names a date or time editor in the box that refuses a text of it that
// is no value, when the editor is left; the program's windows give it the
// words they show the editor under. Without one the box names nothing.
void SetRefusedEditorNamer(std::function<QString(QWidget *editor)> namer);

} // namespace zelkor
