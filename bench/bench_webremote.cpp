// The web remote's costs, printed as tables:
//   1. a press over HTTP to its first frame mixed, against a click's, each
//      1,000 times, interleaved, on a quiet wall and on a busy one (29 slots
//      looping on air and 20 WebSocket clients following the wall);
//   2. the WebSocket fan-out to 20 clients: what the countdown tick costs
//      the GUI thread and the server's thread per second;
//   3. memory with the server off, listening, and with 20 clients;
//   4. hostile clients: 1,000 idle connections held open and 10,000 bad
//      requests, while clicks are timed on the GUI thread, and memory.
// The engine runs on its driven output, so "first frame mixed" is the first
// render after the press that carries sound.

#include "gui/base/application.h"
#include "gui/mainwindow/wallwindow.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QThread>
#include <QWebSocket>
#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace tafelton;
using Clock = std::chrono::steady_clock;

namespace {

constexpr std::int64_t kBlock = 256;  // one device period

// Takes the values by copy, so sorting leaves the caller's order alone. The rank is rounded to the
// nearest index: for 1,000 values p = 0.99 gives 0.99 * 999 + 0.5 = 989.51, so index 989, and p =
// 1.0 gives the last one, the maximum.
double percentile(std::vector<double> v, double p)
{
    // With no values, size() - 1 would wrap round to a huge index. A run in which no web press
    // sounded comes here with an empty list and prints 0.
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[static_cast<std::size_t>(p * static_cast<double>(v.size() - 1) + 0.5)];
}

double ms(Clock::time_point from, Clock::time_point to)
{
    return std::chrono::duration<double, std::milli>(to - from).count();
}

// Resident memory of the whole process, so clients and helper threads running in it are counted
// too. The kernel's line reads like "VmRSS:   51200 kB": mid(6) drops the tag and the first word
// left is the number, here 51200. Returns 0 when no such line is found.
long rssKb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    status.open(QIODevice::ReadOnly);
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    return 0;
}

// Counts the CPU time of the calling thread alone; sleeping and waiting add nothing. Two readings
// can be subtracted only when both were taken on the same thread.
double threadCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// Time on the CPU of the thread named so, from the scheduler's record.
double namedThreadCpuMs(const QByteArray& name)
{
    for (const QString& task : QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        // The kernel ends the name in comm with a newline, hence the trimming before the
        // comparison. It also keeps no more than 15 characters of a thread's name, so a longer one
        // would not match here.
        QFile comm(QStringLiteral("/proc/self/task/%1/comm").arg(task));
        if (!comm.open(QIODevice::ReadOnly) || comm.readAll().trimmed() != name)
            continue;
        QFile stat(QStringLiteral("/proc/self/task/%1/schedstat").arg(task));
        stat.open(QIODevice::ReadOnly);
        // The first field of schedstat is the time spent on the CPU in nanoseconds, summed since
        // the thread began; callers take the difference of two readings.
        return stat.readAll().split(' ').value(0).toDouble() / 1e6;
    }
    return -1;
}

// Returns a blocking socket that the caller must close, or -1 when the connection was refused or
// failed.
int connectTo(int port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(std::uint16_t(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) < 0) {
        ::close(fd);
        return -1;
    }
    // Without this the kernel may hold a small request back to join it with later data, and that
    // wait would show up in the press times.
    const int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    return fd;
}

void sendAll(int fd, const QByteArray& bytes)
{
    qsizetype sent = 0;
    while (sent < bytes.size()) {
        // send() may take just a part of the bytes, so the loop goes on from where it stopped.
        // MSG_NOSIGNAL turns a connection closed by the server into an error return; otherwise
        // SIGPIPE would end the whole benchmark. Giving up is silent, and the caller notices it
        // when readAnswer() returns 0.
        const ssize_t n = ::send(fd, bytes.constData() + sent, std::size_t(bytes.size() - sent), MSG_NOSIGNAL);
        if (n <= 0)
            return;
        sent += n;
    }
}

// One answer's status; 0 when the connection ended first.
int readAnswer(int fd)
{
    QByteArray got;
    char buffer[4096];
    for (;;) {
        const qsizetype end = got.indexOf("\r\n\r\n");
        if (end >= 0) {
            // Header names may come in any case. Lowering the bytes does not move them, so the
            // position found also holds in the original; 15 is the length of "content-length:".
            const qsizetype at = got.toLower().indexOf("content-length:");
            const qsizetype length =
                at < 0 ? 0 : got.mid(at + 15, got.indexOf('\r', at) - at - 15).trimmed().toLongLong();
            // Waits for the body as well as the headers, so that on a connection used again the
            // next answer starts with its own status line. In "HTTP/1.1 200 OK" the status is the
            // three characters from index 9.
            if (got.size() >= end + 4 + length)
                return got.mid(9, 3).toInt();
        }
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0)
            return 0;
        got.append(buffer, n);
    }
}

// 20 clients on a thread of their own, as tablets elsewhere would be.
class Clients : public QThread {
public:
    Clients(int port, QByteArray token, int count) : m_port(port), m_token(std::move(token)), m_count(count) {}
    // Both counters are raised on the clients' thread and read on the GUI thread, so they are
    // atomic. This one counts connections made and is not lowered when one ends.
    std::atomic<int> connected{0};
    std::atomic<long> messages{0};

protected:
    void run() override
    {
        // The sockets are made inside run() so that they belong to this thread and its event loop
        // serves them. They are destroyed when exec() returns, still on this thread, so the owner
        // has to call quit() and then wait() before letting go of the object.
        std::vector<std::unique_ptr<QWebSocket>> sockets;
        for (int i = 0; i < m_count; ++i) {
            auto socket = std::make_unique<QWebSocket>();
            QObject::connect(socket.get(), &QWebSocket::connected, [this] { ++connected; });
            QObject::connect(socket.get(), &QWebSocket::textMessageReceived, [this] { ++messages; });
            socket->open(QUrl(
                QStringLiteral("ws://127.0.0.1:%1/api/events?token=%2").arg(m_port).arg(QString::fromLatin1(m_token))));
            sockets.push_back(std::move(socket));
        }
        exec();
    }

private:
    int m_port;
    QByteArray m_token;
    int m_count;
};

// Drives the wall from the GUI thread and plays the part of the sound card: audio moves on just
// when one of these methods renders a block. The buffer is overwritten by every such render.
struct Bench {
    WallWindow& form;
    int port;
    std::vector<float> out = std::vector<float>(std::size_t(kBlock) * 2);

    bool sounded()
    {
        form.engine().render(kBlock, out.data());
        return std::any_of(out.begin(), out.end(), [](float s) { return s != 0.0f; });
    }
    // Slot 1 stopped and its de-click done, so that the next press's first
    // sound is its own; other slots may loop on meanwhile.
    void stopOne()
    {
        form.pressSlot(1);
        // Eight blocks are 8 * 256 = 2,048 frames, about 46 ms at 44.1 kHz.
        for (int i = 0; i < 8; ++i)
            form.engine().render(kBlock, out.data());
    }
    // Slot 1 must be stopped on entry, because a press on a playing slot stops it. The clock
    // covers the press and the blocks mixed until the slot sounds; stopping it again comes after
    // the reading, which leaves the slot ready for the next call.
    double clickMs(bool busy)
    {
        (void)busy;
        const auto start = Clock::now();
        form.pressSlot(1);
        while (!oneSounds())
            ;
        const double took = ms(start, Clock::now());
        stopOne();
        return took;
    }
    // With other slots on air, slot 1's start shows as a new voice.
    bool oneSounds()
    {
        // Looking for samples other than zero would not do here, since the looping slots fill the
        // mix. Each call mixes one block, 5.8 ms of audio, and then asks whether slot 1's own
        // position has left zero.
        form.engine().render(kBlock, out.data());
        return form.wall().isPlaying(1) && form.engine().positionMs(form.wall().stream(1)) > 0;
    }
};

}  // namespace

int main(int argc, char** argv)
{
    // Qt chooses its platform plugin while the application object is constructed, so this has to
    // be set before that.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Line buffering makes each row appear as soon as it is finished, also when the output goes to
    // a pipe or a file.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    TafeltonApplication app(argc, argv);
    // atoi() gives 0 for text that is no number, which the lower bound turns into 10 presses.
    const int presses = argc > 1 ? std::max(10, std::atoi(argv[1])) : 1000;
    QTemporaryDir temp;
    const QString clip = temp.filePath(QStringLiteral("clip.wav"));
    if (QProcess::execute(QStringLiteral("ffmpeg"),
                          {QStringLiteral("-hide_banner"), QStringLiteral("-loglevel"), QStringLiteral("error"),
                           QStringLiteral("-y"), QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                           QStringLiteral("sine=frequency=440:sample_rate=44100:duration=30"), QStringLiteral("-ac"),
                           QStringLiteral("2"), clip})
        != 0) {
        std::fprintf(stderr, "ffmpeg could not make the test clip\n");
        return 1;
    }
    const long rssStart = rssKb();
    WallWindow form(AudioOutputKind::Driven, temp.path() + QStringLiteral("/config"));
    form.webRemoteSettings().readAtStart();
    // Listening on port 0 lets the system pick a free port. The probe is closed again so that the
    // web remote can take the same number.
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const int port = probe.serverPort();
    probe.close();
    for (int n = 1; n <= kSlotCount; ++n) {
        if (!form.wall().assignFile(n, clip)) {
            std::fprintf(stderr, "cannot open %s\n", qPrintable(clip));
            return 1;
        }
        // Slot 1 plays its clip without looping, as the slot that is pressed and stopped; the
        // others get -1 and go on as the busy wall's background.
        form.wall().items()[n].loop = n == 1 ? 0 : -1;
    }
    // Waiting until all slots are prepared keeps that work out of the press times and puts its
    // memory into the "30 prepared slots" figure.
    while (form.engine().preparedCount() < kSlotCount)
        QThread::msleep(1);
    const long rssOff = rssKb();
    form.webRemote().enableForThisRun(port);
    form.webRemote().start();
    if (!form.webRemote().isListening()) {
        std::fprintf(stderr, "the web remote does not listen: %s\n", qPrintable(form.webRemote().lastProblem()));
        return 1;
    }
    const QByteArray token = form.webRemoteSettings().token();
    const long rssListening = rssKb();
    Bench bench{form, port};

    // 1. Press to first frame: click and HTTP interleaved.
    const int kPresses = presses;
    const QByteArray press = "POST /api/slots/1/press HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Tafelton-Token: " + token
        + "\r\nContent-Length: 0\r\n\r\n";
    // Web presses come no faster than the inbox lets a remote press (20 a
    // second after a burst): a faster client is told 429, as it should be.
    std::printf("web remote: press to first frame mixed (%d presses each, interleaved, web ones 20 a second)\n",
                kPresses);
    std::printf("%-6s %-6s %10s %10s %10s\n", "wall", "press", "median ms", "p99 ms", "max ms");
    std::unique_ptr<Clients> clients;
    long rssClients = 0;
    long rssPlaying = 0;
    // Quiet has to come first: the slots and clients started for the busy round are left running,
    // and the fan-out part builds on them.
    for (const bool busy : {false, true}) {
        if (busy) {
            for (int n = 2; n <= kSlotCount; ++n)
                form.pressSlot(n);
            for (int i = 0; i < 50; ++i) {
                form.engine().render(kBlock);
                QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            }
            rssPlaying = rssKb();
            clients = std::make_unique<Clients>(port, token, 20);
            clients->start();
            const auto until = Clock::now() + std::chrono::seconds(10);
            while (clients->connected < 20 && Clock::now() < until)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            rssClients = rssKb();
        }
        // One connection serves all web presses of this round, so the cost of connecting is not
        // part of the times.
        const int fd = connectTo(port);
        std::atomic<int> go{0};
        std::atomic<bool> quit{false};
        std::atomic<std::int64_t> sentAt{0};
        // The client waits for `go` to move past the value it last saw, sends one press and reads
        // its answer before looking again. It spins instead of sleeping so that a wake-up delay
        // does not hold up the press.
        std::thread client([&] {
            int seen = 0;
            while (!quit) {
                if (go.load() == seen) {
                    std::this_thread::yield();
                    continue;
                }
                seen = go.load();
                // Taken just before sending and stored as a plain tick count, which fits an
                // atomic; the GUI thread turns it back into a time point for the difference.
                sentAt = Clock::now().time_since_epoch().count();
                sendAll(fd, press);
                readAnswer(fd);
            }
        });
        std::vector<double> clicks;
        std::vector<double> webs;
        int lost = 0;
        auto nextWeb = Clock::now();
        for (int i = 0; i < kPresses + 5; ++i) {
            const double click = bench.clickMs(busy);
            while (Clock::now() < nextWeb)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
            // 51 ms apart makes at most 1000 / 51 = 19.6 web presses a second, just below the 20
            // that are let through.
            nextWeb = Clock::now() + std::chrono::milliseconds(51);
            // The web press: the GUI thread turns its event loop and mixes,
            // as it does between clicks.
            sentAt = 0;
            // sentAt is cleared before this step. The other way round, the clearing could wipe out
            // the time the client had just stored, and the wait below would not end.
            ++go;
            while (sentAt.load() == 0)
                std::this_thread::yield();
            Clock::time_point done;
            const auto giveUp = Clock::now() + std::chrono::seconds(2);
            bool sounded = false;
            while (Clock::now() < giveUp) {
                QCoreApplication::processEvents(QEventLoop::AllEvents);
                if (bench.oneSounds()) {
                    done = Clock::now();
                    sounded = true;
                    break;
                }
            }
            // A lost press skips the rest of its round, the click included, so both rows are
            // computed from the same rounds.
            if (!sounded) {
                ++lost;
                continue;
            }
            const double web = ms(Clock::time_point(Clock::duration(sentAt.load())), done);
            bench.stopOne();
            // The first five rounds are for warming up and are not kept, which is why the loop
            // runs five more than asked for.
            if (i >= 5) {
                clicks.push_back(click);
                webs.push_back(web);
            }
        }
        quit = true;
        // The socket is closed after the join, since the client may still be reading an answer
        // from it.
        client.join();
        ::close(fd);
        const char* wall = busy ? "busy" : "quiet";
        std::printf("%-6s %-6s %10.3f %10.3f %10.3f\n", wall, "click", percentile(clicks, 0.5),
                    percentile(clicks, 0.99), percentile(clicks, 1.0));
        std::printf("%-6s %-6s %10.3f %10.3f %10.3f\n", wall, "HTTP", percentile(webs, 0.5), percentile(webs, 0.99),
                    percentile(webs, 1.0));
        if (lost)
            std::printf("%-6s %d web presses did not sound within 2 s\n", wall, lost);
    }

    // 2. Fan-out: 30 slots on air (slot 1 too), one countdown tick a second.
    form.pressSlot(1);
    std::printf("\nweb remote: the countdown tick with 30 slots on air (per tick = per second)\n");
    std::printf("%-22s %14s %16s %14s\n", "clients", "GUI ms/tick", "server ms/tick", "messages/tick");
    for (const int count : {0, 20}) {
        if (count == 0) {
            clients->quit();
            clients->wait();
        } else {
            clients = std::make_unique<Clients>(port, token, count);
            clients->start();
            const auto until = Clock::now() + std::chrono::seconds(10);
            while (clients->connected < count && Clock::now() < until)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        }
        constexpr int kTicks = 200;
        double gui = 0;
        const double serverBefore = namedThreadCpuMs("tafelton-web");
        const long messagesBefore = count ? clients->messages.load() : 0;
        for (int t = 0; t < kTicks; ++t) {
            form.engine().render(44100);  // a second on air: every caption changes
            // The reading starts after the render, and the sleep lies outside it too: what is
            // summed is the tick itself and the events it leaves on the GUI thread.
            const double before = threadCpuMs();
            form.wall().countdownTick();
            QCoreApplication::processEvents(QEventLoop::AllEvents);
            gui += threadCpuMs() - before;
            QThread::msleep(20);  // the decoders refill their rings
        }
        // Gives the last messages time to be sent and counted before the closing readings. Were
        // each of 20 clients sent one message per tick, 200 ticks would make 4,000 messages,
        // printed as 20.0.
        QThread::msleep(200);
        const double server = namedThreadCpuMs("tafelton-web") - serverBefore;
        const long messages = count ? clients->messages.load() - messagesBefore : 0;
        std::printf("%-22d %14.3f %16.3f %14.1f\n", count, gui / kTicks, server / kTicks, double(messages) / kTicks);
    }

    // 3. Memory.
    std::printf("\nweb remote: memory (RSS, kB; the 20 clients run in this process too)\n");
    std::printf("%-30s %10s\n", "state", "RSS kB");
    // The first five rows were measured earlier, each at the moment its state was reached; the
    // last is read now.
    std::printf("%-30s %10ld\n", "program, before the wall", rssStart);
    std::printf("%-30s %10ld\n", "wall with 30 prepared slots", rssOff);
    std::printf("%-30s %10ld\n", "web remote listening", rssListening);
    std::printf("%-30s %10ld\n", "29 slots playing", rssPlaying);
    std::printf("%-30s %10ld\n", "and 20 clients connected", rssClients);
    std::printf("%-30s %10ld\n", "after the fan-out run", rssKb());

    // 4. Hostile clients: held-open connections and bad requests.
    form.wall().stopAll();
    const long rssBeforeFlood = rssKb();
    std::vector<int> idle;
    for (int i = 0; i < 1000; ++i)
        if (const int fd = connectTo(port); fd >= 0)
            idle.push_back(fd);
    std::atomic<bool> flooding{true};
    std::atomic<int> bad{0};
    std::atomic<int> badAnswered{0};
    std::thread flood([&] {
        // Sent in turn, 2,000 of each: no valid request line, a foreign host name, a command
        // without the token, a declared body that never comes, and a header of 9,000 bytes.
        const QByteArray garbage[] = {
            "GARBAGE\r\n\r\n",
            "GET / HTTP/1.1\r\nHost: attacker.example\r\n\r\n",
            "POST /api/stop_all HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 0\r\n\r\n",
            "POST /api/stop_all HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 99999999\r\n\r\n",
            "GET / HTTP/1.1\r\nX: " + QByteArray(9000, 'x') + "\r\n\r\n",
        };
        for (int i = 0; i < 10000; ++i) {
            const int fd = connectTo(port);
            // Connections that fail are left out of the count of requests sent, so that figure can
            // be below 10,000.
            if (fd < 0)
                continue;
            sendAll(fd, garbage[i % 5]);
            // A connection closed without an answer gives 0 and counts as sent but not as
            // answered.
            if (readAnswer(fd) >= 400)
                ++badAnswered;
            ::close(fd);
            ++bad;
        }
        // Ends the click loop on the GUI thread, so it comes after the last request.
        flooding = false;
    });
    std::vector<double> clicks;
    long rssPeak = 0;
    const auto floodStart = Clock::now();
    while (flooding) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        clicks.push_back(bench.clickMs(true));
        rssPeak = std::max(rssPeak, rssKb());
    }
    const double floodMs = ms(floodStart, Clock::now());
    flood.join();
    // The remote still answers once the flood is over, the idle ones still open.
    const int fd = connectTo(port);
    sendAll(fd, press);
    // Printed as the HTTP status of the press, or 0 when the connection ended without an answer.
    const int after = readAnswer(fd);
    ::close(fd);
    for (int held : idle)
        ::close(held);
    std::printf("\nweb remote: 1,000 idle connections held open and 10,000 bad requests\n");
    std::printf("%-34s %12s\n", "figure", "value");
    std::printf("%-34s %12d\n", "idle connections opened", int(idle.size()));
    std::printf("%-34s %12d\n", "bad requests sent", bad.load());
    std::printf("%-34s %12d\n", "answered 4xx before closing", badAnswered.load());
    std::printf("%-34s %12.0f\n", "flood took ms", floodMs);
    std::printf("%-34s %12d\n", "clicks timed meanwhile", int(clicks.size()));
    std::printf("%-34s %12.3f\n", "click median ms", percentile(clicks, 0.5));
    std::printf("%-34s %12.3f\n", "click p99 ms", percentile(clicks, 0.99));
    std::printf("%-34s %12.3f\n", "click max ms", percentile(clicks, 1.0));
    std::printf("%-34s %12ld\n", "RSS before kB", rssBeforeFlood);
    std::printf("%-34s %12ld\n", "RSS peak during kB", rssPeak);
    std::printf("%-34s %12d\n", "a press afterwards answered", after);
    // Qt aborts the program when a QThread object is destroyed while its thread still runs, so the
    // thread is ended here before the pointer goes out of scope.
    clients->quit();
    clients->wait();
    return 0;
}
