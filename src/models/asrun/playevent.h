#pragma once

#include "wall/playlistener.h"
#include "wall/pressorigin.h"

#include <QString>
#include <cstdint>

namespace tafelton {

// What the press path hands to the log's writer: the start of a play, with
// everything a row needs, or its end. Copying one copies no text (the
// strings are shared with the slot's record), so a hand-over allocates
// nothing.
struct PlayEvent {
    enum class Kind : std::uint8_t { Start, End };
    Kind kind = Kind::Start;
    std::uint64_t play = 0;                   // the play's number in this session, from 1
    std::int64_t utcMs = 0;                   // Start: when it started, ms since the epoch (UTC)
    std::int32_t slot = 0;                    // Start
    PressOrigin origin = PressOrigin::Click;  // Start
    std::int32_t lengthMs = 0;                // Start: the file's length as measured
    QString title;                            // Start
    QString filePath;                         // Start
    QString cartFile;                         // Start: the cart open then, empty for an unsaved one
    PlayEnding ending = PlayEnding::RanOut;   // End
    std::int64_t playedMs = 0;                // End: from the start to the last sound, fade included
};

// The words rows and exports keep for endings and origins: stable, never
// translated, so that a log reads the same in every language.
QString endingKey(PlayEnding ending);
QString originKey(PressOrigin origin);
// The reverse; false for a word that is none of them.
bool endingFromKey(const QString& key, PlayEnding& ending);
bool originFromKey(const QString& key, PressOrigin& origin);

}  // namespace tafelton
