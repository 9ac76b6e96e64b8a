#include "models/appearance/buttonfontchoice.h"

#include "models/appearance/fontfamily.h"
#include "models/base/dialogservice.h"
#include "models/i18n/languagelines.h"
#include "models/settings/storedsettings.h"

#include <algorithm>

namespace tafelton {

namespace {}

ButtonFontChoice::ButtonFontChoice(SettingsStore& store, DialogService& dialogs, const LanguageLines& lines,
                                   QWidget* dialogParent, QObject* parent)
    : QObject(parent), m_store(store), m_dialogs(dialogs), m_lines(lines), m_dialogParent(dialogParent)
{}

void ButtonFontChoice::readAtStart()
{
    m_base = ButtonFont{};
    // All 30 buttons show one face from the start, whether a font was
    // stored or not; a damaged value leaves them on the default.
    try {
        if (const std::optional<ButtonFont> stored = readButtonFont(m_store))
            m_base = *stored;
    } catch (...) {
        setbtnfont(m_base, false);
        throw;
    }
    setbtnfont(m_base, false);
}

void ButtonFontChoice::setbtnfont(const ButtonFont& font, bool store)
{
    // The chosen family is what is kept, so that it is used again wherever
    // it is installed; the buttons show what stands in for it here.
    ButtonFont shown = font;
    shown.name = installedFontFamily(font.name);
    emit buttonFontSet(shown);
    if (store)
        writeButtonFont(m_store, font);
}

void ButtonFontChoice::choose()
{
    // The dialog works in base sizes: offering the size as scaled to the
    // window would store a scaled size as the base, and every confirmation
    // would scale it once more.
    FontChoice initial{m_base.name, m_base.size};
    const QString shown = installedFontFamily(m_base.name);
    if (shown != m_base.name)
        initial.note = m_lines[LanguageLine::FontStandIn].arg(m_base.name, shown);
    const std::optional<FontChoice> font = m_dialogs.chooseFont(m_dialogParent, initial);
    if (!font)
        return;
    const std::optional<StoredColor> color =
        m_dialogs.chooseColor(m_dialogParent, m_base.color, m_lines[LanguageLine::ButtonTextColourTitle]);
    // What the dialog leaves open (a font sized in pixels, no family) keeps
    // what the base font had.
    const int size = font->pointSize >= 1 ? std::min(font->pointSize, kMaxButtonFontSize) : m_base.size;
    m_base = ButtonFont{font->family.isEmpty() ? m_base.name : font->family, size, color.value_or(m_base.color)};
    setbtnfont(m_base, true);
}

}  // namespace tafelton
