/*
 * Puts translated lines into the user interface from a table instead of code in each window. A row
 * names a window, a component in it or none for the window itself, a Qt property and the number of
 * the line to write there. applyLanguageTable() walks the rows, has findLanguageTarget() resolve
 * each one below the root by object name, and writes the line through Qt's property system. Object
 * names and property names are therefore part of the contract: renaming one without its row leaves
 * that text untranslated.
 */
#include "i18n/languagetable.h"

#include "i18n/menutext.h"

#include <QObject>

namespace tafelton {

namespace {

// In the order the lines were always applied: main menu, the dialogs, the
// context menu and the rest of the Options menu.
constexpr LanguageRow kRows[] = {
    {"TMainForm", "MenuDatei", "title", 1},
    {"TMainForm", "MenuNeueBelegung", "text", 2},
    {"TMainForm", "MenuOpen", "text", 3},
    {"TMainForm", "MenuSave", "text", 4},
    {"TMainForm", "MenuSaveAs", "text", 5},
    {"TMainForm", "MenuQuit", "text", 6},
    {"TMainForm", "MenuFavoriten", "title", 7},
    {"TMainForm", "MenuBelegungAdd", "text", 8},
    {"TMainForm", "MenuBelegungEdit", "text", 9},
    {"TMainForm", "MenuOptionen", "title", 10},
    {"TMainForm", "MenuAutostop", "text", 11},
    {"TMainForm", "Sprache1", "title", 12},
    {"TMainForm", "MenuQuestMark", "title", 14},
    {"TMainForm", "MenuHilfe", "text", 15},
    {"TMainForm", "MenuAbout", "text", 16},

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

    {"TMainForm", "Delete1", "text", 42},
    {"TMainForm", "Belegen1", "text", 43},
    {"TMainForm", "Farbezurcksetzen1", "text", 44},
    {"TMainForm", "Umbenennen1", "text", 45},
    {"TMainForm", "Loop1", "text", 46},

    {"TFavoritenEdit", nullptr, "openDialogFilter", 26},
    {"TFavoritenEdit", nullptr, "openDialogTitle", 28},
    {"TFavoritenEdit", "Button5", "text", 30},
    {"TFavoritenEdit", "Button6", "text", 31},
    {"TFavoritenEdit", "Button1", "text", 48},
    {"TFavoritenEdit", nullptr, "windowTitle", 47},
    {"TFavoritenEdit", nullptr, "fileColumnHeader", 1, true},
    {"TFavoritenEdit", nullptr, "nameColumnHeader", 41},

    {"TMainForm", "ButtonZeichensatz1", "text", 49},
    {"TMainForm", "ButtonFarbe1", "text", 51},

    {"Tbuttoncolorchooser", nullptr, "windowTitle", 51, true},
    {"Tbuttoncolorchooser", "OKBtn", "text", 30},
    {"Tbuttoncolorchooser", "CancelBtn", "text", 31},

    {"TMainForm", "MenuVordergrund", "text", 57},

    {"TMainForm", "MenuAudioOutput", "text", 63},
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
    {"TMainForm", "MenuStopAll", "text", 80},
    {"TMainForm", "StopAllButton", "text", 80, true},
    {"TMainForm", "StopAllButton", "toolTip", 131},
    {"TMainForm", "MenuFadeOnStop", "text", 81},
    {"TMainForm", "MenuMidiLearn", "text", 82},
    {"TMainForm", "MenuLiveControl", "text", 83},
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
    {"TMainForm", "NewCartButton", "text", 121},
    {"TMainForm", "NewCartButton", "toolTip", 122},
    {"TMainForm", "OpenButton", "text", 123},
    {"TMainForm", "OpenButton", "toolTip", 124},
    {"TMainForm", "SaveButton", "text", 125},
    {"TMainForm", "SaveButton", "toolTip", 126},
    {"TMainForm", "AddFavouriteButton", "text", 127},
    {"TMainForm", "AddFavouriteButton", "toolTip", 128},
    {"TMainForm", "DeleteFavouriteButton", "text", 129},
    {"TMainForm", "DeleteFavouriteButton", "toolTip", 130},
    {"TMainForm", "FavouritesList", "accessibleName", 132},
    {"TMainForm", "FavouritesList", "toolTip", 133},
};

// findChild() looks only below the object it is called on, so the parent's own name is compared
// first. That is how rows for the root window itself are found.
QObject* byName(QObject* parent, const char* name)
{
    const QString wanted = QString::fromLatin1(name);
    return parent->objectName() == wanted ? parent : parent->findChild<QObject*>(wanted);
}

}  // namespace

// The span refers to the static array, so it stays valid as long as the program runs.
std::span<const LanguageRow> languageTable()
{
    return kRows;
}

// Resolves a row in three steps: window, component, property. Failing at one of them gives an
// empty target, not an error, so a caller has to test the object before it uses the property.
LanguageTarget findLanguageTarget(QObject* root, const LanguageRow& row)
{
    QObject* window = byName(root, row.window);
    if (!window)
        return {};
    // The search starts at the window and not at the root because component names repeat:
    // "Button1" is in TAboutBox, TRenameForm and TFavoritenEdit, with a different line for each.
    // It covers children at any depth.
    QObject* object = row.component ? window->findChild<QObject*>(QString::fromLatin1(row.component)) : window;
    if (!object)
        return {};
    // Only properties declared in the class or its bases are found here. setProperty() with a
    // misspelled name would instead quietly add a dynamic property that nothing displays.
    const int index = object->metaObject()->indexOfProperty(row.property);
    if (index < 0)
        return {};
    return {object, object->metaObject()->property(index)};
}

// Can be run again for another language, since each run writes the full text of the rows it can
// resolve and keeps no state of its own.
void applyLanguageTable(QObject* root, const LanguageLines& lines)
{
    for (const LanguageRow& row : kRows) {
        const LanguageTarget target = findLanguageTarget(root, row);
        // A window that does not exist yet is passed over, so its texts are set only by a run made
        // after it was created.
        if (!target.object)
            continue;
        const QString text = row.dropAccelerator ? withoutAccelerator(lines[row.line]) : lines[row.line];
        target.property.write(target.object, text);
    }
}

}  // namespace tafelton
