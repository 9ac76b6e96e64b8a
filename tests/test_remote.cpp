// Playing the wall from outside: the MIDI map and its learning, the
// sequencer events that count as note-ons, OSC packets as they come off the
// network, the OSC listener on the loopback port, and the inbox that bounds
// what waits for the GUI thread in a flood.

#include "models/remote/midiinput.h"
#include "models/remote/midilearn.h"
#include "models/remote/oscmessages.h"
#include "models/remote/oscreceiver.h"
#include "models/remote/remoteinbox.h"
#include "testsupport.h"

#include <alsa/asoundlib.h>
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <lo/lo.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QSignalSpy>
#include <chrono>
#include <mutex>
#include <string>
#include <vector>

using namespace tafelton;
using tafelton::test::waitUntil;
using Kind = RemoteCommand::Kind;

namespace {

// ---- MIDI map and learn

TEST(MidiMap, StandardMapFiresSlotsFromNote36AndHoldsTalkOverWith66OnAnyChannel)
{
    // The expected slots all follow slot = note - 35: note 36 gives 1, 50 gives 15 and 65 gives
    // 30. Channels count from 0 here, so 15 is the highest one. Notes 35 and 67 lie just outside
    // the mapped range and must give no target.
    const MidiMap map = MidiMap::standard();
    EXPECT_EQ(map.target(0, 36), 1);
    EXPECT_EQ(map.target(15, 65), 30);
    EXPECT_EQ(map.target(9, 50), 15);
    EXPECT_EQ(map.target(0, 35), std::nullopt);
    EXPECT_EQ(map.target(4, 66), MidiMap::kTalkOver);
    EXPECT_EQ(map.target(0, 67), std::nullopt);
    EXPECT_EQ(MidiMap::fromText(map.toText()), map);  // "*:66=talkover" reads back
}

// Two rules meet here: a target has one note at a time, so binding slot 5 to a new note removes
// its old one, and a binding for an exact channel is looked up before one for any channel.
TEST(MidiMap, ALearntNoteTakesItsSlotAndItsChannelComesFirst)
{
    MidiMap map = MidiMap::standard();
    map.bind(9, 36, 5);  // channel 10's note 36 now fires slot 5
    EXPECT_EQ(map.target(9, 36), 5);
    EXPECT_EQ(map.target(0, 36), 1);             // other channels keep the standard binding
    EXPECT_EQ(map.target(0, 40), std::nullopt);  // slot 5's old note fires nothing now
    map.bind(MidiMap::kAnyChannel, 70, MidiMap::kStopAll);
    EXPECT_EQ(map.target(3, 70), MidiMap::kStopAll);
    map.bind(MidiMap::kAnyChannel, 71, MidiMap::kStopAll);
    EXPECT_EQ(map.target(3, 70), std::nullopt);  // one note for Stop all
    map.bind(0, 200, 3);                         // no such note: nothing changes
    map.bind(0, 50, 31);                         // no such slot: nothing changes
    // Note 38 is slot 3's standard note (38 - 35). It still answers because the refused bind to
    // note 200 stopped before it removed slot 3's old binding; checking the range after the
    // removal would leave the slot without a note.
    EXPECT_EQ(map.target(0, 38), 3);
}

// The text form counts channels from 1 while the code counts from 0, so channel 9 is written as
// 10. The round trip has to undo that shift, and it must keep "*" for any channel and "stop" for
// Stop all.
TEST(MidiMap, StoredTextReadsBackAndBadEntriesAreNamed)
{
    MidiMap map = MidiMap::standard();
    map.bind(9, 36, 5);
    map.bind(MidiMap::kAnyChannel, 70, MidiMap::kStopAll);
    QStringList bad;
    EXPECT_EQ(MidiMap::fromText(map.toText(), &bad), map);
    EXPECT_TRUE(bad.isEmpty());
    EXPECT_TRUE(map.toText().contains(QStringLiteral("10:36=5")));
    EXPECT_TRUE(map.toText().contains(QStringLiteral("*:70=stop")));

    // Entries are split at semicolons. The space before 17 is trimmed, STOP matches whatever its
    // case, and the trailing semicolon adds no empty entry. Channel 17, note 128 and slot 31 are
    // each one past the end of their range.
    const MidiMap read =
        MidiMap::fromText(QStringLiteral("*:36=1; 17:40=2;*:128=3;*:41=31;junk;2:42=STOP;*:x=4;"), &bad);
    EXPECT_EQ(bad,
              QStringList({QStringLiteral("17:40=2"), QStringLiteral("*:128=3"), QStringLiteral("*:41=31"),
                           QStringLiteral("junk"), QStringLiteral("*:x=4")}));
    EXPECT_EQ(read.target(5, 36), 1);
    EXPECT_EQ(read.target(1, 42), MidiMap::kStopAll);
    // Seven entries went in and five were named as bad, which leaves *:36=1 and 2:42=STOP. One bad
    // entry does not cost the good ones around it.
    EXPECT_EQ(read.bindings().size(), 2u);
    // Empty text gives an empty map, not the standard one, so a caller that wants the standard map
    // as its default has to choose it itself.
    EXPECT_TRUE(MidiMap::fromText(QString()).bindings().empty());
}

// While learning is on, noteOn() holds the note back and returns nothing; the next takeSlot() or
// takeStopAll() binds the held note and uses it up. Their return value tells the caller whether
// the press went into learning or is still an ordinary press.
TEST(MidiLearn, ANoteWaitsForTheNextPressAndIsStored)
{
    MidiLearn learn;
    QSignalSpy stored(&learn, &MidiLearn::mapChanged);
    EXPECT_EQ(learn.noteOn(0, 40), 5);  // not learning: fires
    EXPECT_FALSE(learn.takeSlot(9));    // nothing waits: the press is a press

    learn.setLearning(true);
    EXPECT_FALSE(learn.takeSlot(9));
    EXPECT_EQ(learn.noteOn(2, 60), std::nullopt);  // a mistake ...
    EXPECT_EQ(learn.noteOn(2, 61), std::nullopt);  // ... put right by the next note
    EXPECT_TRUE(learn.takeSlot(9));
    // The binding holds note 61, not 60: a later note replaces the one that waits, so a wrong key
    // needs no undo. The fields are channel, note and target.
    EXPECT_EQ(learn.lastLearnt(), (MidiMap::Binding{2, 61, 9}));
    EXPECT_FALSE(learn.takeSlot(9));  // one note, one slot
    learn.noteOn(2, 62);
    EXPECT_TRUE(learn.takeStopAll());
    // One signal came from takeSlot() and one from takeStopAll(). Notes that merely wait, refused
    // takes and switching learning on send none. This is an ASSERT because last() on an empty spy
    // would be invalid.
    ASSERT_EQ(stored.count(), 2);
    EXPECT_EQ(stored.last().at(0).toString(), learn.map().toText());

    learn.setLearning(false);
    EXPECT_EQ(learn.noteOn(2, 61), 9);
    EXPECT_EQ(learn.noteOn(2, 62), MidiMap::kStopAll);
    // Note 44 was slot 9's standard note (44 - 35 = 9). Learning note 61 for that slot removed it.
    EXPECT_EQ(learn.noteOn(0, 44), std::nullopt);  // slot 9's standard note went to the learnt one
    learn.resetMap();
    EXPECT_EQ(learn.map(), MidiMap::standard());
    // resetMap() also announces the new map, so whoever stores the text on mapChanged stores the
    // reset as well.
    EXPECT_EQ(stored.count(), 3);
}

// ---- Sequencer events

TEST(MidiEvents, ANoteOnWithAVelocityIsANoteOnAndWithoutOneANoteOff)
{
    // An empty expected value means the event is no note at all, which differs from a note-off:
    // that one is a MidiNote whose last field is false. The range checks apply to note-offs too,
    // as note 128 shows.
    const struct {
        unsigned char type;
        unsigned char channel, note, velocity;
        std::optional<MidiNote> expected;
    } cases[] = {
        {SND_SEQ_EVENT_NOTEON, 0, 36, 100, MidiNote{0, 36}},
        {SND_SEQ_EVENT_NOTEON, 15, 127, 1, MidiNote{15, 127}},
        {SND_SEQ_EVENT_NOTEON, 3, 36, 0, MidiNote{3, 36, false}},  // velocity 0: a note-off
        {SND_SEQ_EVENT_NOTEOFF, 0, 36, 64, MidiNote{0, 36, false}},
        {SND_SEQ_EVENT_NOTEOFF, 0, 128, 0, std::nullopt},
        {SND_SEQ_EVENT_KEYPRESS, 0, 36, 64, std::nullopt},
        {SND_SEQ_EVENT_CONTROLLER, 0, 36, 64, std::nullopt},
        {SND_SEQ_EVENT_NOTEON, 16, 36, 100, std::nullopt},  // no such channel
        {SND_SEQ_EVENT_NOTEON, 0, 128, 100, std::nullopt},  // no such note
    };
    for (const auto& c : cases) {
        // The event's data is a union, and the note fields are filled in even for the controller
        // case. The bytes there look like a valid note, so midiNoteOf() can refuse it only by
        // looking at the type first.
        snd_seq_event_t event{};
        event.type = c.type;
        event.data.note.channel = c.channel;
        event.data.note.note = c.note;
        event.data.note.velocity = c.velocity;
        EXPECT_EQ(midiNoteOf(event), c.expected)
            << int(c.type) << " " << int(c.channel) << " " << int(c.note) << " " << int(c.velocity);
    }
}

// A client of the machine's own sequencer sends to the wall's port; where
// there is no sequencer (CI) the port is simply not there.
TEST(MidiInputPort, NotesFromAnotherClientArriveInOrder)
{
    // The handler writes to the list while the test reads it, so both take this mutex. Both
    // objects are declared before the input and are therefore destroyed after it, which keeps the
    // handler's references valid for as long as the input exists.
    std::mutex mutex;
    std::vector<MidiNote> received;
    MidiInput input([&](const MidiNote& note) {
        std::lock_guard lock(mutex);
        received.push_back(note);
    });
    const bool available = ::access("/dev/snd/seq", R_OK | W_OK) == 0;
    // Opening must succeed exactly when the device can be read and written. Its failure is an
    // expected result on a machine without a sequencer, so it is checked before the test is
    // skipped.
    ASSERT_EQ(input.open(QStringLiteral("tafelton test")), available);
    if (!available) {
        EXPECT_EQ(input.client(), -1);
        GTEST_SKIP() << "no ALSA sequencer on this machine";
    }
    snd_seq_t* sender = nullptr;
    ASSERT_GE(snd_seq_open(&sender, "default", SND_SEQ_OPEN_OUTPUT, 0), 0);
    const int port = snd_seq_create_simple_port(sender, "keys", SND_SEQ_PORT_CAP_READ, SND_SEQ_PORT_TYPE_MIDI_GENERIC);
    ASSERT_GE(port, 0);
    // Direct events bypass the queues and the output buffer, so nothing has to be flushed and they
    // are delivered in the order of the calls. An ASSERT in here leaves only the lambda, not the
    // test.
    const auto send = [&](unsigned char type, unsigned char channel, unsigned char note, unsigned char velocity) {
        snd_seq_event_t event{};
        snd_seq_ev_set_source(&event, port);
        snd_seq_ev_set_dest(&event, input.client(), input.port());
        snd_seq_ev_set_direct(&event);
        event.type = type;
        event.data.note.channel = channel;
        event.data.note.note = note;
        event.data.note.velocity = velocity;
        ASSERT_GE(snd_seq_event_output_direct(sender, &event), 0);
    };
    send(SND_SEQ_EVENT_NOTEON, 0, 36, 100);
    send(SND_SEQ_EVENT_NOTEON, 0, 36, 0);
    send(SND_SEQ_EVENT_NOTEOFF, 0, 36, 0);
    send(SND_SEQ_EVENT_CONTROLLER, 0, 7, 100);
    send(SND_SEQ_EVENT_NOTEON, 9, 65, 1);
    // Five events are sent but four notes are expected, because the controller event yields none.
    // The lock is taken anew for each poll, so the handler can add notes in between.
    EXPECT_TRUE(waitUntil([&] {
        std::lock_guard lock(mutex);
        return received.size() >= 4;
    }));
    snd_seq_close(sender);
    std::lock_guard lock(mutex);
    // The last note was sent after the controller event, so a controller wrongly passed on would
    // already stand in this list, before {9, 65}. Both ways of saying note-off, velocity 0 and a
    // real NOTEOFF, come out the same.
    EXPECT_EQ(received, (std::vector<MidiNote>{{0, 36}, {0, 36, false}, {0, 36, false}, {9, 65}}));
}

// ---- OSC

TEST(OscAddresses, NameExactlyOneCommandOrNothing)
{
    // A slot number must be written plainly, from 1 to 30, with no sign and no leading zero.
    // 4294967297 is 2^32 + 1, which would wrap round to slot 1 in 32 bits. Wildcards are refused
    // instead of matched, so one message cannot fire several slots.
    const struct {
        const char* address;
        std::optional<RemoteCommand> expected;
    } cases[] = {
        {"/tafelton/slot/1/press", RemoteCommand{Kind::Press, 1}},
        {"/tafelton/slot/30/press", RemoteCommand{Kind::Press, 30}},
        {"/tafelton/slot/7/stop", RemoteCommand{Kind::Stop, 7}},
        {"/tafelton/stop_all", RemoteCommand{Kind::StopAll, 0}},
        {"/tafelton/talkover", RemoteCommand{Kind::TalkOver, 0, PressOrigin::Osc, true}},
        {"/tafelton/talkover/", std::nullopt},
        {"/tafelton/slot/0/press", std::nullopt},
        {"/tafelton/slot/31/press", std::nullopt},
        {"/tafelton/slot/07/press", std::nullopt},
        {"/tafelton/slot/-1/press", std::nullopt},
        {"/tafelton/slot/+1/press", std::nullopt},
        {"/tafelton/slot/100/press", std::nullopt},
        {"/tafelton/slot/4294967297/press", std::nullopt},
        {"/tafelton/slot/*/press", std::nullopt},
        {"/tafelton/slot/[1-9]/press", std::nullopt},
        {"/tafelton/slot/1/press/", std::nullopt},
        {"/tafelton/slot/1/Press", std::nullopt},
        {"/tafelton/slot/1", std::nullopt},
        {"/tafelton/slot//press", std::nullopt},
        {"/tafelton/stop_all/", std::nullopt},
        {"/tafelton/stop_all2", std::nullopt},
        {"/tafelton/*", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(commandForOscAddress(c.address), c.expected) << c.address;
}

// One argument of a message: its OSC type and its value.
struct Arg {
    // The defaults let a case give just the type for 'T', 'F' and 'N', where the type tag is the
    // whole value. A string needs a placeholder number before its text, as in {'s', 0, "on"}.
    char type;
    double number = 0;
    const char* text = "";
};

// An OSC message as a sender puts it on the wire, through liblo.
std::vector<std::uint8_t> oscMessage(const char* address, std::initializer_list<Arg> args = {})
{
    lo_message message = lo_message_new();
    for (const Arg& a : args) {
        switch (a.type) {
        case 'i': lo_message_add_int32(message, static_cast<std::int32_t>(a.number)); break;
        case 'h': lo_message_add_int64(message, static_cast<std::int64_t>(a.number)); break;
        case 'f': lo_message_add_float(message, static_cast<float>(a.number)); break;
        case 'd': lo_message_add_double(message, a.number); break;
        case 's': lo_message_add_string(message, a.text); break;
        case 'T': lo_message_add_true(message); break;
        case 'F': lo_message_add_false(message); break;
        case 'N': lo_message_add_nil(message); break;
        default: ADD_FAILURE() << "no such type " << a.type;
        }
    }
    // Given no destination, liblo allocates the buffer itself and the caller owns it. The bytes
    // are copied into the vector first, then the buffer goes back through free() and the message
    // through its own call.
    std::size_t size = 0;
    void* data = lo_message_serialise(message, address, nullptr, &size);
    std::vector<std::uint8_t> bytes(static_cast<std::uint8_t*>(data), static_cast<std::uint8_t*>(data) + size);
    std::free(data);
    lo_message_free(message);
    return bytes;
}

// An element may itself be a bundle, since it is just bytes with a size in front; the nesting
// cases rely on that.
std::vector<std::uint8_t> bundle(const std::vector<std::vector<std::uint8_t>>& elements)
{
    // The header is 16 bytes: "#bundle" with its closing zero, then an 8-byte time tag. The tag
    // value 1 is OSC's special value for "immediately".
    std::vector<std::uint8_t> bytes{'#', 'b', 'u', 'n', 'd', 'l', 'e', 0, 0, 0, 0, 0, 0, 0, 0, 1};
    for (const auto& element : elements) {
        const std::uint32_t size = static_cast<std::uint32_t>(element.size());
        // OSC sizes are 32 bits, highest byte first. An element of 28 bytes is preceded by 0, 0,
        // 0, 28.
        for (int shift = 24; shift >= 0; shift -= 8)
            bytes.push_back(static_cast<std::uint8_t>(size >> shift));
        bytes.insert(bytes.end(), element.begin(), element.end());
    }
    return bytes;
}

// The parameter is a std::string so that a packet can contain zero bytes, but a bare literal ends
// at its first zero. A caller that needs the zeros gives the length, as with the 20 for the 18
// characters of "/tafelton/stop_all" and two zeros.
std::vector<std::uint8_t> bytesOf(const std::string& text)
{
    return std::vector<std::uint8_t>(text.begin(), text.end());
}

// Each message ends in one of three ways: it gives a command, it is a let-go (a zero or false
// argument to a press) that gives nothing and is not counted, or it cannot be used and adds one to
// ignored. A single bad message in a bundle leaves its neighbours working.
TEST(OscPackets, FireOnlyWhatTheyNameAndCountWhatTheyCannot)
{
    const RemoteCommand press3{Kind::Press, 3};
    // For talk-over a zero argument is a command of its own, the release, where for a press it
    // means nothing to do. That is why a talk-over without a state counts as ignored while a press
    // without an argument fires.
    const auto talkOver = [](bool engaged) { return RemoteCommand{Kind::TalkOver, 0, PressOrigin::Osc, engaged}; };
    const struct {
        const char* what;
        std::vector<std::uint8_t> packet;
        std::vector<RemoteCommand> commands;
        int ignored;
    } cases[] = {
        {"no argument", oscMessage("/tafelton/slot/3/press"), {press3}, 0},
        {"int 1", oscMessage("/tafelton/slot/3/press", {{'i', 1}}), {press3}, 0},
        {"int 0: let go", oscMessage("/tafelton/slot/3/press", {{'i', 0}}), {}, 0},
        {"float 1", oscMessage("/tafelton/slot/3/press", {{'f', 1.0}}), {press3}, 0},
        {"float 0: let go", oscMessage("/tafelton/slot/3/press", {{'f', 0.0}}), {}, 0},
        {"true", oscMessage("/tafelton/slot/3/press", {{'T'}}), {press3}, 0},
        {"false", oscMessage("/tafelton/slot/3/press", {{'F'}}), {}, 0},
        {"double", oscMessage("/tafelton/slot/3/press", {{'d', 0.5}}), {press3}, 0},
        {"int64", oscMessage("/tafelton/slot/3/press", {{'h', 2}}), {press3}, 0},
        {"stop", oscMessage("/tafelton/slot/12/stop"), {{Kind::Stop, 12}}, 0},
        {"stop all", oscMessage("/tafelton/stop_all", {{'i', 1}}), {{Kind::StopAll, 0}}, 0},
        // Talk-over says which way in its argument, a release included.
        {"talk-over 1", oscMessage("/tafelton/talkover", {{'i', 1}}), {talkOver(true)}, 0},
        {"talk-over 0", oscMessage("/tafelton/talkover", {{'i', 0}}), {talkOver(false)}, 0},
        {"talk-over true", oscMessage("/tafelton/talkover", {{'T'}}), {talkOver(true)}, 0},
        {"talk-over false", oscMessage("/tafelton/talkover", {{'F'}}), {talkOver(false)}, 0},
        {"talk-over float 0", oscMessage("/tafelton/talkover", {{'f', 0.0}}), {talkOver(false)}, 0},
        {"talk-over without a state", oscMessage("/tafelton/talkover"), {}, 1},
        {"talk-over string", oscMessage("/tafelton/talkover", {{'s', 0, "on"}}), {}, 1},
        {"slot 31", oscMessage("/tafelton/slot/31/press"), {}, 1},
        {"slot 0", oscMessage("/tafelton/slot/0/stop"), {}, 1},
        {"unknown address", oscMessage("/other/thing"), {}, 1},
        {"wildcard", oscMessage("/tafelton/slot/*/press"), {}, 1},
        {"string", oscMessage("/tafelton/slot/3/press", {{'s', 0, "yes"}}), {}, 1},
        {"two arguments", oscMessage("/tafelton/slot/3/press", {{'i', 1}, {'i', 1}}), {}, 1},
        {"nil", oscMessage("/tafelton/slot/3/press", {{'N'}}), {}, 1},
        {"float NaN", oscMessage("/tafelton/slot/3/press", {{'f', std::nan("")}}), {}, 1},
        {"junk", bytesOf("\x01\x02garbage that is not OSC at all"), {}, 1},
        {"address without type tags", bytesOf(std::string("/tafelton/stop_all\0\0", 20)), {}, 1},
        {"cut short",
         [] {
             // The whole message is 32 bytes: 24 for the padded address, 4 for the type tags and 4
             // for the integer. Cut to 30, it ends in the middle of the integer.
             auto m = oscMessage("/tafelton/slot/3/press", {{'i', 1}});
             m.resize(m.size() - 2);
             return m;
         }(),
         {},
         1},
        {"bundle",
         bundle({oscMessage("/tafelton/slot/3/press"), oscMessage("/tafelton/slot/40/press"),
                 bundle({oscMessage("/tafelton/stop_all")})}),
         {press3, {Kind::StopAll, 0}},
         1},
        {"bundle with an element past its end",
         [] {
             auto b = bundle({oscMessage("/tafelton/slot/3/press")});
             // Bytes 16 to 19 hold the first element's size, and 19 is the lowest. It changes from
             // 28 (0x1c) to 124 (0x7c), although 28 bytes follow.
             b[19] = 0x7c;  // the size now runs past the packet
             return b;
         }(),
         {},
         1},
        {"bundle header only", bytesOf(std::string("#bundle\0", 8)), {}, 1},
        {"bundles nested too deep",
         [] {
             // Five bundles are wrapped around one valid message. The whole packet then counts as
             // one ignored item, whereas the two levels in the plain bundle case are still read.
             auto b = oscMessage("/tafelton/stop_all");
             for (int depth = 0; depth < 5; ++depth)
                 b = bundle({b});
             return b;
         }(),
         {},
         1},
    };
    for (const auto& c : cases) {
        const OscPacket packet = decodeOscPacket(c.packet.data(), c.packet.size());
        EXPECT_EQ(packet.commands, c.commands) << c.what;
        EXPECT_EQ(packet.ignored, c.ignored) << c.what;
        // dropped is kept apart from ignored: it counts messages beyond a packet's share, and none
        // of these packets is large enough to reach that.
        EXPECT_EQ(packet.dropped, 0) << c.what;
    }
    // An empty packet counts as one ignored item, and its null pointer must not be read.
    EXPECT_EQ(decodeOscPacket(nullptr, 0).ignored, 1);
}

// The listener on the loopback port, fed by a plain UDP sender.
class OscListener : public ::testing::Test {
protected:
    // The receiver's handler fills the list while the test reads it, hence the lock. The mutex and
    // the list are declared before the receiver, so they outlive it.
    std::mutex mutex;
    std::vector<RemoteCommand> received;
    OscReceiver receiver{[this](const RemoteCommand& command) {
        std::lock_guard lock(mutex);
        received.push_back(command);
    }};

    // The port is asked for on each call, so start() must have succeeded first, and a restart that
    // moves to another port needs no change here.
    void send(const std::vector<std::uint8_t>& packet, const char* to = "127.0.0.1")
    {
        const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
        ASSERT_GE(fd, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<std::uint16_t>(receiver.port()));
        ::inet_pton(AF_INET, to, &address.sin_addr);
        EXPECT_EQ(::sendto(fd, packet.data(), packet.size(), 0, reinterpret_cast<sockaddr*>(&address), sizeof address),
                  static_cast<ssize_t>(packet.size()));
        ::close(fd);
    }
    // Returns a copy made under the lock. The outcome of the wait is not checked: if too few
    // commands arrive, the caller's comparison fails and shows the ones that did.
    std::vector<RemoteCommand> waitFor(std::size_t count)
    {
        waitUntil([&] {
            std::lock_guard lock(mutex);
            return received.size() >= count;
        });
        std::lock_guard lock(mutex);
        return received;
    }
    // Whether another socket can take the port on 127.0.0.2, which only a
    // listener on every interface holds.
    bool otherLoopbackAddressFree()
    {
        const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<std::uint16_t>(receiver.port()));
        ::inet_pton(AF_INET, "127.0.0.2", &address.sin_addr);
        const bool free = ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
        ::close(fd);
        return free;
    }
};

TEST_F(OscListener, FiresValidMessagesAndCountsTheRest)
{
    // Port 0 lets the system choose a free port, so test runs do not collide, and port() then
    // tells which one it was. An empty string from start() means success; otherwise it holds the
    // reason.
    ASSERT_EQ(receiver.start(0, false), QString());
    ASSERT_GT(receiver.port(), 0);
    send(oscMessage("/tafelton/slot/31/press"));
    send(oscMessage("/tafelton/slot/3/press", {{'s', 0, "x"}}));
    send(bytesOf("\xff\xfe junk bytes \x00\x01"));
    send(std::vector<std::uint8_t>(1200, 0x2f));  // an address that never ends
    send(oscMessage("/tafelton/slot/3/press", {{'f', 1.0}}));
    send(oscMessage("/tafelton/slot/3/press", {{'f', 0.0}}));
    send(oscMessage("/tafelton/slot/9/stop"));
    send(oscMessage("/tafelton/stop_all"));
    EXPECT_EQ(waitFor(3), (std::vector<RemoteCommand>{{Kind::Press, 3}, {Kind::Stop, 9}, {Kind::StopAll, 0}}));
    EXPECT_TRUE(waitUntil([&] { return receiver.ignored() == 4; })) << receiver.ignored();
    // The eight packets add up as four ignored, three commands and one let-go (the float 0), which
    // shows up in this count alone.
    EXPECT_EQ(receiver.packets(), 8u);
}

TEST_F(OscListener, ListensOnThisComputerOnlyUnlessToldOtherwise)
{
    ASSERT_EQ(receiver.start(0, false), QString());
    EXPECT_TRUE(otherLoopbackAddressFree());
    // Starting again while already listening replaces the old listener, so no stop() is needed
    // between the two modes.
    ASSERT_EQ(receiver.start(0, true), QString());
    EXPECT_FALSE(otherLoopbackAddressFree());
    send(oscMessage("/tafelton/slot/2/press"), "127.0.0.2");
    EXPECT_EQ(waitFor(1), (std::vector<RemoteCommand>{{Kind::Press, 2}}));
}

TEST_F(OscListener, APortAlreadyTakenIsReportedWithTheSystemsReason)
{
    OscReceiver first([](const RemoteCommand&) {});
    ASSERT_EQ(first.start(0, false), QString());
    // The port is held by the first receiver for the whole test, so this start must fail.
    // Afterwards the receiver is plainly stopped, with port 0, and not half open.
    const QString problem = receiver.start(first.port(), false);
    EXPECT_FALSE(problem.isEmpty());
    EXPECT_FALSE(receiver.isListening());
    EXPECT_EQ(receiver.port(), 0);
    receiver.stop();  // harmless when not listening
}

// ---- Floods

// A bundle as big as UDP carries: 2,000 messages, slots 1 to 30 in turn,
// with a let-go and a malformed one among the first so that every message
// read counts against the packet's share, not only the ones that fire.
std::vector<std::uint8_t> floodBundle(const char* action = "press")
{
    // With the sizes in front, the 1998 plain messages take 32 bytes each and the first two 36, so
    // with the 16-byte header the bundle is 64,024 bytes. That is just under the 65,507 a UDP
    // datagram can carry over IPv4, so longer messages or many more of them would not fit.
    std::vector<std::vector<std::uint8_t>> messages;
    messages.push_back(oscMessage("/tafelton/slot/1/press", {{'i', 0}}));
    messages.push_back(oscMessage("/tafelton/slot/1/press", {{'s', 0, "x"}}));
    for (int i = 2; i < 2000; ++i)
        messages.push_back(oscMessage(("/tafelton/slot/" + std::to_string(i % 30 + 1) + "/" + action).c_str()));
    return bundle(messages);
}

TEST(OscPackets, ABundleGivesOnlyItsShareAndCountsTheRest)
{
    const std::vector<std::uint8_t> flood = floodBundle();
    ASSERT_LE(flood.size(), 65507u);  // one UDP datagram
    const OscPacket packet = decodeOscPacket(flood.data(), flood.size());
    // The let-go and the malformed message stand first and use up two places of the share, so two
    // fewer commands come out. Of the two, just the malformed one counts as ignored.
    EXPECT_EQ(packet.commands.size(), std::size_t(kOscMessagesPerPacket - 2));
    EXPECT_EQ(packet.ignored, 1);
    EXPECT_EQ(packet.dropped, 2000 - kOscMessagesPerPacket);
}

// A clock the test moves.
struct SteppedClock {
    // The function handed out points back at this object, so the clock must outlive the inbox that
    // uses it and must not be moved.
    RemoteInbox::Clock::time_point now{};
    RemoteInbox::Now function()
    {
        return [this] { return now; };
    }
};

TEST(RemoteInbox, KeepsTheLatestCommandPerSlotAndOneStopAll)
{
    int wakes = 0;
    RemoteInbox inbox([&] { ++wakes; });
    inbox.pushOsc({Kind::Press, 3});
    inbox.pushOsc({Kind::Press, 5});
    inbox.pushOsc({Kind::Stop, 3});
    inbox.pushOsc({Kind::Press, 3});
    EXPECT_EQ(wakes, 1);  // one call waits in the GUI thread's queue, not four
    EXPECT_EQ(inbox.waiting(), 2);
    // Slot 3 received Press, Stop and Press. Each later command replaced the one waiting, and a
    // replaced command counts as dropped.
    EXPECT_EQ(inbox.dropped(), 2u);

    // Taken a few at a time; the rest waits without a second wake-up.
    RemoteInbox::Taken first = inbox.take(1);
    // Slot 3 comes out first although its latest command arrived after slot 5's: a replacement
    // takes over the waiting entry's place instead of joining the end.
    EXPECT_EQ(first.commands, (std::vector<RemoteCommand>{{Kind::Press, 3}}));
    EXPECT_TRUE(first.more);
    inbox.pushOsc({Kind::Stop, 5});
    EXPECT_EQ(wakes, 1);
    RemoteInbox::Taken second = inbox.take(8);
    EXPECT_EQ(second.commands, (std::vector<RemoteCommand>{{Kind::Stop, 5}}));
    EXPECT_FALSE(second.more);

    // Stop all stands for everything before it; what comes after it follows it.
    inbox.pushOsc({Kind::Press, 1});
    // The inbox had been emptied, so this push has to wake the GUI thread again. Without that, the
    // command would lie there unnoticed.
    EXPECT_EQ(wakes, 2);
    inbox.pushNote({0, 40});
    inbox.pushOsc({Kind::StopAll, 0});
    inbox.pushOsc({Kind::StopAll, 0});
    inbox.pushOsc({Kind::Press, 7});
    inbox.pushNote({1, 36});
    // The three are Stop all itself, the press of slot 7 and the note on channel 1. Stop all
    // removed the press of slot 1 and note 40, which came before it.
    EXPECT_EQ(inbox.waiting(), 3);
    const RemoteInbox::Taken after = inbox.take(8);
    EXPECT_TRUE(after.stopAll);
    EXPECT_EQ(after.commands, (std::vector<RemoteCommand>{{Kind::Press, 7}}));
    EXPECT_EQ(after.notes, (std::vector<MidiNote>{{1, 36}}));
    // The first three are the two replacements for slot 3 and the Stop that replaced slot 5's
    // press. The other three are the press and the note that Stop all removed, and the second Stop
    // all, which merged with the first.
    EXPECT_EQ(inbox.dropped(), 3u + 3u);
    EXPECT_EQ(inbox.waiting(), 0);
}

// Talk-over waits once, in its latest state, beside the slots' commands, and
// Stop all leaves it waiting: a release lost to it would keep the wall
// lowered. A note's latest state (on or off) waits in its first place.
TEST(RemoteInbox, TalkOverWaitsInItsLatestStateAndOutlivesStopAll)
{
    RemoteInbox inbox([] {});
    const RemoteCommand engage{Kind::TalkOver, 0, PressOrigin::Osc, true};
    const RemoteCommand release{Kind::TalkOver, 0, PressOrigin::Osc, false};
    inbox.pushOsc({Kind::Press, 1});
    inbox.pushOsc(engage);
    inbox.pushNote({0, 66});
    inbox.pushOsc(release);
    inbox.pushNote({0, 66, false});
    inbox.pushNote({0, 40});
    // Four entries are left from six pushes: the press of slot 1, talk-over in its released state,
    // note 66 as a note-off, and note 40.
    EXPECT_EQ(inbox.waiting(), 4);
    inbox.pushOsc({Kind::StopAll, 0});
    const RemoteInbox::Taken taken = inbox.take(8);
    EXPECT_TRUE(taken.stopAll);
    EXPECT_EQ(taken.commands, (std::vector<RemoteCommand>{release}));
    // Stop all removed the note-on for 40 but kept the note-off for 66, which could be the release
    // of a talk-over held from a controller.
    EXPECT_EQ(taken.notes, (std::vector<MidiNote>{{0, 66, false}}));
    EXPECT_EQ(inbox.waiting(), 0);
}

TEST(RemoteInbox, TakesABurstThenSoManyPerSecondFromEachSourceAndHasRoomForFewNotes)
{
    SteppedClock clock;
    // The numbers are 10 commands a second and a burst of 12. Distinct slots are pushed below so
    // that nothing merges and the waiting count shows exactly what the limit let through.
    RemoteInbox inbox([] {}, 10, 12, clock.function());
    for (int slot = 1; slot <= 15; ++slot)
        inbox.pushOsc({Kind::Press, slot});
    EXPECT_EQ(inbox.waiting(), 12);
    EXPECT_EQ(inbox.dropped(), 3u);
    // MIDI has a bucket of its own: an OSC flood does not silence a controller.
    inbox.pushNote({0, 36});
    EXPECT_EQ(inbox.waiting(), 13);
    // At 10 a second one command is earned every 100 ms. After 90 ms there is 0.9 of one, so the
    // push is dropped; 20 ms later there is 1.1, and the same push passes.
    clock.now += std::chrono::milliseconds(90);
    inbox.pushOsc({Kind::Press, 20});
    EXPECT_EQ(inbox.waiting(), 13);
    clock.now += std::chrono::milliseconds(20);  // a tenth of a second since the last
    inbox.pushOsc({Kind::Press, 20});
    EXPECT_EQ(inbox.waiting(), 14);
    // However long the quiet, the burst stays the burst.
    clock.now += std::chrono::hours(1);
    for (int slot = 1; slot <= 30; ++slot)
        inbox.pushOsc({Kind::Stop, slot});
    // The first 4 are the three over the burst and the one at 90 ms. Of the 30 stops, 12 pass and
    // replace the waiting presses of slots 1 to 12, and the other 18 exceed the burst.
    EXPECT_EQ(inbox.dropped(), 4u + 18u + 12u);  // 18 over, 12 that replaced waiting ones

    // The rate and the burst are set high here so that the room for notes is the limit that acts,
    // not the bucket.
    RemoteInbox notes([] {}, 1000, 1000, clock.function());
    for (int note = 0; note < RemoteInbox::kNoteRoom + 8; ++note)
        notes.pushNote({0, note});
    notes.pushNote({0, 0});  // waits already: merged
    EXPECT_EQ(notes.waiting(), RemoteInbox::kNoteRoom);
    // Eight notes found no room, and the repeat of note 0 makes nine. A repeat merges into its
    // waiting entry, so it is accepted even when the room is full, but it counts as dropped like
    // other replacements.
    EXPECT_EQ(notes.dropped(), 9u);
    EXPECT_EQ(notes.take(100).notes.size(), std::size_t(RemoteInbox::kNoteRoom));
}

// A flood through the listener's own path, with nobody taking: what waits
// stays within one entry per slot, and everything else is counted.
TEST(OscFlood, LeavesABoundedMergedInboxAndCountsWhatItDropped)
{
    std::atomic<int> wakes{0};
    // The limit of 100,000 is far above what 20 bundles can yield (under 40,000 messages), so
    // merging alone keeps the inbox small. The wake counter is atomic because the receiver's
    // handler sets it off while the test reads it.
    RemoteInbox inbox([&] { ++wakes; }, 100000, 100000);
    OscReceiver receiver([&](const RemoteCommand& command) { inbox.pushOsc(command); });
    ASSERT_EQ(receiver.start(0, false), QString());
    const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(receiver.port()));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const auto send = [&](const std::vector<std::uint8_t>& packet) {
        // The count is read before sending, so a packet handled very quickly is still noticed. The
        // checks after the loop rely on the count rising once the packet's commands are in the
        // inbox.
        const std::uint64_t before = receiver.packets();
        ASSERT_EQ(::sendto(fd, packet.data(), packet.size(), 0, reinterpret_cast<sockaddr*>(&address), sizeof address),
                  static_cast<ssize_t>(packet.size()));
        // One at a time: the system's buffer must not be what bounds it.
        ASSERT_TRUE(waitUntil([&] { return receiver.packets() > before; }));
    };
    const int bundles = 20;
    // Presses and stops alternate, and the last bundle (i = 19) carries stops, so each slot should
    // end up waiting as Stop.
    for (int i = 0; i < bundles; ++i)
        send(floodBundle(i % 2 ? "stop" : "press"));
    EXPECT_EQ(inbox.waiting(), 30);
    EXPECT_EQ(receiver.dropped(), std::uint64_t(bundles * (2000 - kOscMessagesPerPacket)));
    EXPECT_EQ(receiver.ignored(), std::uint64_t(bundles));
    // Each bundle hands on its share less the let-go and the malformed message. All of these but
    // the 30 still waiting were replaced by a later command for the same slot.
    EXPECT_EQ(inbox.dropped(), std::uint64_t(bundles * (kOscMessagesPerPacket - 2) - 30));
    // Nobody has taken anything yet, so the first wake-up stands for the whole flood.
    EXPECT_EQ(wakes.load(), 1);

    send(oscMessage("/tafelton/slot/4/press"));
    const RemoteInbox::Taken taken = inbox.take(100);
    ASSERT_EQ(taken.commands.size(), 30u);
    // The last bundle stopped every slot; slot 4 was pressed after it.
    for (const RemoteCommand& command : taken.commands)
        EXPECT_EQ(command.kind, command.slot == 4 ? Kind::Press : Kind::Stop) << command.slot;
    ::close(fd);
}

}  // namespace
