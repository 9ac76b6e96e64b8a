#include "app/application.h"
#include "app/commandline.h"
#include "documents/atomicfile.h"
#include "mainwindow/icons.h"
#include "mainwindow/mainform.h"

#include <QByteArray>
#include <QStringList>
#include <cstdio>

int main(int argc, char** argv)
{
    using namespace tafelton;

    // Read before the application object exists: --help, --version and a
    // mistyped option are answered on the terminal, with or without a display.
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    const CommandLine command = parseCommandLine(arguments);
    switch (command.action) {
    case CommandLine::Action::Run:
        break;
    case CommandLine::Action::Help:
    case CommandLine::Action::Version:
        std::fputs(command.text.toLocal8Bit().constData(), stdout);
        return 0;
    case CommandLine::Action::Error:
        std::fputs(command.text.toLocal8Bit().constData(), stderr);
        return CommandLine::kUsageError;
    }

    // A save that meets the file-size limit reports it; it must not kill
    // the program, and the clips on air with it.
    ignoreFileSizeSignal();

    // Wayland ignores a window's wish to stay on top; through XWayland it is
    // kept. A platform the user chose is left alone.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && !qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "xcb");

    TafeltonApplication app(argc, argv);
    app.setWindowIcon(applicationIcon());

    TMainForm form(command.audioOutput);
    form.createDialogs();

    bool exited = false;
    runGuarded([&] { exited = !form.FormShow(QStringList{command.cartFile}); });
    if (exited) {
        // The start-up sequence could not go on: the window closes unseen.
        form.close();
        return 1;
    }
    form.show();
    return app.exec();
}
