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
    std::vector<OutputDevice> sinks;
    bool done = false;
};

void onServerInfo(pa_context*, const pa_server_info* info, void* data)
{
    auto* query = static_cast<Query*>(data);
    if (info && info->server_name)
        query->name = info->server_name;
    query->done = true;
}

void onSinkInfo(pa_context*, const pa_sink_info* info, int eol, void* data)
{
    auto* query = static_cast<Query*>(data);
    if (eol != 0) {
        query->done = true;
        return;
    }
    // A server lists a few sinks; a list longer than any studio's is cut.
    constexpr std::size_t kMostSinks = 256;
    if (!info || !info->name || query->sinks.size() >= kMostSinks)
        return;
    OutputDevice device;
    device.name = serverSinkDevice(info->name);
    device.description = info->description ? info->description : info->name;
    query->sinks.push_back(std::move(device));
}

// Asks the server one question on a private loop stepped by hand (no
// thread to start for it); ask starts the operation once the context is
// ready. The answer is complete when query.done.
template <typename Ask>
void askServer(Query& query, Ask ask)
{
    pa_mainloop* loop = pa_mainloop_new();
    if (!loop)
        return;
    pa_context* context = pa_context_new(pa_mainloop_get_api(loop), "Tafelton");
    pa_operation* operation = nullptr;
    if (context && pa_context_connect(context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) >= 0) {
        const auto deadline = std::chrono::steady_clock::now() + kAnswerLimit;
        while (!query.done && std::chrono::steady_clock::now() < deadline) {
            const pa_context_state_t state = pa_context_get_state(context);
            if (!PA_CONTEXT_IS_GOOD(state))
                break;
            if (state == PA_CONTEXT_READY && !operation)
                operation = ask(context, &query);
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
}

}  // namespace

std::string serverSinkDevice(std::string_view sink)
{
    return std::string(kServerSinkMark) + std::string(sink);
}

std::optional<std::string> serverSinkOf(const std::string& device)
{
    if (device.size() <= kServerSinkMark.size() || device.compare(0, kServerSinkMark.size(), kServerSinkMark) != 0)
        return std::nullopt;
    return device.substr(kServerSinkMark.size());
}

std::vector<OutputDevice> listServerSinks()
{
    Query query;
    askServer(query,
              [](pa_context* context, Query* q) { return pa_context_get_sink_info_list(context, &onSinkInfo, q); });
    for (OutputDevice& sink : query.sinks)
        sink.hostApi = "PulseAudio";  // the protocol it was found by, PipeWire's layer included
    return query.done ? query.sinks : std::vector<OutputDevice>{};
}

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
    Query query;
    askServer(query,
              [](pa_context* context, Query* q) { return pa_context_get_server_info(context, &onServerInfo, q); });
    return query.done ? query.name : std::string();
}

}  // namespace tafelton
