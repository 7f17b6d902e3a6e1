/*
 * Parses a dotted version and stores it only when all four numbers convert, so "1.2.3" fails and
 * changes nothing. Numbers are narrowed, not range-checked: 70000 is stored as 70000 - 65536 =
 * 4464.
 */
#include "project/library/LibVersionText.h"

#include <cstdio>
#include <string>

#include "project/library/LibraryFile.h"

MgErr ParseLibVersionText(LStrHandle text, LibVersion* version) {
    int32_t const n = LHStrLen(text);
    std::string const s = n > 0 ? std::string(reinterpret_cast<char const*>(LStrBuf(*text)), n > 255 ? 255 : n)
                                : std::string();
    unsigned int v[4] = {version->major, version->minor, version->fix, version->build};
    if (std::sscanf(s.c_str(), "%u.%u.%u.%u", &v[0], &v[1], &v[2], &v[3]) != 4)
        return kLibraryDataErr;
    *version = LibVersion{static_cast<uint16_t>(v[0]), static_cast<uint16_t>(v[1]), static_cast<uint16_t>(v[2]),
                          static_cast<uint16_t>(v[3])};
    return mgNoErr;
}
