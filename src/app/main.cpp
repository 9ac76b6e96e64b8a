#include "app/application.h"
#include "documents/atomicfile.h"
#include "mainwindow/mainform.h"

#include <QByteArray>
#include <QStringList>

int main(int argc, char** argv)
{
    using namespace tafelton;

    // A save that meets the file-size limit reports it; it must not kill
    // the program, and the clips on air with it.
    ignoreFileSizeSignal();

    // Wayland ignores a window's wish to stay on top; through XWayland it is
    // kept. A platform the user chose is left alone.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && !qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "xcb");

    TafeltonApplication app(argc, argv);

    TMainForm form;
    form.createDialogs();

    bool exited = false;
    runGuarded([&] { exited = !form.FormShow(app.arguments().mid(1)); });
    if (exited) {
        // The start-up sequence could not go on: the window closes unseen.
        form.close();
        return 1;
    }
    form.show();
    return app.exec();
}
