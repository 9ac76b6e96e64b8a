/*
 * Plays one slot's file on the pre-listen engine, with m_slot, m_stream and m_path set together in
 * toggle() and cleared together in end(). Zero in m_slot means that nothing is heard. A play ends
 * through toggle(), stop(), a change in the wall or the output, or the engine's end callback,
 * which is queued to this object's thread first.
 */
#include "models/prelisten/prelisten.h"

#include "models/soundoutput/prelistenoutput.h"
#include "wall/cartwall.h"

#include <QMetaObject>
#include <algorithm>

namespace tafelton {

PreListen::PreListen(CartWall& wall, PreListenOutput& output, QObject* parent)
    : QObject(parent), m_wall(wall), m_output(output)
{
    connect(&m_wall, &CartWall::slotChanged, this, &PreListen::followWall);
    connect(&m_output, &PreListenOutput::engineAboutToChange, this, &PreListen::stop);
    connect(&m_output, &PreListenOutput::indicatorChanged, this, &PreListen::followOutput);
    // The switch goes off before changed() is emitted, so listeners never see it on without an
    // output.
    connect(&m_output, &PreListenOutput::engineChanged, this, [this] {
        if (!isAvailable())
            setPressesPreListen(false);
        emit changed();
    });
}

PreListen::~PreListen()
{
    // Quietly: the window's widgets may already be going.
    if (AudioEngine* engine = m_output.engine(); engine && m_slot != 0) {
        engine->stop(m_stream);
        engine->close(m_stream);
    }
}

bool PreListen::isAvailable() const
{
    return m_output.engine() != nullptr;
}

int PreListen::remainingMs() const
{
    AudioEngine* engine = m_output.engine();
    if (m_slot == 0 || !engine)
        return 0;
    // Held at 0 for a position beyond the pass length: 5000 ms less 5020 gives 0, not -20.
    return std::max(0, passLengthMs(*engine, m_stream, m_wall.items()[m_slot].lengthMs) - engine->positionMs(m_stream));
}

QString PreListen::caption() const
{
    if (m_slot == 0)
        return {};
    return playingCaption(m_wall.items()[m_slot], remainingMs());
}

bool PreListen::toggle(int slot)
{
    if (!isAvailable() || !SlotTable::isValidSlot(slot) || !m_wall.items()[slot].isAssigned())
        return false;
    if (slot == m_slot) {
        stop();
        return true;
    }
    // end() and not stop(), so that changed() comes once: going from slot 3 to 5 emits
    // slotShown(3), slotShown(5), changed().
    end();
    const QString path = m_wall.items()[slot].filePath;
    AudioEngine::StartOptions options;
    // Once, whatever the loop flag: a pre-listen checks the clip, it does
    // not ride under the show.
    options.loops = 0;
    // Runs on an engine thread: it only hands the stream over.
    options.onEnd = [this](StreamHandle stream, int) {
        QMetaObject::invokeMethod(
            this, [this, stream] { endAfterPlay(stream); }, Qt::QueuedConnection);
    };
    const StreamHandle stream = m_output.engine()->start(0, enginePath(path), std::move(options));
    // The earlier pre-listen is already over here, so changed() is due on failure too.
    if (stream == 0) {
        m_output.tellFailure(m_wall.items()[slot].title);
        emit changed();
        return false;
    }
    m_slot = slot;
    m_stream = stream;
    m_path = path;
    emit slotShown(slot);
    emit changed();
    return true;
}

void PreListen::stop()
{
    if (m_slot == 0)
        return;
    end();
    emit changed();
}

void PreListen::end()
{
    if (m_slot == 0)
        return;
    if (AudioEngine* engine = m_output.engine()) {
        engine->stop(m_stream);
        engine->close(m_stream);
    }
    // The members are cleared before the signal, so that a receiver asking isPreListening(was)
    // gets false. They are cleared without an engine as well.
    const int was = m_slot;
    m_slot = 0;
    m_stream = 0;
    m_path.clear();
    emit slotShown(was);
}

void PreListen::endAfterPlay(StreamHandle token)
{
    // By the time the queued call runs, m_stream may belong to a later play, which must not be
    // ended. An idle m_stream is 0, hence the separate test for a zero token.
    if (token == 0 || token != m_stream)
        return;  // stopped, or another pre-listen began, meanwhile
    stop();
}

void PreListen::followWall(int slot)
{
    if (slot == 0 || slot != m_slot)
        return;
    // The wall already holds the new record by now, so a changed file shows only against the path
    // kept in m_path.
    const SlotRecord& item = m_wall.items()[slot];
    // On air now, emptied, or given another file: the pre-listen is over.
    if (m_wall.isPlaying(slot) || !item.isAssigned() || item.filePath != m_path)
        stop();
}

void PreListen::followOutput()
{
    // A stream the lost output took with it sounds no more: over.
    AudioEngine* engine = m_output.engine();
    if (m_slot != 0 && engine && engine->isLost(m_stream))
        stop();
}

void PreListen::setPressesPreListen(bool on)
{
    // Without an output a request for on counts as off, and it emits nothing if the switch was off
    // already.
    on = on && isAvailable();
    if (on == m_pressesPreListen)
        return;
    m_pressesPreListen = on;
    emit pressesPreListenChanged(on);
}

void PreListen::countdownTick()
{
    if (m_slot == 0)
        return;
    // This may end the pre-listen and clear m_slot, so it is tested again before the time is
    // shown.
    followOutput();
    if (m_slot != 0)
        emit slotShown(m_slot);
}

}  // namespace tafelton
