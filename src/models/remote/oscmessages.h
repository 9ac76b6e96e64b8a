#pragma once

#include "models/remote/remotecommand.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace tafelton {

// What one OSC packet (a message, or a bundle of them) asks the wall to do.
struct OscPacket {
    std::vector<RemoteCommand> commands;
    // Messages that were malformed, named nothing the wall knows, named a
    // slot outside 1..30, or carried arguments it does not take.
    int ignored = 0;
    // Messages beyond the packet's share, not read at all.
    int dropped = 0;
};

// The most messages taken from one packet: a whole wall's worth and more.
// A 64-KB bundle holds some two thousand; the rest are only counted.
inline constexpr int kOscMessagesPerPacket = 64;

// The command an OSC address names: /tafelton/slot/<n>/press,
// /tafelton/slot/<n>/stop (n from 1 to 30, in plain decimal),
// /tafelton/stop_all and /tafelton/talkover (which its argument completes).
// Addresses with wildcards name nothing: one message must never fire more
// than one slot.
std::optional<RemoteCommand> commandForOscAddress(std::string_view address);

// Reads a packet as it came off the network, trusting nothing in it. A
// message fires its command with no argument, or with one number or boolean
// that is not zero or false; with a zero or false it is a button let go of,
// which fires nothing and counts as nothing. /tafelton/talkover takes one
// number or boolean: not zero or true engages talk-over, zero or false
// releases it; without one it says nothing and is ignored (a toggle that a
// lost or doubled packet would turn the wrong way is not offered). Bundles are opened (nested up
// to a few levels); their time tags are not waited for. Messages after the
// first kOscMessagesPerPacket are counted as dropped.
OscPacket decodeOscPacket(const std::uint8_t* data, std::size_t size);

}  // namespace tafelton
