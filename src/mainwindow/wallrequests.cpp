#include "mainwindow/wallrequests.h"

#include "app/application.h"
#include "documents/cartdocument.h"

#include <QApplication>
#include <QWidget>

namespace tafelton {

namespace {

// How often a waiting cart looks whether the dialog in its way has closed.
constexpr int kRetryMs = 200;

}  // namespace

WallRequests::WallRequests(QWidget& window, CartDocument& document, QObject* parent)
    : QObject(parent), m_window(window), m_document(document)
{
    m_retry.setSingleShot(true);
    m_retry.setInterval(kRetryMs);
    connect(&m_retry, &QTimer::timeout, this, &WallRequests::openWaiting);
}

void WallRequests::start()
{
    m_started = true;
    openWaiting();
}

void WallRequests::take(const WallRequest& request)
{
    // At once, even over an open dialog: the user has to see that the wall
    // got the cart, and which question stands in its way.
    bringToFront();
    if (request.cartFile.isEmpty())
        return;
    m_carts << request.cartFile;
    // Not inside the server's handler: the question may start a loop of its own.
    QTimer::singleShot(0, this, &WallRequests::openWaiting);
}

void WallRequests::bringToFront()
{
    if (!m_started)
        return;
    m_window.setWindowState((m_window.windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    m_window.show();
    m_window.raise();
    m_window.activateWindow();
}

void WallRequests::openWaiting()
{
    if (!m_started || m_opening || m_carts.isEmpty())
        return;
    // A modal dialog or an open menu runs an event loop of its own; what the
    // user does in it belongs to the wall as it is.
    if (QApplication::activeModalWidget() || QApplication::activePopupWidget()) {
        m_retry.start();
        return;
    }
    m_opening = true;
    const QString path = m_carts.takeFirst();
    runGuarded([&] { m_document.openGivenCart(path); });
    m_opening = false;
    if (!m_carts.isEmpty())
        QTimer::singleShot(0, this, &WallRequests::openWaiting);
}

}  // namespace tafelton
