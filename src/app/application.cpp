#include "app/application.h"

#include "app/dialogservice.h"
#include "app/errors.h"

#include <exception>

namespace tafelton {

void showApplicationError(const QString& text)
{
    dialogs().error(QApplication::activeWindow(), kApplicationTitle, text);
}

bool runGuarded(const std::function<void()>& fn)
{
    try {
        fn();
        return true;
    } catch (const Error& e) {
        showApplicationError(e.message());
    } catch (const std::exception& e) {
        showApplicationError(QString::fromLocal8Bit(e.what()));
    }
    return false;
}

TafeltonApplication::TafeltonApplication(int& argc, char** argv) : QApplication(argc, argv)
{
    setApplicationName(QStringLiteral("tafelton"));
}

bool TafeltonApplication::notify(QObject* receiver, QEvent* event)
{
    bool handled = false;
    runGuarded([&] { handled = QApplication::notify(receiver, event); });
    return handled;
}

}  // namespace tafelton
