// Arbitrary bytes as a list of long strings held in a handle, whose count and
// lengths may claim anything: walks and edits stay inside the handle and leave
// a sound list behind.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "FuzzSupport.h"
#include "manager/memory/MemoryManager.h"
#include "manager/text/StringCLStr.h"

namespace {

std::size_t SizeOf(CLStrHandle h) { return std::size_t(DSGetHandleSize(reinterpret_cast<UHandle>(h))); }

// Every element lies inside the handle; returns how many there are.
int32_t Walk(CLStrHandle h) {
    unsigned char const* const start = reinterpret_cast<unsigned char const*>(*h);
    CLStrCursor c(*h, SizeOf(h));
    for (; !c.AtEnd(); c.Next()) {
        auto const* e = reinterpret_cast<unsigned char const*>(c.Element());
        Check(e >= start && c.Offset() + c.ElementSize() <= SizeOf(h));
        Check(c.Element()->cnt >= 0 && std::size_t(c.Element()->cnt) + 4 <= c.ElementSize());
    }
    return c.Index();
}

// After an exact edit the count, the data and the handle agree.
void CheckSound(CLStrHandle h, int32_t count) {
    Check(Walk(h) == count && (*h)->cnt == count);
    Check(std::size_t(CLStrSize(*h)) == SizeOf(h));
}

}  // namespace

extern "C" int ZbFuzzTestOneInput(uint8_t const* data, size_t size) {
    static bool const s_ready = MemManagerInit(nullptr) == mgNoErr;
    if (!s_ready || size == 0 || size > (1u << 20))
        return 0;
    UHandle raw = nullptr;
    if (DSNewHandleFromPtr(data, &raw, uint32_t(size)) != mgNoErr)
        return 0;
    CLStrHandle list = reinterpret_cast<CLStrHandle>(raw);
    int32_t const count = Walk(list);
    int32_t const pick = data[size - 1];

    int32_t s[2] = {3, 0};
    std::memcpy(&s[1], "abc", 3);
    LStr const* text = reinterpret_cast<LStr const*>(s);
    Check(CLStrInsert(list, text, pick, 1) == mgNoErr);
    CheckSound(list, count + 1);
    int32_t index = -1;
    int32_t inserted = -1;
    Check(CLStrInsertSort(list, CLStrIndex(*list, pick), 1, &index, &inserted, 1) == mgNoErr);
    Check(inserted == 1 && index >= 0 && index <= count + 1);
    CheckSound(list, count + 2);
    Check(CLStrRemove(list, pick) == mgNoErr);
    CheckSound(list, count + 1);
    DSDisposeHandle(raw);
    return 0;
}
