/*
 * Gives the access-list compilers their common steps, from gathering text entries to sizing,
 * reading back and dropping the compiled handle. A compiled list is a 32-bit count followed by
 * entries of one fixed size, a layout CompileInto and StoredCount must share.
 */
#include "server/base/AccessListText.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "manager/report/DebugStream.h"
#include "manager/text/AsciiCase.h"

static const char _rcsid_[] = "";

AccessTextList::AccessTextList(CPStr** entries) {
    if (!entries || !*entries)
        return;
    auto const size = static_cast<std::size_t>(DSGetHandleSize(reinterpret_cast<UHandle>(entries)));
    for (CPStrCursor c(*entries, size); !c.AtEnd(); c.Next())
        m_members.push_back(c.Member());
}

bool CompileInto(UHandle* list, uint32_t entrySize, int32_t count) {
    // Computed in 64 bits so the limit check sees the true size: 16777216 entries of 256 bytes
    // would wrap to 0 in 32 bits.
    uint64_t const bytes = sizeof(int32_t) + uint64_t{entrySize} * static_cast<uint64_t>(count);
    if (bytes > INT32_MAX)
        return false;
    // Emptying an existing handle first makes its whole new size growth, so the clearing resize
    // also zeroes what an earlier compile left.
    if (*list && DSSetHandleSize(*list, 0) != mgNoErr)
        return false;
    if (DSSetHSzClrOrNewHClr(list, static_cast<uint32_t>(bytes)) != mgNoErr || !*list)
        return false;
    std::memcpy(**list, &count, sizeof count);
    return true;
}

int32_t StoredCount(UHandle list, uint32_t entrySize) {
    if (!list || !*list)
        return 0;
    int32_t count = 0;
    std::memcpy(&count, *list, sizeof count);
    // A 40-byte handle with 12-byte entries has room for (40 - 4) / 12 = 3, so a stored count of 5
    // is returned as 3.
    int32_t const room = (DSGetHandleSize(list) - static_cast<int32_t>(sizeof(int32_t))) / static_cast<int32_t>(entrySize);
    return count < room ? count : room;
}

MgErr DropList(UHandle* list, bool failed) {
    DSDisposeHandleAndNull(list);
    return failed ? mFullErr : mgNoErr;
}

void LogListStart(char const* prefix, void const* list) {
    char line[96];
    std::snprintf(line, sizeof line, "%s0x%0*" PRIxPTR ")", prefix, static_cast<int>(2 * sizeof(void*)),
                  reinterpret_cast<uintptr_t>(list));
    DebugStream("server/srvraccs", __LINE__, _rcsid_, kDPrintf) << line;
}

void TextToLowerAscii(unsigned char* text, int32_t n) {
    for (int32_t i = 0; i < n; ++i)
        text[i] = static_cast<unsigned char>(zb::AsciiLower(static_cast<char>(text[i])));
}

void LowerPStr(unsigned char* p) {
    TextToLowerAscii(p + 1, p[0]);
}
