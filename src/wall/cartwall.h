#pragma once

#include "audio/engine/audioengine.h"
#include "wall/pressorigin.h"
#include "wall/slottable.h"
#include "wall/statecolors.h"

#include <QObject>
#include <QString>
#include <array>
#include <cstdint>
#include <memory>

namespace tafelton {

// Starts the engine a wall plays through: one channel per slot, at the
// wall's mix rate. Without an output it still starts, every press then
// shows the failure caption, and the engine keeps trying to open one.
AudioEngine& startEngineForWall(AudioEngine& engine, const AudioEngine::Options& options);

// The 30 slots as the user sees them: records, open streams, and each
// button's caption and colour (the colour is part of a slot's state: a
// played slot is known only by it). Free of widgets so that it can be driven
// without a display; the window mirrors it through slotChanged().
//
// GUI thread only, except where a method says otherwise.
class CartWall : public QObject {
    Q_OBJECT

public:
    // The engine is started by the caller (with kSlotCount channels, one
    // per slot) and outlives the wall. A slot whose stream goes with a lost
    // output ends with the failure caption; what the output's state is, the
    // window learns from the engine itself.
    explicit CartWall(AudioEngine& engine, QObject* parent = nullptr);
    ~CartWall() override;

    // The text the failure caption carries when the output is lost while
    // slots play; press() sets it too. The window sets it on a language change.
    void setFailureText(const QString& text) { m_failureText = text; }
    // The word the failure caption carries instead when the fault is the
    // output's, not the file's: a lost output, or a press without one. A
    // moved file and a missing sound card ask different things of the user.
    void setNoOutputText(const QString& text) { m_noOutputText = text; }

    SlotTable& items() { return m_slots; }
    const SlotTable& items() const { return m_slots; }
    // Per slot the open stream, 0 when none: non-zero exactly while it plays.
    const std::array<StreamHandle, kSlotCount>& slotStreams() const { return m_streams; }
    StreamHandle stream(int slot) const { return m_streams.at(index(slot)); }
    bool isPlaying(int slot) const { return stream(slot) != 0; }
    // What fired the slot's latest start.
    PressOrigin origin(int slot) const { return m_origins.at(index(slot)); }

    QString caption(int slot) const { return m_captions.at(index(slot)); }
    StoredColor color(int slot) const { return m_colorsShown.at(index(slot)); }
    void setCaption(int slot, const QString& caption);
    void setColor(int slot, StoredColor color);

    const StateColors& colors() const { return m_colors; }
    // Changes the four state colours without repainting any slot.
    void setColors(const StateColors& colors) { m_colors = colors; }
    // New state colours chosen by the user: every slot, a playing one too,
    // is recoloured by the colour it shows now (see recoloured()).
    void changeColors(const StateColors& colors);

    // Empties all 30 slots and drops what was prepared for them; open
    // streams are the caller's business.
    void emptyAllSlots();
    // Empties one slot unless it plays; true when it was emptied.
    bool clearSlot(int slot);
    // Puts a record read from a cart file into its slot, with the idle
    // caption and the ready colour, and has its file prepared in the
    // background; streams are not touched. Never waits for the file.
    void loadSlot(int slot, const SlotRecord& item);
    // A new title, shown at once in the idle caption, even while the slot
    // plays (the next tick puts the remaining time back).
    void renameSlot(int slot, const QString& title);
    // Switches the slot's loop flag. On: " (L)" goes after the caption as it
    // stands and a running stream repeats without end. Off: a running stream
    // ends after its current pass and the next tick drops the " (L)"; an idle
    // slot shows its idle caption at once.
    void setSlotLoop(int slot, bool on);
    // Stops and closes every open stream.
    void stopAll();
    // The user's "stop all": every playing slot, a looping one too, fades
    // out over fadeMs and ends as a press would end it (played colour, idle
    // caption); a fade still under way from before is cut short at once.
    void fadeOutAll(int fadeMs);
    // How long a press that stops a slot fades it out; 0: the short de-click.
    // The slot counts as stopped at once either way.
    void setStopFadeMs(int ms) { m_stopFadeMs = ms; }
    int stopFadeMs() const { return m_stopFadeMs; }

    // Measures a chosen file (a file measured before and unchanged since
    // takes no time) and assigns it to the slot, replacing what it held (the
    // loop flag is cleared); the file is then prepared in the background.
    // False, with nothing changed, when the engine cannot play the file or
    // the slot plays.
    bool assignFile(int slot, const QString& path);
    // A press on an assigned slot: starts or stops it; a prepared slot
    // starts at once, one still being prepared opens its file as it starts.
    // failureText is shown in the caption when the file cannot be opened;
    // origin says what fired it.
    void press(int slot, bool autostop, const QString& failureText, PressOrigin origin = PressOrigin::Click);
    // End of a stream that finished by itself; a token that is no longer the
    // slot's stream is a late notice and is ignored.
    void endAfterPlay(int slot, StreamHandle token);
    // The playing slot's remaining time as its caption counts it; 0 when it
    // does not play. Never waits for the engine.
    int remainingMs(int slot);
    // Rewrites the captions of playing slots with their remaining time;
    // never waits for the engine.
    void countdownTick();
    // Every running stream ends after its current pass.
    void endLoopsAfterPass();
    // Sets the running stream's loop count from the slot's flag.
    void applyLoopToStream(int slot);

signals:
    void slotChanged(int slot);
    // A chosen file is being measured (true), or no longer (false): the
    // window shows that it is busy.
    void measuring(bool busy);

private:
    void outputChanged();
    void emptySlot(int slot);
    // Has the slot's file prepared, or drops the preparation of an empty slot.
    void prepare(int slot);
    void startStream(int slot, bool autostop, const QString& failureText, PressOrigin origin);
    void stopStream(int slot, int fadeMs = 0);
    // Ends the slot's stream as a press ends it: played colour, idle caption.
    void stopAsPlayed(int slot, int fadeMs);
    // The failure caption for a stream that would not start: the output's
    // word while there is none, else the file's.
    QString startFailureCaption(int slot, const QString& fileFailureText) const;
    // Slots count 1 to 30; the wall's arrays and the engine's channels from
    // 0. These two are where the numberings meet.
    static std::size_t index(int slot);
    static int channel(int slot);

    AudioEngine& m_engine;
    int m_outputListener = 0;
    SlotTable m_slots;
    std::array<StreamHandle, kSlotCount> m_streams{};
    std::array<PressOrigin, kSlotCount> m_origins{};
    std::array<QString, kSlotCount> m_captions;
    std::array<StoredColor, kSlotCount> m_colorsShown{};
    StateColors m_colors;
    QString m_failureText;
    QString m_noOutputText;
    int m_stopFadeMs = 0;
};

// Native file name of a path as the engine takes it.
std::string enginePath(const QString& path);

}  // namespace tafelton
