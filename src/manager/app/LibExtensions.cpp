#include "manager/app/LibExtensions.h"

#include <cctype>
#include <cstring>
#include <string_view>

#include "manager/memory/MemoryManager.h"

extern "C" char const* const gSharedLibExtensions[] = {".dll", ".so", ".framework", ".out", ".*", nullptr};

static_assert(std::string_view(kExtCodeModuleSuffix) == ".so", "this host's modules take the platform entry");

namespace {

constexpr int32_t kMaxName = 255;

bool StartsWithNoCase(char const* text, int32_t length, char const* entry) {
    int32_t const n = static_cast<int32_t>(std::strlen(entry));
    if (length < n)
        return false;
    for (int32_t i = 0; i < n; ++i)
        if (std::tolower(static_cast<unsigned char>(text[i])) != std::tolower(static_cast<unsigned char>(entry[i])))
            return false;
    return true;
}

int32_t TargetOf(bool toWildcard) {
    return toWildcard ? kLibExtWildcard : kLibExtPlatform;
}

// The name's new length with entry `to` in place of its known extension, or
// -1 when it keeps its extension.
int32_t ReplacedLength(unsigned char const* name, int32_t to, bool always, int32_t* dot) {
    int32_t index = -1;
    *dot = FindLibExtension(reinterpret_cast<char const*>(name + 1), name[0], &index);
    if (index < 0 || (!always && index == to))
        return -1;
    return *dot + static_cast<int32_t>(std::strlen(gSharedLibExtensions[to]));
}

MgErr Replace(unsigned char* name, int32_t to, bool always) {
    if (!name || to < 0 || to >= kLibExtCount)
        return mgArgErr;
    int32_t dot = 0;
    int32_t const size = ReplacedLength(name, to, always, &dot);
    if (size < 0)
        return mgNoErr;
    if (size >= kMaxName)
        return mFullErr;
    std::memcpy(name + 1 + dot, gSharedLibExtensions[to], std::strlen(gSharedLibExtensions[to]));
    name[0] = static_cast<unsigned char>(size);
    return mgNoErr;
}

// A path without components has no last name to replace: it stays as it is.
MgErr RenameLast(Path_t** path, unsigned char const* name) {
    if (!path || FIsEmptyPath(path))
        return mgNoErr;
    if (MgErr err = FDirName(path, path))
        return err;
    return FAppendName(path, name);
}

}  // namespace

int32_t FindLibExtension(char const* name, int32_t length, int32_t* index) {
    if (index)
        *index = -1;
    if (!name || length < 2)
        return 0;
    int32_t dot = length - 1;
    while (dot > 0 && name[dot] != '.')
        --dot;
    if (dot <= 0)
        return 0;
    for (int32_t i = 0; i < kLibExtCount; ++i) {
        if (StartsWithNoCase(name + dot, length - dot, gSharedLibExtensions[i])) {
            if (index)
                *index = i;
            return dot;
        }
    }
    return 0;
}

MgErr ReplaceLibExtension(unsigned char* name, int32_t to) {
    return Replace(name, to, true);
}

MgErr SetLibExtension(unsigned char* name, Path_t** path, bool toWildcard) {
    if (MgErr err = Replace(name, TargetOf(toWildcard), false))
        return err;
    return RenameLast(path, name);
}

MgErr SetLibExtension(char* name, Path_t** path, bool toWildcard) {
    if (!name)
        return mgArgErr;
    std::size_t const length = std::strlen(name);
    if (length > static_cast<std::size_t>(kMaxName))
        return mFullErr;
    unsigned char pname[kMaxName + 1];
    pname[0] = static_cast<unsigned char>(length);
    std::memcpy(pname + 1, name, length);
    if (MgErr err = SetLibExtension(pname, path, toWildcard))
        return err;
    std::memcpy(name, pname + 1, pname[0]);
    name[pname[0]] = 0;
    return mgNoErr;
}

MgErr SetLibExtension(LStrHandle name, Path_t** path, bool toWildcard) {
    if (!name || !*name || (**name).cnt < 0 ||
        int64_t{DSGetHandleSize(reinterpret_cast<UHandle>(name))} < int64_t{sizeof(int32_t)} + (**name).cnt)
        return mgArgErr;
    int32_t const length = (**name).cnt;
    if (length > kMaxName)
        return mFullErr;
    unsigned char pname[kMaxName + 1];
    pname[0] = static_cast<unsigned char>(length);
    std::memcpy(pname + 1, (**name).str, static_cast<std::size_t>(length));
    if (MgErr err = SetLibExtension(pname, path, toWildcard))
        return err;
    if (pname[0] > length) {
        auto const size = static_cast<uint32_t>(sizeof(int32_t) + pname[0]);
        if (MgErr err = DSSetHandleSize(reinterpret_cast<UHandle>(name), size))
            return err;
    }
    std::memcpy((**name).str, pname + 1, pname[0]);
    (**name).cnt = pname[0];
    return mgNoErr;
}
