// Colour parameters.
#include "client/framework/controls/colortext.h"

#include "common/uilook.h"

#include <QHash>

namespace zelkor::client {

// Tries hexadecimal after "$", then decimal, then the name without regard to case. Red is the low
// byte, so "$000000FF", "255" and "clRed" all give red. A number outside 0 to FFFFFF, such as
// "-1", falls through to the names, matches none and gives the fallback.
QColor ColorFromText(const QString &text, const QColor &fallback)
{
    static const QHash<QString, quint32> names{
        {QStringLiteral("clblack"), 0x000000},    {QStringLiteral("clmaroon"), 0x000080},
        {QStringLiteral("clgreen"), 0x008000},    {QStringLiteral("clolive"), 0x008080},
        {QStringLiteral("clnavy"), 0x800000},     {QStringLiteral("clpurple"), 0x800080},
        {QStringLiteral("clteal"), 0x808000},     {QStringLiteral("clgray"), 0x808080},
        {QStringLiteral("clsilver"), 0xC0C0C0},   {QStringLiteral("clred"), 0x0000FF},
        {QStringLiteral("cllime"), 0x00FF00},     {QStringLiteral("clyellow"), 0x00FFFF},
        {QStringLiteral("clblue"), 0xFF0000},     {QStringLiteral("clfuchsia"), 0xFF00FF},
        {QStringLiteral("claqua"), 0xFFFF00},     {QStringLiteral("clwhite"), 0xFFFFFF},
        {QStringLiteral("clcream"), 0xF0FBFF},    {QStringLiteral("clmoneygreen"), 0xC0DCC0},
        {QStringLiteral("clskyblue"), 0xF0CAA6},  {QStringLiteral("clmedgray"), 0xA4A0A0},
    };
    const QString t = text.trimmed();
    bool ok = false;
    // 64 bits hold any eight-digit hexadecimal value without overflow, so the range check below
    // sees its true size.
    qint64 value = -1;
    if (t.startsWith(QLatin1Char('$')))
        value = t.mid(1).toLongLong(&ok, 16);
    else if (!t.isEmpty() && (t[0].isDigit() || t[0] == QLatin1Char('-')))
        value = t.toLongLong(&ok, 10);
    if (ok && value >= 0 && value <= 0xFFFFFF)
        return ColorFromBgr(quint32(value));
    const auto it = names.constFind(t.toLower());
    return it != names.constEnd() ? ColorFromBgr(*it) : fallback;
}

// Red 255, green 128, blue 0 gives 0080FF and so "$000080FF". Alpha is dropped, and an invalid
// colour comes out as black, "$00000000".
QString ColorToText(const QColor &color)
{
    const quint32 bgr = quint32(color.blue()) << 16 | quint32(color.green()) << 8 | quint32(color.red());
    return QStringLiteral("$%1").arg(bgr, 8, 16, QLatin1Char('0')).toUpper();
}

} // namespace zelkor::client
