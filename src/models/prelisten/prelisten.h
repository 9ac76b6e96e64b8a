#pragma once

#include "audio/common/audiotypes.h"

#include <QObject>
#include <QString>

namespace tafelton {

class CartWall;
class PreListenOutput;

// Pre-listen (cue): one slot at a time heard on the pre-listen output
// alone, from the start of its file, while the wall's state stays as it
// was. A pre-listen never reaches the main output, never changes a slot's
// colour or caption in the wall and is never a play: the wall does not
// know of it, so neither does anything that follows the wall's plays.
//
// A slot on air may be pre-listened (from its start, on the pre-listen
// output only); a slot that goes on air ends its own pre-listen, since the
// operator hears it on air from then on and two copies out of step in the
// headphones would only confuse. Emptying or reassigning a pre-listening
// slot ends its pre-listen too. GUI thread only.
class PreListen : public QObject {
    Q_OBJECT

public:
    PreListen(CartWall& wall, PreListenOutput& output, QObject* parent = nullptr);
    ~PreListen() override;

    // A pre-listen output is chosen (it may be lost for the moment: its
    // indicator says so); without one every command here does nothing.
    bool isAvailable() const;
    // The slot being pre-listened, 0 for none.
    int slot() const { return m_slot; }
    bool isPreListening(int slot) const { return slot != 0 && slot == m_slot; }
    // The time left of the pre-listen, counted as a playing slot's is; 0
    // without one.
    int remainingMs() const;
    // The slot's caption while it is pre-listened: its playing caption with
    // the pre-listen's remaining time. The wall's own caption is untouched.
    QString caption() const;

    // Pre-listens slot n, or ends its pre-listen when it is the one being
    // heard; a pre-listen of another slot ends first. An empty slot, a slot
    // outside 1..30 or no pre-listen output does nothing. False when the
    // file could not be started on the pre-listen output.
    bool toggle(int slot);
    // Ends the pre-listen, if there is one.
    void stop();

    // "Every press is a pre-listen": while on, a click or key on a slot
    // pre-listens it instead of putting it on air. Off at every start, and
    // off again when the pre-listen output is switched off.
    bool pressesPreListen() const { return m_pressesPreListen; }
    void setPressesPreListen(bool on);

    // The window's countdown tick: the pre-listening slot's time is shown anew.
    void countdownTick();

signals:
    // A pre-listen began or ended, or the output came or went: slot() and
    // isAvailable() may read otherwise.
    void changed();
    // The "every press" switch turned on or off.
    void pressesPreListenChanged(bool on);
    // The slot's button must show it anew (its mark or its time).
    void slotShown(int slot);

private:
    void end();
    void endAfterPlay(StreamHandle token);
    void followWall(int slot);
    void followOutput();

    CartWall& m_wall;
    PreListenOutput& m_output;
    int m_slot = 0;
    StreamHandle m_stream = 0;
    QString m_path;
    bool m_pressesPreListen = false;
};

}  // namespace tafelton
