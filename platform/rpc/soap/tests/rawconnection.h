#pragma once
// A plain TCP connection to a web port on loopback, for the requests no HTTP
// client sends (half requests, trickled bytes, bad lengths): the tests of the
// SOAP port and of the server's web port share it.

#include <QtGlobal>

#include <arpa/inet.h>
#include <cerrno>
#include <cstdlib>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

namespace zelkor::rpc::soap::testing {

class RawConnection
{
public:
    explicit RawConnection(quint16 port)
    {
        m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a {};
        a.sin_family = AF_INET;
        a.sin_port = htons(port);
        ::inet_pton(AF_INET, "127.0.0.1", &a.sin_addr);
        m_connected = m_fd >= 0 && ::connect(m_fd, reinterpret_cast<sockaddr *>(&a), sizeof(a)) == 0;
        timeval tv {5, 0};
        ::setsockopt(m_fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof(tv));
    }
    ~RawConnection()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    RawConnection(const RawConnection &) = delete;
    RawConnection &operator=(const RawConnection &) = delete;

    bool connected() const { return m_connected; }
    bool send(const std::string &bytes) { return ::send(m_fd, bytes.data(), bytes.size(), MSG_NOSIGNAL) == ssize_t(bytes.size()); }

    // The status of the first answer; 0 when the connection ended or nothing came within 5 s.
    int status()
    {
        std::string got;
        char buf[1024];
        while (got.find("\r\n") == std::string::npos) {
            const ssize_t n = ::recv(m_fd, buf, sizeof(buf), 0);
            if (n <= 0)
                return 0;
            got.append(buf, std::size_t(n));
        }
        return got.rfind("HTTP/1.1 ", 0) == 0 ? std::atoi(got.c_str() + 9) : -1;
    }

    // How many answers that start with the prefix come, reading until there
    // are wanted of them or the connection ends or stays silent for 5 s.
    int answersWith(const std::string &prefix, int wanted)
    {
        std::string got;
        char buf[4096];
        int count = 0;
        while (count < wanted) {
            const ssize_t n = ::recv(m_fd, buf, sizeof(buf), 0);
            if (n <= 0)
                break;
            got.append(buf, std::size_t(n));
            count = 0;
            for (std::size_t at = got.find(prefix); at != std::string::npos; at = got.find(prefix, at + 1))
                ++count;
        }
        return count;
    }

    // What comes until the text holds needle, the connection ends or stays silent for 5 s.
    std::string readUntil(const std::string &needle)
    {
        std::string got;
        char buf[4096];
        for (int i = 0; i < 10000 && got.find(needle) == std::string::npos; ++i) {
            const ssize_t n = ::recv(m_fd, buf, sizeof(buf), 0);
            if (n <= 0)
                break;
            got.append(buf, std::size_t(n));
        }
        return got;
    }

    // Whether the server ended the connection within 5 s (whatever it answered first).
    bool endedByServer()
    {
        char buf[1024];
        for (int i = 0; i < 1000; ++i) {
            const ssize_t n = ::recv(m_fd, buf, sizeof(buf), 0);
            if (n == 0)
                return true;
            if (n < 0)
                return errno != EAGAIN && errno != EWOULDBLOCK;
        }
        return false;
    }

private:
    int m_fd = -1;
    bool m_connected = false;
};

} // namespace zelkor::rpc::soap::testing
