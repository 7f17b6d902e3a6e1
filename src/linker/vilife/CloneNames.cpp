/*
 * Numbers the call sites of a reentrant VI and builds clone identities from the numbers.
 * NewCloneName looks the call site up without a number: a hit keeps its number, so the call site
 * gets the same clone name again, while a miss takes the lowest free number and adds an entry. The
 * results are written only at the end, so an error return leaves them as they were.
 */
#include "linker/vilife/CloneNames.h"

#include <algorithm>
#include <cstdio>
#include <new>
#include <vector>

#include "linker/vilife/CloneNameMap.h"
#include "manager/format/ZBExcept.h"
#include "manager/report/DebugStream.h"
#include "vi/VirtualInstrument.h"

static const char _rcsid_[] = "";

namespace {

constexpr char kFile[] = "vi/cloneVI";

// The smallest number from 1 on that no entry holds, 0 when memory is
// short; a number held twice is reported.
int32_t FreeCloneNumber(CloneNameMap const& map) {
    std::vector<int32_t> numbers;
    try {
        numbers.reserve(static_cast<size_t>(map.Size()));
    } catch (std::bad_alloc const&) {
        // Candidates start at 1, so 0 can stand for failure.
        return 0;
    }
    for (int32_t i = 0; i < map.Size(); ++i)
        numbers.push_back(map.At(i)->cNum);
    std::sort(numbers.begin(), numbers.end());
    // For sorted numbers 1, 2, 4 the candidate goes from 1 to 3 and stops at 4, giving 3; for 2, 3
    // it stays 1, as for an empty map. Repeated numbers and those below 1 do not move it.
    int32_t candidate = 1;
    for (size_t i = 0; i < numbers.size(); ++i) {
        if (i > 0 && numbers[i] == numbers[i - 1] && numbers[i] > 0)
            DebugStream(kFile, __LINE__, _rcsid_, kDPrintf) << "Duplicate cNum!!";
        if (numbers[i] > candidate)
            break;
        if (numbers[i] == candidate)
            ++candidate;
    }
    return candidate;
}

}  // namespace

void ReportNoCallSiteObject() {
    DebugStream(kFile, __LINE__, _rcsid_, kDPrintf) << "why is this called with kNoObj?";
}

MgErr MakeCloneIdentity(LinkIdentity const& source, int32_t cNum, LinkIdentity* out) {
    CPStrList names;
    if (names.CopyFrom(source.GetName()) != mgNoErr)
        return mFullErr;
    char digits[16];
    int const n = std::snprintf(digits, sizeof digits, "%ld", static_cast<long>(cNum));
    unsigned char segment[sizeof digits + 1];
    // The segment is a Pascal string: number 12 becomes the length 2 and the characters 1 and 2.
    // An int32 takes at most 11 characters, so the buffers hold any number.
    segment[0] = static_cast<unsigned char>(n);
    std::copy(digits, digits + n, segment + 1);
    if (names.Insert(segment, -1) != mgNoErr)
        return mFullErr;
    try {
        LinkIdentity const identity(source, names);
        if (identity.IsEmpty())
            return mFullErr;
        *out = identity;
    } catch (ZBExcept const&) {
        return mFullErr;
    }
    return mgNoErr;
}

MgErr NewCloneName(VirtualInstrument* vi, LinkIdentity* outIdentity, int32_t* outNum, LinkIdentity const& caller,
                   int32_t callerCNum, int32_t objId, int32_t mark) {
    if (!vi || !outIdentity || !outNum)
        return mgArgErr;
    if (objId == 0)
        ReportNoCallSiteObject();
    CloneNameMap* const map = EnsureCloneNameMap(vi);
    if (!map)
        return mFullErr;
    VINameMap const key = CallSiteKey(caller, callerCNum, objId);
    int32_t const at = map->Find(key, false);
    LinkIdentity identity;
    int32_t number = 0;
    if (at < 0) {
        number = FreeCloneNumber(*map);
        if (number == 0)
            return mFullErr;
        // Made before the entry, so that a failure here leaves no entry behind.
        if (MgErr const err = MakeCloneIdentity(vi->Identity(), number, &identity))
            return err;
        CloneNameMap::Entry entry(new (std::nothrow) VINameMap(key));
        if (!entry)
            return mFullErr;
        entry->cNum = number;
        entry->patched = mark ? 1 : 0;
        // The search ignored the number, but no entry shares this call site, so its place is also
        // right in the order with numbers.
        if (MgErr const err = map->Insert(std::move(entry), ~at))
            return err;
    } else {
        VINameMap* const entry = map->At(at);
        number = entry->cNum;
        if (MgErr const err = MakeCloneIdentity(vi->Identity(), number, &identity))
            return err;
        // Without mark, an entry that is patched stays so. One already patched is reported, and
        // the call still succeeds with the same number.
        if (mark) {
            if (entry->patched)
                DebugStream(kFile, __LINE__, _rcsid_, kDWarn) << "NewCloneName already patched: " << identity;
            entry->patched = 1;
        }
    }
    *outIdentity = identity;
    *outNum = number;
    return mgNoErr;
}
