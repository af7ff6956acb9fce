// The machine's own IPv4 address.
#include "server/core/localaddress.h"

#include <QHostAddress>
#include <QHostInfo>
#include <QNetworkInterface>

namespace zelkor::server {

namespace {
// Looks for the address in two passes, the host name's addresses first and the network interfaces
// second, with one test for both: IPv4, not loopback, not null. The first match wins.
bool isOwnIpv4(const QHostAddress &address)
{
    return address.protocol() == QAbstractSocket::IPv4Protocol && !address.isLoopback() && !address.isNull();
}
} // namespace

QString LocalAddress::ipv4()
{
    for (const QHostAddress &a : QHostInfo::fromName(QHostInfo::localHostName()).addresses()) {
        if (isOwnIpv4(a))
            return a.toString();
    }
    for (const QNetworkInterface &nic : QNetworkInterface::allInterfaces()) {
        const auto flags = nic.flags();
        // An interface must be both up and running, so one that is configured but not operational
        // is passed over.
        if (!flags.testFlag(QNetworkInterface::IsUp) || !flags.testFlag(QNetworkInterface::IsRunning)
            || flags.testFlag(QNetworkInterface::IsLoopBack))
            continue;
        for (const QNetworkAddressEntry &entry : nic.addressEntries()) {
            if (isOwnIpv4(entry.ip()))
                return entry.ip().toString();
        }
    }
    return {};
}

} // namespace zelkor::server
