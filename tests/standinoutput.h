#pragma once

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "cartwall/audioengine.h"
#include "cartwall/audiooutput.h"

namespace tafelton::test {

// A sound device the test controls: there or not, calling the mixer from a
// thread of its own or stalled, breaking down by itself. It records the
// loudest sample it was given, so that a test can tell sound from silence
// without timing anything.
class StandInDevice {
public:
    std::atomic<bool> present{true};
    std::atomic<bool> stalled{false};
    std::atomic<bool> broken{false};
    // The device's better way (a sound server) is closed: the factory opens
    // a stand-in for it, marked as such, and nothing when asked for the
    // preferred way only.
    std::atomic<bool> preferredClosed{false};
    std::atomic<int> opened{0};
    std::string absentReason = "no card in the stand-in";

    // Loudest sample since the last call, in thousandths of full scale.
    int takePeak() { return m_peak.exchange(0); }

    OutputFactory factory()
    {
        return [this](const OutputRequest& request, AudioOutput::RenderFn render, void* context,
                      OutputProblem& problem) -> std::unique_ptr<AudioOutput> {
            {
                std::lock_guard lock(m_mutex);
                m_lastChoice = request.choice;
            }
            if (!present.load() || (preferredClosed.load() && request.preferredOnly)) {
                problem = {OutputProblem::Kind::NoDevice, absentReason};
                return nullptr;
            }
            ++opened;
            auto output = std::make_unique<Output>(*this, render, context);
            const bool standIn = preferredClosed.load();
            output->setRoute(standIn ? "second best" : "best", standIn);
            return output;
        };
    }

    // Engine options that open this device and watch it with quickWatchdog().
    AudioEngine::Options options()
    {
        AudioEngine::Options options;
        options.factory = factory();
        options.watchdog = quickWatchdog();
        return options;
    }

    // Timings that let a test see a stall and a return within milliseconds.
    static WatchdogTimings quickWatchdog()
    {
        WatchdogTimings t;
        t.checkEvery = std::chrono::milliseconds(2);
        t.stallAfter = std::chrono::milliseconds(300);
        t.stallPeriods = 1;
        t.reopenEvery = std::chrono::milliseconds(10);
        t.preferredEvery = std::chrono::milliseconds(10);
        return t;
    }

    // What the engine asked for last.
    OutputChoice lastChoice()
    {
        std::lock_guard lock(m_mutex);
        return m_lastChoice;
    }

private:
    class Output final : public AudioOutput {
    public:
        Output(StandInDevice& device, RenderFn render, void* context)
            : m_device(device), m_render(render), m_context(context), m_thread([this] { run(); })
        {
        }
        ~Output() override { stop(); }
        void stop() override
        {
            m_quit.store(true);
            if (m_thread.joinable())
                m_thread.join();
        }
        AudioOutputKind kind() const override { return AudioOutputKind::Automatic; }
        bool failed(std::string* detail) const override
        {
            if (!m_device.broken.load())
                return false;
            if (detail)
                *detail = "the stand-in broke";
            return true;
        }
        std::size_t periodFrames() const override { return kPeriod; }
        std::size_t bufferFrames() const override { return 2 * kPeriod; }

    private:
        static constexpr std::size_t kPeriod = 128;
        void run()
        {
            std::vector<float> buffer(2 * kPeriod);
            while (!m_quit.load()) {
                if (!m_device.stalled.load()) {
                    m_render(m_context, buffer.data(), kPeriod, false);
                    float peak = 0;
                    for (float v : buffer)
                        peak = std::max(peak, std::abs(v));
                    const int thousandths = static_cast<int>(peak * 1000);
                    int seen = m_device.m_peak.load();
                    while (thousandths > seen && !m_device.m_peak.compare_exchange_weak(seen, thousandths)) {
                    }
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        }
        StandInDevice& m_device;
        const RenderFn m_render;
        void* const m_context;
        std::atomic<bool> m_quit{false};
        std::thread m_thread;
    };

    std::atomic<int> m_peak{0};
    std::mutex m_mutex;
    OutputChoice m_lastChoice;
};

}  // namespace tafelton::test
