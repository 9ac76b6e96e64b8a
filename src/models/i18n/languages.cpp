#include "models/i18n/languages.h"

#include "models/base/datafolder.h"
#include "models/base/dialogservice.h"
#include "models/base/errors.h"
#include "models/base/version.h"
#include "models/i18n/languagetable.h"
#include "models/settings/settingsstore.h"
#include "models/settings/storedsettings.h"

#include <QFileInfo>

namespace tafelton {

namespace {
const QString kLanguageChoice = QStringLiteral("sprachid");
const QString kEnglish = QStringLiteral("en");
}  // namespace

Languages::Languages(SettingsStore& settings, DialogService& dialogs, QObject* interfaceRoot, QWidget* dialogParent,
                     QObject* parent)
    : QObject(parent),
      m_settings(settings),
      m_dialogs(dialogs),
      m_interfaceRoot(interfaceRoot),
      m_dialogParent(dialogParent),
      m_programFolder(dataFolder())
{}

void Languages::inform(const QString& text)
{
    m_dialogs.information(m_dialogParent, text);
}

bool Languages::start()
{
    if (!readCatalogue() || !chooseAtStart())
        return false;
    tick(itemOf(m_current));
    return true;
}

bool Languages::readCatalogue()
{
    // The messages of the start-up are fixed English: no language may be
    // loaded yet.
    const QString catalogue = m_programFolder + QStringLiteral("/lang/lang.ini");
    if (!QFileInfo(catalogue).isFile()) {
        inform(QStringLiteral("Could not find lang.ini, please re-install"));
        return false;
    }
    try {
        m_list = readLanguageCatalogue(catalogue);
    } catch (const Error& e) {
        // Without the catalogue there is no language to start in: the same
        // end as a missing one, with the reason first.
        reportError(e.message());
        m_list.clear();
    }
    emit catalogueRead();
    if (m_list.empty()) {
        inform(QStringLiteral("Could not find any language file, please re-install"));
        return false;
    }
    return true;
}

bool Languages::chooseAtStart()
{
    if (m_settings.openKey(kSettingsKey, true)) {
        try {
            if (m_settings.valueExists(kLanguageChoice)) {
                m_current = m_settings.readString(kLanguageChoice);
            } else {
                // Stored before it is tried, as the user's choice until they pick another.
                m_current = systemLanguage(m_list);
                m_settings.writeString(kLanguageChoice, m_current);
            }
        } catch (const Error& e) {
            // A damaged choice is reported and left as it is; the wall
            // starts in the system's language until the user picks one.
            reportError(e.message());
            m_current = systemLanguage(m_list);
        }
        m_settings.closeKey();
    }
    if (loadLines(m_current)) {
        apply(m_current);
        return true;
    }
    // The stored choice is left alone: it is tried again at the next start.
    m_current = kEnglish;
    if (loadLines(m_current)) {
        apply(m_current);
        inform(QStringLiteral("Could not load configured language. Using ENGLISH instead."));
        return true;
    }
    inform(QStringLiteral("Cannot start without default language file (") + m_current
           + QStringLiteral(".lang), closing program. Try re-installing this application or language file"));
    return false;
}

int Languages::itemOf(const QString& id) const
{
    for (std::size_t k = 0; k < m_list.size(); ++k) {
        if (m_list[k].languageId == id)
            return static_cast<int>(k);
    }
    return -1;
}

void Languages::tick(int item)
{
    emit tickChanged(item);
}

bool Languages::loadLines(const QString& id)
{
    const QString file = languageFile(id);
    if (!QFileInfo(file).isFile()) {
        inform(QStringLiteral("Could not find language file: ") + id + QStringLiteral(".lang"));
        return false;
    }
    LanguageLines own;
    try {
        readLanguageFile(file, own);
    } catch (const Error& e) {
        reportError(e.message());
        return false;
    }
    // A line the language leaves empty, or a file shorter than the
    // program's lines, shows the English text: never an empty menu, message
    // or key map.
    LanguageLines english;
    if (id != kEnglish && QFileInfo(languageFile(kEnglish)).isFile()) {
        try {
            readLanguageFile(languageFile(kEnglish), english);
        } catch (const Error&) {
            // Only a stand-in: the language itself loaded.
        }
    }
    for (int n = 1; n <= kLanguageLineCount; ++n)
        m_lines.set(n, own.at(n).isEmpty() ? english.at(n) : own.at(n));
    return true;
}

QString Languages::languageFile(const QString& id) const
{
    return m_programFolder + QStringLiteral("/lang/") + id + QStringLiteral(".lang");
}

void Languages::reportError(const QString& text)
{
    m_dialogs.error(m_dialogParent, kApplicationTitle, text);
}

void Languages::applyLines()
{
    applyLanguageTable(m_interfaceRoot, m_lines);
    emit languageApplied();
}

void Languages::apply(const QString& id)
{
    // The toolkit's texts first, so that nothing shows a mix for a moment.
    m_toolkit.use(id);
    applyLines();
}

void Languages::chooseLanguage(int index)
{
    if (index < 0 || static_cast<std::size_t>(index) >= m_list.size())
        return;
    const LanguageEntry entry = m_list[static_cast<std::size_t>(index)];
    if (!loadLines(entry.languageId)) {
        tick(itemOf(m_current));
        return;
    }
    tick(index);
    apply(entry.languageId);
    storeString(m_settings, kLanguageChoice, entry.languageId);
    m_current = entry.languageId;
}

void Languages::release()
{
    m_list.clear();
}

}  // namespace tafelton
