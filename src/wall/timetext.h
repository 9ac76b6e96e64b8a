#pragma once

#include <QString>
#include <cstdint>

namespace tafelton {

// Minutes unpadded, ":" and two-digit seconds; parts of a second are dropped,
// never rounded. Negative counts above -1000 read 0:00.
QString SecToString(std::int32_t ms);

}  // namespace tafelton
