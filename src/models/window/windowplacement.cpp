#include "models/window/windowplacement.h"

#include <algorithm>

namespace tafelton {

QRect initialFrameGeometry(const QRect& available)
{
    const int left = available.left() + std::max(0, (available.width() - kInitialOuterSize.width()) / 2);
    const int top = available.top() + std::max(0, (available.height() - kInitialOuterSize.height()) / 2);
    return QRect(QPoint(left, top), kInitialOuterSize);
}

FirstPlacement::Fit FirstPlacement::start(const QRect& available, const QMargins& frame)
{
    m_frame = initialFrameGeometry(available);
    return fitFor(frame);
}

std::optional<FirstPlacement::Fit> FirstPlacement::frameKnown(QSize clientSize, const QMargins& frame)
{
    if (!m_pending)
        return std::nullopt;
    if (clientSize != m_clientSize) {
        m_pending = false;  // resized since: the size is the user's now
        return std::nullopt;
    }
    if (frame.isNull())
        return std::nullopt;
    return fitFor(frame);
}

FirstPlacement::Fit FirstPlacement::fitFor(const QMargins& frame)
{
    // Without a frame the client takes the whole size: right where there is
    // no window manager, and made right where one frames the window later.
    m_pending = frame.isNull();
    m_clientSize = m_frame.size().shrunkBy(frame);
    return {m_clientSize, m_frame.topLeft()};
}

}  // namespace tafelton
