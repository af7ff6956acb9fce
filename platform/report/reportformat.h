#pragma once
// The template format: one opaque byte stream per template, stored as it is
// in the database and in .rmf files (docs/report-format.md has the layout).
// An empty stream is an empty report. The decoder checks every count and
// size against its cap before it allocates, and answers a stream that is
// cut short, of another format or of a newer version with a TemplateError
// whose text tells the user what is wrong.

#include "platform/report/reportmodel.h"

#include <QByteArray>
#include <QString>

#include <stdexcept>

namespace zelkor::report {

class TemplateError : public std::runtime_error
{
public:
    explicit TemplateError(const QString &message)
        : std::runtime_error(message.toStdString()), m_message(message) {}
    const QString &message() const { return m_message; }

private:
    QString m_message;
};

inline constexpr quint16 kTemplateVersion = 1;
inline constexpr qsizetype kMaxTemplateBytes = 32 * 1024 * 1024;

QByteArray encodeTemplate(const Report &report);
Report decodeTemplate(const QByteArray &stream);

} // namespace zelkor::report
