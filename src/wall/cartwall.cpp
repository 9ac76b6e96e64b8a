#include "wall/cartwall.h"

#include "wall/timetext.h"

#include <QFile>
#include <QFileInfo>
#include <QMetaObject>
#include <QScopeGuard>
#include <algorithm>

namespace tafelton {

std::string enginePath(const QString& path)
{
    return QFile::encodeName(path).toStdString();
}

AudioEngine& startEngineForWall(AudioEngine& engine, const AudioEngine::Options& options)
{
    engine.init(44100, kSlotCount, options);
    return engine;
}

CartWall::CartWall(AudioEngine& engine, QObject* parent) : QObject(parent), m_engine(engine)
{
    for (int n = 1; n <= kSlotCount; ++n) {
        m_captions[index(n)] = emptyCaption(n);
        m_colorsShown[index(n)] = m_colors.empty;
    }
    // Runs on the engine's watchdog thread: only hands the news over.
    m_outputListener = m_engine.addOutputListener([this] {
        QMetaObject::invokeMethod(
            this, [this] { outputChanged(); }, Qt::QueuedConnection);
    });
    // Runs on a preparing thread: only hands the channel over.
    m_engine.setLoudnessListener([this](int channel) {
        QMetaObject::invokeMethod(
            this, [this, channel] { loudnessMeasured(channel); }, Qt::QueuedConnection);
    });
}

CartWall::~CartWall()
{
    m_engine.setLoudnessListener(nullptr);
    m_engine.removeOutputListener(m_outputListener);
    // Whoever listens to the wall may be gone already, or half way: the
    // streams are closed without a word.
    blockSignals(true);
    stopAll();
}

// GUI thread, after the engine said its output changed: a slot whose stream
// went with a lost output ends as if it had never opened.
void CartWall::outputChanged()
{
    for (int n = 1; n <= kSlotCount; ++n) {
        const StreamHandle h = m_streams[index(n)];
        if (h == 0 || !m_engine.isLost(h))
            continue;
        stopStream(n, PlayEnding::OutputLost);
        m_colorsShown[index(n)] = m_colors.played;
        m_captions[index(n)] = failureCaption(m_slots[n], m_noOutputText);
        emit slotChanged(n);
    }
}

// GUI thread: a file measured while its slot plays keeps the gain it
// started with (no change of level on air that nobody asked for); the
// next start takes the new figures.
void CartWall::loudnessMeasured(int channel)
{
    const int slot = channel + 1;
    if (SlotTable::isValidSlot(slot))
        emit loudnessChanged(slot);
}

void CartWall::setEvenLoudness(bool on, double targetLufs)
{
    m_evenLoudness = on;
    m_loudnessTarget = targetLufs;
    for (int n = 1; n <= kSlotCount; ++n) {
        if (isPlaying(n)) {
            m_gains[index(n)] = startGain(n);
            m_engine.setGain(stream(n), m_gains[index(n)].factor());
        }
        if (m_slots[n].isAssigned())
            emit loudnessChanged(n);
    }
}

LoudnessGain CartWall::startGain(int slot) const
{
    if (!m_evenLoudness || !m_slots[slot].isAssigned())
        return {};
    const auto measured = m_engine.measurement(enginePath(m_slots[slot].filePath));
    return measured ? loudnessGain(*measured, m_loudnessTarget) : LoudnessGain{};
}

SlotLoudness CartWall::loudness(int slot) const
{
    SlotLoudness shown;
    const SlotRecord& item = m_slots[slot];
    if (!item.isAssigned())
        return shown;
    const std::string path = enginePath(item.filePath);
    if (const auto measured = m_engine.measurement(path)) {
        shown.state = measured->loudness;
        shown.integratedLufs = measured->integratedLufs;
        shown.truePeakDbtp = measured->truePeakDbtp;
        if (m_evenLoudness)
            shown.gain = loudnessGain(*measured, m_loudnessTarget);
    } else if (!QFileInfo::exists(item.filePath)) {
        shown.state = LoudnessState::Failed;
    }
    if (isPlaying(slot))
        shown.gain = m_gains.at(index(slot));
    return shown;
}

std::size_t CartWall::index(int slot)
{
    return static_cast<std::size_t>(slot - 1);
}

int CartWall::channel(int slot)
{
    return slot - 1;
}

void CartWall::setCaption(int slot, const QString& caption)
{
    m_captions.at(index(slot)) = caption;
    emit slotChanged(slot);
}

void CartWall::setColor(int slot, StoredColor color)
{
    m_colorsShown.at(index(slot)) = color;
    emit slotChanged(slot);
}

void CartWall::changeColors(const StateColors& colors)
{
    const StateColors old = m_colors;
    m_colors = colors;
    for (int n = 1; n <= kSlotCount; ++n) {
        const StoredColor now = recoloured(color(n), old, colors);
        if (now != color(n))
            setColor(n, now);
    }
}

void CartWall::emptyAllSlots()
{
    for (int n = 1; n <= kSlotCount; ++n)
        emptySlot(n);
}

void CartWall::emptySlot(int slot)
{
    m_engine.unprepare(channel(slot));
    m_slots.clear(slot);
    m_captions[index(slot)] = emptyCaption(slot);
    m_colorsShown[index(slot)] = m_colors.empty;
    emit slotChanged(slot);
    emit loudnessChanged(slot);
}

bool CartWall::clearSlot(int slot)
{
    if (isPlaying(slot))
        return false;
    emptySlot(slot);
    return true;
}

void CartWall::loadSlot(int slot, const SlotRecord& item)
{
    m_slots[slot] = item;
    m_captions[index(slot)] = idleCaption(item);
    m_colorsShown[index(slot)] = m_colors.ready;
    prepare(slot);
    emit slotChanged(slot);
    emit loudnessChanged(slot);
}

void CartWall::prepare(int slot)
{
    const SlotRecord& item = m_slots[slot];
    if (item.isAssigned())
        m_engine.prepare(channel(slot), enginePath(item.filePath));
    else
        m_engine.unprepare(channel(slot));
}

void CartWall::renameSlot(int slot, const QString& title)
{
    SlotRecord& item = m_slots[slot];
    item.title = title;
    setCaption(slot, idleCaption(item));
}

void CartWall::setSlotLoop(int slot, bool on)
{
    SlotRecord& item = m_slots[slot];
    if (on) {
        item.loop = -1;
        setCaption(slot, caption(slot) + kLoopSuffix);
        applyLoopToStream(slot);
        return;
    }
    item.loop = 0;
    if (isPlaying(slot))
        applyLoopToStream(slot);  // ends after the current pass
    else
        setCaption(slot, idleCaption(item));
}

void CartWall::stopAll(PlayEnding ending)
{
    for (int n = 1; n <= kSlotCount; ++n) {
        if (m_streams[index(n)] != 0)
            stopStream(n, ending);
    }
}

void CartWall::fadeOutAll(int fadeMs)
{
    // First, so that the fades begun below are not cut with the old ones.
    m_engine.cutFades();
    for (int n = 1; n <= kSlotCount; ++n) {
        if (m_streams[index(n)] != 0)
            stopAsPlayed(n, PlayEnding::StopAll, fadeMs);
    }
}

bool CartWall::assignFile(int slot, const QString& path)
{
    if (isPlaying(slot))
        return false;
    // Counting a long file takes a moment the first time: the user is shown it.
    emit measuring(true);
    const auto measured = qScopeGuard([this] { emit measuring(false); });
    // Measured first: a file that cannot be played leaves the slot as it was.
    const int length = m_engine.measureMs(enginePath(path));
    if (length < 0)
        return false;
    SlotRecord item;
    item.lengthMs = length;
    item.filePath = path;
    item.title = BaseName(path);
    item.assigned = 1;
    loadSlot(slot, item);
    return true;
}

void CartWall::press(int slot, bool autostop, const QString& failureText, PressOrigin origin)
{
    m_failureText = failureText;
    if (isPlaying(slot)) {
        if (autostop)
            return;  // every clip plays to its end
        stopAsPlayed(slot, m_stopFadeMs > 0 ? PlayEnding::Faded : PlayEnding::StoppedByPress, m_stopFadeMs);
        return;
    }
    startStream(slot, autostop, failureText, origin);
}

void CartWall::startStream(int slot, bool autostop, const QString& failureText, PressOrigin origin)
{
    const SlotRecord& item = m_slots[slot];
    StreamHandle& entry = m_streams.at(index(slot));
    AudioEngine::StartOptions options;
    // With Autostop every clip plays once, whatever its loop flag.
    options.loops = !autostop && item.loops() ? -1 : 0;
    m_repeats.at(index(slot)) = options.loops != 0;
    // Runs on an engine thread: it only hands the slot and its stream over.
    options.onEnd = [this](StreamHandle stream, int n) {
        QMetaObject::invokeMethod(
            this, [this, stream, n] { endAfterPlay(n, stream); }, Qt::QueuedConnection);
    };
    options.userValue = slot;
    // A file still being measured plays as recorded, and its button says so.
    const LoudnessGain gain = startGain(slot);
    options.gain = gain.factor();
    entry = m_engine.start(channel(slot), enginePath(item.filePath), std::move(options));
    if (entry == 0) {
        // No output, a file that would not open, or a start the mixer could
        // not take: each as loud as the other.
        setCaption(slot, startFailureCaption(slot, failureText));
        return;
    }
    m_origins[index(slot)] = origin;
    m_gains[index(slot)] = gain;
    if (m_listener)
        m_listener->playStarted(slot, item, origin);
    setColor(slot, m_colors.playing);
    emit loudnessChanged(slot);
}

QString CartWall::startFailureCaption(int slot, const QString& fileFailureText) const
{
    return failureCaption(m_slots[slot], m_engine.outputAvailable() ? fileFailureText : m_noOutputText);
}

void CartWall::stopStream(int slot, PlayEnding ending, int fadeMs)
{
    StreamHandle& entry = m_streams.at(index(slot));
    m_engine.stop(entry, fadeMs);
    m_engine.close(entry);
    entry = 0;
    m_gains.at(index(slot)) = LoudnessGain{};
    emit loudnessChanged(slot);
    if (m_listener)
        m_listener->playEnded(slot, ending, fadeMs);
}

void CartWall::endAfterPlay(int slot, StreamHandle token)
{
    if (!SlotTable::isValidSlot(slot) || token == 0 || stream(slot) != token)
        return;  // the slot was stopped, or stopped and started again, meanwhile
    stopAsPlayed(slot, PlayEnding::RanOut, 0);
}

void CartWall::stopAsPlayed(int slot, PlayEnding ending, int fadeMs)
{
    stopStream(slot, ending, fadeMs);
    m_colorsShown[index(slot)] = m_colors.played;
    m_captions[index(slot)] = idleCaption(m_slots[slot]);
    emit slotChanged(slot);
}

int passLengthMs(AudioEngine& engine, StreamHandle stream, int measuredMs)
{
    const int known = engine.knownLengthMs(stream);
    return known >= 0 ? known : measuredMs;
}

int CartWall::remainingMs(int slot)
{
    const StreamHandle h = stream(slot);
    if (h == 0)
        return 0;
    // A position reported past the end must not show a negative time.
    return std::max(0, passLengthMs(m_engine, h, m_slots[slot].lengthMs) - m_engine.positionMs(h));
}

void CartWall::countdownTick()
{
    for (int n = 1; n <= kSlotCount; ++n) {
        if (m_streams[index(n)] != 0)
            setCaption(n, playingCaption(m_slots[n], remainingMs(n)));
    }
}

void CartWall::endLoopsAfterPass()
{
    for (int n = 1; n <= kSlotCount; ++n) {
        if (m_streams[index(n)] != 0)
            m_engine.setLoopCount(m_streams[index(n)], 0);
        m_repeats[index(n)] = false;
    }
}

void CartWall::applyLoopToStream(int slot)
{
    if (!isPlaying(slot))
        return;
    const bool repeats = m_slots[slot].loops();
    m_engine.setLoopCount(stream(slot), repeats ? -1 : 0);
    m_repeats.at(index(slot)) = repeats;
}

void CartWall::setEndWarningSeconds(int seconds)
{
    m_endWarningMs = std::clamp(seconds, 0, kMaxEndWarningSeconds) * 1000;
}

EndDisplay CartWall::endDisplayOf(int slot) const
{
    const StreamHandle h = stream(slot);
    if (h == 0)
        return {};
    return endDisplay(m_engine.positionMs(h), passLengthMs(m_engine, h, m_slots[slot].lengthMs), m_repeats[index(slot)],
                      m_endWarningMs);
}

}  // namespace tafelton
