#pragma once

#include "app/wallhandover.h"

#include <QObject>
#include <QStringList>
#include <QTimer>

class QWidget;

namespace tafelton {

class CartDocument;

// What later starts of the program ask of this wall: the window comes to the
// front at once, and a handed-over cart opens as File › Open does, unsaved
// changes asked about first. A cart waits while a dialog or menu of the
// wall's is open, and until the start-up is done, so that no question ever
// stands on top of another; carts are taken one at a time, in the order
// they came. GUI thread only.
class WallRequests : public QObject {
    Q_OBJECT
public:
    WallRequests(QWidget& window, CartDocument& document, QObject* parent = nullptr);

    // Carts are held until this is called, once the start-up is done.
    void start();
    // Carts that wait.
    int waiting() const { return int(m_carts.size()); }

public slots:
    void take(const WallRequest& request);

private:
    void bringToFront();
    void openWaiting();

    QWidget& m_window;
    CartDocument& m_document;
    QStringList m_carts;
    QTimer m_retry;
    bool m_started = false;
    bool m_opening = false;
};

}  // namespace tafelton
