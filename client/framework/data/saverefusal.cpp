// The server's refusals of a save and their words.
#include "client/framework/data/saverefusal.h"

#include "platform/data/dataerror.h"

namespace zelkor::client {

namespace {
QString numberTakenText()
{
    return QStringLiteral("%1 已存在！").arg(QStringLiteral("客户编码"));
}
} // namespace

SaveRefusal SaveRefusalOf(const std::exception &error)
{
    // The refusal travels as the server's text, which names the row before the reason.
    const QString text = QString::fromUtf8(error.what());
    if (text.contains(numberTakenText()))
        return SaveRefusal::NumberTaken;
    if (text.contains(data::RowDeletedText()))
        return SaveRefusal::RecordDeleted;
    if (text.contains(data::RowChangedText()))
        return SaveRefusal::RecordChanged;
    return SaveRefusal::None;
}

QString SaveRefusalText(SaveRefusal refusal, const QString &noun)
{
    switch (refusal) {
    case SaveRefusal::RecordDeleted:
        return QStringLiteral("该%1已被他人删除，无法保存！").arg(noun);
    case SaveRefusal::RecordChanged:
        return QStringLiteral("该%1已被他人修改，请关闭后重新打开再保存！").arg(noun);
    case SaveRefusal::NumberTaken:
        return numberTakenText();
    case SaveRefusal::None:
        break;
    }
    return QString();
}

} // namespace zelkor::client
