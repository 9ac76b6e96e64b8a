/*
 * Opens the as-run log window from its menu item and shows on a label that the log is off or has
 * lost plays, reading the log afresh at each stateChanged.
 */
#include "gui/menus/asrunlogitems.h"

#include "gui/dialogs/asrunlogwindow.h"
#include "models/asrun/asrunlog.h"
#include "models/i18n/languagelines.h"

#include <QAction>
#include <QLabel>

namespace tafelton {

AsRunLogItems::AsRunLogItems(AsRunLog& log, const LanguageLines& lines, QAction* item, QLabel* indicator,
                             QObject* parent)
    : QObject(parent), m_log(log), m_lines(lines), m_indicator(indicator)
{
    connect(item, &QAction::triggered, this, &AsRunLogItems::openWindow);
    connect(&m_log, &AsRunLog::stateChanged, this, &AsRunLogItems::showState);
}

void AsRunLogItems::openWindow()
{
    if (m_window)
        m_window->showToday();
}

void AsRunLogItems::showState()
{
    // Without a path the log does not count as off, so the label stays hidden unless plays were
    // lost.
    const bool off = !m_log.isLogging() && !m_log.path().isEmpty();
    QStringList tip;
    if (!m_log.offReason().isEmpty())
        tip << m_lines[LanguageLine::AsRunLogOffBecause].arg(m_log.offReason());
    if (m_log.lost() > 0)
        tip << m_lines[LanguageLine::AsRunLogLost].arg(m_log.lost());
    // Plays let go of while logging is on are said as well: a gap in the
    // station's records is never silent.
    m_indicator->setText(off ? m_lines[LanguageLine::AsRunLogOff]
                             : m_lines[LanguageLine::AsRunLogLost].arg(m_log.lost()));
    // When the log is off and 3 plays are lost, the label says off and only the tip gives the 3.
    m_indicator->setToolTip(tip.join(QLatin1Char('\n')));
    m_indicator->setVisible(off || m_log.lost() > 0);
}

}  // namespace tafelton
