#pragma once

#include "audio/engine/audioengine.h"
#include "audio/engine/loudnessgain.h"
#include "wall/endwarning.h"
#include "wall/playlistener.h"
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

// What the button of a slot tells of its file's loudness: the figures as far
// as they are known, and the gain its stream plays with (a press would start
// it with, while it is idle).
struct SlotLoudness {
    // NotMeasured also while the file is still to be prepared; Failed for a
    // file that is not there.
    LoudnessState state = LoudnessState::NotMeasured;
    std::optional<double> integratedLufs;
    std::optional<double> truePeakDbtp;
    // Unity (not known) while even loudness is off or the file not measured.
    LoudnessGain gain;
};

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
    // Stops and closes every open stream; a listener hears each end as
    // ending (the program closing, unless a cart change does it).
    void stopAll(PlayEnding ending = PlayEnding::ProgramQuit);
    // The one listener to every start and end of a play, or none (nullptr);
    // it must outlive the wall or be unset first.
    void setPlayListener(PlayListener* listener) { m_listener = listener; }
    // The user's "stop all": every playing slot, a looping one too, fades
    // out over fadeMs and ends as a press would end it (played colour, idle
    // caption); a fade still under way from before is cut short at once.
    void fadeOutAll(int fadeMs);
    // Even loudness: each start plays its file at the gain that brings it
    // to targetLufs (loudnessGain()), or as recorded when off. Streams
    // playing move to their new gain at once, over the mixer's short ramp.
    void setEvenLoudness(bool on, double targetLufs);
    bool evenLoudness() const { return m_evenLoudness; }
    double loudnessTarget() const { return m_loudnessTarget; }
    // The slot's loudness as its button tells it; one stat call.
    SlotLoudness loudness(int slot) const;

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

    // How long before its end a playing slot warns, in seconds (0: never),
    // kept within 0 to kMaxEndWarningSeconds.
    void setEndWarningSeconds(int seconds);
    int endWarningSeconds() const { return m_endWarningMs / 1000; }
    // What slot's button shows of its pass now: the part played and the
    // warning. Nothing for a slot that is not playing. A loop warns only
    // once it will end after this pass (Autostop, or its flag taken off).
    // Asks the engine for the position and a length already known (the
    // length measured at assignment until then); never waits for a count.
    EndDisplay endDisplayOf(int slot) const;

signals:
    void slotChanged(int slot);
    // What loudness() says of the slot may have changed: it was assigned,
    // emptied, started or stopped, its file measured, or the switch or
    // target changed.
    void loudnessChanged(int slot);
    // A chosen file is being measured (true), or no longer (false): the
    // window shows that it is busy.
    void measuring(bool busy);

private:
    void outputChanged();
    // The loudness of the file prepared for the channel is known.
    void loudnessMeasured(int channel);
    // The gain a start of the slot's file gets now.
    LoudnessGain startGain(int slot) const;
    void emptySlot(int slot);
    // Has the slot's file prepared, or drops the preparation of an empty slot.
    void prepare(int slot);
    void startStream(int slot, bool autostop, const QString& failureText, PressOrigin origin);
    void stopStream(int slot, PlayEnding ending, int fadeMs = 0);
    // Ends the slot's stream as a press ends it: played colour, idle caption.
    void stopAsPlayed(int slot, PlayEnding ending, int fadeMs);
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
    // Per slot: its stream was told to start another pass after this one.
    std::array<bool, kSlotCount> m_repeats{};
    std::array<PressOrigin, kSlotCount> m_origins{};
    std::array<QString, kSlotCount> m_captions;
    std::array<StoredColor, kSlotCount> m_colorsShown{};
    StateColors m_colors;
    QString m_failureText;
    QString m_noOutputText;
    int m_stopFadeMs = 0;
    bool m_evenLoudness = false;
    double m_loudnessTarget = -18.0;
    // The gain each playing slot's stream was given.
    std::array<LoudnessGain, kSlotCount> m_gains{};
    int m_endWarningMs = kDefaultEndWarningSeconds * 1000;
    PlayListener* m_listener = nullptr;
};

// A playing stream's length of one pass as a display may read it on the
// GUI thread, which must never wait for a length count (half a second for
// an hour of VBR MP3): the engine's count once it is in, until then the
// length measured when the file was assigned.
int passLengthMs(AudioEngine& engine, StreamHandle stream, int measuredMs);

// Native file name of a path as the engine takes it.
std::string enginePath(const QString& path);

}  // namespace tafelton
