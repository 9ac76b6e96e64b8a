#include "cartwall/cartwall.h"

#include "cartwall/timetext.h"

#include <QFile>
#include <QMetaObject>
#include <algorithm>

namespace tafelton {

std::string enginePath(const QString& path)
{
    return QFile::encodeName(path).toStdString();
}

CartWall::CartWall(AudioOutputKind output, QObject* parent)
    : QObject(parent), m_engine(std::make_unique<AudioEngine>())
{
    // A failed start is not reported: every later open fails and the slots show it.
    m_engine->init(44100, kSlotCount, output);
    for (int n = 1; n <= kSlotCount; ++n) {
        m_captions[index(n)] = emptyCaption(n);
        m_colorsShown[index(n)] = m_colors.empty;
    }
}

CartWall::~CartWall()
{
    stopAll();
}

std::size_t CartWall::index(int slot) const
{
    return static_cast<std::size_t>(slot - 1);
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

void CartWall::ResetCart()
{
    for (int n = 1; n <= kSlotCount; ++n)
        emptySlot(n);
}

void CartWall::emptySlot(int slot)
{
    m_slots.clear(slot);
    m_captions[index(slot)] = emptyCaption(slot);
    m_colorsShown[index(slot)] = m_colors.empty;
    emit slotChanged(slot);
}

bool CartWall::clearSlot(int slot)
{
    if (isPlaying(slot))
        return false;
    emptySlot(slot);
    return true;
}

void CartWall::loadSlot(int slot, const TSlotItem& item)
{
    m_slots[slot] = item;
    m_captions[index(slot)] = idleCaption(item);
    m_colorsShown[index(slot)] = m_colors.ready;
    emit slotChanged(slot);
}

void CartWall::renameSlot(int slot, const QString& title)
{
    TSlotItem& item = m_slots[slot];
    item.Title = title;
    setCaption(slot, idleCaption(item));
}

void CartWall::setSlotLoop(int slot, bool on)
{
    TSlotItem& item = m_slots[slot];
    if (on) {
        item.Loop = -1;
        setCaption(slot, caption(slot) + kLoopSuffix);
        applyLoopToStream(slot);
        return;
    }
    item.Loop = 0;
    if (isPlaying(slot))
        applyLoopToStream(slot);  // ends after the current pass
    else
        setCaption(slot, idleCaption(item));
}

void CartWall::stopAll()
{
    for (int n = 1; n <= kSlotCount; ++n) {
        if (m_streams[index(n)] != 0) {
            m_engine->stop(m_streams[index(n)]);
            m_engine->close(m_streams[index(n)]);
            m_streams[index(n)] = 0;
        }
    }
}

bool CartWall::assignFile(int slot, const QString& path)
{
    if (isPlaying(slot))
        return false;
    // Open first: a file that cannot be played leaves the slot as it was.
    StreamHandle& entry = m_streams.at(index(slot));
    entry = m_engine->open(enginePath(path));
    if (entry == 0)
        return false;
    m_slots.clear(slot);
    TSlotItem& item = m_slots[slot];
    item.LengthMs = m_engine->lengthMs(entry);
    item.FilePath = path;
    item.Title = BaseName(path);
    item.Assigned = 1;
    m_captions[index(slot)] = idleCaption(item);
    m_colorsShown[index(slot)] = m_colors.ready;
    // Measured only, never played.
    m_engine->close(entry);
    entry = 0;
    emit slotChanged(slot);
    return true;
}

void CartWall::press(int slot, bool autostop, const QString& failureText)
{
    if (isPlaying(slot)) {
        if (autostop)
            return;  // every clip plays to its end
        stopStream(slot);
        m_colorsShown[index(slot)] = m_colors.played;
        m_captions[index(slot)] = idleCaption(m_slots[slot]);
        emit slotChanged(slot);
        return;
    }
    startStream(slot, autostop, failureText);
}

void CartWall::startStream(int slot, bool autostop, const QString& failureText)
{
    const TSlotItem& item = m_slots[slot];
    StreamHandle& entry = m_streams.at(index(slot));
    entry = m_engine->open(enginePath(item.FilePath));
    if (entry == 0) {
        setCaption(slot, failureCaption(item, failureText));
        return;
    }
    const StreamHandle token = entry;
    // With Autostop every clip plays once, whatever its loop flag.
    m_engine->setLoopCount(token, !autostop && item.loops() ? -1 : 0);
    // Registered before the start, so that even a clip shorter than one
    // device period cannot end unnoticed. Runs on an engine thread: it only
    // hands the slot and its stream over.
    m_engine->setEndCallback(
        token,
        [this](StreamHandle stream, int n) {
            QMetaObject::invokeMethod(
                this, [this, stream, n] { StopAfterPlay(n, stream); }, Qt::QueuedConnection);
        },
        slot);
    m_engine->play(slot - 1, token);
    setColor(slot, m_colors.playing);
}

void CartWall::stopStream(int slot)
{
    StreamHandle& entry = m_streams.at(index(slot));
    m_engine->stop(entry);
    m_engine->close(entry);
    entry = 0;
}

void CartWall::StopAfterPlay(int slot, StreamHandle token)
{
    if (!SlotTable::isValidSlot(slot) || token == 0 || stream(slot) != token)
        return;  // the slot was stopped, or stopped and started again, meanwhile
    m_colorsShown[index(slot)] = m_colors.played;
    m_captions[index(slot)] = idleCaption(m_slots[slot]);
    stopStream(slot);
    emit slotChanged(slot);
}

void CartWall::TimerSlowTimer()
{
    for (int n = 1; n <= kSlotCount; ++n) {
        const StreamHandle h = m_streams[index(n)];
        if (h == 0)
            continue;
        // A position reported past the end must not show a negative time.
        const std::int32_t remaining = std::max(0, m_engine->lengthMs(h) - m_engine->positionMs(h));
        setCaption(n, playingCaption(m_slots[n], remaining));
    }
}

void CartWall::endLoopsAfterPass()
{
    for (int n = 1; n <= kSlotCount; ++n) {
        if (m_streams[index(n)] != 0)
            m_engine->setLoopCount(m_streams[index(n)], 0);
    }
}

void CartWall::applyLoopToStream(int slot)
{
    if (isPlaying(slot))
        m_engine->setLoopCount(stream(slot), m_slots[slot].loops() ? -1 : 0);
}

}  // namespace tafelton
