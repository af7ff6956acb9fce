// Reading and writing the ini text of the server's settings.
#include "server/core/inifile.h"

namespace zelkor::server {

// Turns ini text into an ordered list of sections and entries, answers lookups on it and writes it
// back. Parsing stores entries through the same setValue that callers use, so a repeated key keeps
// its first place and takes its last value. Blank lines, lines starting with ; or #, lines with
// nothing before the = and entries ahead of the first section header are dropped, so toText cannot
// bring them back.
IniFile IniFile::parse(const QByteArray &text)
{
    IniFile ini;
    Section *current = nullptr;
    for (const QByteArray &rawLine : text.split('\n')) {
        const QString line = QString::fromUtf8(rawLine).trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')) || line.startsWith(QLatin1Char('#')))
            continue;
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            const QString name = line.mid(1, line.size() - 2).trimmed();
            // A header seen before reopens its section: [Db] and a later [DB] fill one section
            // under the first spelling.
            current = ini.find(name);
            if (!current) {
                ini.m_sections.push_back(Section{name, {}});
                current = &ini.m_sections.back();
            }
            continue;
        }
        // Only the first = divides the line, so a=b=c gives the key a and the value b=c.
        const int eq = line.indexOf(QLatin1Char('='));
        if (eq <= 0 || !current)
            continue;
        const QString key = line.left(eq).trimmed();
        const QString value = line.mid(eq + 1).trimmed();
        ini.setValue(current->name, key, value);
        current = ini.find(current->name);
    }
    return ini;
}

QByteArray IniFile::toText() const
{
    QString out;
    for (const Section &s : m_sections) {
        if (!out.isEmpty())
            out += QStringLiteral("\n");
        out += QLatin1Char('[') + s.name + QStringLiteral("]\n");
        for (const auto &[key, value] : s.entries)
            out += key + QLatin1Char('=') + value + QLatin1Char('\n');
    }
    return out.toUtf8();
}

std::optional<QString> IniFile::value(const QString &section, const QString &key) const
{
    const Section *s = find(section);
    if (!s)
        return std::nullopt;
    for (const auto &[k, v] : s->entries) {
        if (k.compare(key, Qt::CaseInsensitive) == 0)
            return v;
    }
    return std::nullopt;
}

QString IniFile::value(const QString &section, const QString &key, const QString &fallback) const
{
    return value(section, key).value_or(fallback);
}

void IniFile::setValue(const QString &section, const QString &key, const QString &value)
{
    Section *s = find(section);
    if (!s) {
        m_sections.push_back(Section{section, {}});
        s = &m_sections.back();
    }
    for (auto &[k, v] : s->entries) {
        if (k.compare(key, Qt::CaseInsensitive) == 0) {
            v = value;
            return;
        }
    }
    s->entries.emplace_back(key, value);
}

// The pointer refers to an element of m_sections, so adding a section can invalidate it.
IniFile::Section *IniFile::find(const QString &section)
{
    for (Section &s : m_sections) {
        if (s.name.compare(section, Qt::CaseInsensitive) == 0)
            return &s;
    }
    return nullptr;
}

const IniFile::Section *IniFile::find(const QString &section) const
{
    // Casting const away is allowed here because the other overload only reads.
    return const_cast<IniFile *>(this)->find(section);
}

} // namespace zelkor::server
