#include "audio/output/outputsupervisor.h"

#include <algorithm>
#include <utility>

#include "audio/common/threadtuning.h"

namespace tafelton {

using Clock = std::chrono::steady_clock;

OutputSupervisor::OutputSupervisor(OutputFactory factory, AudioOutput::RenderFn render, void* context,
                                   CallbackMeter& meter, Hooks hooks, WatchdogTimings timings)
    : m_factory(std::move(factory)),
      m_render(render),
      m_context(context),
      m_meter(meter),
      m_hooks(std::move(hooks)),
      m_timings(timings)
{}

OutputSupervisor::~OutputSupervisor()
{
    shutdown();
}

bool OutputSupervisor::start(const OutputRequest& request)
{
    m_request = request;
    {
        std::lock_guard lock(m_mutex);
        m_choice = request.choice;
    }
    // The first outcome is init()'s result, not news for the listener.
    m_quietPublish = true;
    OutputProblem problem;
    const bool opened = open(problem);
    if (!opened)
        publish(false, problem, request.kind);
    m_quietPublish = false;
    // Nothing can break on an output that the owner drives itself.
    if (request.kind != AudioOutputKind::Driven)
        m_thread = std::thread([this] { run(); });
    return opened;
}

void OutputSupervisor::choose(const OutputChoice& choice)
{
    {
        std::lock_guard lock(m_mutex);
        m_pendingChoice = choice;
    }
    m_cv.notify_all();
}

void OutputSupervisor::shutdown()
{
    {
        std::lock_guard lock(m_mutex);
        m_quit = true;
    }
    m_cv.notify_all();
    if (m_thread.joinable())
        m_thread.join();
    close();
}

OutputProblem OutputSupervisor::problem() const
{
    std::lock_guard lock(m_mutex);
    return m_problem;
}

AudioOutputKind OutputSupervisor::kind() const
{
    std::lock_guard lock(m_mutex);
    return m_kind;
}

OutputChoice OutputSupervisor::choice() const
{
    std::lock_guard lock(m_mutex);
    return m_choice;
}

std::string OutputSupervisor::route() const
{
    std::lock_guard lock(m_mutex);
    return m_route;
}

bool OutputSupervisor::onFallback() const
{
    std::lock_guard lock(m_mutex);
    return m_onFallback;
}

void OutputSupervisor::publishRoute(const AudioOutput* output)
{
    std::lock_guard lock(m_mutex);
    const std::string route = output ? output->routeName() : std::string();
    const bool fallback = output && output->isFallback();
    // Another way for the sound is news even when it sounds as before: the
    // window says so.
    if (route != m_route || fallback != m_onFallback)
        m_announceOutcome = true;
    m_route = route;
    m_onFallback = fallback;
}

void OutputSupervisor::publish(bool available, const OutputProblem& problem, AudioOutputKind kind)
{
    bool changed = false;
    {
        std::lock_guard lock(m_mutex);
        // The outcome of a choice is news even when it is the state as before:
        // whoever chose is waiting for it.
        changed = m_problem != problem || m_announced != available || m_kind != kind || m_announceOutcome;
        m_announceOutcome = false;
        m_problem = problem;
        m_kind = kind;
        m_announced = available;
        m_available.store(available, std::memory_order_release);
    }
    if (changed && !m_quietPublish && m_hooks.changed)
        m_hooks.changed();
}

std::unique_ptr<AudioOutput> OutputSupervisor::openThroughGate(const OutputRequest& request,
                                                               std::unique_ptr<OutputGate>& gate,
                                                               OutputProblem& problem)
{
    problem = {OutputProblem::Kind::OpenFailed, {}};
    // A new output's thread tells its id with its first call.
    if (request.figures)
        request.figures->mixingThread.store(0, std::memory_order_relaxed);
    gate = std::make_unique<OutputGate>(m_gates, m_render, m_context);
    auto output = m_factory(request, &OutputGate::render, gate.get(), problem);
    if (!output)
        gate.reset();
    return output;
}

bool OutputSupervisor::open(OutputProblem& problem)
{
    std::unique_ptr<OutputGate> gate;
    auto output = openThroughGate(m_request, gate, problem);
    if (!output)
        return false;
    adopt(std::move(output), std::move(gate));
    return true;
}

// The new output already runs (on silence); the mixer moves over to it in
// one step and the old one, if any, is closed after.
void OutputSupervisor::adopt(std::unique_ptr<AudioOutput> output, std::unique_ptr<OutputGate> gate)
{
    std::unique_ptr<AudioOutput> old;
    std::unique_ptr<OutputGate> oldGate;
    {
        std::lock_guard lock(m_outputMutex);
        old = std::exchange(m_output, std::move(output));
        oldGate = std::exchange(m_gate, std::move(gate));
        m_gate->openExclusively();
    }
    if (old)
        old->stop();
    const std::size_t rate = static_cast<std::size_t>(std::max(m_request.rate, 1));
    m_meter.setQueuedNs(static_cast<std::int64_t>(m_output->bufferFrames() * 1000000000 / rate));
    m_meter.setHeardAfterFrames(m_output->heardAfterFrames());
    if (m_request.figures)
        m_request.figures->heardAfterFrames.store(-1, std::memory_order_relaxed);
    m_seenCallbacks = m_meter.callbacks();
    m_lastProgress = Clock::now();
    publishRoute(m_output.get());
    publish(true, OutputProblem{OutputProblem::Kind::None, {}}, m_output->kind());
}

// A stand-in plays: the preferred output takes over if it opens now. Its
// factory never opens a stand-in for it, so nothing plays twice.
bool OutputSupervisor::returnToPreferred()
{
    OutputRequest request = m_request;
    request.preferredOnly = true;
    OutputProblem problem;
    std::unique_ptr<OutputGate> gate;
    auto output = openThroughGate(request, gate, problem);
    if (!output || output->isFallback())
        return false;
    adopt(std::move(output), std::move(gate));
    return true;
}

void OutputSupervisor::close()
{
    std::unique_ptr<AudioOutput> old;
    std::unique_ptr<OutputGate> oldGate;
    {
        std::lock_guard lock(m_outputMutex);
        old = std::move(m_output);
        oldGate = std::move(m_gate);
    }
    if (old)
        old->stop();
    // Its gate goes after the output's last call, and is no longer the
    // open one (a later gate may come to live at the same address).
    const OutputGate* closing = oldGate.get();
    m_gates.open.compare_exchange_strong(closing, nullptr);
}

void OutputSupervisor::startSoon(AudioOutput::StartEarlyFn startEarly, void* context)
{
    std::unique_lock lock(m_outputMutex, std::try_to_lock);
    if (lock.owns_lock() && m_output && available()) {
        OutputGate::EarlyStart early{m_gate.get(), startEarly, context};
        m_output->startSoon(&OutputGate::startEarly, &early);
    }
}

// The output is gone: say so first, so that nothing more is started on it,
// then let the engine end what played, then announce it. Only then is what
// is left of the output closed, which a hung sound server may hold up.
void OutputSupervisor::giveUp(const OutputProblem& why)
{
    m_losses.fetch_add(1, std::memory_order_relaxed);
    {
        std::lock_guard lock(m_mutex);
        m_available.store(false, std::memory_order_release);
        m_problem = why;
    }
    if (m_hooks.lost)
        m_hooks.lost();
    publishRoute(nullptr);
    publish(false, why, m_request.kind);
    close();
}

bool OutputSupervisor::stalled(Clock::time_point now)
{
    const std::uint64_t calls = m_meter.callbacks();
    if (calls != m_seenCallbacks) {
        m_seenCallbacks = calls;
        m_lastProgress = now;
        return false;
    }
    const auto rate = std::max(m_request.rate, 1);
    const auto periods = std::chrono::milliseconds(static_cast<std::int64_t>(m_output->periodFrames())
                                                   * m_timings.stallPeriods * 1000 / rate);
    return now - m_lastProgress > std::max(m_timings.stallAfter, periods);
}

void OutputSupervisor::run()
{
    nameThread("tafelton-watch");
    auto nextAttempt = Clock::now() + m_timings.reopenEvery;
    auto nextPreferred = Clock::now() + m_timings.preferredEvery;
    auto preferredWait = m_timings.preferredEvery;
    for (;;) {
        std::optional<OutputChoice> choice;
        {
            std::unique_lock lock(m_mutex);
            m_cv.wait_for(lock, m_timings.checkEvery, [this] { return m_quit || m_pendingChoice; });
            if (m_quit)
                return;
            choice.swap(m_pendingChoice);
            if (choice) {
                m_choice = *choice;
                m_announceOutcome = true;
            }
        }
        const auto now = Clock::now();
        if (choice) {
            // The mixer keeps its streams across the move; they go on where
            // they were once the new device calls.
            const bool hadOutput = m_output != nullptr;
            close();
            m_request.choice = *choice;
            OutputProblem problem;
            if (!open(problem)) {
                if (hadOutput)
                    giveUp(problem);
                else
                    publish(false, problem, m_request.kind);
            }
            nextAttempt = now + m_timings.reopenEvery;
            continue;
        }
        if (m_output) {
            std::string detail;
            if (m_output->failed(&detail))
                giveUp({OutputProblem::Kind::Lost, detail});
            else if (stalled(now))
                giveUp({OutputProblem::Kind::Lost, {}});
            if (!m_output) {
                nextAttempt = now + m_timings.reopenEvery;
            } else if (m_output->isFallback() && now >= nextPreferred) {
                // A way that is simply closed says so at once, and is asked
                // again soon. One that answers but will not play (its graph
                // never starts) holds this thread up on every attempt: it is
                // asked less and less often, down to one in eight.
                const bool returned = returnToPreferred();
                const auto after = Clock::now();
                const bool slow = after - now > std::chrono::milliseconds(100);
                preferredWait = returned || !slow ? m_timings.preferredEvery
                                                  : std::min(2 * preferredWait, 8 * m_timings.preferredEvery);
                nextPreferred = after + preferredWait;
            } else if (!m_output->isFallback()) {
                preferredWait = m_timings.preferredEvery;
            }
            continue;
        }
        if (now >= nextAttempt) {
            OutputProblem problem;
            if (!open(problem))
                publish(false, problem, m_request.kind);
            nextAttempt = Clock::now() + m_timings.reopenEvery;
        }
    }
}

}  // namespace tafelton
