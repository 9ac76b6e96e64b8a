/*
 * Turns the program's arguments into a CommandLine without printing anything or ending the
 * program; the caller acts on the action and text it gets back. A first pass takes out and checks
 * --web-remote=PORT, QCommandLineParser reads what is left, and the options are then looked at in
 * a fixed order in which help, version, a wrong audio output and the log export each return early.
 * Getting past all of them leaves the action at Run, with the cart and the new-instance choice
 * filled in last.
 */
#include "app/commandline.h"

#include "models/base/version.h"

#include <QCommandLineParser>
#include <QFileInfo>

namespace tafelton {

namespace {

// The one value --audio-output takes, compared exactly, so "NULL" is refused.
const QString kNullOutput = QStringLiteral("null");

// Every variable the program reads itself; the toolkit's own (QT_*, the
// locale) work as for any Qt program.
QString environmentHelp()
{
    return QStringLiteral("\nEnvironment:\n"
                          "  TAFELTON_AUDIO_OUTPUT=null  Play into a silent output that keeps time,\n"
                          "                              as --audio-output=null does.\n"
                          "  LC_ALL, LC_MESSAGES, LANG   The system language, for the first start.\n"
                          "  XDG_CONFIG_HOME             Where the settings are kept (default ~/.config).\n"
                          "  XDG_DATA_HOME               Where the favourites and the as-run log are kept\n"
                          "                              (default ~/.local/share).\n"
                          "  XDG_RUNTIME_DIR, DISPLAY,   Where a later start finds the wall that runs in\n"
                          "  WAYLAND_DISPLAY             this desktop session.\n"
                          "  QT_QPA_PLATFORM             The display system; xcb is used when a\n"
                          "                              DISPLAY is set and this is not.\n");
}

}  // namespace

CommandLine parseCommandLine(const QStringList& arguments)
{
    // "/usr/bin/tafelton" gives "tafelton"; an empty list has no first element to read, so the
    // fixed name stands in.
    const QString program = arguments.isEmpty() ? kExecutableName : QFileInfo(arguments.first()).fileName();

    QCommandLineParser parser;
    parser.setApplicationDescription(kApplicationTitle + QStringLiteral(" - a cart wall for radio studios."));
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("Show this help and exit."));
    const QCommandLineOption version({QStringLiteral("v"), QStringLiteral("version")},
                                     QStringLiteral("Show the program's version and exit."));
    // The last argument names a value, which makes the option require one: a bare --audio-output
    // at the end of the line fails in parse(). The options without such a name are plain switches.
    const QCommandLineOption audioOutput(
        QStringLiteral("audio-output"),
        QStringLiteral("null: play into a silent output that keeps time instead of the sound card "
                       "(for demonstrations and tests; nothing is heard)."),
        QStringLiteral("output"));
    const QCommandLineOption newInstance(
        QStringLiteral("new-instance"),
        QStringLiteral("Start a wall of its own even when one runs in this desktop session. Without it, "
                       "a start while a wall runs hands the cart to that wall (as File > Open does), "
                       "brings it to the front and ends; --audio-output and the environment stay "
                       "with the start."));
    const QCommandLineOption exportLog(
        QStringLiteral("export-log"),
        QStringLiteral("Write the as-run log of the days FROM to TO (both YYYY-MM-DD, both included) as CSV "
                       "to FILE, or to standard output when FILE is - or left out, and exit without a window: "
                       "tafelton --export-log FROM TO [FILE]."));
    // Its value is optional, which the parser cannot say: --web-remote=PORT
    // is taken out before it reads the rest.
    const QCommandLineOption webRemote(
        QStringLiteral("web-remote"),
        QStringLiteral("Turn the web remote on for this run, on this computer only (127.0.0.1 and ::1), "
                       "on the stored port (8080 unless chosen) or on the one given as --web-remote=PORT. "
                       "Nothing is stored."));
    // The help text lists the options in the order they are added here.
    parser.addOption(help);
    parser.addOption(exportLog);
    parser.addOption(version);
    parser.addOption(audioOutput);
    parser.addOption(newInstance);
    parser.addOption(webRemote);
    parser.addPositionalArgument(QStringLiteral("cart"), QStringLiteral("A cart file (.cart) to open at start."),
                                 QStringLiteral("[cart]"));

    CommandLine result;
    // Fills the shared result and returns a copy, so a caller can write "return fail(...)". Fields
    // set earlier, such as webRemote, keep their values; only action and text count then.
    auto fail = [&](const QString& reason) {
        result.action = CommandLine::Action::Error;
        result.text = program + QStringLiteral(": ") + reason + QLatin1Char('\n') + QStringLiteral("Try '") + program
            + QStringLiteral(" --help' for more information.\n");
        return result;
    };

    QStringList rest;
    // Turns false at "--", after which "--web-remote=80" is an ordinary name. The "--" itself
    // still goes into rest, so that the parser stops reading options at the same place.
    bool options = true;
    for (const QString& argument : arguments) {
        if (argument == QStringLiteral("--"))
            options = false;
        static const QString kWebRemotePort = QStringLiteral("--web-remote=");
        if (options && argument.startsWith(kWebRemotePort)) {
            bool number = false;
            const int port = argument.mid(kWebRemotePort.size()).toInt(&number);
            // Zero is refused also because webRemotePort 0 means that no port was given. An empty
            // value ("--web-remote=") and "80x" fail in toInt(). When the option is repeated, the
            // last port wins.
            if (!number || port < 1 || port > 65535)
                return fail(QStringLiteral("the web remote's port must be a number from 1 to 65535, not '%1'.")
                                .arg(argument.mid(kWebRemotePort.size())));
            result.webRemote = true;
            result.webRemotePort = port;
            continue;
        }
        rest << argument;
    }
    // parse() only reports a failure, where process() would print the message and exit by itself.
    // It skips the first entry of rest as the program's name. A bad option or port is an error
    // even beside --help, as both are checked first.
    if (!parser.parse(rest))
        return fail(parser.errorText());
    // Only the bare --web-remote arrives here. The port is left alone, so "--web-remote=9000
    // --web-remote" keeps 9000.
    if (parser.isSet(webRemote))
        result.webRemote = true;
    // Tested before the other options' values, so "--help --audio-output=foo" shows the help
    // instead of an error.
    if (parser.isSet(help)) {
        result.action = CommandLine::Action::Help;
        // Without an application object the parser cannot name the program.
        result.text = parser.helpText().replace(QStringLiteral("<executable_name>"), program) + environmentHelp();
        return result;
    }
    if (parser.isSet(version)) {
        result.action = CommandLine::Action::Version;
        result.text = kApplicationTitle + QLatin1Char('\n');
        return result;
    }
    if (parser.isSet(audioOutput)) {
        const QString value = parser.value(audioOutput);
        if (value != kNullOutput)
            return fail(QStringLiteral("unknown audio output '%1' (the one choice is 'null').").arg(value));
        result.audioOutput = AudioOutputKind::RealTimeNull;
    }
    if (parser.isSet(exportLog)) {
        // --export-log takes no value of its own: FROM, TO and FILE are the positional arguments,
        // which otherwise name the cart. Returning from this branch keeps FROM from being taken
        // for a cart file.
        const QStringList days = parser.positionalArguments();
        if (days.size() < 2 || days.size() > 3)
            return fail(QStringLiteral("--export-log takes FROM TO [FILE]."));
        result.action = CommandLine::Action::ExportLog;
        result.exportFrom = days[0];
        result.exportTo = days[1];
        // value() gives an empty string when FILE was left out, where days[2] would read past the
        // end.
        result.exportFile = days.value(2);
        return result;
    }
    result.newInstance = parser.isSet(newInstance);
    result.cartFile = parser.positionalArguments().value(0);
    return result;
}

}  // namespace tafelton
