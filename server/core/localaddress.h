#pragma once
// LocalAddress: the IPv4 address by which clients on the network reach this
// machine, for the server window's status bar. Debian maps the host name to
// 127.0.1.1, so a loopback answer of the name lookup is passed over and the
// first non-loopback address of an interface that is up is taken instead.

#include <QString>

namespace zelkor::server {

class LocalAddress
{
public:
    // Four decimal numbers joined by "."; empty when the machine has no address
    // of its own besides loopback (the window then shows 127.0.0.1).
    static QString ipv4();
};

} // namespace zelkor::server
