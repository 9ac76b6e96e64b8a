#pragma once

#include "models/window/windowplacement.h"

#include <QObject>
#include <QSize>

class QWidget;

namespace tafelton {

// The window's outer size, frame included; without a window manager frame
// and client coincide.
QSize outerSize(const QWidget& window);

// Places the main window: at its first show centred with its designed
// outer size (FirstPlacement), fitted again once the window manager's frame
// is known, and kept in place when a window flag change hides it. Installed
// on the window as an event filter. GUI thread only.
class WindowPlacer : public QObject {
    Q_OBJECT

public:
    explicit WindowPlacer(QWidget& window);

    // From the window's setVisible, before the native window exists: a
    // position given then is the frame's, which a window manager keeps when
    // it frames the window. Only the first show places the window.
    void aboutToBecomeVisible(bool visible);
    // Into or out of the topmost band of windows, keeping place and size.
    void setStaysOnTop(bool on);

signals:
    // The window was shown (every time).
    void shown();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QMargins frameMargins() const;
    void applyFit(const FirstPlacement::Fit& fit);
    void fitToKnownFrame();

    QWidget& m_window;
    FirstPlacement m_placement;
    bool m_shown = false;
};

}  // namespace tafelton
