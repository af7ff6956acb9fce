#pragma once
// The one exception type of the data-access platform: bad streams, bad schema
// definitions, failed statements, unknown datasets. Its text is meant for a person.

#include <QString>

#include <stdexcept>

namespace zelkor::data {

class DataError : public std::runtime_error {
public:
    explicit DataError(const QString &message)
        : std::runtime_error(message.toStdString()), m_message(message) {}
    const QString &message() const { return m_message; }

private:
    QString m_message;
};

} // namespace zelkor::data
