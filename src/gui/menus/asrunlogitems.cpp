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
    QStringList tip;
    if (!m_log.offReason().isEmpty())
        tip << m_lines[LanguageLine::AsRunLogOffBecause].arg(m_log.offReason());
    if (m_log.lost() > 0)
        tip << m_lines[LanguageLine::AsRunLogLost].arg(m_log.lost());
    m_indicator->setText(m_lines[LanguageLine::AsRunLogOff]);
    m_indicator->setToolTip(tip.join(QLatin1Char('\n')));
    m_indicator->setVisible(!m_log.isLogging() && !m_log.path().isEmpty());
}

}  // namespace tafelton
