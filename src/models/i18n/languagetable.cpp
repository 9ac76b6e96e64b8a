/*
 * Puts the lines of a language into the running interface by walking one constant table. Each row
 * pairs a place, given as window, component and property names, with a language line.
 * applyLanguageTable passes each row to findLanguageTarget, which searches the object tree below
 * the root by object name and then asks the object's meta-object for the property; the text is
 * written through that property. Nothing found is kept between runs, so the table can be applied
 * again at every change of language. The names in the table are the only link to the windows, so
 * renaming an object or a property there needs the same change here.
 */
#include "models/i18n/languagetable.h"

#include "models/i18n/menutext.h"

#include <QObject>

namespace tafelton {

namespace {

// In the order the lines were always applied: main menu, the dialogs, the
// context menu and the rest of the Options menu.
constexpr LanguageRow kRows[] = {
    {"WallWindow", "FileMenu", "title", LanguageLine::FileMenu},
    {"WallWindow", "NewCartItem", "text", LanguageLine::NewCart},
    {"WallWindow", "OpenItem", "text", LanguageLine::Open},
    {"WallWindow", "SaveItem", "text", LanguageLine::Save},
    {"WallWindow", "SaveAsItem", "text", LanguageLine::SaveAs},
    {"WallWindow", "QuitItem", "text", LanguageLine::Quit},
    {"WallWindow", "FavouritesMenu", "title", LanguageLine::FavouritesMenu},
    {"WallWindow", "AddFavouriteItem", "text", LanguageLine::AddFavourite},
    {"WallWindow", "EditFavouritesItem", "text", LanguageLine::ManageFavourites},
    {"WallWindow", "OptionsMenu", "title", LanguageLine::OptionsMenu},
    {"WallWindow", "AutostopItem", "text", LanguageLine::Autostop},
    {"WallWindow", "LanguagesMenu", "title", LanguageLine::LanguageMenu},
    {"WallWindow", "HelpMenu", "title", LanguageLine::HelpMenu},
    {"WallWindow", "ManualItem", "text", LanguageLine::Manual},
    {"WallWindow", "AboutItem", "text", LanguageLine::About},

    {"AboutBox", "OKButton", "text", LanguageLine::OK},
    {"AboutBox", "ReadmeButton", "text", LanguageLine::ShowReadme},
    {"AboutBox", "LicenceButton", "text", LanguageLine::ShowLicence},
    {"AboutBox", nullptr, "windowTitle", LanguageLine::AboutTitle},
    {"AboutBox", "Comments", "text", LanguageLine::AboutComments},

    {"RenameDialog", nullptr, "windowTitle", LanguageLine::RenameTitle},
    {"RenameDialog", "OKButton", "text", LanguageLine::OK},
    {"RenameDialog", "CancelButton", "text", LanguageLine::Cancel},
    {"RenameDialog", "OldNameLabel", "text", LanguageLine::OldName},
    {"RenameDialog", "NewNameLabel", "text", LanguageLine::NewName},

    {"AddFavouriteDialog", nullptr, "windowTitle", LanguageLine::AddFavouriteTitle},
    {"AddFavouriteDialog", "CancelButton", "text", LanguageLine::Cancel},
    {"AddFavouriteDialog", "OKButton", "text", LanguageLine::OK},
    {"AddFavouriteDialog", "BrowseButton", "text", LanguageLine::Browse},
    {"AddFavouriteDialog", "NameLabel", "text", LanguageLine::Name},
    {"AddFavouriteDialog", nullptr, "openDialogTitle", LanguageLine::OpenCartTitle},
    {"AddFavouriteDialog", nullptr, "openDialogFilter", LanguageLine::CartFileFilter},

    {"WallWindow", "ClearItem", "text", LanguageLine::ClearSlot},
    {"WallWindow", "AssignItem", "text", LanguageLine::AssignAnotherFile},
    {"WallWindow", "ResetColourItem", "text", LanguageLine::ResetColour},
    {"WallWindow", "RenameItem", "text", LanguageLine::RenameSlot},
    {"WallWindow", "LoopItem", "text", LanguageLine::Loop},

    {"FavouritesEditor", nullptr, "openDialogFilter", LanguageLine::CartFileFilter},
    {"FavouritesEditor", nullptr, "openDialogTitle", LanguageLine::OpenCartTitle},
    {"FavouritesEditor", "OKButton", "text", LanguageLine::OK},
    {"FavouritesEditor", "CancelButton", "text", LanguageLine::Cancel},
    {"FavouritesEditor", "RepointButton", "text", LanguageLine::ChangeFile},
    {"FavouritesEditor", nullptr, "windowTitle", LanguageLine::ManageFavouritesTitle},
    {"FavouritesEditor", nullptr, "fileColumnHeader", LanguageLine::FileMenu, true},
    {"FavouritesEditor", nullptr, "nameColumnHeader", LanguageLine::Name},

    {"WallWindow", "ButtonFontItem", "text", LanguageLine::ButtonFont},
    {"WallWindow", "ButtonColoursItem", "text", LanguageLine::ButtonColours},

    {"ButtonColourChooser", nullptr, "windowTitle", LanguageLine::ButtonColours, true},
    {"ButtonColourChooser", "OKButton", "text", LanguageLine::OK},
    {"ButtonColourChooser", "CancelButton", "text", LanguageLine::Cancel},

    {"WallWindow", "StayOnTopItem", "text", LanguageLine::AlwaysOnTop},

    {"WallWindow", "AudioOutputItem", "text", LanguageLine::AudioOutput},
    {"AudioOutputDialog", nullptr, "windowTitle", LanguageLine::AudioOutputTitle},
    {"AudioOutputDialog", "DeviceLabel", "text", LanguageLine::DeviceLabel},
    {"AudioOutputDialog", nullptr, "defaultDeviceText", LanguageLine::DefaultDevice},
    {"AudioOutputDialog", "LatencyLabel", "text", LanguageLine::LatencyLabel},
    {"AudioOutputDialog", nullptr, "lowLatencyText", LanguageLine::LowLatency},
    {"AudioOutputDialog", nullptr, "normalLatencyText", LanguageLine::NormalLatency},
    {"AudioOutputDialog", nullptr, "safeLatencyText", LanguageLine::SafeLatency},
    {"AudioOutputDialog", nullptr, "missingDeviceText", LanguageLine::DeviceNotFound},
    {"AudioOutputDialog", nullptr, "realtimeDirectText", LanguageLine::RealtimeDirect},
    {"AudioOutputDialog", nullptr, "realtimeKitText", LanguageLine::RealtimeKit},
    {"AudioOutputDialog", nullptr, "realtimeRefusedText", LanguageLine::RealtimeRefused},
    {"AudioOutputDialog", nullptr, "lockedMemoryText", LanguageLine::LockedMemory},
    {"AudioOutputDialog", "LoudnessTargetLabel", "text", LanguageLine::LoudnessTargetLabel},
    {"WallWindow", "EvenLoudnessItem", "text", LanguageLine::EvenLoudness},
    {"AudioOutputDialog", "OKButton", "text", LanguageLine::OK},
    {"AudioOutputDialog", "CancelButton", "text", LanguageLine::Cancel},
    {"WallWindow", "StopAllItem", "text", LanguageLine::StopAll},
    {"WallWindow", "StopAllButton", "text", LanguageLine::StopAll, true},
    {"WallWindow", "StopAllButton", "toolTip", LanguageLine::StopAllButtonTip},
    {"WallWindow", "FadeOnStopItem", "text", LanguageLine::FadeOutOnStop},
    {"WallWindow", "TalkOverItem", "text", LanguageLine::TalkOver},
    {"WallWindow", "TalkOverButton", "text", LanguageLine::TalkOver, true},
    {"WallWindow", "TalkOverButton", "toolTip", LanguageLine::TalkOverButtonTip},
    {"WallWindow", "MidiLearnItem", "text", LanguageLine::MidiLearn},
    {"WallWindow", "LiveControlItem", "text", LanguageLine::LiveControl},
    {"LiveControlDialog", nullptr, "windowTitle", LanguageLine::LiveControlTitle},
    {"LiveControlDialog", "FadeLabel", "text", LanguageLine::FadeTimeLabel},
    {"LiveControlDialog", "TalkOverLabel", "text", LanguageLine::TalkOverLabel},
    {"LiveControlDialog", "EndWarningLabel", "text", LanguageLine::EndWarningLabel},
    {"LiveControlDialog", "EndWarningSeconds", "specialValueText", LanguageLine::EndWarningOff},
    {"LiveControlDialog", "EndWarningSeconds", "toolTip", LanguageLine::EndWarningTip},
    {"LiveControlDialog", "OscEnabled", "text", LanguageLine::ReceiveOsc},
    {"LiveControlDialog", "OscPortLabel", "text", LanguageLine::OscPortLabel},
    {"LiveControlDialog", "OscAllInterfaces", "text", LanguageLine::OscAllInterfaces},
    {"LiveControlDialog", "OscWarning", "text", LanguageLine::OscAllInterfacesWarning},
    {"LiveControlDialog", "ResetMidiMap", "text", LanguageLine::ResetMidiMap},
    {"LiveControlDialog", "WebRemoteEnabled", "text", LanguageLine::WebRemoteEnabled},
    {"LiveControlDialog", "WebRemotePortLabel", "text", LanguageLine::WebRemotePortLabel},
    {"LiveControlDialog", "WebRemoteAllInterfaces", "text", LanguageLine::WebRemoteAllInterfaces},
    {"LiveControlDialog", "WebRemoteWarning", "text", LanguageLine::WebRemoteNetworkWarning},
    {"LiveControlDialog", "WebRemoteAddressLabel", "text", LanguageLine::WebRemoteAddressLabel},
    {"LiveControlDialog", "WebRemoteNewToken", "text", LanguageLine::WebRemoteNewToken},
    {"LiveControlDialog", "OKButton", "text", LanguageLine::OK},
    {"LiveControlDialog", "CancelButton", "text", LanguageLine::Cancel},
    {"WallWindow", "AsRunLogItem", "text", LanguageLine::AsRunLogItem},
    {"AsRunLogWindow", nullptr, "windowTitle", LanguageLine::AsRunLogTitle},
    {"AsRunLogWindow", "FromLabel", "text", LanguageLine::AsRunLogFrom},
    {"AsRunLogWindow", "ToLabel", "text", LanguageLine::AsRunLogTo},
    {"AsRunLogWindow", "FilterLabel", "text", LanguageLine::AsRunLogFilter},
    {"AsRunLogWindow", "TotalsLabel", "text", LanguageLine::AsRunLogTotals},
    {"AsRunLogWindow", "ExportButton", "text", LanguageLine::AsRunLogExport},
    {"AsRunLogWindow", "CloseButton", "text", LanguageLine::AsRunLogClose},

    // Pre-listen: their tips follow whether a pre-listen output is chosen
    // (menus/prelistenitems.h).
    {"WallWindow", "PreListenItem", "text", LanguageLine::PreListenSlot},
    {"WallWindow", "EveryPressPreListensItem", "text", LanguageLine::EveryPressPreListens},
    {"WallWindow", "EveryPressPreListensButton", "text", LanguageLine::EveryPressPreListens, true},
    {"WallWindow", "StopPreListenItem", "text", LanguageLine::StopPreListen},
    {"WallWindow", "StopPreListenButton", "text", LanguageLine::StopPreListen, true},
    {"AudioOutputDialog", "PreListenLabel", "text", LanguageLine::PreListenOutputLabel},
    {"AudioOutputDialog", nullptr, "preListenOffText", LanguageLine::PreListenOff},

    // The tool bar shows pictures only: its names are for screen readers,
    // its tips for the mouse.
    {"WallWindow", "NewCartButton", "text", LanguageLine::NewCartButtonName},
    {"WallWindow", "NewCartButton", "toolTip", LanguageLine::NewCartButtonTip},
    {"WallWindow", "OpenButton", "text", LanguageLine::OpenButtonName},
    {"WallWindow", "OpenButton", "toolTip", LanguageLine::OpenButtonTip},
    {"WallWindow", "SaveButton", "text", LanguageLine::SaveButtonName},
    {"WallWindow", "SaveButton", "toolTip", LanguageLine::SaveButtonTip},
    {"WallWindow", "AddFavouriteButton", "text", LanguageLine::AddFavouriteButtonName},
    {"WallWindow", "AddFavouriteButton", "toolTip", LanguageLine::AddFavouriteButtonTip},
    {"WallWindow", "DeleteFavouriteButton", "text", LanguageLine::DeleteFavouriteButtonName},
    {"WallWindow", "DeleteFavouriteButton", "toolTip", LanguageLine::DeleteFavouriteButtonTip},
    {"WallWindow", "FavouritesList", "accessibleName", LanguageLine::FavouritesListName},
    {"WallWindow", "FavouritesList", "toolTip", LanguageLine::FavouritesListTip},
};

// Finds the object called name, be it parent itself or anything below it at any depth; null when
// there is none. parent must not be null, as its own name is read first.
QObject* byName(QObject* parent, const char* name)
{
    const QString wanted = QString::fromLatin1(name);
    // findChild looks only at descendants. The WallWindow rows name the main window, which is the
    // root that Languages hands in, so without the test of parent itself none of them would find
    // their window.
    return parent->objectName() == wanted ? parent : parent->findChild<QObject*>(wanted);
}

}  // namespace

// Gives read access to the rows, which are otherwise visible only in this source file. The span
// points at a constant array with static storage, so it stays valid for the whole run and needs no
// copy.
std::span<const LanguageRow> languageTable()
{
    return kRows;
}

// Resolves one row to an object and its property without writing anything. It goes in three steps,
// window, component, property, and the first that fails returns an empty target, whose null object
// is the sign callers test. For {"AboutBox", "OKButton", "text"} it finds AboutBox below root,
// then OKButton below AboutBox, then the property text of that button.
LanguageTarget findLanguageTarget(QObject* root, const LanguageRow& row)
{
    // The window comes first because component names repeat: OKButton stands in AboutBox,
    // RenameDialog and several others, and a search for it straight from root could end in the
    // wrong dialog.
    QObject* window = byName(root, row.window);
    // A dialog is found only while it exists and hangs below root in the object tree.
    if (!window)
        return {};
    // A null component means the window itself, as in the windowTitle rows. The case has to be
    // kept apart: fromLatin1 would turn the null pointer into a null QString, which findChild
    // takes as matching any name, and the text would land on some child. The search goes through
    // all levels, so a component nested in group boxes or layouts' parent widgets is found too,
    // but its name must be unique below its window.
    QObject* object = row.component ? window->findChild<QObject*>(QString::fromLatin1(row.component)) : window;
    if (!object)
        return {};
    // metaObject is virtual, so this asks the object's real class although the pointer is a plain
    // QObject. Inherited properties count, but only declared ones do: a name such as
    // "openDialogTitle" must be a Q_PROPERTY of the dialog, as a dynamic property gives -1 here.
    const int index = object->metaObject()->indexOfProperty(row.property);
    if (index < 0)
        return {};
    return {object, object->metaObject()->property(index)};
}

// Writes the texts of all rows whose target exists at the time of the call. An object created
// later keeps its own texts until the next run. lines should be filled before: an unloaded line
// reads as empty, and that empty text would be written over what the object shows. root must not
// be null, since byName reads its name.
void applyLanguageTable(QObject* root, const LanguageLines& lines)
{
    // Rows run from top to bottom, so if two rows ever name the same property of the same object,
    // the lower one decides.
    for (const LanguageRow& row : kRows) {
        const LanguageTarget target = findLanguageTarget(root, row);
        // A row without a target is passed over in silence and the rest still apply, so a mistyped
        // name in the table shows only as a text that does not change with the language.
        if (!target.object)
            continue;
        // One line can serve two places. StopAll goes unchanged to the menu item StopAllItem,
        // while the row for StopAllButton sets dropAccelerator and sends the same line through
        // withoutAccelerator first. The language file thus needs no second line for the button.
        const QString text = row.dropAccelerator ? withoutAccelerator(lines[row.line]) : lines[row.line];
        // The write goes through the property's own setter, as a direct call would, so the object
        // can react to its new text. The QString travels as a QVariant, which is why one loop can
        // serve menus, buttons and the dialogs' own properties alike.
        target.property.write(target.object, text);
    }
}

}  // namespace tafelton
