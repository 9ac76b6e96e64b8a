#include "audio/common/threadtuning.h"

#include "audio/common/realtimegrant.h"

#include <atomic>
#include <cstdlib>
#include <cstring>

#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace tafelton {

namespace {

// Above ordinary programs and below the sound server, which runs at -11
// when it may. TAFELTON_DECODER_NICE overrides it to measure what it brings.
int initialDecoderNice()
{
    const char* value = std::getenv("TAFELTON_DECODER_NICE");
    return value && *value ? std::atoi(value) : -10;
}

std::atomic<int> g_decoderNice{initialDecoderNice()};

}  // namespace

void nameThread(const char* name)
{
    pthread_setname_np(pthread_self(), name);
}

void setDecoderNice(int nice)
{
    g_decoderNice.store(nice, std::memory_order_relaxed);
}

int decoderNice()
{
    return g_decoderNice.load(std::memory_order_relaxed);
}

void tuneDecoderThread()
{
    const int nice = decoderNice();
    if (nice == 0)
        return;
    // On Linux a nice value belongs to the thread, named by its id.
    const auto tid = static_cast<id_t>(syscall(SYS_gettid));
    setpriority(PRIO_PROCESS, tid, nice);
}

void setBatchScheduling(bool on)
{
    sched_param param{};
    param.sched_priority = 0;
    pthread_setschedparam(pthread_self(), on ? SCHED_BATCH : SCHED_OTHER, &param);
}

double tuningKnob(const char* name, double fallback)
{
    const char* value = std::getenv(name);
    if (!value || !*value)
        return fallback;
    char* end = nullptr;
    const double number = std::strtod(value, &end);
    return end && *end == '\0' ? number : fallback;
}

bool realtimeOutputWanted()
{
    const char* value = std::getenv("TAFELTON_AUDIO_RT");
    return !value || std::strcmp(value, "0") != 0;
}

bool makeThreadRealtime(int priority)
{
    requestRealtime(priority);
    return true;
}

}  // namespace tafelton
