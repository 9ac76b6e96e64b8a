/*
 * Translates endings and origins to their stored words and back through one table each, so both
 * directions agree.
 */
#include "models/asrun/playevent.h"

#include <array>
#include <utility>

namespace tafelton {

namespace {

// Changing a word here makes valueIn() miss rows written with the old one. The enum's order does
// not matter, as entries are found by comparing.
const std::array<std::pair<PlayEnding, const char*>, 8> kEndings{{
    {PlayEnding::RanOut, "ran_out"},
    {PlayEnding::StoppedByPress, "stopped"},
    {PlayEnding::Faded, "faded"},
    {PlayEnding::StopAll, "stop_all"},
    {PlayEnding::OutputLost, "output_lost"},
    {PlayEnding::ProgramQuit, "program_quit"},
    {PlayEnding::CartClosed, "cart_closed"},
    {PlayEnding::ProgramEnded, "program_ended"},
}};

const std::array<std::pair<PressOrigin, const char*>, 5> kOrigins{{
    {PressOrigin::Click, "click"},
    {PressOrigin::Key, "key"},
    {PressOrigin::Midi, "midi"},
    {PressOrigin::Osc, "osc"},
    {PressOrigin::Web, "web"},
}};

template <typename Table, typename Value>
QString keyIn(const Table& table, Value value)
{
    // A value without an entry falls through to an empty string.
    for (const auto& [v, key] : table) {
        if (v == value)
            return QString::fromLatin1(key);
    }
    return {};
}

template <typename Table, typename Value>
bool valueIn(const Table& table, const QString& key, Value& value)
{
    // The match is exact, case included: "stop_all" gives StopAll, "Stop_All" gives false and
    // leaves value as the caller set it.
    for (const auto& [v, k] : table) {
        if (key == QLatin1String(k)) {
            value = v;
            return true;
        }
    }
    return false;
}

}  // namespace

QString endingKey(PlayEnding ending)
{
    return keyIn(kEndings, ending);
}

QString originKey(PressOrigin origin)
{
    return keyIn(kOrigins, origin);
}

bool endingFromKey(const QString& key, PlayEnding& ending)
{
    return valueIn(kEndings, key, ending);
}

bool originFromKey(const QString& key, PressOrigin& origin)
{
    return valueIn(kOrigins, key, origin);
}

}  // namespace tafelton
