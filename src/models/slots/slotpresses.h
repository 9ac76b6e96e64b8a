#pragma once

#include "wall/pressorigin.h"

class QString;

namespace tafelton {

class CartDocument;
class CartWall;
class LanguageLines;
class LiveSettings;
class MidiLearn;
class OpenDialog;
class PreListen;
class SettingsSwitches;
struct RemoteCommand;

// What a press on a slot does, by a click on its button or by its key: an
// empty slot asks for an audio file and takes it over, an assigned one
// starts or stops its clip as the Autostop switch allows. Stop all fades
// over the live settings' fade time; MIDI learn takes the presses while it
// holds a note. GUI thread only.
class SlotPresses {
public:
    SlotPresses(CartWall& wall, CartDocument& document, OpenDialog& openDialog, const LanguageLines& lines,
                const SettingsSwitches& switches, const LiveSettings& live, MidiLearn& learn);

    // Pre-listen, when the window has one: the "every press is a
    // pre-listen" switch turns clicks and keys into pre-listens.
    void setPreListen(PreListen* preListen) { m_preListen = preListen; }

    // Click on, or key for, slot n; a number outside 1..30 does nothing.
    // While MIDI learn holds a note, the press binds it to the slot instead.
    // While every press is a pre-listen, it pre-listens the slot (an empty
    // one is left alone: a pre-listen never asks for a file).
    // origin: a click, or the key (pressKey).
    void pressSlot(int slot, PressOrigin origin = PressOrigin::Click);
    // Ctrl+click or a middle click: pre-listens the slot, or ends its
    // pre-listen; it never puts a slot on air or asks for a file.
    void preListenSlot(int slot);
    // A typed character: fires the slot of its first place in the key map
    // (line 50), exactly as a click would.
    void pressKey(char32_t key);
    // Asks for an audio file and assigns it to the slot, replacing what it
    // held; the cart counts as changed once the file opens. A file that
    // cannot be opened leaves the slot as it was.
    void assignChosenFile(int slot);
    // The same with a file chosen otherwise (dropped on the slot). False,
    // with nothing changed, when the file cannot be opened or the slot plays.
    bool assignFile(int slot, const QString& path);

    // The user's Stop all (menu, tool button, Escape): every playing slot
    // fades out over the fade time; a second one during the fade cuts at
    // once. While MIDI learn holds a note, the note is bound to Stop all as
    // well: stopping is never held back.
    void stopAll();
    // A command from a controller: a press as a click does, except that an
    // empty slot is left alone (no file dialog pops up unasked); a stop ends
    // a playing slot as a press with Autostop off does; Stop all as above,
    // without learning. Always on air: the "every press is a pre-listen"
    // switch is the window's, which a desk far away does not see.
    void remote(const RemoteCommand& command);

private:
    CartWall& m_wall;
    CartDocument& m_document;
    OpenDialog& m_openDialog;
    const LanguageLines& m_lines;
    const SettingsSwitches& m_switches;
    const LiveSettings& m_live;
    MidiLearn& m_learn;
    PreListen* m_preListen = nullptr;
};

}  // namespace tafelton
