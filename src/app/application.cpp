#include "app/application.h"

#include "app/dialogservice.h"
#include "app/errors.h"
#include "app/version.h"

#include <QKeyEvent>
#include <QWidget>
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

namespace {

bool typesCharacter(Qt::KeyboardModifiers modifiers)
{
    // Ctrl, Alt and Meta (Super) chords are commands, yet X11 still hands
    // them a text ("1" for Ctrl+1): a slot fired by one puts a clip on air
    // by accident. Shift and AltGr (reported as the group switch) pick the
    // character itself on many layouts, so they count.
    return !(modifiers & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
}

}  // namespace

TafeltonApplication::TafeltonApplication(int& argc, char** argv) : QApplication(argc, argv)
{
    setApplicationName(kExecutableName);
    setApplicationVersion(kProgramVersion);
    // Lets the desktop match the window to its menu entry and icon.
    setDesktopFileName(kApplicationId);
}

bool TafeltonApplication::notify(QObject* receiver, QEvent* event)
{
    bool handled = false;
    runGuarded([&] {
        // notify() runs once per delivered event, before its propagation to
        // parents, so each typed character is previewed exactly once. A held
        // key's repeats are not new presses: they must not start and stop a
        // clip over and over.
        if (event->type() == QEvent::KeyPress && receiver->isWidgetType()) {
            const auto* key = static_cast<QKeyEvent*>(event);
            if (!key->text().isEmpty() && !key->isAutoRepeat() && typesCharacter(key->modifiers()))
                emit keyPreview(static_cast<QWidget*>(receiver)->window(), key->text());
        }
        handled = QApplication::notify(receiver, event);
    });
    return handled;
}

}  // namespace tafelton
