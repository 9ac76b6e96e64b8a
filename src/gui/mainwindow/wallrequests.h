#pragma once

#include "models/documents/wallhandover.h"

#include <QObject>
#include <QStringList>
#include <QTimer>
#include <vector>

class QWidget;

namespace tafelton {

class CartDocument;
class LanguageLines;

// What later starts of the program ask of this wall: the window comes to the
// front at once, and a handed-over cart opens as File › Open does, unsaved
// changes asked about first. A cart waits while a dialog or menu of the
// wall's is open, and until the start-up is done, so that no question ever
// stands on top of another; carts are taken in the order they came. Carts
// that cannot be opened are named together in one message once hand-overs
// have stopped coming for a moment, so that a burst of bad ones (fifty
// double-clicks) makes one box, not one each. GUI thread only.
class WallRequests : public QObject {
    Q_OBJECT
public:
    WallRequests(QWidget& window, CartDocument& document, const LanguageLines& lines, QObject* parent = nullptr);

    // Carts are held until this is called, once the start-up is done.
    void start();
    // Carts that wait.
    int waiting() const { return int(m_carts.size()); }

public slots:
    void take(const WallRequest& request);

private:
    void bringToFront();
    void openWaiting();
    // One message for what could not be opened: the file that is not there,
    // or the reason that names the file.
    struct Problem {
        QString missingPath;  // empty: message says it
        QString message;
    };
    // Shows what gathered, once hand-overs have stopped coming for a moment.
    void report();

    QWidget& m_window;
    CartDocument& m_document;
    const LanguageLines& m_lines;
    QStringList m_carts;
    std::vector<Problem> m_problems;  // the first few
    std::size_t m_unnamed = 0;        // and how many more
    QTimer m_retry;
    QTimer m_quiet;    // restarted by every problem
    QTimer m_longest;  // started by the first: a steady stream is not waited out
    bool m_started = false;
    bool m_opening = false;
};

}  // namespace tafelton
