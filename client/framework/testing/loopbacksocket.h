#pragma once
// What the test relays share of their sockets: the loopback address of a
// port, and a send that writes all of its bytes or fails.

#include <netinet/in.h>

#include <cstddef>

namespace zelkor::client::testing {

sockaddr_in LoopbackAddress(int port);
// False when the peer has gone before every byte was written.
bool SendAll(int fd, const char *data, std::size_t size);

} // namespace zelkor::client::testing
