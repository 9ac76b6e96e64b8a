// OSC packets as they come off the network, on any bytes: what they fire is
// always one known command with a slot in range (none for Stop all and
// talk-over), a single message fires at most one, and the same bytes always
// give the same answer.

#include "models/remote/oscmessages.h"
#include "wall/slottable.h"

#include <cstdlib>
#include <iostream>
#include <string_view>

using namespace tafelton;

namespace {

[[noreturn]] void broken(const char* what)
{
    std::cerr << "OSC decoding broken: " << what << std::endl;
    std::abort();
}

bool wellFormed(const RemoteCommand& command)
{
    switch (command.kind) {
    case RemoteCommand::Kind::Press:
    case RemoteCommand::Kind::Stop: return command.slot >= 1 && command.slot <= kSlotCount;
    case RemoteCommand::Kind::StopAll:
    case RemoteCommand::Kind::TalkOver: return command.slot == 0;
    }
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const OscPacket packet = decodeOscPacket(data, size);
    for (const RemoteCommand& command : packet.commands)
        if (!wellFormed(command))
            broken("a command outside the wall");
    const bool bundle =
        size >= 8 && std::string_view(reinterpret_cast<const char*>(data), 8) == std::string_view("#bundle\0", 8);
    if (!bundle && packet.commands.size() + static_cast<std::size_t>(packet.ignored) > 1)
        broken("one message counted more than once");
    const OscPacket again = decodeOscPacket(data, size);
    if (again.commands != packet.commands || again.ignored != packet.ignored)
        broken("the same bytes read differently");

    // The address rule alone, on the bytes as text.
    if (const auto command = commandForOscAddress(std::string_view(reinterpret_cast<const char*>(data), size)))
        if (!wellFormed(*command))
            broken("an address naming a command outside the wall");
    return 0;
}
