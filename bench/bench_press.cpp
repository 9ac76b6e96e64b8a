// Press to first frame: the whole path a user triggers with a click on a
// ready slot (open, start, first frame mixed), through the window's handler.
// Prints a table; takes an optional folder of audio files, else makes its own.

#include "gui/base/application.h"
#include "gui/mainwindow/wallwindow.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

using namespace tafelton;
using Clock = std::chrono::steady_clock;

namespace {

bool makeClip(const QString& folder, const QString& name, const QStringList& codecArgs)
{
    QStringList args = {
        QStringLiteral("-hide_banner"), QStringLiteral("-loglevel"),
        QStringLiteral("error"),        QStringLiteral("-y"),
        QStringLiteral("-f"),           QStringLiteral("lavfi"),
        QStringLiteral("-i"),           QStringLiteral("sine=frequency=440:sample_rate=44100:duration=30"),
        QStringLiteral("-ac"),          QStringLiteral("2")};
    args << codecArgs << folder + QLatin1Char('/') + name;
    return QProcess::execute(QStringLiteral("ffmpeg"), args) == 0;
}

double percentile(std::vector<double> v, double p)
{
    std::sort(v.begin(), v.end());
    const auto i = static_cast<std::size_t>(p * static_cast<double>(v.size() - 1) + 0.5);
    return v[i];
}

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    TafeltonApplication app(argc, argv);
    QTemporaryDir temp;
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : temp.path();
    if (argc <= 1) {
        if (!makeClip(folder, QStringLiteral("clip.wav"), {})
            || !makeClip(folder, QStringLiteral("clip.mp3"), {QStringLiteral("-b:a"), QStringLiteral("192k")})) {
            std::fprintf(stderr, "ffmpeg could not make the test clips\n");
            return 1;
        }
    }

    WallWindow form(AudioOutputKind::Driven, temp.path() + QStringLiteral("/config"));
    constexpr int kPresses = 200;
    constexpr std::int64_t kBlock = 256;  // one device period
    std::vector<float> out(static_cast<std::size_t>(kBlock) * 2);

    std::printf("%-10s %8s %10s %10s\n", "file", "presses", "median ms", "p99 ms");
    for (const char* name : {"clip.wav", "clip.mp3"}) {
        const QString path = folder + QLatin1Char('/') + QString::fromLatin1(name);
        if (!form.wall().assignFile(1, path)) {
            std::fprintf(stderr, "cannot open %s\n", qPrintable(path));
            return 1;
        }
        // A ready slot is a prepared one once the background has done with it.
        while (form.engine().preparedCount() < 1)
            QThread::msleep(1);
        std::vector<double> ms;
        for (int i = 0; i < kPresses + 5; ++i) {
            const auto start = Clock::now();
            form.pressSlot(1);  // open and start
            bool sounded = false;
            while (!sounded) {
                form.engine().render(kBlock, out.data());
                sounded = std::any_of(out.begin(), out.end(), [](float s) { return s != 0.0f; });
            }
            const auto end = Clock::now();
            form.pressSlot(1);  // stop
            if (i >= 5)         // the first presses warm the page cache and the code
                ms.push_back(std::chrono::duration<double, std::milli>(end - start).count());
        }
        std::printf("%-10s %8d %10.3f %10.3f\n", name, kPresses, percentile(ms, 0.5), percentile(ms, 0.99));
    }
    return 0;
}
