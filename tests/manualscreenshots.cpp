// Draws the window as the manual shows it, one picture per language:
//
//   manual_screenshots <program folder> <output folder> <id>...
//
// The program folder is the one holding lang/ (the build's bin/). Each
// language gets <output folder>/screenshot_<id>.png, a small show with slots
// in every state at the window's first size; screenshot_colours_<id>.png,
// the colour chooser; screenshot_options_<id>.png, the Options menu with the
// items for playing live; screenshot_live_<id>.png, the live control
// dialog; screenshot_loudness_<id>.png, a button's tool tip with even
// loudness on; and screenshot_endinsight_<id>.png, the top of the wall a moment
// later, with buttons showing their played part and two warning of their
// end; and screenshot_prelisten_<id>.png, the top left of the wall with a
// button pre-listened beside one on air; all drawn without a display.

#include "gui/base/application.h"
#include "gui/base/qtdialogs.h"
#include "gui/mainwindow/wallwindow.h"
#include "gui/widgets/slotbutton.h"
#include "models/base/dialogservice.h"

#include <QAction>
#include <QApplication>
#include <QDataStream>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolTip>
#include <cmath>
#include <cstdio>

using namespace tafelton;

namespace {

// Silence of the given length as an 8 kHz, 8-bit mono WAV file: small, and
// every decoder reads it.
bool writeSilence(const QString& path, int seconds)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    const quint32 rate = 8000;
    const quint32 bytes = rate * static_cast<quint32>(seconds);
    QDataStream out(&file);
    out.setByteOrder(QDataStream::LittleEndian);
    out.writeRawData("RIFF", 4);
    out << quint32(36 + bytes);
    out.writeRawData("WAVEfmt ", 8);
    out << quint32(16) << quint16(1) << quint16(1) << rate << rate << quint16(1) << quint16(8);
    out.writeRawData("data", 4);
    out << bytes;
    const QByteArray silence(static_cast<qsizetype>(bytes), char(0x80));
    out.writeRawData(silence.constData(), static_cast<int>(silence.size()));
    return out.status() == QDataStream::Ok;
}

// A second of a 1 kHz tone at -20 dBFS, stereo, 44.1 kHz 16 bits, repeated
// for the given length: something with a loudness to measure.
bool writeTone(const QString& path, int seconds)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    const quint32 rate = 44100;
    const quint32 bytes = rate * 4 * static_cast<quint32>(seconds);
    QDataStream out(&file);
    out.setByteOrder(QDataStream::LittleEndian);
    out.writeRawData("RIFF", 4);
    out << quint32(36 + bytes);
    out.writeRawData("WAVEfmt ", 8);
    out << quint32(16) << quint16(1) << quint16(2) << rate << rate * 4 << quint16(4) << quint16(16);
    out.writeRawData("data", 4);
    out << bytes;
    for (quint32 n = 0; n < rate * static_cast<quint32>(seconds); ++n) {
        const auto sample = static_cast<qint16>(std::lround(3277.0 * std::sin(2.0 * M_PI * 1000.0 * n / rate)));
        out << sample << sample;
    }
    return out.status() == QDataStream::Ok;
}

// The window with slot's tool tip drawn over it, cut to the button and the
// tip; null when the tip did not show.
QPixmap withToolTip(QWidget& window, QWidget& button)
{
    QToolTip::showText(button.mapToGlobal(button.rect().center()), button.toolTip(), &button);
    QCoreApplication::processEvents();
    QWidget* tip = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->inherits("QTipLabel") && w->isVisible())
            tip = w;
    if (!tip)
        return {};
    QPixmap picture = window.grab();
    const QPoint tipAt = window.mapFromGlobal(tip->mapToGlobal(QPoint(0, 0)));
    {
        QPainter painter(&picture);
        painter.drawPixmap(tipAt, tip->grab());
    }
    const QRect buttonRect(button.mapTo(&window, QPoint(0, 0)), button.size());
    const QRect shown = buttonRect.united(QRect(tipAt, tip->size())).adjusted(-8, -8, 8, 8).intersected(picture.rect());
    QToolTip::hideText();
    return picture.copy(shown);
}

// A morning show: idents, beds, effects; slot and length of each clip.
struct Clip {
    int slot;
    int seconds;
};
const Clip kClips[] = {{1, 4},  {2, 9},  {3, 6},  {4, 125}, {5, 64}, {6, 3},   {11, 7},
                       {12, 5}, {13, 4}, {14, 8}, {21, 5},  {22, 5}, {23, 32}, {24, 41}};

// The clips' names in each language, in the order of kClips.
QStringList clipNames(const QString& id)
{
    if (id == QLatin1String("de"))
        return {"Station-ID",     "Morgenjingle",    "Nachrichten-Intro", "Nachrichtenbett",
                "Wetterbett",     "Verkehrsjingle",  "Applaus",           "Lachen",
                "Trommelwirbel",  "Telefonklingeln", "Werbung rein",      "Werbung raus",
                "Sendungsopener", "Sendungsende"};
    if (id == QLatin1String("fr"))
        return {"Indicatif",      "Jingle du matin",  "Intro infos", "Fond infos", "Fond météo",
                "Virgule trafic", "Applaudissements", "Rires",       "Roulement",  "Sonnerie",
                "Entrée pub",     "Sortie pub",       "Ouverture",   "Clôture"};
    if (id == QLatin1String("es"))
        return {"Indicativo",       "Jingle mañana",   "Intro noticias", "Fondo noticias", "Fondo tiempo",
                "Ráfaga tráfico",   "Aplausos",        "Risas",          "Redoble",        "Teléfono",
                "Entrada anuncios", "Salida anuncios", "Apertura",       "Cierre"};
    if (id == QLatin1String("nl"))
        return {"Stationsjingle", "Ochtendjingle", "Nieuwsintro", "Nieuwsbed",    "Weerbed",
                "Verkeersjingle", "Applaus",       "Gelach",      "Tromgeroffel", "Telefoon",
                "Reclame in",     "Reclame uit",   "Showopener",  "Showafsluiter"};
    return {"Station ID",    "Morning jingle", "News intro",  "News bed",   "Weather bed",
            "Traffic sting", "Applause",       "Laughter",    "Drum roll",  "Phone ring",
            "Ad break in",   "Ad break out",   "Show opener", "Show closer"};
}

// Stands in for the dialogs: a form that is shown is drawn into a file and
// closed as if cancelled; nothing else is asked.
class DialogGrabber final : public DialogService {
public:
    QString path;
    void error(QWidget*, const QString&, const QString& text) override
    {
        std::fprintf(stderr, "%s\n", qPrintable(text));
    }
    void information(QWidget*, const QString& text) override { std::fprintf(stderr, "%s\n", qPrintable(text)); }
    bool confirm(QWidget*, const QString&) override { return true; }
    QString openFile(QWidget*, const FileDialogRequest&) override { return {}; }
    QString saveFile(QWidget*, const FileDialogRequest&) override { return {}; }
    std::optional<FontChoice> chooseFont(QWidget*, const FontChoice&) override { return std::nullopt; }
    std::optional<StoredColor> chooseColor(QWidget*, StoredColor, const QString&) override { return std::nullopt; }
    int exec(QDialog* dialog) override
    {
        dialog->show();
        QCoreApplication::processEvents();
        if (!dialog->grab().save(path))
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        dialog->hide();
        return QDialog::Rejected;
    }
};

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    TafeltonApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 4) {
        std::fprintf(stderr, "usage: manual_screenshots <program folder> <output folder> <id>...\n");
        return 2;
    }
    QTemporaryDir work;
    DialogGrabber grabber;
    setDialogService(&grabber);
    for (const QString& id : args.mid(3)) {
        const QString audio = work.filePath(id);
        QDir().mkpath(audio);
        const QStringList names = clipNames(id);
        QStringList paths;
        for (std::size_t i = 0; i < std::size(kClips); ++i) {
            paths << audio + QLatin1Char('/') + names[static_cast<qsizetype>(i)] + QStringLiteral(".wav");
            if (!writeSilence(paths.back(), kClips[i].seconds)) {
                std::fprintf(stderr, "cannot write the clips in %s\n", qPrintable(audio));
                return 1;
            }
        }

        QTemporaryDir config;
        // The as-run log of the pictures is not the user's.
        qputenv("XDG_DATA_HOME", QFile::encodeName(config.path()));
        {
            SettingsStore store(config.path());
            if (store.openKey(kSettingsKey, true)) {
                store.writeString(QStringLiteral("sprachid"), id);
                store.closeKey();
            }
        }
        WallWindow wallWindow(AudioOutputKind::Driven, config.path());
        wallWindow.setProgramFolder(args[1]);
        // No favourites, and the user's own stay out of it.
        QFile(config.filePath(QStringLiteral("fav.sav"))).open(QIODevice::WriteOnly);
        wallWindow.favourites().setFavouritesFolder(config.path());
        wallWindow.createDialogs();
        if (!wallWindow.runStartup())
            return 1;
        CartWall& wall = wallWindow.wall();
        for (std::size_t i = 0; i < std::size(kClips); ++i)
            wall.assignFile(kClips[i].slot, paths[static_cast<qsizetype>(i)]);
        wall.setSlotLoop(4, true);
        wallWindow.pressSlot(1);  // played
        wallWindow.pressSlot(1);
        wallWindow.pressSlot(11);
        wallWindow.pressSlot(11);
        wallWindow.pressSlot(4);  // playing, 23 s in
        wallWindow.pressSlot(23);
        wallWindow.engine().render(44100LL * 23);
        wall.countdownTick();
        wallWindow.document().markModified();
        wallWindow.show();
        wallWindow.resize(708, 578 - (wallWindow.frameGeometry().height() - wallWindow.height()));
        QCoreApplication::processEvents();
        const QString out = args[2] + QStringLiteral("/screenshot_") + id + QStringLiteral(".png");
        if (!wallWindow.grab().save(out)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(out));
            return 1;
        }
        std::printf("%s\n", qPrintable(out));
        // The end in sight: a short clip and a long one start, and a
        // second later the news intro (9 s left before) and the laughter
        // flash while the others show how far they are.
        wallWindow.pressSlot(12);
        wallWindow.pressSlot(24);
        wallWindow.engine().render(44100LL * 11 / 10);
        wall.countdownTick();
        {
            // Long enough for the buttons' refresh to come round; the
            // driven output stands still meanwhile.
            QEventLoop refresh;
            QTimer::singleShot(150, &refresh, &QEventLoop::quit);
            refresh.exec();
        }
        {
            const QWidget* first = wallWindow.slotButton(1);
            const QWidget* last = wallWindow.slotButton(24);
            const QRect block(first->mapTo(&wallWindow, QPoint(-4, -4)),
                              last->mapTo(&wallWindow, QPoint(last->width() + 3, last->height() + 3)));
            const QString endPicture =
                args[2] + QStringLiteral("/screenshot_endinsight_") + id + QStringLiteral(".png");
            if (!wallWindow.grab(block).save(endPicture)) {
                std::fprintf(stderr, "cannot write %s\n", qPrintable(endPicture));
                return 1;
            }
            std::printf("%s\n", qPrintable(endPicture));
        }
        grabber.path = args[2] + QStringLiteral("/screenshot_colours_") + id + QStringLiteral(".png");
        wallWindow.chooseButtonColours();
        std::printf("%s\n", qPrintable(grabber.path));

        // The Options menu as it looks on air: Fade out on stop ticked.
        if (auto* fadeOnStop = wallWindow.findChild<QAction*>(QStringLiteral("FadeOnStopItem")))
            fadeOnStop->trigger();
        if (auto* options = wallWindow.findChild<QMenu*>(QStringLiteral("OptionsMenu"))) {
            options->popup(wallWindow.mapToGlobal(QPoint(60, 0)));
            QCoreApplication::processEvents();
            const QString menuPicture = args[2] + QStringLiteral("/screenshot_options_") + id + QStringLiteral(".png");
            if (!options->grab().save(menuPicture)) {
                std::fprintf(stderr, "cannot write %s\n", qPrintable(menuPicture));
                return 1;
            }
            options->hide();
            std::printf("%s\n", qPrintable(menuPicture));
        }
        grabber.path = args[2] + QStringLiteral("/screenshot_live_") + id + QStringLiteral(".png");
        if (auto* liveControl = wallWindow.findChild<QAction*>(QStringLiteral("LiveControlItem"))) {
            liveControl->trigger();
            std::printf("%s\n", qPrintable(grabber.path));
        }
        // The tool bar with talk-over latched on, for its chapter.
        auto* talkOver = wallWindow.findChild<QAction*>(QStringLiteral("TalkOverButton"));
        auto* toolBar = wallWindow.findChild<QWidget*>(QStringLiteral("ToolBar"));
        if (talkOver && toolBar) {
            talkOver->trigger();
            QCoreApplication::processEvents();
            const QString stripPicture =
                args[2] + QStringLiteral("/screenshot_talkover_") + id + QStringLiteral(".png");
            if (!toolBar->grab().save(stripPicture)) {
                std::fprintf(stderr, "cannot write %s\n", qPrintable(stripPicture));
                return 1;
            }
            std::printf("%s\n", qPrintable(stripPicture));
            talkOver->trigger();
        }
        // Pre-listen: chosen only now, so that the pictures above show the
        // window as it first starts. The weather bed is heard on the
        // pre-listen output 10 s in, while the news bed plays on air.
        wallWindow.preListenOutput().choose(std::string(), LatencyPreset::Normal);
        if (wallWindow.preListen().toggle(5)) {
            wallWindow.preListenOutput().engine()->render(44100LL * 10);
            wallWindow.preListen().countdownTick();
            QCoreApplication::processEvents();
            const QString cue = args[2] + QStringLiteral("/screenshot_prelisten_") + id + QStringLiteral(".png");
            const int right = wallWindow.slotButton(11)->geometry().right() + 8;
            const int bottom =
                wallWindow.slotButton(6)->mapTo(&wallWindow, QPoint(0, 0)).y() + wallWindow.slotButton(6)->height() + 6;
            if (!wallWindow.grab(QRect(0, 0, right, bottom)).save(cue)) {
                std::fprintf(stderr, "cannot write %s\n", qPrintable(cue));
                return 1;
            }
            std::printf("%s\n", qPrintable(cue));
            wallWindow.preListen().stop();
        }
        // The as-run log window on the plays above.
        if (auto* asRunLog = wallWindow.findChild<QAction*>(QStringLiteral("AsRunLogItem"))) {
            wallWindow.pressSlot(23);
            wallWindow.asRunLog().waitUntilWritten(5000);
            asRunLog->trigger();
            if (auto* window = wallWindow.findChild<QDialog*>(QStringLiteral("AsRunLogWindow"))) {
                window->resize(900, 300);
                QCoreApplication::processEvents();
                const QString logPicture =
                    args[2] + QStringLiteral("/screenshot_asrunlog_") + id + QStringLiteral(".png");
                if (!window->grab().save(logPicture)) {
                    std::fprintf(stderr, "cannot write %s\n", qPrintable(logPicture));
                    return 1;
                }
                window->hide();
                std::printf("%s\n", qPrintable(logPicture));
            }
        }
        wall.stopAll();

        // Even loudness on, and a tone measured on slot 2 (its caption as before).
        if (auto* evenLoudness = wallWindow.findChild<QAction*>(QStringLiteral("EvenLoudnessItem")))
            evenLoudness->trigger();
        QDir().mkpath(audio + QStringLiteral("/tone"));
        const QString tone = audio + QStringLiteral("/tone/") + names[1] + QStringLiteral(".wav");
        if (!writeTone(tone, kClips[1].seconds) || !wall.assignFile(kClips[1].slot, tone)) {
            std::fprintf(stderr, "cannot assign %s\n", qPrintable(tone));
            return 1;
        }
        QElapsedTimer measuring;
        measuring.start();
        // Until the button has heard of the figures, not only the wall.
        const QString stillMeasuring = wallWindow.languageLines()[LanguageLine::LoudnessMeasuring];
        while (wallWindow.slotButton(kClips[1].slot)->toolTip() == stillMeasuring && measuring.elapsed() < 20000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        const QPixmap tipPicture = withToolTip(wallWindow, *wallWindow.slotButton(kClips[1].slot));
        const QString loudnessPicture = args[2] + QStringLiteral("/screenshot_loudness_") + id + QStringLiteral(".png");
        if (tipPicture.isNull() || !tipPicture.save(loudnessPicture)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(loudnessPicture));
            return 1;
        }
        std::printf("%s\n", qPrintable(loudnessPicture));
        wallWindow.hide();
    }
    return 0;
}
