#include "app/application.h"
#include "app/commandline.h"
#include "app/version.h"
#include "app/wallhandover.h"
#include "documents/atomicfile.h"
#include "mainwindow/icons.h"
#include "mainwindow/mainform.h"
#include "mainwindow/wallrequests.h"

#include <QByteArray>
#include <QFileInfo>
#include <QStringList>
#include <cstdio>
#include <memory>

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

    // One wall per desktop session: with one running, the cart goes to it
    // (only the cart: this start's output choice and environment stay here).
    std::unique_ptr<WallServer> wallServer;
    if (!command.newInstance) {
        const QString cart = command.cartFile.isEmpty() ? QString() : QFileInfo(command.cartFile).absoluteFilePath();
        WallClaim claim = claimWall(wallServerName(), WallRequest{cart});
        if (claim.outcome == WallClaim::Outcome::HandedOver)
            return 0;
        if (!claim.note.isEmpty())
            std::fputs((QStringLiteral("%1: ").arg(kExecutableName) + claim.note + u'\n').toLocal8Bit().constData(),
                       stderr);
        wallServer = std::move(claim.server);
    }

    app.setWindowIcon(applicationIcon());
    TMainForm form(command.audioOutput);
    form.createDialogs();
    WallRequests wallRequests(form, form.document());
    if (wallServer)
        QObject::connect(wallServer.get(), &WallServer::requested, &wallRequests, &WallRequests::take);

    bool exited = false;
    runGuarded([&] { exited = !form.FormShow(QStringList{command.cartFile}); });
    if (exited) {
        // The start-up sequence could not go on: the window closes unseen.
        form.close();
        return 1;
    }
    form.show();
    wallRequests.start();
    return app.exec();
}
