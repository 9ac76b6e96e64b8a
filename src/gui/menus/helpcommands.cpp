/*
 * Opens the manual in the current language, either directly or through the About box, which asks
 * for it by a signal carrying the language's id.
 */
#include "gui/menus/helpcommands.h"

#include "gui/dialogs/aboutbox.h"
#include "models/base/dialogservice.h"
#include "models/i18n/languages.h"
#include "models/i18n/manual.h"

namespace tafelton {

HelpCommands::HelpCommands(const Manual& manual, const Languages& languages, DialogService& dialogs, QObject* parent)
    : QObject(parent), m_manual(manual), m_languages(languages), m_dialogs(dialogs)
{}

void HelpCommands::setAboutBox(AboutBox* box)
{
    m_aboutBox = box;
    // Call once per box: a second connection would open the manual twice per request.
    connect(box, &AboutBox::manualRequested, this, [this](const QString& id) { m_manual.open(id); });
}

void HelpCommands::showManual()
{
    m_manual.open(m_languages.currentLanguage());
}

void HelpCommands::showAbout()
{
    if (!m_aboutBox)
        return;
    m_aboutBox->setManualLanguage(m_languages.currentLanguage());
    m_dialogs.exec(m_aboutBox);
}

}  // namespace tafelton
