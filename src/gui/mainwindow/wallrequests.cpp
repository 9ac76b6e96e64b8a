#include "gui/mainwindow/wallrequests.h"
#include "gui/base/qtdialogs.h"

#include "gui/base/application.h"
#include "models/base/dialogservice.h"
#include "models/base/errors.h"
#include "models/base/version.h"
#include "models/documents/cartdocument.h"
#include "models/documents/documentnames.h"
#include "models/i18n/languagelines.h"

#include <QApplication>
#include <QFileInfo>
#include <QWidget>
#include <algorithm>

namespace tafelton {

namespace {

// How often a waiting cart looks whether the dialog in its way has closed.
constexpr int kRetryMs = 200;
// Starts launched together reach the wall within a few hundred
// milliseconds of each other; a problem is shown once none came for this
// long, and never later than kLongestWaitMs after the first.
constexpr int kQuietMs = 600;
constexpr int kLongestWaitMs = 3000;
// Bounds on what outside starts can make the wall hold: the latest carts
// are the ones the user meant, the first problems name the kind of fault.
constexpr qsizetype kMostWaiting = 64;
constexpr std::size_t kMostNamed = 20;

}  // namespace

WallRequests::WallRequests(QWidget& window, CartDocument& document, const LanguageLines& lines, QObject* parent)
    : QObject(parent), m_window(window), m_document(document), m_lines(lines)
{
    m_retry.setSingleShot(true);
    m_retry.setInterval(kRetryMs);
    connect(&m_retry, &QTimer::timeout, this, &WallRequests::openWaiting);
    m_quiet.setSingleShot(true);
    m_quiet.setInterval(kQuietMs);
    connect(&m_quiet, &QTimer::timeout, this, &WallRequests::report);
    m_longest.setSingleShot(true);
    m_longest.setInterval(kLongestWaitMs);
    connect(&m_longest, &QTimer::timeout, this, &WallRequests::report);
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
    if (m_carts.size() >= kMostWaiting)
        m_carts.removeFirst();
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
    // Every cart that waits, and every one that comes while a question of
    // this loop is open, is taken in this one go.
    const std::size_t before = m_problems.size() + m_unnamed;
    const auto note = [this](Problem problem) {
        if (m_problems.size() < kMostNamed)
            m_problems.push_back(std::move(problem));
        else
            ++m_unnamed;
    };
    while (!m_carts.isEmpty()) {
        const QString path = m_carts.takeFirst();
        if (!QFileInfo(path).isFile()) {
            note({path, {}});
            continue;
        }
        runGuarded([&] {
            try {
                m_document.openGivenCart(path);
            } catch (const Error& e) {
                note({{}, e.message()});
            }
        });
    }
    m_opening = false;
    if (m_problems.size() + m_unnamed > before) {
        m_quiet.start();
        if (!m_longest.isActive())
            m_longest.start();
    }
}

void WallRequests::report()
{
    m_quiet.stop();
    m_longest.stop();
    // A question of the wall's may be open: the message waits for it.
    if (m_problems.empty())
        return;
    if (m_opening || QApplication::activeModalWidget() || QApplication::activePopupWidget()) {
        m_quiet.start();
        return;
    }
    const std::vector<Problem> problems = std::move(m_problems);
    const std::size_t unnamed = m_unnamed;
    m_problems.clear();
    m_unnamed = 0;
    const bool allMissing =
        std::all_of(problems.begin(), problems.end(), [](const Problem& p) { return !p.missingPath.isEmpty(); });
    QString text;
    if (problems.size() == 1 && unnamed == 0) {
        const Problem& only = problems.front();
        text = only.missingPath.isEmpty()
            ? only.message
            : missingCartMessage(m_lines[LanguageLine::CartFileNotFound], only.missingPath);
    } else {
        text = m_lines[LanguageLine::HandedOverCartsFailed];
        for (const Problem& p : problems)
            text += QLatin1Char('\n')
                + (p.missingPath.isEmpty()
                       ? p.message
                       : p.missingPath + QStringLiteral(": ") + m_lines[LanguageLine::CartFileNotFound]);
        if (unnamed > 0)
            text += QLatin1Char('\n') + m_lines[LanguageLine::AndMore].arg(unnamed);
    }
    if (allMissing)
        dialogs().information(&m_window, text);
    else
        dialogs().error(&m_window, kApplicationTitle, text);
}

}  // namespace tafelton
