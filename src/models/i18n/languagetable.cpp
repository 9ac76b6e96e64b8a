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

    {"TAboutBox", "OKButton", "text", 30},
    {"TAboutBox", "Button1", "text", 32},
    {"TAboutBox", "Button2", "text", 33},
    {"TAboutBox", nullptr, "windowTitle", 34},
    {"TAboutBox", "Comments", "text", 35},

    {"TRenameForm", nullptr, "windowTitle", 36},
    {"TRenameForm", "Button1", "text", 30},
    {"TRenameForm", "Button2", "text", 31},
    {"TRenameForm", "Label1", "text", 37},
    {"TRenameForm", "Label2", "text", 38},

    {"Tnewcartform", nullptr, "windowTitle", 39},
    {"Tnewcartform", "Button3", "text", 31},
    {"Tnewcartform", "Button2", "text", 30},
    {"Tnewcartform", "BtnSearch", "text", 40},
    {"Tnewcartform", "Label2", "text", 41},
    {"Tnewcartform", nullptr, "openDialogTitle", 28},
    {"Tnewcartform", nullptr, "openDialogFilter", 26},

    {"WallWindow", "Delete1", "text", 42},
    {"WallWindow", "Belegen1", "text", 43},
    {"WallWindow", "Farbezurcksetzen1", "text", 44},
    {"WallWindow", "Umbenennen1", "text", 45},
    {"WallWindow", "Loop1", "text", 46},

    {"TFavoritenEdit", nullptr, "openDialogFilter", 26},
    {"TFavoritenEdit", nullptr, "openDialogTitle", 28},
    {"TFavoritenEdit", "Button5", "text", 30},
    {"TFavoritenEdit", "Button6", "text", 31},
    {"TFavoritenEdit", "Button1", "text", 48},
    {"TFavoritenEdit", nullptr, "windowTitle", 47},
    {"TFavoritenEdit", nullptr, "fileColumnHeader", 1, true},
    {"TFavoritenEdit", nullptr, "nameColumnHeader", 41},

    {"WallWindow", "ButtonZeichensatz1", "text", 49},
    {"WallWindow", "ButtonFarbe1", "text", 51},

    {"Tbuttoncolorchooser", nullptr, "windowTitle", 51, true},
    {"Tbuttoncolorchooser", "OKBtn", "text", 30},
    {"Tbuttoncolorchooser", "CancelBtn", "text", 31},

    {"WallWindow", "StayOnTopItem", "text", 57},

    {"WallWindow", "MenuAudioOutput", "text", 63},
    {"TAudioOutputForm", nullptr, "windowTitle", 64},
    {"TAudioOutputForm", "DeviceLabel", "text", 65},
    {"TAudioOutputForm", nullptr, "defaultDeviceText", 66},
    {"TAudioOutputForm", "LatencyLabel", "text", 67},
    {"TAudioOutputForm", nullptr, "lowLatencyText", 68},
    {"TAudioOutputForm", nullptr, "normalLatencyText", 69},
    {"TAudioOutputForm", nullptr, "safeLatencyText", 70},
    {"TAudioOutputForm", nullptr, "missingDeviceText", 71},
    {"TAudioOutputForm", nullptr, "realtimeDirectText", 176},
    {"TAudioOutputForm", nullptr, "realtimeKitText", 177},
    {"TAudioOutputForm", nullptr, "realtimeRefusedText", 178},
    {"TAudioOutputForm", nullptr, "lockedMemoryText", 179},
    {"TAudioOutputForm", "OKButton", "text", 30},
    {"TAudioOutputForm", "CancelButton", "text", 31},
    {"WallWindow", "MenuStopAll", "text", 80},
    {"WallWindow", "StopAllButton", "text", 80, true},
    {"WallWindow", "StopAllButton", "toolTip", 131},
    {"WallWindow", "MenuFadeOnStop", "text", 81},
    {"WallWindow", "MenuMidiLearn", "text", 82},
    {"WallWindow", "MenuLiveControl", "text", 83},
    {"TLiveControlForm", nullptr, "windowTitle", 84},
    {"TLiveControlForm", "FadeLabel", "text", 85},
    {"TLiveControlForm", "OscEnabled", "text", 86},
    {"TLiveControlForm", "OscPortLabel", "text", 87},
    {"TLiveControlForm", "OscAllInterfaces", "text", 88},
    {"TLiveControlForm", "OscWarning", "text", 89},
    {"TLiveControlForm", "ResetMidiMap", "text", 90},
    {"TLiveControlForm", "OKButton", "text", 30},
    {"TLiveControlForm", "CancelButton", "text", 31},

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
