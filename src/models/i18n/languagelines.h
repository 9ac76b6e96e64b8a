#pragma once

#include <QString>
#include <array>

namespace tafelton {

inline constexpr int kLanguageLineCount = 200;

// The lines of a language file by what they say. Files are read by position
// (line N of the file is line N), so a number never changes once a line has
// shipped; the empty places between them are free for new lines
// (docs/language-lines.md). The English text follows each name.
enum class LanguageLine : int {
    FileMenu = 1,                     // &File
    NewCart = 2,                      // &New cart
    Open = 3,                         // &Open...
    Save = 4,                         // &Save
    SaveAs = 5,                       // Save &as...
    Quit = 6,                         // &Quit
    FavouritesMenu = 7,               // F&avourites
    AddFavourite = 8,                 // &Add favourite...
    ManageFavourites = 9,             // &Manage favourites...
    OptionsMenu = 10,                 // &Options
    Autostop = 11,                    // &Autostop
    LanguageMenu = 12,                // &Language
    HelpMenu = 14,                    // &Help
    Manual = 15,                      // &Manual
    About = 16,                       // &About...
    FavouritesFolderNotCreated = 18,  // The folder for the favourites could not be created.
    NoFavouritesFile = 19,            // No favourites file was found. A new one will be created w...
    CartFileNotFound = 20,            // The cart file could not be found.
    DiscardChanges = 21,              // The current cart has unsaved changes. Discard them?
    AudioFileFilter = 23,             // Audio files|*.mp3;*.MP3;*.wav;*.WAV;*.ogg;*.OGG;*.oga;*.O...
    Missing = 24,                     // missing
    UntitledCart = 25,                // Untitled cart
    CartFileFilter = 26,              // Cart files|*.cart|All files|*
    SaveCartAsTitle = 27,             // Save cart as
    OpenCartTitle = 28,               // Open cart
    ChooseAudioFileTitle = 29,        // Choose audio file
    OK = 30,                          // OK
    Cancel = 31,                      // Cancel
    ShowReadme = 32,                  // Show readme
    ShowLicence = 33,                 // Show licence
    AboutTitle = 34,                  // About this program
    AboutComments = 35,               // You may use this program and pass it on to others free of...
    RenameTitle = 36,                 // Rename
    OldName = 37,                     // Old name
    NewName = 38,                     // New name
    AddFavouriteTitle = 39,           // Add favourite
    Browse = 40,                      // Browse...
    Name = 41,                        // Name
    ClearSlot = 42,                   // &Clear
    AssignAnotherFile = 43,           // &Assign another file...
    ResetColour = 44,                 // Reset c&olour
    RenameSlot = 45,                  // &Rename...
    Loop = 46,                        // &Loop
    ManageFavouritesTitle = 47,       // Manage favourites
    ChangeFile = 48,                  // Change file...
    ButtonFont = 49,                  // Button &font...
    SlotKeys = 50,                    // 1234567890qwertyuiopasdfghjkl;
    ButtonColours = 51,               // Button &colours...
    EmptyState = 52,                  // Empty
    ReadyState = 53,                  // Ready
    PlayingState = 54,                // Playing
    PlayedState = 55,                 // Played
    AlwaysOnTop = 57,                 // Always on &top
    ReplaceFileQuestion = 58,         // %1 already exists. Do you want to replace it?
    NoSoundOutputBecause = 60,        // No sound output: %1
    NoSoundOutput = 61,               // No sound output
    SoundOutputLost = 62,             // Sound output lost — retrying
    AudioOutput = 63,                 // Audio &output...
    AudioOutputTitle = 64,            // Audio output
    DeviceLabel = 65,                 // &Device:
    DefaultDevice = 66,               // Default device
    LatencyLabel = 67,                // &Latency:
    LowLatency = 68,                  // Low
    NormalLatency = 69,               // Normal
    SafeLatency = 70,                 // Safe
    DeviceNotFound = 71,              // %1 (not found)
    DropOnPlayingSlot = 72,           // This button is playing. Stop it before you drop a file on...
    DroppedNotAudio = 73,             // These files could not be opened as audio and were not ass...
    DroppedNoEmptySlot = 74,          // There were not enough empty buttons after this one. These...
    WrongDrop = 75,                   // Drop audio files from this computer on a button, or a sin...
    ButtonTextColourTitle = 76,       // Button text colour
    ManualCannotOpen = 77,            // The manual could not be opened: this desktop has no progr...
    StopAll = 80,                     // &Stop all
    FadeOutOnStop = 81,               // Fa&de out on stop
    MidiLearn = 82,                   // &MIDI learn
    LiveControl = 83,                 // Li&ve control...
    LiveControlTitle = 84,            // Live control
    FadeTimeLabel = 85,               // Fade time in seconds (Stop all, Fade out on stop):
    ReceiveOsc = 86,                  // &Receive OSC messages
    OscPortLabel = 87,                // OSC &port:
    OscAllInterfaces = 88,            // Listen on all network &interfaces (not only this computer)
    OscAllInterfacesWarning = 89,     // Anyone who can reach this computer over the network can t...
    ResetMidiMap = 90,                // Reset the MIDI &map (notes 36 to 65 fire slots 1 to 30)
    OscIgnored = 91,                  // OSC messages ignored so far: %1
    OscPortFailed = 92,               // The OSC port %1 could not be opened (%2); OSC messages ar...
    MidiLearnWaiting = 93,            // MIDI learn: play a note on the controller.
    MidiLearnNoteHeard = 94,          // MIDI learn: note %1, channel %2 - click its slot, Stop al...
    MidiLearnSlotBound = 95,          // MIDI learn: note %1, channel %2 now fires slot %3.
    MidiLearnStopAllBound = 96,       // MIDI learn: note %1, channel %2 now stops all.
    MidiInputPort = 97,               // MIDI input: connect a controller to the sequencer port %1...
    NoMidiSystem = 98,                // No MIDI system was found: MIDI is off.
    FontStandIn = 111,                // %1 is not installed on this computer: the buttons show %2...
    ContrastWarning = 112,            // Hard to read: the text has too little contrast on this co...
    NewCartButtonName = 121,          // New cart
    NewCartButtonTip = 122,           // New cart: empty every button (Ctrl+N)
    OpenButtonName = 123,             // Open cart
    OpenButtonTip = 124,              // Open a cart file (Ctrl+O)
    SaveButtonName = 125,             // Save cart
    SaveButtonTip = 126,              // Save the cart (Ctrl+S)
    AddFavouriteButtonName = 127,     // Add favourite
    AddFavouriteButtonTip = 128,      // Add the open cart to the favourites (Ctrl+B)
    DeleteFavouriteButtonName = 129,  // Delete favourite
    DeleteFavouriteButtonTip = 130,   // Delete the favourite shown in the list
    StopAllButtonTip = 131,           // Stop all: fade out every playing button (Escape)
    FavouritesListName = 132,         // Favourites
    FavouritesListTip = 133,          // Choose a favourite cart to open it
    DeleteFavouriteQuestion = 134,    // Delete the favourite "%1"?
    NoOutputWord = 135,               // no output
    NothingAnswers = 136,             // No sound output: no sound server answers and no sound car...
    OutputOpenFailed = 137,           // No sound output: the sound device could not be opened.
    OutputStopped = 138,              // No sound output: the sound device stopped taking sound.
    SystemSays = 139,                 // The system says: %1
    RemoteDropped = 151,              // Remote commands dropped so far (too many at once, or repl...
    HandedOverCartsFailed = 152,      // These cart files, handed over by later starts, could not ...
    AndMore = 153,                    // ... and %1 more.
    CartNotAFile = 161,               // The cart file was not opened: this is a folder, a device ...
    CartTooLarge = 162,               // The cart file was not opened: it is larger than %1 MB, fa...
    OutputRouteChanged = 175,         // Sound output changed: %1
    RealtimeDirect = 176,             // Real-time scheduling: granted directly (priority %1).
    RealtimeKit = 177,                // Real-time scheduling: granted through RealtimeKit (priori...
    RealtimeRefused = 178,            // Real-time scheduling: not granted (%1).
    LockedMemory = 179,               // Locked in memory: %1 of %2 MB; buffers left unlocked: %3.

    // Pre-listen (lines 99-106).
    PreListenFailed = 59,        // Pre-listen failed: %1
    PreListenSwitchTip = 78,     // Every press is a pre-listen: clicks and keys play on the pre-listen output on...
    StopPreListenTip = 79,       // Stop pre-listen: end what plays on the pre-listen output
    PreListenSlot = 99,          // &Pre-listen
    StopPreListen = 100,         // Stop &pre-listen
    EveryPressPreListens = 101,  // &Every press is a pre-listen
    PreListenNeedsOutput = 102,  // Choose a pre-listen output in Options › Audio output first.
    PreListenOutputLabel = 103,  // &Pre-listen:
    PreListenOff = 104,          // Off
    NoPreListenOutput = 105,     // No pre-listen output
    PreListenOutputLost = 106,   // Pre-listen output lost — retrying

    // Even loudness (lines 107-110, 113-116).
    EvenLoudness = 107,         // Eve&n loudness
    LoudnessTargetLabel = 108,  // Even loudness &target (LUFS):
    LoudnessFigures = 109,      // Loudness %1 LUFS, true peak %2 dBTP
    GainApplied = 110,          // Gain applied: %1 dB
    GainAppliedCapped = 113,    // Gain applied: %1 dB, held back so that the true peak stays at −1 dBTP
    LoudnessMeasuring = 114,    // Loudness still being measured: plays at unity gain (0 dB)
    LoudnessFailed = 115,       // Loudness could not be measured: plays at unity gain (0 dB)
    LoudnessSilent = 116,       // Silent, no loudness to measure: plays at unity gain (0 dB)

    // Talk-over (lines 117-120).
    TalkOver = 117,                // &Talk-over
    TalkOverButtonTip = 118,       // Talk-over: lowers every playing slot while the space bar is held, or...
    TalkOverLabel = 119,           // Talk-over: lower &by (dB), ramp (ms):
    MidiLearnTalkOverBound = 120,  // MIDI learn: note %1, channel %2 now holds talk-over.

    // The end in sight (lines 140-143).
    EndWarningLabel = 140,  // &Warn before a button's end, in seconds:
    EndWarningOff = 141,    // Off
    EndWarningTip = 142,    // In its last seconds a playing button flashes; a loop flashes only when Autosto...

    // As-run log (lines 144-150, 154-160, 163-174).
    AsRunLogItem = 144,           // As-run &log...
    AsRunLogTitle = 145,          // As-run log
    AsRunLogFrom = 146,           // &From:
    AsRunLogTo = 147,             // &To:
    AsRunLogFilter = 148,         // F&ilter:
    AsRunLogExport = 149,         // &Export CSV...
    AsRunLogTotals = 150,         // Totals per title
    AsRunLogColumns = 154,        // Start|Slot|Title|Length|Played|How it ended|Fired by|File|Ca...
    AsRunLogTotalsColumns = 155,  // Title|Plays|Time played
    AsRunLogEndings = 156,        // ran out|stopped by a press|faded by a press|Stop all|output ...
    AsRunLogOrigins = 157,        // click|key|MIDI|OSC|web
    AsRunLogOff = 158,            // As-run log off
    AsRunLogUnusable = 159,       // The as-run log %1 cannot be used (%2). The wall plays on, bu...
    AsRunLogDamaged = 160,        // The as-run log %1 was damaged (%2). It was kept as %3 and a ...
    AsRunLogLost = 163,           // Plays not logged (too many at once, or the log was off): %1
    AsRunLogReadFailed = 164,     // The as-run log could not be read: %1
    AsRunLogExportTitle = 165,    // Export the as-run log
    AsRunLogCsvFilter = 166,      // CSV files|*.csv|All files|*
    AsRunLogShown = 167,          // %1 plays shown
    AsRunLogPlaying = 168,        // playing
    AsRunLogOffBecause = 169,     // As-run log off: %1
    AsRunLogClose = 170,          // &Close

    // Web remote (lines 180-199).
    WebRemoteEnabled = 180,         // Web &remote: play the wall from a browser
    WebRemotePortLabel = 181,       // Web remote p&ort:
    WebRemoteAllInterfaces = 182,   // Listen on the local &network (every interface)
    WebRemoteNetworkWarning = 183,  // Anyone on the network who has the page's address with its key can fire ...
    WebRemoteAddressLabel = 184,    // The page's address with its key; scan the code with a phone or tablet:
    WebRemoteNewToken = 185,        // Make a new &key
    WebRemoteListening = 186,       // Web remote: listening on port %1; %2 remotes connected, %3 requests refused.
    WebRemotePortFailed = 187,      // The web remote could not listen on port %1: %2
    WebRemoteOff = 188,             // Web remote: off
    WebPageNotConnected = 189,      // Not connected — trying again…
    WebPageStopAll = 190,           // Stop all
    WebPageTalkOver = 191,          // Talk-over
    WebPageFavourites = 192,        // Favourites
    WebPageNoToken = 193,           // This page has no key: open the address shown in Options › Live control ...
    WebPageUnsaved = 194,           // The cart on the wall has unsaved changes: save it on the studio screen first.
    WebPageRefused = 195,           // Refused: %1
    WebRemotePageMissing = 196,     // The web remote's page could not be read: %1
};

// The texts of the current language, lines 1..200; empty until a language is
// loaded. A line outside that range reads as empty.
class LanguageLines {
public:
    QString operator[](LanguageLine line) const { return at(static_cast<int>(line)); }
    // By position in the file: for reading and checking whole files.
    QString at(int line) const
    {
        return line >= 1 && line <= kLanguageLineCount ? m_lines[static_cast<std::size_t>(line - 1)] : QString();
    }
    void set(int line, const QString& text)
    {
        if (line >= 1 && line <= kLanguageLineCount)
            m_lines[static_cast<std::size_t>(line - 1)] = text;
    }
    void set(LanguageLine line, const QString& text) { set(static_cast<int>(line), text); }

private:
    std::array<QString, kLanguageLineCount> m_lines;
};

}  // namespace tafelton
