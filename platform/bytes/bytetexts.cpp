// The texts of refused bytes and values, built only when something is refused.
#include "platform/bytes/bytereader.h"
#include "platform/bytes/bytewriter.h"

namespace zelkor::bytes {

QString truncatedText(const char *what, quint64 wanted, qsizetype left, qsizetype offset)
{
    return QStringLiteral("truncated data: %1 needs %2 bytes, %3 left at offset %4")
        .arg(QLatin1String(what))
        .arg(wanted)
        .arg(left)
        .arg(offset);
}

QString overCapText(const char *what, quint64 size, quint64 cap)
{
    return QStringLiteral("%1 of %2 bytes is over its limit of %3").arg(QLatin1String(what)).arg(size).arg(cap);
}

QString overlongNameText(QStringView name)
{
    return QStringLiteral("name longer than 255 bytes: %1").arg(name.left(40));
}

} // namespace zelkor::bytes
