// A stand-in for a wall that is killed while it logs: it hands plays to the
// log's writer as fast as the queue takes them, until it is killed. The test
// kills it at random points and checks what the database holds. Each play n
// carries n in every field, so that a row cut in half would show.
#include "models/asrun/asrunwriter.h"

#include <QCoreApplication>
#include <QThread>
#include <cstdio>

using namespace tafelton;

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fputs("usage: asrun_kill_child DATABASE\n", stderr);
        return 2;
    }
    // Its plays are dated long ago: none is removed as too old.
    AsRunWriter writer({QString::fromLocal8Bit(argv[1]), 0}, {});
    while (!writer.ready()) {
        if (writer.failed())
            return 1;
        QThread::msleep(1);
    }
    std::fputs("ready\n", stdout);
    std::fflush(stdout);
    for (std::uint64_t n = 1;; ++n) {
        PlayEvent start;
        start.play = n;
        start.utcMs = 1700000000000 + std::int64_t(n);
        start.slot = static_cast<std::int32_t>(n % 30 + 1);
        start.lengthMs = static_cast<std::int32_t>(n);
        start.title = QStringLiteral("play-%1").arg(n);
        start.filePath = QStringLiteral("/f/%1.wav").arg(n);
        start.cartFile = QStringLiteral("/c/%1.cart").arg(n);
        while (!writer.push(start))
            QThread::usleep(200);
        if (n % 3 == 0)
            continue;  // left on air
        PlayEvent end;
        end.kind = PlayEvent::Kind::End;
        end.play = n;
        end.playedMs = std::int64_t(n);
        while (!writer.push(end))
            QThread::usleep(200);
    }
}
