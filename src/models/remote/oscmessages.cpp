#include "models/remote/oscmessages.h"

#include "wall/slottable.h"

#include <lo/lo.h>

#include <cmath>
#include <cstring>
#include <memory>

namespace tafelton {

namespace {

constexpr std::string_view kSlotPrefix = "/tafelton/slot/";
constexpr std::string_view kStopAll = "/tafelton/stop_all";
constexpr std::string_view kTalkOver = "/tafelton/talkover";
constexpr std::string_view kBundleTag{"#bundle\0", 8};
// A bundle inside a bundle inside a bundle is already more than any
// controller sends; deeper ones are ignored rather than followed.
constexpr int kDeepestBundle = 4;

// 1..30 written plainly: no sign, no leading zero, nothing after it.
std::optional<int> slotNumber(std::string_view text)
{
    if (text.empty() || text.size() > 2 || text.front() == '0')
        return std::nullopt;
    int value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + (c - '0');
    }
    if (!SlotTable::isValidSlot(value))
        return std::nullopt;
    return value;
}

enum class Intent { Fire, Release, Malformed };

// What the message's arguments say: none, or one number or boolean.
Intent intentOf(lo_message message)
{
    const char* types = lo_message_get_types(message);
    const int count = lo_message_get_argc(message);
    if (count == 0)
        return Intent::Fire;
    if (count != 1 || !types)
        return Intent::Malformed;
    // OSC aligns arguments to 4 bytes only: 8-byte values are copied out.
    const lo_arg* arg = lo_message_get_argv(message)[0];
    const auto value = [arg]<typename T>(T) {
        T v;
        std::memcpy(&v, arg, sizeof v);
        return v;
    };
    const auto number = [](auto v) {
        if (!std::isfinite(static_cast<double>(v)))
            return Intent::Malformed;
        return v != 0 ? Intent::Fire : Intent::Release;
    };
    switch (types[0]) {
    case LO_TRUE: return Intent::Fire;
    case LO_FALSE: return Intent::Release;
    case LO_INT32: return number(value(std::int32_t{}));
    case LO_INT64: return number(value(std::int64_t{}));
    case LO_FLOAT: return number(value(float{}));
    case LO_DOUBLE: return number(value(double{}));
    default: return Intent::Malformed;
    }
}

struct MessageFree {
    void operator()(lo_message m) const { lo_message_free(m); }
};

// read: messages of this packet looked at so far, whatever they said.
void decodeMessage(const std::uint8_t* data, std::size_t size, OscPacket& packet, int& read)
{
    if (read >= kOscMessagesPerPacket) {
        ++packet.dropped;
        return;
    }
    ++read;
    // liblo checks every string, type tag and argument against the size; it
    // is given a copy of its own, aligned as it expects.
    std::vector<std::uint8_t> copy(data, data + size);
    int result = 0;
    const std::unique_ptr<std::remove_pointer_t<lo_message>, MessageFree> message(
        size ? lo_message_deserialise(copy.data(), copy.size(), &result) : nullptr);
    if (!message) {
        ++packet.ignored;
        return;
    }
    // Validated above: the address is a terminated string at the start.
    const std::string_view address(reinterpret_cast<const char*>(copy.data()));
    const std::optional<RemoteCommand> command = commandForOscAddress(address);
    const Intent intent = intentOf(message.get());
    if (!command || intent == Intent::Malformed) {
        ++packet.ignored;
        return;
    }
    if (command->kind == RemoteCommand::Kind::TalkOver) {
        if (lo_message_get_argc(message.get()) == 0) {
            ++packet.ignored;
            return;
        }
        packet.commands.push_back(
            RemoteCommand{RemoteCommand::Kind::TalkOver, 0, PressOrigin::Osc, intent == Intent::Fire});
        return;
    }
    if (intent == Intent::Fire)
        packet.commands.push_back(*command);
}

std::uint32_t bigEndian32(const std::uint8_t* p)
{
    return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | std::uint32_t{p[3]};
}

bool isBundle(const std::uint8_t* data, std::size_t size)
{
    return size >= kBundleTag.size() && std::memcmp(data, kBundleTag.data(), kBundleTag.size()) == 0;
}

// "#bundle", a time tag, then elements: a 32-bit size and that many bytes,
// each a message or a bundle. A size that does not fit ends the bundle and
// counts once.
void decodeElement(const std::uint8_t* data, std::size_t size, int depth, OscPacket& packet, int& read)
{
    if (!isBundle(data, size)) {
        decodeMessage(data, size, packet, read);
        return;
    }
    if (depth >= kDeepestBundle || size < 16) {
        ++packet.ignored;
        return;
    }
    std::size_t at = 16;
    while (at < size) {
        if (size - at < 4) {
            ++packet.ignored;
            return;
        }
        const std::uint32_t length = bigEndian32(data + at);
        at += 4;
        if (length == 0 || length % 4 != 0 || length > size - at) {
            ++packet.ignored;
            return;
        }
        decodeElement(data + at, length, depth + 1, packet, read);
        at += length;
    }
}

}  // namespace

std::optional<RemoteCommand> commandForOscAddress(std::string_view address)
{
    if (address == kStopAll)
        return RemoteCommand{RemoteCommand::Kind::StopAll, 0};
    if (address == kTalkOver)
        return RemoteCommand{RemoteCommand::Kind::TalkOver, 0, PressOrigin::Osc, true};
    if (!address.starts_with(kSlotPrefix))
        return std::nullopt;
    const std::string_view rest = address.substr(kSlotPrefix.size());
    const std::size_t slash = rest.find('/');
    if (slash == std::string_view::npos)
        return std::nullopt;
    const std::optional<int> slot = slotNumber(rest.substr(0, slash));
    if (!slot)
        return std::nullopt;
    const std::string_view action = rest.substr(slash + 1);
    if (action == "press")
        return RemoteCommand{RemoteCommand::Kind::Press, *slot};
    if (action == "stop")
        return RemoteCommand{RemoteCommand::Kind::Stop, *slot};
    return std::nullopt;
}

OscPacket decodeOscPacket(const std::uint8_t* data, std::size_t size)
{
    OscPacket packet;
    if (!data || size == 0) {
        ++packet.ignored;
        return packet;
    }
    int read = 0;
    decodeElement(data, size, 0, packet, read);
    return packet;
}

}  // namespace tafelton
