/*
 * Runs the colour chooser on the wall's state colours and, once accepted, applies the result to
 * the wall and stores it; without a chooser or on cancel, wall and settings stay as they are.
 */
#include "gui/menus/statecolourchoice.h"

#include "gui/dialogs/buttoncolourchooser.h"
#include "models/base/dialogservice.h"
#include "models/i18n/languagelines.h"
#include "models/settings/storedsettings.h"
#include "wall/cartwall.h"

namespace tafelton {

namespace {}

StateColourChoice::StateColourChoice(CartWall& wall, SettingsStore& store, const LanguageLines& lines,
                                     DialogService& dialogs, QObject* parent)
    : QObject(parent), m_wall(wall), m_store(store), m_lines(lines), m_dialogs(dialogs)
{}

void StateColourChoice::choose(const QFont& sampleFont, const QColor& sampleText)
{
    if (!m_chooser)
        return;
    // Filled anew each time, so colours left from a cancelled run are replaced by the wall's own.
    m_chooser->setSamples(m_wall.colors(), sampleFont, sampleText,
                          {m_lines[LanguageLine::EmptyState], m_lines[LanguageLine::ReadyState],
                           m_lines[LanguageLine::PlayingState], m_lines[LanguageLine::PlayedState]},
                          m_lines[LanguageLine::ContrastWarning]);
    if (m_dialogs.exec(m_chooser) != QDialog::Accepted)
        return;
    m_wall.changeColors(m_chooser->colors());
    // Read back from the wall after the change, so the settings hold what it holds.
    writeStateColors(m_store, m_wall.colors());
}

}  // namespace tafelton
