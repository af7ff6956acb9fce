// Message boxes over QMessageBox, owned by the active window so that they
// stay above it, with Chinese button texts.
#include "common/messagebox.h"

#include "common/widgetsavailable.h"
#include "platform/widgets/datetimeeditor.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

namespace zelkor {

namespace {

QWidget *messageOwner()
{
    if (QWidget *modal = QApplication::activeModalWidget())
        return modal;
    return QApplication::activeWindow();
}

// Without widgets nobody can answer: the text goes to the log and the box
// answers as if closed (No for a question).
QMessageBox::StandardButton logMessageBox(QMessageBox::Icon icon, const QString &text)
{
    if (icon == QMessageBox::Information)
        qCInfo(lcMessages).noquote() << MessageBoxCaption() + QStringLiteral("：") + text;
    else
        qCWarning(lcMessages).noquote() << MessageBoxCaption() + QStringLiteral("：") + text;
    return QMessageBox::NoButton;
}

QMessageBox::StandardButton runMessageBox(QMessageBox::Icon icon, const QString &text,
                                          QMessageBox::StandardButtons buttons)
{
    if (!WidgetsAvailable())
        return logMessageBox(icon, text);
    QMessageBox box(icon, MessageBoxCaption(), text, buttons, messageOwner());
    box.setTextFormat(Qt::PlainText); // messages may carry user or server text
    if (QAbstractButton *ok = box.button(QMessageBox::Ok))
        ok->setText(QStringLiteral("确定"));
    if (QAbstractButton *yes = box.button(QMessageBox::Yes))
        yes->setText(QStringLiteral("是(&Y)"));
    if (QAbstractButton *no = box.button(QMessageBox::No))
        no->setText(QStringLiteral("否(&N)"));
    return QMessageBox::StandardButton(box.exec());
}

std::function<QString(QWidget *)> &refusedEditorNamer()
{
    static std::function<QString(QWidget *)> namer;
    return namer;
}

// A date or time editor left with a text that is no value says so in the
// program's own box, in every window that has one, naming the editor.
[[maybe_unused]] const bool dateRefusalsTold = [] {
    widgets::DateTimeEditor::setRefusalTeller([](widgets::DateTimeEditor *editor) {
        const auto &namer = refusedEditorNamer();
        runMessageBox(QMessageBox::Warning, NamedRefusal(namer ? namer(editor) : QString(), editor->refusalText()),
                      QMessageBox::Ok);
    });
    return true;
}();

} // namespace

QString NamedRefusal(const QString &name, const QString &refusal)
{
    return name.isEmpty() ? refusal : name + QStringLiteral(" 的") + refusal;
}

void SetRefusedEditorNamer(std::function<QString(QWidget *editor)> namer)
{
    refusedEditorNamer() = std::move(namer);
}

QString MessageBoxCaption()
{
    return QStringLiteral("Zelkor提示");
}

void ShowInfo(const QString &text)
{
    runMessageBox(QMessageBox::Information, text, QMessageBox::Ok);
}

bool ShowQuestion(const QString &text)
{
    return runMessageBox(QMessageBox::Question, text, QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
}

void ShowWarning(const QString &text)
{
    runMessageBox(QMessageBox::Warning, text, QMessageBox::Ok);
}

} // namespace zelkor
