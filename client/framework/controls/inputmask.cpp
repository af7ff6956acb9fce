// The account's edit masks as Qt input masks.
#include "client/framework/controls/inputmask.h"

#include "client/framework/data/failurereport.h"
#include "client/framework/data/globals.h"
#include "client/framework/data/tdm.h"

#include <QLineEdit>

namespace zelkor::client {

namespace {

// Characters a Qt input mask reads as mask characters: as literals they need "\".
bool isQtMaskCharacter(QChar c)
{
    static const QString kQtMaskCharacters = QStringLiteral("AaNnXx90Dd#HhBb><![]{}\\;");
    return kQtMaskCharacters.contains(c);
}

// Characters with a meaning in the stored syntax beyond its digits: taking them as
// literals would turn a letter field into fixed text, so they are refused instead.
bool isUnconvertedStoredMark(QChar c)
{
    static const QString kMarks = QStringLiteral("LlAaCc#!><;_");
    return kMarks.contains(c);
}

void appendLiteral(QString &mask, QChar c)
{
    if (isQtMaskCharacter(c))
        mask += QLatin1Char('\\');
    mask += c;
}

} // namespace

std::optional<QString> InputMaskFromStored(const QString &stored)
{
    QString mask;
    for (qsizetype i = 0; i < stored.size(); ++i) {
        const QChar c = stored[i];
        if (c == QLatin1Char('\\')) {
            if (++i == stored.size())
                return std::nullopt;
            appendLiteral(mask, stored[i]);
        } else if (c == QLatin1Char('0')) {
            mask += QLatin1Char('9');  // required digit
        } else if (c == QLatin1Char('9')) {
            mask += QLatin1Char('0');  // optional digit
        } else if (isUnconvertedStoredMark(c)) {
            return std::nullopt;
        } else {
            appendLiteral(mask, c);
        }
    }
    return mask;
}

void ApplyStoredMask(QLineEdit *editor, const QString &maskName)
{
    const QString purpose = QStringLiteral("设置编辑掩码") + maskName;
    if (!DM || !DM->Styles().masks.contains(maskName)) {
        editor->setInputMask(QString());
        ReportFailure(purpose, QStringLiteral("没有这个编辑掩码"), FailureAudience::Log);
        return;
    }
    const QString stored = DM->Styles().masks.value(maskName);
    const std::optional<QString> mask = InputMaskFromStored(stored);
    if (!mask) {
        editor->setInputMask(QString());
        ReportFailure(purpose, QStringLiteral("无法识别的编辑掩码「%1」").arg(stored), FailureAudience::Log);
        return;
    }
    editor->setInputMask(*mask);
}

} // namespace zelkor::client
