#pragma once
// WebServiceError: why a call of the outside business web service failed, in
// words for the operator (Chinese). Every failure of the SOAP client arrives as
// this exception: no answer, a wrong address, a time-out, an HTTP error, a SOAP
// fault and an answer that is not a sound SOAP message.

#include <QString>

#include <stdexcept>

namespace zelkor::client {

class WebServiceError : public std::runtime_error
{
public:
    explicit WebServiceError(const QString &message)
        : std::runtime_error(message.toStdString()), m_message(message)
    {
    }

    const QString &message() const { return m_message; }

private:
    QString m_message;
};

} // namespace zelkor::client
