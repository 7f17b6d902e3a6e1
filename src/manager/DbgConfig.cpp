#include "manager/DbgConfig.h"

#include <atomic>
#include <cstring>
#include <new>

#include "manager/memory.h"
#include "manager/zbstring.h"

namespace {

MgErr NoConfiguration(int32_t, unsigned char const*, void*) {
    return kCfgNoValue;
}

std::atomic<DbgCfgReader> s_reader{NoConfiguration};

MgErr ReadKey(int32_t type, char const* key, void* out) {
    unsigned char pkey[256];
    CToPStr(key ? key : "", pkey);
    return DbgCfgGet(type, pkey, out);
}

// The strings of a count-prefixed list of Pascal strings, bounded by the handle.
bool ParseStringList(UHandle h, std::vector<std::string>* out) {
    int32_t const size = DSGetHandleSize(h);
    if (size < 4)
        return false;
    unsigned char const* p = *h;
    int32_t count;
    std::memcpy(&count, p, sizeof count);
    if (count < 0)
        return false;
    std::vector<std::string> list;
    int32_t at = 4;
    for (int32_t i = 0; i < count; ++i) {
        if (at >= size || at + 1 + p[at] > size)
            return false;
        list.emplace_back(reinterpret_cast<char const*>(p + at + 1), p[at]);
        at += 1 + p[at];
    }
    out->swap(list);
    return true;
}

}  // namespace

void DbgSetCfgReader(DbgCfgReader reader) {
    s_reader.store(reader ? reader : NoConfiguration);
}

MgErr DbgCfgGet(int32_t type, unsigned char const* key, void* out) {
    if (!key || !out)
        return mgArgErr;
    return s_reader.load()(type, key, out);
}

bool DbgCfgGetBool(char const* key, int32_t* out) {
    int32_t value = 0;
    if (ReadKey(kCfgTypeBoolean, key, &value) != mgNoErr)
        return false;
    *out = value != 0;
    return true;
}

bool DbgCfgGetLong(char const* key, int32_t* out) {
    int32_t value = 0;
    if (ReadKey(kCfgTypeLong, key, &value) != mgNoErr)
        return false;
    *out = value;
    return true;
}

bool DbgCfgGetStringList(char const* key, std::vector<std::string>* out) {
    UHandle h = DSNewHClr(4);
    if (!h)
        return false;
    bool ok = false;
    try {
        ok = ReadKey(kCfgTypeStringList, key, h) == mgNoErr && ParseStringList(h, out);
    } catch (std::bad_alloc const&) {
        ok = false;
    }
    DSDisposeHandle(h);
    return ok;
}
