#include "audio/engine/mixer.h"

#include <algorithm>

#include "audio/output/callbackmeter.h"

namespace tafelton {

Mixer::Mixer(int rate, int fadeMs)
    : m_fadeFrames(std::max(1, rate * fadeMs / 1000)),
      m_loudnessRampFrames(std::max(1, rate * kLoudnessRampMs / 1000)),
      m_talkOver(rate)
{}

bool Mixer::post(StreamFeed* feed, int channel)
{
    return m_commands.push(Command{feed, channel});
}

void Mixer::applyCommands(bool evenHeld)
{
    Command command;
    while (m_commands.pop(command)) {
        if (m_stashed == m_stash.size()) {
            // Cannot be held back any longer: starts in order.
            for (std::size_t i = 0; i < m_stashed; ++i)
                start(*m_stash[i].feed, m_stash[i].channel);
            m_stashed = 0;
        }
        m_stash[m_stashed++] = command;
    }
    // Looked at after taking the commands: one posted under a hold is seen
    // held here.
    if (m_stashed == 0 || (!evenHeld && changesHeld()))
        return;
    for (std::size_t i = 0; i < m_stashed; ++i)
        start(*m_stash[i].feed, m_stash[i].channel);
    m_stashed = 0;
}

void Mixer::start(StreamFeed& feed, int channel)
{
    Voice* voice = voiceOf(&feed);
    if (!voice && (feed.stopped.load(std::memory_order_acquire) || feed.lost.load(std::memory_order_acquire))) {
        // Stopped or lost before it ever sounded.
        feed.mixerDone.store(true, std::memory_order_release);
        return;
    }
    for (int i = 0; i < m_voiceCount; ++i)
        if (m_voices[i].channel == channel && m_voices[i].feed != &feed)
            startFade(m_voices[i]);
    if (voice) {
        if (!voice->fading)
            voice->channel = channel;
        return;
    }
    if (m_voiceCount == kMaxVoices) {
        // At most one voice per channel is not fading, so a full table holds
        // many fades: cut the one nearest its end short.
        const auto left = [](const Voice& v) { return v.fadeLength - v.fadeDone; };
        int victim = -1;
        for (int i = 0; i < m_voiceCount; ++i)
            if (m_voices[i].fading && (victim < 0 || left(m_voices[i]) < left(m_voices[victim])))
                victim = i;
        finishVoice(m_voices[victim]);
        m_voices[victim] = m_voices[--m_voiceCount];
    }
    feed.record.firstMixNs.store(CallbackMeter::nowNs(), std::memory_order_relaxed);
    Voice& added = m_voices[m_voiceCount++];
    added = Voice{&feed, channel};
    // The gain it was started with holds from its first frame: an early
    // start into the queue and the regular steps mix it alike.
    added.gainFrom = added.gainTo = wantedLoudnessGain(feed);
}

float Mixer::wantedLoudnessGain(const StreamFeed& feed)
{
    const float gain = feed.loudnessGain.load(std::memory_order_relaxed);
    return gain >= 0.0f && gain <= kMaxLoudnessGain ? gain : 1.0f;  // NaN too
}

// The loudness gain the voice's frame (counted in frames taken) was or will
// be mixed with.
float Mixer::loudnessGainAt(const Voice& voice, std::int64_t frame)
{
    const std::int64_t into = frame - voice.gainRampStart;
    if (into >= voice.gainRampLength)
        return voice.gainTo;
    if (into <= 0)
        return voice.gainFrom;
    return voice.gainFrom
        + (voice.gainTo - voice.gainFrom) * static_cast<float>(into) / static_cast<float>(voice.gainRampLength);
}

// A new gain asked for: a ramp from where the gain stands to it.
void Mixer::followLoudnessGain(Voice& voice)
{
    const float wanted = wantedLoudnessGain(*voice.feed);
    if (wanted == voice.gainTo)
        return;
    voice.gainFrom = loudnessGainAt(voice, voice.taken);
    voice.gainTo = wanted;
    voice.gainRampStart = voice.taken;
    voice.gainRampLength = m_loudnessRampFrames;
}

// Adds count frames just taken from the voice's feed (the first of them
// frame voice.taken) to out, each at its loudness gain.
void Mixer::addFrames(const Voice& voice, const StereoFrame* frames, std::size_t count, float* out)
{
    if (voice.taken >= voice.gainRampStart + voice.gainRampLength) {
        const float gain = voice.gainTo;
        for (std::size_t i = 0; i < count; ++i) {
            out[2 * i] += frames[i].left * gain;
            out[2 * i + 1] += frames[i].right * gain;
        }
        return;
    }
    for (std::size_t i = 0; i < count; ++i) {
        const float gain = loudnessGainAt(voice, voice.taken + static_cast<std::int64_t>(i));
        out[2 * i] += frames[i].left * gain;
        out[2 * i + 1] += frames[i].right * gain;
    }
}

bool Mixer::startEarly(float* queued, std::size_t frames)
{
    const int before = m_voiceCount;
    applyCommands(true);
    if (m_voiceCount <= before)
        return false;
    // Each voice just added is mixed on top of what is queued. One whose
    // decoder has not yet made enough to reach the end of the queue starts
    // that much later, so that it runs on into the next step without a gap.
    for (int i = before; i < m_voiceCount;) {
        Voice& voice = m_voices[i];
        const std::size_t ready = voice.feed->available();
        const std::int64_t toEnd = voice.feed->framesToEnd();
        const bool endsInside = toEnd >= 0 && static_cast<std::size_t>(toEnd) <= ready;
        std::size_t done = !endsInside && ready < frames ? frames - ready : 0;
        voice.feed->record.startQueuedFrames.store(static_cast<std::int64_t>(frames - done), std::memory_order_relaxed);
        bool keep = true;
        while (keep && done < frames) {
            const std::size_t n = std::min(kChunk, frames - done);
            keep = mixVoiceIntoQueued(voice, queued + 2 * done, n, frames - done);
            done += n;
        }
        if (keep)
            ++i;
        else
            removeVoice(i);
    }
    for (std::size_t k = 0; k < 2 * frames; ++k)
        queued[k] = std::clamp(queued[k], -1.0f, 1.0f);
    return true;
}

bool Mixer::rewriteQueued(float* queued, std::size_t frames, const QueuePlace& where)
{
    const int before = m_voiceCount;
    const bool started = startEarly(queued, frames);
    bool stopping = false;
    bool cutting = false;
    for (int i = 0; i < m_voiceCount; ++i) {
        stopping = stopping || stopWaiting(m_voices[i]);
        cutting = cutting || cutWaiting(m_voices[i]);
    }
    const bool lowering = m_talkOver.changeWaiting();
    if (!started && !stopping && !cutting && !lowering)
        return false;
    for (int i = 0; i < m_voiceCount; ++i) {
        PlayRecord& record = m_voices[i].feed->record;
        PlayRecord::add(record.rewrites, 1);
        if (where.readIndex >= 0)
            PlayRecord::lower(record.nearestRewriteFrames, where.from - where.readIndex);
        if (i >= before) {
            const auto skipped =
                static_cast<std::int64_t>(frames) - record.startQueuedFrames.load(std::memory_order_relaxed);
            record.startFrom.store(where.from + skipped, std::memory_order_relaxed);
            record.startReadIndex.store(where.readIndex, std::memory_order_relaxed);
        }
    }
    if (stopping)
        stopEarly(queued, frames);
    if (cutting)
        cutEarly(queued, frames);
    // Last: what was mixed in above went out with the old gains too.
    if (lowering)
        m_talkOver.followFromQueue(queued, frames);
    return true;
}

// Changes the gain of a voice's `back` latest frames, which lie in queued
// from frame `at` on, by change(j) for the j-th of them (read again from
// its feed, and at the loudness gain they were mixed with), and keeps the
// queue from there to its end (`frames`) within full scale.
template <typename Change>
void Mixer::regainQueued(const Voice& voice, float* queued, std::size_t at, std::size_t back, std::size_t frames,
                         Change change)
{
    const StreamFeed& feed = *voice.feed;
    const std::int64_t first = voice.taken - static_cast<std::int64_t>(back);
    for (std::size_t done = 0; done < back;) {
        const std::size_t n = std::min(kChunk, back - done);
        if (!feed.reread(m_scratch.data(), back - done, n))
            break;  // cannot be: the callers ask no more than rereadable()
        float* out = queued + 2 * (at + done);
        for (std::size_t k = 0; k < n; ++k) {
            // The queue went through the talk-over gain as it stood then.
            const float delta = change(done + k) * loudnessGainAt(voice, first + static_cast<std::int64_t>(done + k))
                * m_talkOver.gainBefore(frames - (at + done + k));
            out[2 * k] += m_scratch[k].left * delta;
            out[2 * k + 1] += m_scratch[k].right * delta;
        }
        done += n;
    }
    for (std::size_t k = 2 * at; k < 2 * frames; ++k)
        queued[k] = std::clamp(queued[k], -1.0f, 1.0f);
}

// A fade mixed into the queue from its first frame over `back` frames: how
// far it got there; true when it is over.
bool Mixer::fadeQueued(Voice& voice, std::size_t back)
{
    voice.fadeDone = static_cast<int>(std::min<std::size_t>(back, static_cast<std::size_t>(voice.fadeLength)));
    voice.fadeRun = static_cast<std::size_t>(voice.fadeDone);
    return voice.fadeDone >= voice.fadeLength;
}

// A fade asked to end sooner (Stop all pressed again) that the queued audio
// does not show yet.
bool Mixer::cutWaiting(const Voice& voice) const
{
    if (!voice.fading || voice.fadeRun == 0 || voice.endPending || voice.feed->lost.load(std::memory_order_acquire))
        return false;
    return voice.feed->stopFadeFrames.load(std::memory_order_acquire) != voice.fadeAsked;
}

// Takes the queued part of each fade cut short back out, and mixes the
// shorter fade in from the rewrite point, starting from the gain the old
// one had reached there, as a cut made at the next step would.
void Mixer::cutEarly(float* queued, std::size_t frames)
{
    for (int i = 0; i < m_voiceCount;) {
        Voice& voice = m_voices[i];
        StreamFeed& feed = *voice.feed;
        const std::size_t back = std::min({frames, voice.fadeRun, feed.rereadable()});
        if (!cutWaiting(voice) || back == 0) {
            ++i;
            continue;
        }
        const int asked = feed.stopFadeFrames.load(std::memory_order_acquire);
        const int from = voice.fadeDone - static_cast<int>(back);  // the old fade's frame at the rewrite point
        const int length = fadeLengthFor(asked);
        voice.fadeAsked = asked;
        if (length >= voice.fadeLength - from) {
            ++i;  // not shorter than what is left: the fade goes on as it was
            continue;
        }
        const float oldStep = voice.fadeFrom / static_cast<float>(voice.fadeLength);
        const float newFrom = voice.fadeFrom * (1.0f - static_cast<float>(from) / static_cast<float>(voice.fadeLength));
        const float newStep = newFrom / static_cast<float>(length);
        regainQueued(voice, queued, frames - back, back, frames, [&](std::size_t j) {
            const int k = static_cast<int>(j);
            const float oldGain = static_cast<float>(voice.fadeLength - (from + k) - 1) * oldStep;
            const float newGain = k < length ? static_cast<float>(length - k - 1) * newStep : 0.0f;
            return newGain - oldGain;
        });
        voice.fadeFrom = newFrom;
        voice.fadeLength = length;
        if (fadeQueued(voice, back)) {
            finishVoice(voice);
            removeVoice(i);
        } else {
            ++i;
        }
    }
}

// A stop, or a newer stream on its channel, that the queued audio does not
// show yet: the voice was queued at full level up to now.
bool Mixer::stopWaiting(const Voice& voice) const
{
    if (voice.endPending || voice.plainRun == 0 || voice.feed->lost.load(std::memory_order_acquire))
        return false;
    if (voice.fading)
        return voice.fadeDone == 0;
    return voice.feed->stopped.load(std::memory_order_acquire);
}

// Takes each waiting stop's voice out of the queued audio again from as far
// back as its plain run reaches, and mixes its fade in there instead: the
// fade starts at that frame and goes on from there at the next step.
void Mixer::stopEarly(float* queued, std::size_t frames)
{
    for (int i = 0; i < m_voiceCount;) {
        Voice& voice = m_voices[i];
        StreamFeed& feed = *voice.feed;
        // A stream that ran out has its last frames that far before the end
        // of the queue, silence after them.
        const auto after = static_cast<std::size_t>(std::max<std::int64_t>(voice.silentAfter, 0));
        const std::size_t back = after < frames ? std::min({frames - after, voice.plainRun, feed.rereadable()}) : 0;
        if (!stopWaiting(voice) || back == 0) {
            ++i;
            continue;
        }
        if (!voice.fading)
            startFade(voice);
        const float step = voice.fadeFrom / static_cast<float>(voice.fadeLength);
        regainQueued(voice, queued, frames - after - back, back, frames, [&](std::size_t j) {
            const auto k = static_cast<std::int64_t>(j);
            const float gain = k < voice.fadeLength ? static_cast<float>(voice.fadeLength - k - 1) * step : 0.0f;
            return gain - 1.0f;
        });
        voice.plainRun = 0;
        feed.record.stopQueuedFrames.store(static_cast<std::int64_t>(back), std::memory_order_relaxed);
        if (fadeQueued(voice, back)) {
            finishVoice(voice);
            removeVoice(i);
        } else {
            ++i;
        }
    }
}

void Mixer::noteOutputCall(const OutputCall& call)
{
    for (int i = 0; i < m_voiceCount; ++i) {
        PlayRecord& record = m_voices[i].feed->record;
        PlayRecord::add(record.outputCalls, 1);
        PlayRecord::add(record.underflows, call.underflow ? 1 : 0);
        PlayRecord::add(record.lateCalls, call.late ? 1 : 0);
        PlayRecord::add(record.serverUnderflows, call.serverUnderflows);
        PlayRecord::add(record.serverOverflows, call.serverOverflows);
        PlayRecord::raise(record.longestGapNs, call.gapNs);
        PlayRecord::raise(record.longestHoldNs, call.holdNs);
        if (call.queuedFrames >= 0)
            PlayRecord::lower(record.lowestQueueFrames, call.queuedFrames);
    }
}

void Mixer::removeVoice(int index)
{
    m_voices[index] = m_voices[m_voiceCount - 1];
    m_voices[--m_voiceCount] = Voice{};
}

Mixer::Voice* Mixer::voiceOf(const StreamFeed* feed)
{
    for (int i = 0; i < m_voiceCount; ++i)
        if (m_voices[i].feed == feed)
            return &m_voices[i];
    return nullptr;
}

void Mixer::startFade(Voice& voice)
{
    voice.channel = -1;
    if (!voice.fading) {
        voice.fading = true;
        voice.fadeDone = 0;
        voice.fadeRun = 0;
        voice.fadeFrom = 1.0f;
        voice.fadeAsked = voice.feed->stopFadeFrames.load(std::memory_order_acquire);
        voice.fadeLength = fadeLengthFor(voice.fadeAsked);
    }
}

// A fade asked to be shorter than what is left of it goes on from the gain
// it has reached, so that cutting a long fade short does not click.
void Mixer::followFadeRequest(Voice& voice)
{
    const int asked = voice.feed->stopFadeFrames.load(std::memory_order_acquire);
    if (asked == voice.fadeAsked)
        return;
    voice.fadeAsked = asked;
    const int length = fadeLengthFor(asked);
    if (length >= voice.fadeLength - voice.fadeDone)
        return;
    voice.fadeFrom *= 1.0f - static_cast<float>(voice.fadeDone) / static_cast<float>(voice.fadeLength);
    voice.fadeDone = 0;
    voice.fadeRun = 0;
    voice.fadeLength = length;
}

// How many frames the voice will take in a step of n frames.
std::size_t Mixer::framesWanted(const Voice& voice, std::size_t n) const
{
    std::size_t want = n;
    if (voice.fading)
        want = std::min<std::size_t>(want, static_cast<std::size_t>(voice.fadeLength - voice.fadeDone));
    const std::int64_t toEnd = voice.feed->framesToEnd();
    if (toEnd >= 0)
        want = std::min<std::size_t>(want, static_cast<std::size_t>(toEnd));
    return want;
}

// False when the voice is finished and must be dropped.
bool Mixer::mixVoice(Voice& voice, float* out, std::size_t n)
{
    StreamFeed& feed = *voice.feed;
    if (feed.lost.load(std::memory_order_acquire))
        return finishVoice(voice);  // its output went away; nothing of it is heard again
    if (!voice.endPending) {
        if (!voice.fading && feed.stopped.load(std::memory_order_acquire) && !changesHeld())
            startFade(voice);
        else if (voice.fading && !changesHeld())
            followFadeRequest(voice);
        followLoudnessGain(voice);
        const std::size_t want = framesWanted(voice, n);
        const std::size_t got = feed.read(m_scratch.data(), want);
        if (voice.fading) {
            // A straight line from fadeFrom to silence over fadeLength
            // frames; counted down, so that its last frame is exactly 0.
            const float step = voice.fadeFrom / static_cast<float>(voice.fadeLength);
            for (std::size_t i = 0; i < got; ++i) {
                const float gain = static_cast<float>(voice.fadeLength - voice.fadeDone - static_cast<int>(i) - 1)
                    * step * loudnessGainAt(voice, voice.taken + static_cast<std::int64_t>(i));
                out[2 * i] += m_scratch[i].left * gain;
                out[2 * i + 1] += m_scratch[i].right * gain;
            }
            // The fade runs on output time, so that an empty ring cannot
            // hold a stopped stream.
            const std::size_t faded = std::min(n, static_cast<std::size_t>(voice.fadeLength - voice.fadeDone));
            voice.fadeRun = got == faded ? voice.fadeRun + got : 0;
            voice.fadeDone += static_cast<int>(faded);
            voice.plainRun = 0;
        } else {
            addFrames(voice, m_scratch.data(), got, out);
            // Fewer frames than the stream still has: its decoder fell
            // behind and the listener hears a gap.
            if (got < want) {
                m_starvations.fetch_add(1, std::memory_order_relaxed);
                PlayRecord::add(feed.record.starvations, 1);
                PlayRecord::add(feed.record.starvedFrames, want - got);
            }
        }
        voice.taken += static_cast<std::int64_t>(got);
        if (got)
            feed.consumed.fetch_add(static_cast<std::int64_t>(got), std::memory_order_release);
        const bool ranOut = feed.framesToEnd() == 0;
        if (!voice.fading) {
            // A run stays plain through the step it ran out in; silence after
            // its end is counted apart (silentAfter).
            const bool whole = got == n || (got == want && ranOut);
            voice.plainRun = whole ? voice.plainRun + got : 0;
        }
        if (voice.fading && voice.fadeDone >= voice.fadeLength)
            return finishVoice(voice);
        if (!ranOut)
            return true;
        if (voice.fading || feed.stopped.load(std::memory_order_acquire))
            return finishVoice(voice);
        voice.silentAfter = std::max<std::int64_t>(voice.silentAfter, 0) + static_cast<std::int64_t>(n - got);
        feed.silentAfter.store(voice.silentAfter, std::memory_order_relaxed);
        if (voice.silentAfter < m_heardAfter)
            return true;  // its last frames are still queued ahead of the listener
    }
    // The stream ended by itself: hand its handle to the notifier.
    if (!m_ended.push(feed.handle)) {
        voice.endPending = true;
        return true;
    }
    feed.record.ranToEnd.store(true, std::memory_order_relaxed);
    m_endsFlagged.fetch_add(1, std::memory_order_release);
    return finishVoice(voice);
}

// A voice mixed into n frames of audio already handed out, the first of
// them `back` frames before the next step: they went through the talk-over
// gain, so the voice's frames are given the gain each of them had, and a
// press during talk-over starts lowered.
bool Mixer::mixVoiceIntoQueued(Voice& voice, float* queued, std::size_t n, std::size_t back)
{
    if (m_talkOver.fullLevelOver(back))
        return mixVoice(voice, queued, n);
    std::fill(m_early.begin(), m_early.begin() + static_cast<std::ptrdiff_t>(2 * n), 0.0f);
    const bool keep = mixVoice(voice, m_early.data(), n);
    for (std::size_t k = 0; k < n; ++k) {
        const float gain = m_talkOver.gainBefore(back - k);
        queued[2 * k] += m_early[2 * k] * gain;
        queued[2 * k + 1] += m_early[2 * k + 1] * gain;
    }
    return keep;
}

bool Mixer::finishVoice(Voice& voice)
{
    voice.feed->record.doneNs.store(CallbackMeter::nowNs(), std::memory_order_relaxed);
    voice.feed->mixerDone.store(true, std::memory_order_release);
    return false;
}

void Mixer::mixChunk(float* out, std::size_t n)
{
    std::fill(out, out + 2 * n, 0.0f);
    for (int i = 0; i < m_voiceCount;) {
        if (mixVoice(m_voices[i], out, n))
            ++i;
        else
            removeVoice(i);
    }
    m_talkOver.apply(out, n, !changesHeld());
    for (std::size_t i = 0; i < 2 * n; ++i)
        out[i] = std::clamp(out[i], -1.0f, 1.0f);
}

}  // namespace tafelton
