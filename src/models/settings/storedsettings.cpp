/*
 * Moves the state colours, the button font and single values between the settings store and the
 * program's own types. Each function opens the settings key itself and gives up quietly when that
 * fails, so callers need no open key. The readers ask valueExists first, so an absent value leads
 * to the standard set or nullopt instead of a read. Colours and font count only as complete
 * groups; a partly stored one is not mixed with defaults.
 */
#include "models/settings/storedsettings.h"

#include "models/base/errors.h"

namespace tafelton {

namespace {
const QString kFontName = QStringLiteral("btnfontname");
const QString kFontSize = QStringLiteral("btnfontsize");
const QString kFontColor = QStringLiteral("btnfontcolor");
// readStateColors and writeStateColors both rely on this order: empty, ready, playing, played.
// Changing it would hand stored colours to the wrong states.
const QString kColorNames[4] = {QStringLiteral("btncolor1"), QStringLiteral("btncolor2"), QStringLiteral("btncolor3"),
                                QStringLiteral("btncolor4")};
}  // namespace

StateColors readStateColors(SettingsStore& store)
{
    StateColors colors;  // the standard set
    if (!store.openKey(kSettingsKey, true))
        return colors;
    // The && stops asking after the first missing name. With three of the four stored, none is
    // read and the standard set is returned.
    bool all = true;
    for (const QString& name : kColorNames)
        all = all && store.valueExists(name);
    if (all) {
        colors.empty = static_cast<StoredColor>(store.readInteger(kColorNames[0]));
        colors.ready = static_cast<StoredColor>(store.readInteger(kColorNames[1]));
        colors.playing = static_cast<StoredColor>(store.readInteger(kColorNames[2]));
        colors.played = static_cast<StoredColor>(store.readInteger(kColorNames[3]));
    }
    store.closeKey();
    return colors;
}

void writeStateColors(SettingsStore& store, const StateColors& colors)
{
    if (!store.openKey(kSettingsKey, true))
        return;
    const StoredColor values[4] = {colors.empty, colors.ready, colors.playing, colors.played};
    for (int i = 0; i < 4; ++i)
        store.writeInteger(kColorNames[i], static_cast<std::int32_t>(values[i]));
    store.closeKey();
}

std::optional<ButtonFont> readButtonFont(SettingsStore& store)
{
    if (!store.openKey(kSettingsKey, true))
        return std::nullopt;
    // Each value is read when it exists, so that one of the wrong type is
    // reported even when another is missing.
    ButtonFont font;
    bool all = true;
    if (store.valueExists(kFontName))
        font.name = store.readString(kFontName);
    else
        all = false;
    if (store.valueExists(kFontSize)) {
        font.size = store.readInteger(kFontSize);
        // Checked as soon as it is read, so a stored size of 0 throws even when the name or colour
        // is missing and the result would have been nullopt.
        if (font.size < 1 || font.size > kMaxButtonFontSize)
            throw Error(QStringLiteral("The setting \"%1\" holds %2, which is no font size from 1 to %3.")
                            .arg(kFontSize)
                            .arg(font.size)
                            .arg(kMaxButtonFontSize));
    } else {
        all = false;
    }
    // The mask keeps the low 24 bits: a stored -1 becomes 0xFFFFFF.
    if (store.valueExists(kFontColor))
        font.color = static_cast<StoredColor>(store.readInteger(kFontColor)) & 0xFFFFFF;
    else
        all = false;
    store.closeKey();
    if (!all)
        return std::nullopt;
    return font;
}

void writeButtonFont(SettingsStore& store, const ButtonFont& font)
{
    if (!store.openKey(kSettingsKey, true))
        return;
    store.writeString(kFontName, font.name);
    store.writeInteger(kFontSize, font.size);
    store.writeInteger(kFontColor, static_cast<std::int32_t>(font.color));
    store.closeKey();
}

std::optional<bool> readSwitch(SettingsStore& store, const QString& name)
{
    if (!store.openKey(kSettingsKey, true))
        return std::nullopt;
    // Stays nullopt for an absent value, so the caller can tell that from a stored off: 0 and 2
    // both give false.
    std::optional<bool> result;
    if (store.valueExists(name))
        result = store.readInteger(name) == 1;
    store.closeKey();
    return result;
}

namespace {
// Opens the key, writes, closes; a key that cannot be opened is skipped.
template <typename Write>
void storeOne(SettingsStore& store, Write write)
{
    if (!store.openKey(kSettingsKey, true))
        return;
    write();
    store.closeKey();
}
}  // namespace

void storeInteger(SettingsStore& store, const QString& name, std::int32_t value)
{
    // Capturing by reference is enough, because storeOne runs the lambda before it returns.
    storeOne(store, [&] { store.writeInteger(name, value); });
}

void storeString(SettingsStore& store, const QString& name, const QString& value)
{
    storeOne(store, [&] { store.writeString(name, value); });
}

}  // namespace tafelton
