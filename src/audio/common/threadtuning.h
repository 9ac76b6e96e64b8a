#pragma once

namespace tafelton {

// Names the calling thread as tools (top -H, perf, gdb) show it.
void nameThread(const char* name);

// Gives the calling decoder thread a better share of a busy machine than
// ordinary work, so that rings stay full under load. Best effort: without
// the right to raise a priority the thread stays as it is.
void tuneDecoderThread();

// Batch scheduling for the calling thread (on), or ordinary scheduling
// again (off): a batch thread gets its share of the CPU but never takes it
// from the thread that woke it, so that work handed to it from the window
// does not hold the window up. Threads it starts inherit it. Needs no
// privilege either way.
void setBatchScheduling(bool on);

// The nice value decoder threads ask for (0 leaves them as they are);
// process-wide, read by every decoder thread as it starts. Any thread.
void setDecoderNice(int nice);
int decoderNice();

// The priority of output threads: below the sound server's own (which
// takes 5 on desktops and up to 20 for JACK) is not needed, as they never
// compete for the same moment; well below the kernel's 99.
inline constexpr int kRealtimePriority = 70;
// The nice level the thread that takes presses asks for: that of a
// desktop sound server's main thread, within what RealtimeKit gives.
inline constexpr int kPressThreadNice = -11;

// Asks for real-time round-robin scheduling of the calling thread at the
// given priority (1-99): directly where the process has the right (root,
// or RLIMIT_RTPRIO), else from RealtimeKit, as an ordinary desktop user.
// Returns at once (true: asked); the outcome follows in the background and
// realtimeGrant() (audio/common/realtimegrant.h) tells it. Unchanged without
// either right.
bool makeThreadRealtime(int priority);

// A number from the environment for measuring the engine's levers without
// a rebuild (bench/README.md lists them); fallback when unset or not a number.
double tuningKnob(const char* name, double fallback);

// Whether output threads ask for real-time scheduling: yes, unless
// TAFELTON_AUDIO_RT=0 switches it off to measure what it brings. Any thread.
bool realtimeOutputWanted();

}  // namespace tafelton
