#include "settings/buttonfontchoice.h"

#include "app/dialogservice.h"
#include "i18n/languagelines.h"
#include "settings/storedsettings.h"

#include <algorithm>

namespace tafelton {

namespace {
constexpr int kTextColourTitleLine = 76;
}

ButtonFontChoice::ButtonFontChoice(SettingsStore& store, DialogService& dialogs, const LanguageLines& lines,
                                   QWidget* dialogParent, QObject* parent)
    : QObject(parent), m_store(store), m_dialogs(dialogs), m_lines(lines), m_dialogParent(dialogParent)
{
}

void ButtonFontChoice::readAtStart()
{
    m_base = ButtonFont{};
    if (const std::optional<ButtonFont> stored = readButtonFont(m_store)) {
        m_base = *stored;
        setbtnfont(m_base, false);
    }
}

void ButtonFontChoice::setbtnfont(const ButtonFont& font, bool store)
{
    emit buttonFontSet(font);
    if (store)
        writeButtonFont(m_store, font);
}

void ButtonFontChoice::choose()
{
    // The dialog works in base sizes: offering the size as scaled to the
    // window would store a scaled size as the base, and every confirmation
    // would scale it once more.
    const std::optional<FontChoice> font = m_dialogs.chooseFont(m_dialogParent, FontChoice{m_base.name, m_base.size});
    if (!font)
        return;
    const std::optional<StoredColor> color =
        m_dialogs.chooseColor(m_dialogParent, m_base.color, m_lines[kTextColourTitleLine]);
    // What the dialog leaves open (a font sized in pixels, no family) keeps
    // what the base font had.
    const int size = font->pointSize >= 1 ? std::min(font->pointSize, kMaxButtonFontSize) : m_base.size;
    m_base = ButtonFont{font->family.isEmpty() ? m_base.name : font->family, size, color.value_or(m_base.color)};
    setbtnfont(m_base, true);
}

}  // namespace tafelton
