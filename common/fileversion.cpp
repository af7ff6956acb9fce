// Program file versions: Linux program files have no version resource, so each
// program links a stamp "ZKRFILEVERSION:a.b.c.d;" that this reader finds.
#include "common/fileversion.h"

#include <QCoreApplication>
#include <QFile>

#include <algorithm>

namespace zelkor {

namespace {

constexpr char kStampPrefix[] = "ZKRFILEVERSION:";

// Parses "a.b.c.d;" at text; false unless four decimal numbers and the closing ';'.
bool parseStamp(const char *text, const char *end, int (&parts)[4])
{
    const char *p = text;
    for (int i = 0; i < 4; ++i) {
        long value = 0;
        const char *digits = p;
        while (p < end && *p >= '0' && *p <= '9' && p - digits < 5)
            value = value * 10 + (*p++ - '0');
        if (p == digits || p >= end)
            return false;
        parts[i] = int(value);
        if (*p++ != (i == 3 ? ';' : '.'))
            return false;
    }
    return true;
}

} // namespace

bool GetFileVersion(const QString &fileName, int &major, int &minor, int &release, int &build)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const qint64 size = file.size();
    uchar *mapped = size > 0 ? file.map(0, size) : nullptr;
    if (!mapped)
        return false;
    const char *begin = reinterpret_cast<const char *>(mapped);
    const char *end = begin + size;
    const char *prefixEnd = kStampPrefix + sizeof(kStampPrefix) - 1;
    // The reader itself holds the prefix as a constant followed by a NUL, so
    // only a prefix followed by a well-formed number counts as the stamp.
    for (const char *hit = std::search(begin, end, kStampPrefix, prefixEnd); hit != end;
         hit = std::search(hit + 1, end, kStampPrefix, prefixEnd)) {
        int parts[4];
        if (parseStamp(hit + (prefixEnd - kStampPrefix), end, parts)) {
            major = parts[0];
            minor = parts[1];
            release = parts[2];
            build = parts[3];
            return true;
        }
    }
    return false;
}

QString ProgramVersionText()
{
    int major = 0, minor = 0, release = 0, build = 0;
    if (!GetFileVersion(QCoreApplication::applicationFilePath(), major, minor, release, build))
        return QStringLiteral("1.0.0");
    return QStringLiteral("%1.%2.%3").arg(major).arg(minor).arg(release);
}

} // namespace zelkor
