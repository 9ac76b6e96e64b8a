#pragma once

class QString;

namespace tafelton {

class CartDocument;
class CartWall;
class LanguageLines;
class OpenDialog;
class SettingsSwitches;

// What a press on a slot does, by a click on its button or by its key: an
// empty slot asks for an audio file and takes it over, an assigned one
// starts or stops its clip as the Autostop switch allows. GUI thread only.
class SlotPresses {
public:
    SlotPresses(CartWall& wall, CartDocument& document, OpenDialog& openDialog, const LanguageLines& lines,
                const SettingsSwitches& switches);

    // Click on, or key for, slot n; a number outside 1..30 does nothing.
    void OnButton(int slot);
    // A typed character: fires the slot of its first place in the key map
    // (line 50), exactly as a click would.
    void FormKeyPress(char32_t key);
    // Asks for an audio file and assigns it to the slot, replacing what it
    // held; the cart counts as changed once the file opens. A file that
    // cannot be opened leaves the slot as it was.
    void assignChosenFile(int slot);
    // The same with a file chosen otherwise (dropped on the slot). False,
    // with nothing changed, when the file cannot be opened or the slot plays.
    bool assignFile(int slot, const QString& path);

private:
    CartWall& m_wall;
    CartDocument& m_document;
    OpenDialog& m_openDialog;
    const LanguageLines& m_lines;
    const SettingsSwitches& m_switches;
};

}  // namespace tafelton
