/*
 * Reads typed configuration values for the diagnostics: each getter has ReadKey turn the C key
 * into a Pascal string, reads into storage of its own, and writes to the caller's variable after
 * success.
 */
#include "manager/diag/DbgConfig.h"

#include <new>

#include "manager/config/CfgValue.h"
#include "manager/config/ConfigAccess.h"
#include "manager/text/StringCPStr.h"

namespace {

MgErr ReadKey(int32_t type, char const* key, void* out) {
    unsigned char pkey[256];
    CToPStr(key ? key : "", pkey);
    return CfgGetDefault(type, pkey, out);
}

}  // namespace

bool DbgCfgGetBool(char const* key, int32_t* out) {
    int32_t value = 0;
    if (ReadKey(kCfgBoolean, key, &value) != mgNoErr)
        return false;
    *out = value != 0;
    return true;
}

bool DbgCfgGetLong(char const* key, int32_t* out) {
    int32_t value = 0;
    if (ReadKey(kCfgLong, key, &value) != mgNoErr)
        return false;
    *out = value;
    return true;
}

bool DbgCfgGetStringList(char const* key, std::vector<std::string>* out) {
    ZBHandle h(DSNewHClr(sizeof(int32_t)));
    if (!h.Get() || ReadKey(kCfgStrList, key, h.Get()) != mgNoErr)
        return false;
    try {
        // The list is built aside and swapped in at the end, so running out of memory halfway
        // leaves the caller's list as it was.
        std::vector<std::string> list;
        auto const* data = reinterpret_cast<CPStr const*>(*h.Get());
        // The handle's size bounds the cursor. A member is a length byte followed by its text, so
        // 3, 'a', 'b', 'c' becomes "abc".
        for (CPStrCursor c(data, static_cast<size_t>(DSGetHandleSize(h.Get()))); !c.AtEnd(); c.Next())
            list.emplace_back(reinterpret_cast<char const*>(c.Member() + 1), c.Member()[0]);
        out->swap(list);
    } catch (std::bad_alloc const&) {
        return false;
    }
    return true;
}
