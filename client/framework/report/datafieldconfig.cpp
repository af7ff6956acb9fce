// The print data-field configuration text.
#include "client/framework/report/datafieldconfig.h"

#include "common/gbk.h"

#include <QStringDecoder>
#include <QStringList>

namespace zelkor::client {

// Turns print field settings into lines of text and back. Writing gives UTF-8; reading decodes the
// bytes with DecodeConfigText, then cuts each line at its first two "=". The reader does not set
// the DataSetName line apart, so it comes back as an entry like the fields.
QByteArray WriteDataFieldConfig(const QString &dataSetCaption, const QList<DataFieldLine> &fields)
{
    QString text = QStringLiteral("DataSetName=%1=1\r\n").arg(dataSetCaption);
    for (const DataFieldLine &field : fields)
        text += field.name + QLatin1Char('=') + field.caption + QLatin1Char('=') + field.rest + QStringLiteral("\r\n");
    return text.toUtf8();
}

QString DecodeConfigText(const QByteArray &bytes)
{
    // Stateless makes a character cut off at the end of the bytes count as an error, so such bytes
    // go on to GBK.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8(bytes);
    if (!utf8.hasError())
        return text.startsWith(QChar(0xFEFF)) ? text.mid(1) : text;
    if (const auto gbk = FromGbkStrict(bytes))
        return *gbk;
    return FromGbk(bytes);
}

QList<DataFieldLine> ReadDataFieldConfig(const QByteArray &bytes)
{
    QList<DataFieldLine> lines;
    const QStringList texts = DecodeConfigText(bytes).split(QLatin1Char('\n'));
    for (QString line : texts) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        const qsizetype first = line.indexOf(QLatin1Char('='));
        if (first < 0)
            continue;
        // "NAME=客户=0" gives caption 客户 and rest "0"; "NAME=1" has no second "=", so its caption
        // stays empty and rest is "1".
        const qsizetype second = line.indexOf(QLatin1Char('='), first + 1);
        DataFieldLine parsed;
        parsed.name = line.left(first);
        if (second < 0) {
            parsed.rest = line.mid(first + 1);
        } else {
            parsed.caption = line.mid(first + 1, second - first - 1).trimmed();
            parsed.rest = line.mid(second + 1);
        }
        lines.append(parsed);
    }
    return lines;
}

} // namespace zelkor::client
