#pragma once

#include "audio/common/audiotypes.h"

#include <QString>
#include <QStringList>

namespace tafelton {

// What the command line asks for. Read before the application object
// exists, so that --help, --version and a mistyped option are answered on
// the terminal without a display and without a window.
struct CommandLine {
    enum class Action {
        Run,        // open the window
        Help,       // print text to standard output, exit 0
        Version,    // print text to standard output, exit 0
        Error,      // print text to standard error, exit kUsageError
        ExportLog,  // write the as-run log of a range of days as CSV, no window
    };
    static constexpr int kUsageError = 2;

    Action action = Action::Run;
    // The cart to open at start, exactly as given; empty when none. Further
    // file names are ignored.
    QString cartFile;
    AudioOutputKind audioOutput = AudioOutputKind::Automatic;
    // A wall of its own even when one runs in this desktop session; without
    // it the cart goes to the wall that runs (models/documents/wallhandover.h).
    bool newInstance = false;
    // --web-remote[=PORT]: the web remote on for this run, on this computer
    // only; the port when one was given (else the stored one).
    bool webRemote = false;
    int webRemotePort = 0;
    // The help or version text, or the error with a hint to --help.
    QString text;
    // ExportLog: the first and last day (YYYY-MM-DD, checked when run) and
    // the file, empty or "-" for standard output.
    QString exportFrom;
    QString exportTo;
    QString exportFile;
};

// arguments: as the program received them, the program's own path first.
CommandLine parseCommandLine(const QStringList& arguments);

}  // namespace tafelton
