#include "models/i18n/languagetable.h"

#include "models/i18n/menutext.h"

#include <QObject>

namespace tafelton {

namespace {

// In the order the lines were always applied: main menu, the dialogs, the
// context menu and the rest of the Options menu.
constexpr LanguageRow kRows[] = {
    {"WallWindow", "MenuDatei", "title", 1},
    {"WallWindow", "NewCartItem", "text", 2},
    {"WallWindow", "MenuOpen", "text", 3},
    {"WallWindow", "MenuSave", "text", 4},
    {"WallWindow", "MenuSaveAs", "text", 5},
    {"WallWindow", "MenuQuit", "text", 6},
    {"WallWindow", "FavouritesMenu", "title", 7},
    {"WallWindow", "AddFavouriteItem", "text", 8},
    {"WallWindow", "EditFavouritesItem", "text", 9},
    {"WallWindow", "MenuOptionen", "title", 10},
    {"WallWindow", "MenuAutostop", "text", 11},
    {"WallWindow", "Sprache1", "title", 12},
    {"WallWindow", "MenuQuestMark", "title", 14},
    {"WallWindow", "MenuHilfe", "text", 15},
    {"WallWindow", "MenuAbout", "text", 16},

    {"AboutBox", "OKButton", "text", 30},
    {"AboutBox", "Button1", "text", 32},
    {"AboutBox", "Button2", "text", 33},
    {"AboutBox", nullptr, "windowTitle", 34},
    {"AboutBox", "Comments", "text", 35},

    {"RenameDialog", nullptr, "windowTitle", 36},
    {"RenameDialog", "Button1", "text", 30},
    {"RenameDialog", "Button2", "text", 31},
    {"RenameDialog", "Label1", "text", 37},
    {"RenameDialog", "Label2", "text", 38},

    {"AddFavouriteDialog", nullptr, "windowTitle", 39},
    {"AddFavouriteDialog", "Button3", "text", 31},
    {"AddFavouriteDialog", "Button2", "text", 30},
    {"AddFavouriteDialog", "BtnSearch", "text", 40},
    {"AddFavouriteDialog", "Label2", "text", 41},
    {"AddFavouriteDialog", nullptr, "openDialogTitle", 28},
    {"AddFavouriteDialog", nullptr, "openDialogFilter", 26},

    {"WallWindow", "Delete1", "text", 42},
    {"WallWindow", "Belegen1", "text", 43},
    {"WallWindow", "Farbezurcksetzen1", "text", 44},
    {"WallWindow", "Umbenennen1", "text", 45},
    {"WallWindow", "Loop1", "text", 46},

    {"FavouritesEditor", nullptr, "openDialogFilter", 26},
    {"FavouritesEditor", nullptr, "openDialogTitle", 28},
    {"FavouritesEditor", "Button5", "text", 30},
    {"FavouritesEditor", "Button6", "text", 31},
    {"FavouritesEditor", "Button1", "text", 48},
    {"FavouritesEditor", nullptr, "windowTitle", 47},
    {"FavouritesEditor", nullptr, "fileColumnHeader", 1, true},
    {"FavouritesEditor", nullptr, "nameColumnHeader", 41},

    {"WallWindow", "ButtonZeichensatz1", "text", 49},
    {"WallWindow", "ButtonFarbe1", "text", 51},

    {"ButtonColourChooser", nullptr, "windowTitle", 51, true},
    {"ButtonColourChooser", "OKBtn", "text", 30},
    {"ButtonColourChooser", "CancelBtn", "text", 31},

    {"WallWindow", "StayOnTopItem", "text", 57},

    {"WallWindow", "MenuAudioOutput", "text", 63},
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
    {"WallWindow", "MenuStopAll", "text", 80},
    {"WallWindow", "StopAllButton", "text", 80, true},
    {"WallWindow", "StopAllButton", "toolTip", 131},
    {"WallWindow", "MenuFadeOnStop", "text", 81},
    {"WallWindow", "MenuMidiLearn", "text", 82},
    {"WallWindow", "MenuLiveControl", "text", 83},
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
