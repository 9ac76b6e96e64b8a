#include "app/commandline.h"
#include "app/leftovers.h"
#include "audio/common/realtimegrant.h"
#include "audio/common/threadtuning.h"
#include "gui/base/application.h"
#include "gui/mainwindow/wallrequests.h"
#include "gui/mainwindow/wallwindow.h"
#include "gui/widgets/icons.h"
#include "models/asrun/asrunexport.h"
#include "models/asrun/asrunlog.h"
#include "models/base/version.h"
#include "models/documents/wallhandover.h"
#include "models/files/atomicfile.h"
#include "models/settings/settingsstore.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QStringList>
#include <cstdio>
#include <memory>
#include <unistd.h>

namespace {

// Says on the terminal what start-up cleaned away.
void reportRemoved(const QStringList& removed)
{
    for (const QString& path : removed)
        std::fputs(QStringLiteral("%1: removed %2, left by a save that was cut off\n")
                       .arg(tafelton::kExecutableName, path)
                       .toLocal8Bit()
                       .constData(),
                   stderr);
}

}  // namespace

int main(int argc, char** argv)
{
    using namespace tafelton;
    // What was last changed before this moment cannot be a save of this
    // process's.
    const QDateTime started = QDateTime::currentDateTime();

    // Read before the application object exists: --help, --version and a
    // mistyped option are answered on the terminal, with or without a display.
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    const CommandLine command = parseCommandLine(arguments);
    switch (command.action) {
    case CommandLine::Action::Run: break;
    case CommandLine::Action::Help:
    case CommandLine::Action::Version: std::fputs(command.text.toLocal8Bit().constData(), stdout); return 0;
    case CommandLine::Action::Error:
        std::fputs(command.text.toLocal8Bit().constData(), stderr);
        return CommandLine::kUsageError;
    case CommandLine::Action::ExportLog: {
        // No window and no display: a script on a server can run it.
        QCoreApplication core(argc, argv);
        QByteArray csv;
        QString error;
        const int code =
            exportLog(AsRunLog::defaultPath(), {command.exportFrom, command.exportTo, command.exportFile}, csv, error);
        if (!error.isEmpty())
            std::fputs((kExecutableName + QStringLiteral(": ") + error + QLatin1Char('\n')).toLocal8Bit().constData(),
                       stderr);
        if (code == 0 && !csv.isEmpty())
            std::fwrite(csv.constData(), 1, static_cast<std::size_t>(csv.size()), stdout);
        return code;
    }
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
    // A running wall is never replaced: one that does not answer in time is
    // reported, and this start ends without a window.
    std::unique_ptr<WallLock> wallLock;  // held until the program ends
    std::unique_ptr<WallServer> wallServer;
    if (!command.newInstance) {
        const QString cart = command.cartFile.isEmpty() ? QString() : QFileInfo(command.cartFile).absoluteFilePath();
        WallClaim claim = claimWall(wallServerName(), WallRequest{cart});
        if (claim.outcome == WallClaim::Outcome::HandedOver)
            return 0;
        if (!claim.note.isEmpty())
            std::fputs((QStringLiteral("%1: ").arg(kExecutableName) + claim.note + u'\n').toLocal8Bit().constData(),
                       stderr);
        if (claim.outcome == WallClaim::Outcome::WallDoesNotAnswer)
            return 1;
        wallLock = std::move(claim.lock);
        wallServer = std::move(claim.server);
    }

    app.setWindowIcon(applicationIcon());
    // Presses arrive on this thread: on a busy machine it must not wait its
    // turn behind every process of the session. Asked in the background.
    if (realtimeOutputWanted())
        requestHighPriority(kPressThreadNice);
    WallWindow window(command.audioOutput);
    // Only the one wall that holds the lock can know that no save of another
    // is under way; the settings' leftovers go before the settings are read.
    const LeftoverOwner owner{unsigned(::getuid()), started, QCoreApplication::applicationPid()};
    const QString settingsFile = window.settings().keyFile(kSettingsKey);
    if (wallLock)
        reportRemoved(removeLeftovers(
            {{}, {settingsFile, window.favourites().filePath()}, {settingsFile + QStringLiteral(".lock")}}, owner));
    if (command.webRemote)
        window.webRemote().enableForThisRun(command.webRemotePort ? std::optional<int>(command.webRemotePort)
                                                                  : std::nullopt);
    window.createDialogs();
    WallRequests wallRequests(window, window.document(), window.languageLines());
    if (wallServer)
        QObject::connect(wallServer.get(), &WallServer::requested, &wallRequests, &WallRequests::take);

    bool exited = false;
    runGuarded([&] { exited = !window.runStartup(QStringList{command.cartFile}); });
    if (exited) {
        // The start-up sequence could not go on: the window closes unseen.
        window.close();
        return 1;
    }
    if (wallLock) {
        LeftoverPlaces carts;
        for (const auto& favourite : window.favourites().entries())
            carts.cartFolders << QFileInfo(favourite.filePath).absolutePath();
        if (!window.document().currentCartFile().isEmpty())
            carts.cartFolders << QFileInfo(window.document().currentCartFile()).absolutePath();
        reportRemoved(removeLeftovers(carts, owner));
    }
    window.show();
    wallRequests.start();
    return app.exec();
}
