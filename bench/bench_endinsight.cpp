// The GUI thread's cost of showing the end in sight: 30 slots playing in an
// offscreen window, each button's played part refreshed 25 times a second
// and flashing in its warning time, beside the same wall with the refresh
// cut off (the once-a-second countdown alone) and an idle wall. The sound
// card is a thread that renders the driven output in real time, so that the
// positions move as on air. Prints a table; not part of the test run.
//
//   bench_endinsight [seconds per row]     (default 5)
//
// busy % is the GUI thread's CPU time over the row's wall-clock time
// (100 % = one core); ms/s the same in milliseconds per second; repaints/s
// counts paint events of the slot buttons. Each row runs in a window of its
// own, first at the window's first size, then at full HD.

#include "benchsupport.h"
#include "gui/base/application.h"
#include "gui/mainwindow/wallwindow.h"
#include "gui/widgets/slotbutton.h"

#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>

#include <atomic>
#include <cstdio>
#include <ctime>
#include <string>
#include <thread>
#include <vector>

using namespace tafelton;
using namespace tafelton::bench;

namespace {

double threadCpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

// Runs the GUI thread's event loop for ms.
void runFor(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

class PaintCounter : public QObject {
public:
    long paints = 0;
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

struct Row {
    const char* what;
    const char* clip;    // file name, or nullptr: nothing plays
    bool loop;           // every slot loops (no end, so no warning)
    int warningSeconds;  // the end warning
    bool refresh;        // the 25-a-second refresh runs
    int refreshMs = 0;   // another refresh interval, for comparison
};

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    TafeltonApplication app(argc, argv);
    const int seconds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    QTemporaryDir temp;
    const std::string folder = temp.path().toStdString();
    const std::string sine = std::string(kFfmpeg) + "-f lavfi -i sine=frequency=440:sample_rate=44100:duration=";
    if (!makeFile(folder, "long.wav", sine + "60 -ac 2 -f wav OUT")
        || !makeFile(folder, "short.wav", sine + std::to_string(seconds + 2) + " -ac 2 -f wav OUT")) {
        return 1;
    }

    const Row rows[] = {
        {"idle wall (nothing plays)", nullptr, false, 10, true},
        {"30 x 1-min clip, countdown only", "long.wav", false, 10, false},
        {"30 x 1-min clip, fill (no warning yet)", "long.wav", false, 10, true},
        {"30 x 1-min clip, all flashing", "long.wav", false, 60, true},
        {"30 x short loop, countdown only", "short.wav", true, 10, false},
        {"30 x short loop, fill moves every tick", "short.wav", true, 10, true},
        {"30 x short clip, flashing, fill every tick", "short.wav", false, 60, true},
        {"  the same refreshed 20 times a second", "short.wav", false, 60, true, 50},
    };

    std::printf("End in sight: GUI thread, %d s per row, %s\n", seconds, uptimeLine().c_str());
    for (const QSize size : {QSize(708, 578), QSize(1920, 1080)}) {
        bool header = true;
        for (const Row& row : rows) {
            // A window of its own for each row: one whose refresh was cut
            // off cannot have it back.
            WallWindow form(AudioOutputKind::Driven, temp.filePath(QStringLiteral("config")));
            form.show();
            form.resize(size);
            runFor(300);
            if (header) {
                std::printf("\nwindow %dx%d, buttons %dx%d\n", form.width(), form.height(), form.slotButton(1)->width(),
                            form.slotButton(1)->height());
                std::printf("%-44s %8s %8s %11s\n", "", "busy %", "ms/s", "repaints/s");
                header = false;
            }
            PaintCounter counter;
            for (int n = 1; n <= kSlotCount; ++n)
                form.slotButton(n)->installEventFilter(&counter);
            auto* refresh = form.findChild<QTimer*>(QStringLiteral("EndRefreshTimer"));
            if (!refresh) {
                std::fprintf(stderr, "no refresh timer\n");
                return 1;
            }
            form.liveSettings().setEndWarningSeconds(row.warningSeconds);
            if (row.clip) {
                const QString clip = temp.filePath(QString::fromLatin1(row.clip));
                for (int n = 1; n <= kSlotCount; ++n) {
                    if (!form.wall().assignFile(n, clip)) {
                        std::fprintf(stderr, "cannot open %s\n", qPrintable(clip));
                        return 1;
                    }
                    form.wall().setSlotLoop(n, row.loop);
                    form.pressSlot(n);
                }
            }
            // Cut off, the timer still fires but draws nothing: the wall's
            // cost without the end in sight.
            if (!row.refresh)
                QObject::disconnect(refresh, &QTimer::timeout, nullptr, nullptr);
            if (row.refreshMs > 0)
                refresh->setInterval(row.refreshMs);
            // The sound card: a period of 256 frames at 44.1 kHz.
            std::atomic<bool> running{true};
            std::thread output([&] {
                std::vector<float> period(512);
                auto due = Clock::now();
                while (running.load()) {
                    form.engine().render(256, period.data());
                    due += std::chrono::microseconds(5805);
                    std::this_thread::sleep_until(due);
                }
            });
            runFor(200);
            counter.paints = 0;
            const double cpu = threadCpuSeconds();
            const auto start = Clock::now();
            runFor(seconds * 1000);
            const double elapsed = msSince(start) / 1000.0;
            const double busy = (threadCpuSeconds() - cpu) / elapsed;
            running = false;
            output.join();
            std::printf("%-44s %8.2f %8.2f %11.0f\n", row.what, busy * 100.0, busy * 1000.0,
                        static_cast<double>(counter.paints) / elapsed);
            std::fflush(stdout);
            form.wall().stopAll();
        }
    }
    return 0;
}
