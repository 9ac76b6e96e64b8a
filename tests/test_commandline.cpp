/*
 * Checks the command line at two levels: parseCommandLine is called directly and the fields of its
 * result are compared, and the built program is started as a child process and judged by its exit
 * code and its two output streams. The parse tests walk tables of cases and put a program path in
 * front of the arguments, since the parser takes the list with the program's name first. The
 * process tests go through runProgram, which needs the build to define TAFELTON_PROGRAM as the
 * executable's path. Results are returned by value, so the tests share no state and can run in any
 * order.
 */
#include "app/commandline.h"
#include "models/base/version.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <gtest/gtest.h>

using namespace tafelton;

namespace {

using Action = CommandLine::Action;

// Rows are filled by position, so the order of these fields must match the braces in the table; a
// new field fits at the end, with a default, without touching the existing rows.
struct Case {
    QStringList arguments;  // after the program's name
    Action action;
    QString cartFile;
    AudioOutputKind output;
    bool newInstance = false;
};

TEST(CommandLineParse, CartAndAudioOutput)
{
    // Rows for Help, Version, Error and ExportLog expect an empty cartFile, even where a cart was
    // given, as in "--help a.cart". The port rows sit just outside the range 1 to 65535, and "80x"
    // shows that trailing characters are refused.
    const Case cases[] = {
        {{}, Action::Run, {}, AudioOutputKind::Automatic},
        {{"show.cart"}, Action::Run, "show.cart", AudioOutputKind::Automatic},
        // Only the first file counts, as from a file manager's "open with".
        {{"a.cart", "b.cart"}, Action::Run, "a.cart", AudioOutputKind::Automatic},
        {{"--audio-output=null", "a.cart"}, Action::Run, "a.cart", AudioOutputKind::RealTimeNull},
        {{"--audio-output", "null"}, Action::Run, {}, AudioOutputKind::RealTimeNull},
        // A cart whose name looks like an option.
        {{"--", "-x.cart"}, Action::Run, "-x.cart", AudioOutputKind::Automatic},
        {{"--new-instance", "a.cart"}, Action::Run, "a.cart", AudioOutputKind::Automatic, true},
        {{"--help", "a.cart"}, Action::Help, {}, AudioOutputKind::Automatic},
        {{"-v"}, Action::Version, {}, AudioOutputKind::Automatic},
        {{"--bogus"}, Action::Error, {}, AudioOutputKind::Automatic},
        {{"--audio-output=alsa"}, Action::Error, {}, AudioOutputKind::Automatic},
        {{"--audio-output"}, Action::Error, {}, AudioOutputKind::Automatic},
        // Toolkit options are not taken: the platform has its variable.
        {{"-platform", "offscreen"}, Action::Error, {}, AudioOutputKind::Automatic},
        {{"--export-log", "2027-01-01", "2027-01-31", "-"}, Action::ExportLog, {}, AudioOutputKind::Automatic},
        {{"--export-log", "2027-01-01", "2027-01-31"}, Action::ExportLog, {}, AudioOutputKind::Automatic},
        {{"--export-log", "2027-01-01"}, Action::Error, {}, AudioOutputKind::Automatic},
        {{"--export-log", "a", "b", "c", "d"}, Action::Error, {}, AudioOutputKind::Automatic},
        {{"--web-remote=0"}, Action::Error, {}, AudioOutputKind::Automatic},
        {{"--web-remote=65536"}, Action::Error, {}, AudioOutputKind::Automatic},
        {{"--web-remote=80x"}, Action::Error, {}, AudioOutputKind::Automatic},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.join(QLatin1Char(' ')).toStdString());
        const CommandLine line = parseCommandLine(QStringList{QStringLiteral("/usr/bin/tafelton")} + c.arguments);
        EXPECT_EQ(line.action, c.action);
        EXPECT_EQ(line.cartFile, c.cartFile);
        EXPECT_EQ(line.audioOutput, c.output);
        EXPECT_EQ(line.newInstance, c.newInstance);
        // An error must also tell the user where to find help; for other actions the text is not
        // checked.
        if (c.action == Action::Error) {
            EXPECT_TRUE(line.text.contains(QStringLiteral("tafelton --help"))) << line.text.toStdString();
        }
    }
}

TEST(CommandLineParse, TheWebRemoteForOneRun)
{
    // Port 0 means that no port was named: a bare "--web-remote" gives on with 0. It cannot be
    // mistaken for a chosen port, because "--web-remote=0" is an error in the table above.
    const struct {
        QStringList arguments;
        bool on;
        int port;
        QString cart;
    } cases[] = {
        {{}, false, 0, {}},
        {{"--web-remote"}, true, 0, {}},
        {{"--web-remote=9090", "a.cart"}, true, 9090, "a.cart"},
        // After "--" it is a cart's name.
        {{"--", "--web-remote=9090"}, false, 0, "--web-remote=9090"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.join(QLatin1Char(' ')).toStdString());
        const CommandLine line = parseCommandLine(QStringList{QStringLiteral("/usr/bin/tafelton")} + c.arguments);
        EXPECT_EQ(line.action, Action::Run);
        EXPECT_EQ(line.webRemote, c.on);
        EXPECT_EQ(line.webRemotePort, c.port);
        EXPECT_EQ(line.cartFile, c.cart);
    }
}

// The program itself, started without a display and without a platform
// chosen: had it opened a window it would abort instead of answering.
struct ProgramRun {
    // Stays -1 when the program did not start or finish in time, so a check for a real exit code
    // fails as well.
    int exitCode = -1;
    QString out;
    QString err;
};

ProgramRun runProgram(const QStringList& arguments)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Only these three go; the rest of the inherited environment stays, as the program may need it
    // to start.
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        environment.remove(QString::fromLatin1(name));
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(TAFELTON_PROGRAM), arguments);
    ProgramRun run;
    if (!process.waitForFinished(10000)) {
        process.kill();
        // kill() does not wait, so this lets the child end before the QProcess is destroyed.
        process.waitForFinished();
        // ADD_FAILURE rather than FAIL, which returns without a value and so would not compile
        // here.
        ADD_FAILURE() << "no answer within 10 s to " << arguments.join(QLatin1Char(' ')).toStdString();
        return run;
    }
    // exitCode() means something only after a normal exit; a crash or abort becomes -2, which
    // matches no expected code.
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -2;
    run.out = QString::fromLocal8Bit(process.readAllStandardOutput());
    run.err = QString::fromLocal8Bit(process.readAllStandardError());
    return run;
}

TEST(CommandLineProgram, HelpAndVersionAnswerOnStandardOutput)
{
    const ProgramRun help = runProgram({QStringLiteral("--help")});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_TRUE(help.err.isEmpty()) << help.err.toStdString();
    for (const char* expected :
         {"Usage: tafelton [options] [cart]", "--audio-output", "--version", "--new-instance", "TAFELTON_AUDIO_OUTPUT"})
        EXPECT_TRUE(help.out.contains(QString::fromLatin1(expected))) << expected << "\n" << help.out.toStdString();

    const ProgramRun version = runProgram({QStringLiteral("--version")});
    EXPECT_EQ(version.exitCode, 0);
    // Compared whole: the title and one newline, with nothing before or after.
    EXPECT_EQ(version.out, kApplicationTitle + QLatin1Char('\n'));
    EXPECT_TRUE(version.err.isEmpty()) << version.err.toStdString();
}

TEST(CommandLineProgram, UnknownOptionIsAnErrorWithoutAWindow)
{
    const ProgramRun run = runProgram({QStringLiteral("--bogus"), QStringLiteral("show.cart")});
    EXPECT_EQ(run.exitCode, CommandLine::kUsageError);
    EXPECT_TRUE(run.out.isEmpty()) << run.out.toStdString();
    EXPECT_TRUE(run.err.contains(QStringLiteral("Unknown option 'bogus'"))) << run.err.toStdString();
}

// The export runs without a display and says why it did not: a bad day is
// a usage error (2), a log that cannot be read another failure (1).
TEST(CommandLineProgram, LogExportWithoutAWindow)
{
    // The day is well formed but does not exist, as February 2027 has 28 days. The end day is
    // valid, so the message has to name the first one.
    const ProgramRun day =
        runProgram({QStringLiteral("--export-log"), QStringLiteral("2027-02-30"), QStringLiteral("2027-03-01")});
    EXPECT_EQ(day.exitCode, CommandLine::kUsageError);
    EXPECT_TRUE(day.err.contains(QStringLiteral("2027-02-30"))) << day.err.toStdString();
    EXPECT_TRUE(day.out.isEmpty());
}

}  // namespace
