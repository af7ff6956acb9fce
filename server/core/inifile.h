#pragma once
// IniFile: a Windows-style ini text ([Section], Key=Value lines) as Corvane.ini
// uses it, UTF-8. Keys and sections compare ignoring case; values are kept as
// written (no quoting rules, no escapes), so Chinese words stay readable.

#include <QByteArray>
#include <QString>

#include <optional>
#include <utility>
#include <vector>

namespace zelkor::server {

class IniFile
{
public:
    static IniFile parse(const QByteArray &text);
    QByteArray toText() const;

    std::optional<QString> value(const QString &section, const QString &key) const;
    QString value(const QString &section, const QString &key, const QString &fallback) const;
    void setValue(const QString &section, const QString &key, const QString &value);

private:
    struct Section {
        QString name;
        std::vector<std::pair<QString, QString>> entries;
    };
    Section *find(const QString &section);
    const Section *find(const QString &section) const;

    std::vector<Section> m_sections;
};

} // namespace zelkor::server
