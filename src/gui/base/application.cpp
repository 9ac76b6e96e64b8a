#include "gui/base/application.h"
#include "gui/base/qtdialogs.h"

#include "models/base/dialogservice.h"
#include "models/base/errors.h"
#include "models/base/version.h"

#include <QKeyEvent>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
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

HeldKeys::Key keyOnKeyboard(const QKeyEvent& key)
{
    // Kinds apart in the top bits: a scan code never equals a key code.
    if (key.nativeScanCode() != 0)
        return (HeldKeys::Key(1) << 32) | key.nativeScanCode();
    if (key.key() != 0)
        return (HeldKeys::Key(2) << 32) | quint32(key.key());
    const QString text = key.text();
    return (HeldKeys::Key(3) << 32) | (text.isEmpty() ? 0u : text.toUcs4().value(0));
}

// The menu bar takes the keyboard after Alt alone (or F10): what is typed
// then opens and walks its menus. An open menu is a window of its own.
bool heldByMenu(const QWidget* receiver)
{
    return qobject_cast<const QMenuBar*>(receiver) || qobject_cast<const QMenu*>(receiver);
}

bool isPlainEscape(const QKeyEvent& key)
{
    return key.key() == Qt::Key_Escape && !(key.modifiers() & ~Qt::KeypadModifier);
}

}  // namespace

TafeltonApplication::TafeltonApplication(int& argc, char** argv) : QApplication(argc, argv)
{
    setApplicationName(kExecutableName);
    setApplicationVersion(kProgramVersion);
    // Lets the desktop match the window to its menu entry and icon.
    setDesktopFileName(kApplicationId);
    // Keys released while another program had the keyboard are never seen.
    connect(this, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state != Qt::ApplicationActive) {
            m_heldKeys.clear();
            emit keyboardLeft();
        }
    });
}

void TafeltonApplication::previewKey(QWidget* receiver, const QKeyEvent& key)
{
    if (key.type() == QEvent::KeyRelease) {
        m_heldKeys.release(keyOnKeyboard(key), key.timestamp(), key.isAutoRepeat());
        return;
    }
    // Every press is counted, chords too, so that a key held since a chord
    // does not fire once its modifier is let go.
    if (!m_heldKeys.press(keyOnKeyboard(key), key.timestamp(), key.isAutoRepeat()))
        return;
    if (!key.text().isEmpty() && typesCharacter(key.modifiers()) && !heldByMenu(receiver))
        emit keyPreview(receiver->window(), key.text());
}

// The space bar types no character of any key map; Shift with it is still
// the space bar, a chord with Ctrl, Alt or Super is a command.
bool TafeltonApplication::takeTalkOverKey(QWidget* receiver, const QKeyEvent& key)
{
    if (key.key() != Qt::Key_Space || !typesCharacter(key.modifiers()))
        return false;
    const bool down = key.type() == QEvent::KeyPress;
    QWidget* window = receiver->window();
    if (down && (!qobject_cast<QMainWindow*>(window) || heldByMenu(receiver) || activePopupWidget()))
        return false;
    emit talkOverKey(window, down, key.timestamp(), key.isAutoRepeat());
    return qobject_cast<QMainWindow*>(window) != nullptr;
}

bool TafeltonApplication::notify(QObject* receiver, QEvent* event)
{
    bool handled = false;
    runGuarded([&] {
        // notify() runs once per delivered event, before its propagation to
        // parents, so each typed character is previewed exactly once. A held
        // key's repeats are not new presses: they must not start and stop a
        // clip over and over.
        const bool isKey = event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease;
        if (isKey && receiver->isWidgetType()
            && takeTalkOverKey(static_cast<QWidget*>(receiver), *static_cast<QKeyEvent*>(event))) {
            handled = true;
            return;
        }
        if (isKey && receiver->isWidgetType())
            previewKey(static_cast<QWidget*>(receiver), *static_cast<QKeyEvent*>(event));
        handled = QApplication::notify(receiver, event);
        // The menu bar keeps Escape from the window's shortcut while it has
        // the keyboard, even after its menu was closed: Stop all must not
        // take two presses on air.
        if (event->type() == QEvent::KeyPress && qobject_cast<QMenuBar*>(receiver)
            && isPlainEscape(*static_cast<QKeyEvent*>(event)) && !activePopupWidget() && !activeModalWidget())
            emit escapeLeftMenuBar(static_cast<QWidget*>(receiver)->window());
    });
    return handled;
}

}  // namespace tafelton
