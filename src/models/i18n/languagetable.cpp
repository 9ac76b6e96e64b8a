#include "models/i18n/languagetable.h"

#include "models/i18n/menutext.h"

#include <QObject>

namespace tafelton {

namespace {

// In the order the lines were always applied: main menu, the dialogs, the
// context menu and the rest of the Options menu.
constexpr LanguageRow kRows[] = {
    {"WallWindow", "FileMenu", "title", 1},
    {"WallWindow", "NewCartItem", "text", 2},
    {"WallWindow", "OpenItem", "text", 3},
    {"WallWindow", "SaveItem", "text", 4},
    {"WallWindow", "SaveAsItem", "text", 5},
    {"WallWindow", "QuitItem", "text", 6},
    {"WallWindow", "FavouritesMenu", "title", 7},
    {"WallWindow", "AddFavouriteItem", "text", 8},
    {"WallWindow", "EditFavouritesItem", "text", 9},
    {"WallWindow", "OptionsMenu", "title", 10},
    {"WallWindow", "AutostopItem", "text", 11},
    {"WallWindow", "LanguagesMenu", "title", 12},
    {"WallWindow", "HelpMenu", "title", 14},
    {"WallWindow", "ManualItem", "text", 15},
    {"WallWindow", "AboutItem", "text", 16},

    {"AboutBox", "OKButton", "text", 30},
    {"AboutBox", "ReadmeButton", "text", 32},
    {"AboutBox", "LicenceButton", "text", 33},
    {"AboutBox", nullptr, "windowTitle", 34},
    {"AboutBox", "Comments", "text", 35},

    {"RenameDialog", nullptr, "windowTitle", 36},
    {"RenameDialog", "OKButton", "text", 30},
    {"RenameDialog", "CancelButton", "text", 31},
    {"RenameDialog", "OldNameLabel", "text", 37},
    {"RenameDialog", "NewNameLabel", "text", 38},

    {"AddFavouriteDialog", nullptr, "windowTitle", 39},
    {"AddFavouriteDialog", "CancelButton", "text", 31},
    {"AddFavouriteDialog", "OKButton", "text", 30},
    {"AddFavouriteDialog", "BrowseButton", "text", 40},
    {"AddFavouriteDialog", "NameLabel", "text", 41},
    {"AddFavouriteDialog", nullptr, "openDialogTitle", 28},
    {"AddFavouriteDialog", nullptr, "openDialogFilter", 26},

    {"WallWindow", "ClearItem", "text", 42},
    {"WallWindow", "AssignItem", "text", 43},
    {"WallWindow", "ResetColourItem", "text", 44},
    {"WallWindow", "RenameItem", "text", 45},
    {"WallWindow", "LoopItem", "text", 46},

    {"FavouritesEditor", nullptr, "openDialogFilter", 26},
    {"FavouritesEditor", nullptr, "openDialogTitle", 28},
    {"FavouritesEditor", "OKButton", "text", 30},
    {"FavouritesEditor", "CancelButton", "text", 31},
    {"FavouritesEditor", "RepointButton", "text", 48},
    {"FavouritesEditor", nullptr, "windowTitle", 47},
    {"FavouritesEditor", nullptr, "fileColumnHeader", 1, true},
    {"FavouritesEditor", nullptr, "nameColumnHeader", 41},

    {"WallWindow", "ButtonFontItem", "text", 49},
    {"WallWindow", "ButtonColoursItem", "text", 51},

    {"ButtonColourChooser", nullptr, "windowTitle", 51, true},
    {"ButtonColourChooser", "OKButton", "text", 30},
    {"ButtonColourChooser", "CancelButton", "text", 31},

    {"WallWindow", "StayOnTopItem", "text", 57},

    {"WallWindow", "AudioOutputItem", "text", 63},
    {"AudioOutputDialog", nullptr, "windowTitle", 64},
    {"AudioOutputDialog", "DeviceLabel", "text", 65},
    {"AudioOutputDialog", nullptr, "defaultDeviceText", 66},
    {"AudioOutputDialog", "LatencyLabel", "text", 67},
    {"AudioOutputDialog", nullptr, "lowLatencyText", 68},
    {"AudioOutputDialog", nullptr, "normalLatencyText", 69},
    {"AudioOutputDialog", nullptr, "safeLatencyText", 70},
    {"AudioOutputDialog", nullptr, "missingDeviceText", 71},
    {"AudioOutputDialog", nullptr, "realtimeDirectText", 176},
    {"AudioOutputDialog", nullptr, "realtimeKitText", 177},
    {"AudioOutputDialog", nullptr, "realtimeRefusedText", 178},
    {"AudioOutputDialog", nullptr, "lockedMemoryText", 179},
    {"AudioOutputDialog", "OKButton", "text", 30},
    {"AudioOutputDialog", "CancelButton", "text", 31},
    {"WallWindow", "StopAllItem", "text", 80},
    {"WallWindow", "StopAllButton", "text", 80, true},
    {"WallWindow", "StopAllButton", "toolTip", 131},
    {"WallWindow", "FadeOnStopItem", "text", 81},
    {"WallWindow", "MidiLearnItem", "text", 82},
    {"WallWindow", "LiveControlItem", "text", 83},
    {"LiveControlDialog", nullptr, "windowTitle", 84},
    {"LiveControlDialog", "FadeLabel", "text", 85},
    {"LiveControlDialog", "OscEnabled", "text", 86},
    {"LiveControlDialog", "OscPortLabel", "text", 87},
    {"LiveControlDialog", "OscAllInterfaces", "text", 88},
    {"LiveControlDialog", "OscWarning", "text", 89},
    {"LiveControlDialog", "ResetMidiMap", "text", 90},
    {"LiveControlDialog", "OKButton", "text", 30},
    {"LiveControlDialog", "CancelButton", "text", 31},

    // The tool bar shows pictures only: its names are for screen readers,
    // its tips for the mouse.
    {"WallWindow", "NewCartButton", "text", 121},
    {"WallWindow", "NewCartButton", "toolTip", 122},
    {"WallWindow", "OpenButton", "text", 123},
    {"WallWindow", "OpenButton", "toolTip", 124},
    {"WallWindow", "SaveButton", "text", 125},
    {"WallWindow", "SaveButton", "toolTip", 126},
    {"WallWindow", "AddFavouriteButton", "text", 127},
    {"WallWindow", "AddFavouriteButton", "toolTip", 128},
    {"WallWindow", "DeleteFavouriteButton", "text", 129},
    {"WallWindow", "DeleteFavouriteButton", "toolTip", 130},
    {"WallWindow", "FavouritesList", "accessibleName", 132},
    {"WallWindow", "FavouritesList", "toolTip", 133},
};

QObject* byName(QObject* parent, const char* name)
{
    const QString wanted = QString::fromLatin1(name);
    return parent->objectName() == wanted ? parent : parent->findChild<QObject*>(wanted);
}

}  // namespace

std::span<const LanguageRow> languageTable()
{
    return kRows;
}

LanguageTarget findLanguageTarget(QObject* root, const LanguageRow& row)
{
    QObject* window = byName(root, row.window);
    if (!window)
        return {};
    QObject* object = row.component ? window->findChild<QObject*>(QString::fromLatin1(row.component)) : window;
    if (!object)
        return {};
    const int index = object->metaObject()->indexOfProperty(row.property);
    if (index < 0)
        return {};
    return {object, object->metaObject()->property(index)};
}

void applyLanguageTable(QObject* root, const LanguageLines& lines)
{
    for (const LanguageRow& row : kRows) {
        const LanguageTarget target = findLanguageTarget(root, row);
        if (!target.object)
            continue;
        const QString text = row.dropAccelerator ? withoutAccelerator(lines[row.line]) : lines[row.line];
        target.property.write(target.object, text);
    }
}

}  // namespace tafelton
