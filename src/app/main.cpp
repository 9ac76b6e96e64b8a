#include "app/application.h"
#include "mainwindow/mainform.h"

#include <QByteArray>
#include <QStringList>

int main(int argc, char** argv)
{
    using namespace tafelton;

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
