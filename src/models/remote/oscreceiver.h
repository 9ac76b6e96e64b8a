#pragma once

#include "models/remote/remotecommand.h"

#include <QString>
#include <atomic>
#include <cstdint>
#include <functional>
#include <thread>
#include <vector>

namespace tafelton {

// Takes OSC packets over UDP on a thread of its own and hands every command
// they carry to the handler. It listens on this computer's loopback
// addresses only (127.0.0.1 and ::1) unless told to listen on every
// interface. Malformed or unknown messages are ignored and counted, and so
// are messages beyond a packet's share (kOscMessagesPerPacket).
class OscReceiver {
public:
    // Runs on the receiver's thread: must only hand the command over.
    using CommandHandler = std::function<void(const RemoteCommand& command)>;

    explicit OscReceiver(CommandHandler handler);
    // Owner thread; stops listening.
    ~OscReceiver();
    OscReceiver(const OscReceiver&) = delete;
    OscReceiver& operator=(const OscReceiver&) = delete;

    // Listens on the port (0: any free one, see port()); stops listening
    // first when it already does. Returns the system's reason when the port
    // cannot be had (taken, not allowed), empty text when it listens. Owner
    // thread.
    QString start(int port, bool allInterfaces);
    void stop();
    bool isListening() const { return m_thread.joinable(); }
    // The port listened on; 0 when not listening.
    int port() const { return m_port; }

    // Any thread: packets taken (each counted once handled), and messages
    // ignored, since construction.
    std::uint64_t packets() const { return m_packets.load(std::memory_order_acquire); }
    std::uint64_t ignored() const { return m_ignored.load(std::memory_order_relaxed); }
    // Any thread: messages left unread beyond a packet's share.
    std::uint64_t dropped() const { return m_dropped.load(std::memory_order_relaxed); }

private:
    QString bindSockets(int port, bool allInterfaces);
    void closeSockets();
    void run();

    const CommandHandler m_handler;
    std::vector<int> m_sockets;
    int m_wakeFd = -1;
    int m_port = 0;
    std::thread m_thread;
    std::atomic<std::uint64_t> m_packets{0};
    std::atomic<std::uint64_t> m_ignored{0};
    std::atomic<std::uint64_t> m_dropped{0};
};

}  // namespace tafelton
