// Texts of the built-in classes from the engine's resource file: the
// restriction notes of members.
#include <cstdint>

#include "manager/format/PrintfEntry.h"
#include "manager/memory/MemoryManager.h"
#include "manager/resfile/ResourceManager.h"
#include "manager/text/StringLStr.h"
#include "objmgr/core/OMZBObjClassMgr.h"
#include "objmgr/core/ObjMgrServices.h"

namespace {

constexpr int32_t kRestrictionList = 19990;
constexpr int32_t kAnyClass = -1;

struct RestrictionRow {
    uint64_t mask;
    int32_t item;
    int32_t classId;
    // The flag state that adds the line: true when a bit of the mask must be set, false when it
    // must be clear.
    bool whenSet;
};

// Up to the end row (mask 0).
constexpr RestrictionRow kRestrictions[] = {
    {0x1, 4, 2, false},   {0x2, 5, 2, true},      {0x4, 6, 2, true},     {0x8, 7, kAnyClass, true},
    {0x20, 8, 2, true},   {0x40, 9, 2, false},    {0x80, 10, 2, false},  {0x1000, 11, 2, false},
    {0x800, 12, 2, true}, {0x10, 13, kAnyClass, true}, {0, 0, kAnyClass, false},
};

unsigned char const* U(char const* s) {
    return reinterpret_cast<unsigned char const*>(s);
}

void ReadItem(int32_t item, unsigned char (&out)[256]) {
    out[0] = 0;
    auto const file = GetObjMgrServices().appResFile;
    // Emptied again on failure, so that a read that stopped midway leaves no partial text.
    if (!file || RGetIndString(file(), out, kRestrictionList, item) != mgNoErr)
        out[0] = 0;
}

bool ClassApplies(int32_t classId, int32_t rowClass) {
    if (rowClass == kAnyClass)
        return true;
    // Without the query only the equal class id matches, and descendants do not.
    auto const isA = GetObjMgrServices().zbObjClassIsA;
    return isA ? isA(classId, rowClass) : classId == rowClass;
}

}  // namespace

void DescribeRestrictions(int32_t classId, int32_t selector, uint32_t flags, LStrHandle text, bool isProperty) {
    if (!text)
        return;
    // Four zero bytes form an empty long string: a length of 0 and no text.
    LStrHandle lines = reinterpret_cast<LStrHandle>(DSNewHClr(sizeof(int32_t)));
    if (!lines)
        return;
    bool any = false;
    unsigned char item[256];
    auto addLine = [&](int32_t n) {
        ReadItem(n, item);
        if (LStrPrintfAppend(lines, U("\n - %p"), item) == mgNoErr)
            any = true;
    };
    // For a property, flags 0 gives item 3 and skips row 0 below; flags 4 gives item 2 and row 0
    // is still tested; flags 1 gives neither.
    bool leadingWasThree = false;
    if (isProperty && !(flags & 0x1)) {
        leadingWasThree = !(flags & 0x4);
        addLine(leadingWasThree ? 3 : 2);
    }
    auto const flagsAny = GetObjMgrServices().zbObjMemberFlagsAny;
    for (size_t row = 0; kRestrictions[row].mask != 0; ++row) {
        RestrictionRow const& r = kRestrictions[row];
        if ((row == 0 && leadingWasThree) || !ClassApplies(classId, r.classId))
            continue;
        // Without the query set is false, so rows with whenSet false (items 4, 9, 10 and 11) add
        // their lines wherever their class applies and row 0 is not skipped.
        bool const set = flagsAny && flagsAny(classId, selector, r.mask, isProperty);
        if (set == r.whenSet)
            addLine(r.item);
    }
    // The lines are gathered apart so that the heading, item 1, is written only when something
    // follows it; otherwise text stays untouched.
    if (any) {
        ReadItem(1, item);
        if (LStrPrintfAppend(text, U("\n\n%p"), item) == mgNoErr)
            LStrHAppendNoTrim(text, *lines);
    }
    DSDisposeHandle(reinterpret_cast<UHandle>(lines));
}
