/*
 * Reads size and modification time with one stat call, which follows symbolic links, so a link
 * yields its target's stamp.
 */
#include "cartwall/filestamp.h"

#include <sys/stat.h>

namespace tafelton {

std::optional<FileStamp> stampOf(const std::string& path)
{
    struct stat st {};
    if (path.empty() || ::stat(path.c_str(), &st) != 0)
        return std::nullopt;
    return FileStamp{static_cast<std::int64_t>(st.st_size),
                     static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec};
}

}  // namespace tafelton
