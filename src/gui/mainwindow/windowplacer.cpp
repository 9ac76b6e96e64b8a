#include "gui/mainwindow/windowplacer.h"

#include <QEvent>
#include <QScreen>
#include <QWidget>
#include <QWindow>

namespace tafelton {

QSize outerSize(const QWidget& window)
{
    const QSize frame = window.frameGeometry().size();
    return frame.isValid() && frame.width() >= window.width() ? frame : window.size();
}

WindowPlacer::WindowPlacer(QWidget& window) : QObject(&window), m_window(window)
{
    window.installEventFilter(this);
}

void WindowPlacer::aboutToBecomeVisible(bool visible)
{
    if (visible && !m_shown) {
        m_shown = true;
        applyFit(m_placement.start(m_window.screen()->availableGeometry(), frameMargins()));
    }
}

bool WindowPlacer::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != &m_window)
        return false;
    switch (event->type()) {
    case QEvent::Show:
        fitToKnownFrame();
        emit shown();
        break;
    case QEvent::Move:
    case QEvent::Resize: fitToKnownFrame(); break;
    default: break;
    }
    return false;  // the window still sees every event
}

QMargins WindowPlacer::frameMargins() const
{
    return m_window.windowHandle() ? m_window.windowHandle()->frameMargins() : QMargins();
}

void WindowPlacer::applyFit(const FirstPlacement::Fit& fit)
{
    m_window.resize(fit.clientSize);
    m_window.move(fit.framePosition);  // a window's position is its frame's
}

void WindowPlacer::fitToKnownFrame()
{
    if (const auto fit = m_placement.frameKnown(m_window.size(), frameMargins()))
        applyFit(*fit);
}

void WindowPlacer::setStaysOnTop(bool on)
{
    if (m_window.windowFlags().testFlag(Qt::WindowStaysOnTopHint) == on)
        return;
    if (!m_window.isVisible()) {
        // Before the first show there is no place to keep: fixing one here
        // would pin the window to the screen's corner.
        m_window.setWindowFlag(Qt::WindowStaysOnTopHint, on);
        return;
    }
    // Changing a window flag hides the window: keep where its frame is and
    // how large it is, and show it again.
    const QPoint framePosition = m_window.pos();
    const QSize clientSize = m_window.size();
    m_window.setWindowFlag(Qt::WindowStaysOnTopHint, on);
    m_window.resize(clientSize);
    m_window.move(framePosition);
    m_window.show();
}

}  // namespace tafelton
