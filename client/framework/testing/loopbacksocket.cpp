// What the test relays share of their sockets.
#include "client/framework/testing/loopbacksocket.h"

#include <arpa/inet.h>
#include <sys/socket.h>

#include <cstdint>

namespace zelkor::client::testing {

// Builds IPv4 loopback addresses in network byte order and writes whole buffers to a socket.
sockaddr_in LoopbackAddress(int port)
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(uint16_t(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

bool SendAll(int fd, const char *data, std::size_t size)
{
    for (std::size_t sent = 0; sent < size;) {
        // send() may take only part of the bytes, so each round goes on from the first unsent one.
        // MSG_NOSIGNAL turns a closed peer into an error return instead of a SIGPIPE.
        const ssize_t n = ::send(fd, data + sent, size - sent, MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        sent += std::size_t(n);
    }
    return true;
}

} // namespace zelkor::client::testing
