/*
 * Listens for OSC packets over UDP on a thread of its own and passes the commands they hold to a
 * callback. start() binds the sockets, creates an eventfd and launches run(), which polls them
 * all, decodes each datagram with decodeOscPacket() and adds to the atomic counters. stop() wakes
 * the thread through the eventfd, joins it and only then closes the descriptors; start() and the
 * destructor both go through it. Problems while starting come back as the system's error text, an
 * empty string meaning success.
 */
#include "models/remote/oscreceiver.h"

#include "audio/common/threadtuning.h"
#include "models/remote/oscmessages.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

namespace tafelton {

namespace {

// The largest datagram UDP carries; a longer one cannot arrive.
constexpr std::size_t kLargestPacket = 65536;

QString systemError(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// A UDP socket bound to the address; -1 with errno set when it cannot be.
int boundSocket(int family, const sockaddr* address, socklen_t length, bool dualStack)
{
    // Non-blocking matters to run(), which reads until recv fails; a blocking socket would hang
    // there once empty and never see the wake-up.
    const int fd = ::socket(family, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return -1;
    if (family == AF_INET6) {
        // Has to be set before bind. With 0 the IPv6 socket takes IPv4 packets too, with 1 it
        // takes IPv6 only.
        const int v6only = dualStack ? 0 : 1;
        ::setsockopt(fd, IPPROTO_IPV6, IPV6_V6ONLY, &v6only, sizeof v6only);
    }
    if (::bind(fd, address, length) < 0) {
        // close() may overwrite errno, and callers choose their fallback and error text by the one
        // from bind.
        const int error = errno;
        ::close(fd);
        errno = error;
        return -1;
    }
    return fd;
}

int boundPort(int fd)
{
    // Asks the socket itself, because a bind to port 0 lets the system pick the port. Gives 0 when
    // the socket cannot tell.
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    if (::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) < 0)
        return 0;
    if (address.ss_family == AF_INET6)
        return ntohs(reinterpret_cast<const sockaddr_in6&>(address).sin6_port);
    return ntohs(reinterpret_cast<const sockaddr_in&>(address).sin_port);
}

int ipv4(std::uint32_t host, int port)
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(host);
    return boundSocket(AF_INET, reinterpret_cast<const sockaddr*>(&address), sizeof address, false);
}

int ipv6(const in6_addr& host, int port, bool dualStack)
{
    sockaddr_in6 address{};
    address.sin6_family = AF_INET6;
    address.sin6_port = htons(static_cast<std::uint16_t>(port));
    address.sin6_addr = host;
    return boundSocket(AF_INET6, reinterpret_cast<const sockaddr*>(&address), sizeof address, dualStack);
}

}  // namespace

OscReceiver::OscReceiver(CommandHandler handler) : m_handler(std::move(handler)) {}

OscReceiver::~OscReceiver()
{
    stop();
}

QString OscReceiver::start(int port, bool allInterfaces)
{
    // Comes before the port check, so even a call with a bad port ends the running receiver.
    stop();
    // Port 0 is allowed and means one chosen by the system. The upper limit guards the cast to 16
    // bits, where 65536 would turn into 0.
    if (port < 0 || port > 65535)
        return systemError(EINVAL);
    QString problem = bindSockets(port, allInterfaces);
    if (!problem.isEmpty())
        return problem;
    m_wakeFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (m_wakeFd < 0) {
        // Read before closeSockets(), whose close calls may change errno.
        QString reason = systemError(errno);
        closeSockets();
        return reason;
    }
    m_port = boundPort(m_sockets.front());
    // Started last, since run() reads m_sockets and m_wakeFd without a lock; they stay unchanged
    // until stop() has joined it.
    m_thread = std::thread([this] { run(); });
    return {};
}

// Every interface: one socket for IPv6 and IPv4 alike where the system has
// IPv6, else IPv4's. Loopback only: 127.0.0.1, and ::1 on the same port
// where there is IPv6, since "localhost" may name either.
QString OscReceiver::bindSockets(int port, bool allInterfaces)
{
    if (allInterfaces) {
        int fd = ipv6(in6addr_any, port, true);
        // Only a system without usable IPv6 falls back to IPv4. Other errors, such as a port
        // already in use, are reported.
        if (fd < 0 && (errno == EAFNOSUPPORT || errno == EADDRNOTAVAIL))
            fd = ipv4(INADDR_ANY, port);
        if (fd < 0)
            return systemError(errno);
        m_sockets.push_back(fd);
        return {};
    }
    const int v4 = ipv4(INADDR_LOOPBACK, port);
    if (v4 < 0)
        return systemError(errno);
    m_sockets.push_back(v4);
    // Uses the port the first socket really got: if port is 0 and the system picked 50000, ::1 is
    // bound to 50000 as well.
    const int v6 = ipv6(in6addr_loopback, boundPort(v4), false);
    if (v6 >= 0)
        m_sockets.push_back(v6);
    else if (errno != EAFNOSUPPORT && errno != EADDRNOTAVAIL) {
        // IPv6 exists but its bind failed, so the IPv4 socket is given up too; a failed start
        // leaves nothing open.
        QString reason = systemError(errno);
        closeSockets();
        return reason;
    }
    return {};
}

void OscReceiver::closeSockets()
{
    for (int fd : m_sockets)
        ::close(fd);
    m_sockets.clear();
}

void OscReceiver::stop()
{
    // Must not run on the receiver's own thread, so not from the handler: a thread cannot join
    // itself. A repeated call does nothing, as no thread is joinable, m_sockets is empty and
    // m_wakeFd is -1.
    if (m_thread.joinable()) {
        const std::uint64_t one = 1;
        [[maybe_unused]] const ssize_t written = ::write(m_wakeFd, &one, sizeof one);
        m_thread.join();
    }
    closeSockets();
    if (m_wakeFd >= 0)
        ::close(m_wakeFd);
    m_wakeFd = -1;
    m_port = 0;
}

void OscReceiver::run()
{
    nameThread("tafelton-osc");
    std::vector<pollfd> fds;
    for (int fd : m_sockets)
        fds.push_back(pollfd{fd, POLLIN, 0});
    // The eventfd goes last; the check of fds.back() and the socket loop's i + 1 bound both depend
    // on that.
    fds.push_back(pollfd{m_wakeFd, POLLIN, 0});
    std::vector<std::uint8_t> buffer(kLargestPacket);
    for (;;) {
        if (::poll(fds.data(), fds.size(), -1) < 0 && errno != EINTR)
            return;
        // Looked at before the sockets, so a stop wins over packets still queued.
        if (fds.back().revents)
            return;
        for (std::size_t i = 0; i + 1 < fds.size(); ++i) {
            if (!fds[i].revents)
                continue;
            // A bounded number at a time, so that a flood cannot keep the
            // wake-up (stop) waiting.
            for (int taken = 0; taken < 64; ++taken) {
                // MSG_TRUNC makes recv return the datagram's full length even when the buffer cut
                // it short, which is what the size check below needs. An empty datagram gives 0,
                // which is no end of stream here: it is decoded and counted as ignored.
                const ssize_t got = ::recv(fds[i].fd, buffer.data(), buffer.size(), MSG_TRUNC);
                if (got < 0)
                    break;
                if (static_cast<std::size_t>(got) > buffer.size()) {
                    m_ignored.fetch_add(1, std::memory_order_relaxed);
                } else {
                    const OscPacket packet = decodeOscPacket(buffer.data(), static_cast<std::size_t>(got));
                    m_ignored.fetch_add(static_cast<std::uint64_t>(packet.ignored), std::memory_order_relaxed);
                    m_dropped.fetch_add(static_cast<std::uint64_t>(packet.dropped), std::memory_order_relaxed);
                    for (const RemoteCommand& command : packet.commands)
                        m_handler(command);
                }
                // Counted once handled: whoever sees the count sees what the
                // packet did (its commands handed on, its figures added).
                m_packets.fetch_add(1, std::memory_order_release);
            }
        }
    }
}

}  // namespace tafelton
