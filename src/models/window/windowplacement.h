#pragma once

#include <QMargins>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <optional>

namespace tafelton {

// The main window's outer size (frame included) when it is first shown.
constexpr QSize kInitialOuterSize(708, 578);

// Where the frame goes at the first show: its designed outer size, centred
// on the screen's free area. On a screen too small for it the top-left
// corner stays on the screen, so that the title bar can still be reached.
QRect initialFrameGeometry(const QRect& available);

// The first place and size of the main window. A window manager frames the
// window only once it is mapped, so the first fit is made with the margins
// known at the show (none under a window manager) and made again once the
// frame is known, unless the user has resized the window meanwhile.
class FirstPlacement {
public:
    struct Fit {
        QSize clientSize;
        QPoint framePosition;  // the frame's top-left corner, title bar included
    };

    // At the first show, on a screen with this free area.
    Fit start(const QRect& available, const QMargins& frame);
    // After every move or resize: the fit to make again, once the frame is
    // known; nothing when there is none to make.
    std::optional<Fit> frameKnown(QSize clientSize, const QMargins& frame);

private:
    Fit fitFor(const QMargins& frame);

    QRect m_frame;
    QSize m_clientSize;
    bool m_pending = false;
};

}  // namespace tafelton
