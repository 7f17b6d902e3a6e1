#include "IO/tags/TagStrings.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "IO/tags/TagRights.h"
#include "manager/memory/MemoryManager.h"

namespace {

constexpr int32_t kTagStringGrowth = 20;

UHandle gTagStringTable = nullptr;
int32_t gNStrings = 0;
int32_t gNStringTableSize = 0;

char* Slot(int32_t index) {
    return reinterpret_cast<char*>(*gTagStringTable) + static_cast<size_t>(index) * kTagStringSlot;
}

bool EqualIgnoringCase(char const* a, char const* b, size_t n) {
    for (size_t i = 0; i < n; ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

bool Grow() {
    if (gNStringTableSize > INT32_MAX / kTagStringSlot - kTagStringGrowth)
        return false;
    int32_t const size = gNStringTableSize + kTagStringGrowth;
    uint32_t const bytes = static_cast<uint32_t>(size) * kTagStringSlot;
    if (!gTagStringTable) {
        gTagStringTable = DSNewHClr(bytes);
        if (!gTagStringTable)
            return false;
    } else {
        if (DSSetHandleSize(gTagStringTable, bytes) != mgNoErr)
            return false;
        std::memset(Slot(gNStringTableSize), 0, static_cast<size_t>(kTagStringGrowth) * kTagStringSlot);
    }
    gNStringTableSize = size;
    return true;
}

}  // namespace

int32_t InternTagString(char const* s) {
    if (!s || !*s)
        return -1;
    TagRightsLock const lock;
    size_t const n = std::min<size_t>(std::strlen(s), kTagStringSlot - 1);
    for (int32_t i = 0; i < gNStrings; ++i)
        if (std::strlen(Slot(i)) == n && EqualIgnoringCase(Slot(i), s, n))
            return i;
    if (gNStrings == gNStringTableSize && !Grow())
        return -1;
    char* const slot = Slot(gNStrings);
    std::memcpy(slot, s, n);
    slot[n] = 0;
    return gNStrings++;
}

MgErr GetTagString(int32_t index, char const** out) {
    TagRightsLock const lock;
    if (out)
        *out = index >= 0 && index < gNStrings ? Slot(index) : nullptr;
    return mgNoErr;
}

MgErr CopyTagString(int32_t index, char* dst) {
    if (!dst)
        return mgNoErr;
    TagRightsLock const lock;
    if (index >= 0 && index < gNStrings)
        std::memcpy(dst, Slot(index), kTagStringSlot);
    else
        dst[0] = 0;
    return mgNoErr;
}

int32_t TagStringCount() {
    TagRightsLock const lock;
    return gNStrings;
}

void DisposeTagStringTable() {
    TagRightsLock const lock;
    if (gTagStringTable)
        DSDisposeHandle(gTagStringTable);
    gTagStringTable = nullptr;
    gNStrings = 0;
    gNStringTableSize = 0;
}
