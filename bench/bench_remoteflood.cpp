// A hostile flood on the real OSC port of a wall on 127.0.0.1, as another
// program on the machine (or, with "all interfaces", on the network) can
// send it: how long the GUI thread keeps a queued call (as a click waits
// behind remote work) and what the process's memory does. Prints a table.

#include "benchsupport.h"
#include "gui/base/application.h"
#include "gui/mainwindow/wallwindow.h"
#include "models/remote/livecontrol.h"
#include "models/settings/livesettings.h"

#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using namespace tafelton;
using namespace tafelton::bench;
using namespace std::chrono_literals;

namespace {

// "/tafelton/slot/<n>/press" with no argument, as OSC puts it on the wire.
std::vector<std::uint8_t> pressMessage(int slot)
{
    std::string address = "/tafelton/slot/" + std::to_string(slot) + "/press";
    std::vector<std::uint8_t> bytes(address.begin(), address.end());
    bytes.resize((bytes.size() / 4 + 1) * 4, 0);
    const std::uint8_t tags[4] = {',', 0, 0, 0};
    bytes.insert(bytes.end(), tags, tags + 4);
    return bytes;
}

// As many presses as a UDP datagram holds (2,046), slots 1..30 in turn.
std::vector<std::uint8_t> pressBundle()
{
    std::vector<std::uint8_t> bytes{'#', 'b', 'u', 'n', 'd', 'l', 'e', 0, 0, 0, 0, 0, 0, 0, 0, 1};
    for (int i = 0;; ++i) {
        const std::vector<std::uint8_t> message = pressMessage(i % 30 + 1);
        if (bytes.size() + 4 + message.size() > 65507)
            break;
        const auto size = static_cast<std::uint32_t>(message.size());
        for (int shift = 24; shift >= 0; shift -= 8)
            bytes.push_back(static_cast<std::uint8_t>(size >> shift));
        bytes.insert(bytes.end(), message.begin(), message.end());
    }
    return bytes;
}

struct Flood {
    const char* name;
    // Packets to send, spread evenly over the time.
    std::vector<std::vector<std::uint8_t>> packets;
    int count;
    std::chrono::milliseconds over;
    int pressesPerPacket;
};

struct Row {
    long sent = 0;
    double sendMs = 0;
    std::uint64_t run = 0;
    std::uint64_t dropped = 0;
    double longestMs = 0;
    double p99Ms = 0;
    long rssIdleKb = 0;
    long rssPeakKb = 0;
    long rssAfterKb = 0;
};

// A UDP port nobody listens on right now.
int freePort()
{
    const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t length = sizeof address;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(fd);
    return ntohs(address.sin_port);
}

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    TafeltonApplication app(argc, argv);
    QTemporaryDir temp;
    const QString clip = temp.filePath(QStringLiteral("clip.wav"));
    if (!makeFile(temp.path().toStdString(), "clip.wav",
                  std::string(kFfmpeg)
                      + "-f lavfi -i sine=frequency=440:sample_rate=44100:duration=30 -ac 2 -f wav OUT")) {
        return 1;
    }

    WallWindow form(AudioOutputKind::Driven, temp.filePath(QStringLiteral("config")));
    // --empty: no clips, so that only the remote path is measured.
    const bool empty = argc > 1 && QByteArray(argv[1]) == "--empty";
    for (int slot = 1; slot <= (empty ? 0 : 30); ++slot) {
        if (!form.wall().assignFile(slot, clip)) {
            std::fprintf(stderr, "cannot open %s\n", qPrintable(clip));
            return 1;
        }
    }
    std::uint64_t run = 0;
    QObject::connect(&form.live(), &LiveControl::command, [&run](const RemoteCommand&) { ++run; });
    form.live().start();
    form.liveSettings().setOsc({true, freePort(), false});
    if (!form.live().oscListening()) {
        std::fprintf(stderr, "no OSC port could be had\n");
        return 1;
    }
    const int port = form.live().oscPort();

    // The sound card: takes a period of 256 frames at 44.1 kHz, so that
    // clips started and stopped by the flood come and go as they would.
    std::atomic<bool> playing{true};
    std::thread output([&] {
        std::vector<float> period(512);
        auto due = Clock::now();
        while (playing.load()) {
            form.engine().render(256, period.data());
            due += std::chrono::microseconds(5805);
            std::this_thread::sleep_until(due);
        }
    });

    std::vector<Flood> floods;
    {
        floods.push_back(Flood{"no flood (the load alone)", {}, 0, 3000ms, 1});
        Flood presses{"10,000 presses in 1 s", {}, 10000, 1000ms, 1};
        for (int slot = 1; slot <= 30; ++slot)
            presses.packets.push_back(pressMessage(slot));
        floods.push_back(std::move(presses));
        Flood everySlot{"30 slots x 1,000/s for 10 s", {}, 300000, 10000ms, 1};
        everySlot.packets = floods[1].packets;
        floods.push_back(std::move(everySlot));
        const std::vector<std::uint8_t> bundle = pressBundle();
        const int perBundle = int((bundle.size() - 16) / (4 + pressMessage(30).size()));
        Flood bundles{"64-KB bundles, 100/s for 7 s", {bundle}, 700, 7000ms, perBundle};
        floods.push_back(std::move(bundles));
    }

    // For comparison: what the engine holds once every slot has played, as
    // pressing all 30 by hand leaves it.
    const long rssBeforeHand = residentKb();
    if (!empty) {
        for (int slot = 1; slot <= 30; ++slot)
            form.pressSlot(slot);
        QEventLoop play;
        QTimer::singleShot(1000, &play, &QEventLoop::quit);
        play.exec();
        form.wall().stopAll();
    }
    std::printf("Remote flood on 127.0.0.1:%d, %s\n", port, uptimeLine().c_str());
    std::printf("RSS before any clip played %ldM; after all 30 slots were pressed once by hand %ldM\n",
                rssBeforeHand / 1024, residentKb() / 1024);
    std::printf("%-30s %9s %8s %8s %9s %10s %9s %8s %8s %8s\n", "flood", "presses", "send s", "run", "dropped",
                "longest ms", "p99 ms", "RSS idle", "RSS peak", "RSS after");
    for (const Flood& flood : floods) {
        Row row;
        // Settle: what the last flood left is taken and freed.
        {
            QEventLoop settle;
            QTimer::singleShot(1000, &settle, &QEventLoop::quit);
            settle.exec();
        }
        const std::uint64_t runBefore = run;
        const std::uint64_t droppedBefore = form.live().remoteDropped();
        row.rssIdleKb = residentKb();
        row.rssPeakKb = row.rssIdleKb;

        // A probe from another thread every 10 ms: a queued call, as a click
        // would wait behind whatever the GUI thread has queued.
        std::vector<double> answers;
        std::atomic<bool> flooding{true};
        std::atomic<int> outstanding{0};
        std::thread probe([&] {
            while (flooding.load() || outstanding.load() > 0) {
                if (flooding.load()) {
                    const auto posted = Clock::now();
                    ++outstanding;
                    QMetaObject::invokeMethod(
                        &form,
                        [&, posted] {
                            answers.push_back(msSince(posted));
                            --outstanding;
                        },
                        Qt::QueuedConnection);
                }
                std::this_thread::sleep_for(10ms);
            }
        });
        std::thread sender([&] {
            const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
            sockaddr_in to{};
            to.sin_family = AF_INET;
            to.sin_port = htons(static_cast<std::uint16_t>(port));
            to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            const int buffer = 4 << 20;
            ::setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &buffer, sizeof buffer);
            const auto start = Clock::now();
            if (flood.count == 0)
                std::this_thread::sleep_for(flood.over);
            for (int i = 0; i < flood.count; ++i) {
                // Evenly over the time, in steps of a millisecond.
                const auto due = start + flood.over * i / flood.count;
                if (Clock::now() < due)
                    std::this_thread::sleep_until(due);
                const auto& packet = flood.packets[std::size_t(i) % flood.packets.size()];
                if (::sendto(fd, packet.data(), packet.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to) > 0)
                    ++row.sent;
            }
            row.sendMs = msSince(start);
            ::close(fd);
            flooding = false;
        });
        QEventLoop loop;
        QTimer watch;
        QObject::connect(&watch, &QTimer::timeout, [&] {
            row.rssPeakKb = std::max(row.rssPeakKb, residentKb());
            if (!flooding.load() && outstanding.load() == 0)
                loop.quit();
        });
        watch.start(50);
        loop.exec();
        sender.join();
        probe.join();
        {
            QEventLoop drain;
            QTimer::singleShot(500, &drain, &QEventLoop::quit);
            drain.exec();
        }
        row.run = run - runBefore;
        row.dropped = form.live().remoteDropped() - droppedBefore;
        row.longestMs = percentile(answers, 1.0);
        row.p99Ms = percentile(answers, 0.99);
        row.rssAfterKb = residentKb();
        std::printf("%-30s %9ld %8.1f %8llu %9llu %10.1f %9.1f %7ldM %7ldM %7ldM\n", flood.name,
                    row.sent * flood.pressesPerPacket, row.sendMs / 1000.0, static_cast<unsigned long long>(row.run),
                    static_cast<unsigned long long>(row.dropped), row.longestMs, row.p99Ms, row.rssIdleKb / 1024,
                    row.rssPeakKb / 1024, row.rssAfterKb / 1024);
        std::fflush(stdout);
    }
    playing = false;
    output.join();
    std::printf("(dropped: over the rate, beyond a packet's share, or merged; the kernel drops more when its "
                "socket buffer is full)\n%s\n",
                uptimeLine().c_str());
    return 0;
}
