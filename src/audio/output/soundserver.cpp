#include "audio/output/soundserver.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <thread>

#include <pulse/pulseaudio.h>

namespace tafelton {

namespace {

// A local server answers in a few milliseconds; one that takes longer is as
// good as absent for an output that must open now.
constexpr auto kAnswerLimit = std::chrono::seconds(1);

bool containsNoCase(std::string_view text, std::string_view word)
{
    const auto lower = [](unsigned char c) { return std::tolower(c); };
    return std::search(text.begin(), text.end(), word.begin(), word.end(),
                       [&](char a, char b) {
                           return lower(static_cast<unsigned char>(a)) == lower(static_cast<unsigned char>(b));
                       })
        != text.end();
}

struct Query {
    std::string name;
    bool done = false;
};

void onServerInfo(pa_context*, const pa_server_info* info, void* data)
{
    auto* query = static_cast<Query*>(data);
    if (info && info->server_name)
        query->name = info->server_name;
    query->done = true;
}

}  // namespace

ServerRoute routeForServer(std::string_view serverName)
{
    if (serverName.empty())
        return ServerRoute::None;
    // PipeWire's PulseAudio layer accepts a rewrite of queued audio but
    // cannot take back what its graph already pulled, so a press mixed in
    // that way loses its start there: talk to PipeWire itself instead.
    if (containsNoCase(serverName, "pipewire"))
        return ServerRoute::PipeWire;
    return ServerRoute::Pulse;
}

std::string soundServerName()
{
    // A private loop stepped by hand: no thread to start for one question.
    pa_mainloop* loop = pa_mainloop_new();
    if (!loop)
        return {};
    pa_context* context = pa_context_new(pa_mainloop_get_api(loop), "Tafelton");
    Query query;
    pa_operation* operation = nullptr;
    if (context && pa_context_connect(context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) >= 0) {
        const auto deadline = std::chrono::steady_clock::now() + kAnswerLimit;
        while (!query.done && std::chrono::steady_clock::now() < deadline) {
            const pa_context_state_t state = pa_context_get_state(context);
            if (!PA_CONTEXT_IS_GOOD(state))
                break;
            if (state == PA_CONTEXT_READY && !operation)
                operation = pa_context_get_server_info(context, &onServerInfo, &query);
            // Steps of at most 10 ms, so that the deadline holds.
            if (pa_mainloop_prepare(loop, 10000) < 0 || pa_mainloop_poll(loop) < 0 || pa_mainloop_dispatch(loop) < 0)
                break;
        }
    }
    if (operation) {
        pa_operation_cancel(operation);
        pa_operation_unref(operation);
    }
    if (context) {
        pa_context_disconnect(context);
        pa_context_unref(context);
    }
    pa_mainloop_free(loop);
    return query.done ? query.name : std::string();
}

}  // namespace tafelton
