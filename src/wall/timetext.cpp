#include "wall/timetext.h"

namespace tafelton {

QString SecToString(std::int32_t ms)
{
    const std::int32_t s = ms / 1000;  // truncates toward zero, so -999..-1 give 0:00
    const std::int32_t m = s / 60;
    const std::int32_t r = s - 60 * m;
    return QString::number(m) + (r >= 10 ? QStringLiteral(":") : QStringLiteral(":0")) + QString::number(r);
}

}  // namespace tafelton
