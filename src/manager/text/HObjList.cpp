// Handle object lists.

#include "manager/text/HObjList.h"

#include <algorithm>
#include <cstring>

#include "manager/report/DebugStream.h"
#include "manager/text/Sort.h"

static const char _rcsid_[] = "";

namespace {

constexpr char kFile[] = "manager/HObjList";
constexpr int32_t kEnd = 0x7FFFFFFF;

int32_t HandleSize(UHandle list) { return DSGetHandleSize(list); }

// The number of references, never more than the handle holds.
int32_t Count(UHandle list) {
    int32_t const size = HandleSize(list);
    // A handle too short to hold the count is taken as empty, so the count is never read past the
    // end of the block.
    if (size < static_cast<int32_t>(sizeof(int32_t)))
        return 0;
    // With eight-byte pointers a 64-byte handle has room for (64 - 8) / 8 = 7 references, so a
    // stored count of 9 is read as 7 and a negative one as 0.
    int32_t const room = std::max(size - kHObjListHeader, 0) / kHObjListEntry;
    return std::clamp(HObjListData(list)->count, 0, room);
}

// Reports both a null handle and a handle whose block pointer is null, naming the operation; the
// caller then returns its neutral result. An empty list passes, because it still has a block.
bool Present(UHandle list, char const* operation) {
    if (list && *list)
        return true;
    DebugStream(kFile, __LINE__, _rcsid_, kDAbort) << "NULL list passed to " << operation;
    return false;
}

// With 32-byte steps, 40 becomes 64 while 64 stays 64. The sum is formed in 64 bits so that adding
// the step cannot overflow.
int32_t RoundUpToStep(int64_t size) {
    return static_cast<int32_t>((size + kHObjListStep - 1) / kHObjListStep * kHObjListStep);
}

}  // namespace

extern "C" {

MgErr HObjListInsert(UHandle list, void* obj, int32_t index) {
    if (!Present(list, "HObjListInsert()"))
        return mgArgErr;
    int32_t const count = Count(list);
    int32_t const size = HandleSize(list);
    int64_t const needed = kHObjListHeader + int64_t{kHObjListEntry} * (count + 1);
    // With eight-byte pointers a 32-byte handle is full at three references. A fourth needs 40
    // bytes, so the handle grows to 64 and has room for seven. A failed resize returns before the
    // count or any entry is touched.
    if (size < needed) {
        int64_t const grown = std::max<int64_t>((size / kHObjListStep + 1) * int64_t{kHObjListStep}, needed);
        if (grown > INT32_MAX)
            return mFullErr;
        if (MgErr err = DSSetHSzClr(list, RoundUpToStep(grown)))
            return err;
    }
    // Taken only after the resize, which may move the block and leave an earlier pointer dangling.
    void** objs = HObjListEntries(list);
    int32_t const at = Pin(index == kEnd ? count : index, 0, count);
    std::memmove(&objs[at + 1], &objs[at], sizeof(void*) * static_cast<std::size_t>(count - at));
    objs[at] = obj;
    HObjListData(list)->count = count + 1;
    return mgNoErr;
}

void* HObjListDelete(UHandle list, int32_t index) {
    if (!Present(list, "HObjListDelete()"))
        return nullptr;
    int32_t const count = Count(list);
    if (count == 0)
        return nullptr;
    void** objs = HObjListEntries(list);
    int32_t const at = Pin(index == kEnd ? count : index, 0, count - 1);
    void* const obj = objs[at];
    std::memmove(&objs[at], &objs[at + 1], sizeof(void*) * static_cast<std::size_t>(count - 1 - at));
    objs[count - 1] = nullptr;
    HObjListData(list)->count = count - 1;
    int32_t const size = HandleSize(list);
    // The count here is the one before the removal, so eight bytes times it is exactly what the
    // remaining list needs, header included. Shrinking waits until more than a whole step is
    // spare, which keeps alternating inserts and deletes from resizing each time: 64 bytes stay at
    // count 4 and drop to 32 at count 3.
    if (size > int64_t{kHObjListEntry} * count + kHObjListStep) {
        int32_t const shrunk = size % kHObjListStep == 0 ? size - kHObjListStep : size / kHObjListStep * kHObjListStep;
        DSSetHandleSize(list, static_cast<uint32_t>(shrunk));
    }
    return obj;
}

int32_t HObjListSearch(UHandle list, void const* obj) {
    if (!Present(list, "HObjListSearch()"))
        return -1;
    void* const* objs = HObjListEntries(list);
    for (int32_t i = Count(list) - 1; i >= 0; --i)
        if (objs[i] == obj)
            return i;
    return -1;
}

int32_t HObjListSearchDelete(UHandle list, void const* obj) {
    int32_t const at = HObjListSearch(list, obj);
    if (at < 0)
        return 0;
    // Only one occurrence goes; with duplicates it is the one at the highest index.
    HObjListDelete(list, at);
    return 1;
}

int32_t HObjListBringToFront(UHandle list, void const* obj) {
    int32_t const at = HObjListSearch(list, obj);
    if (at < 0) {
        DebugStream(kFile, __LINE__, _rcsid_, kDPrintf) << "HObjListBringToFront: object not found!!!";
        return 0;
    }
    if (at == 0)
        return 0;
    void** objs = HObjListEntries(list);
    void* const front = objs[at];
    // Entries 0 to at - 1 move up one place over the slot saved in front. The ranges overlap, so
    // memmove is required.
    std::memmove(&objs[1], objs, sizeof(void*) * static_cast<std::size_t>(at));
    objs[0] = front;
    return 1;
}

void HObjListSwap(UHandle list, int32_t a, int32_t b) {
    // A null list counts as 0 entries, which makes every index out of range and reports it through
    // the same path.
    int32_t const count = list && *list ? Count(list) : 0;
    if (a < 0 || a >= count || b < 0 || b >= count) {
        DebugStream(kFile, __LINE__, _rcsid_, kDAbort) << "HObjListSwap: pos out of range";
        return;
    }
    void** objs = HObjListEntries(list);
    std::swap(objs[a], objs[b]);
}

void HCompactObjList(UHandle list) {
    if (!Present(list, "HCompactObjList()"))
        return;
    int32_t const count = Count(list);
    void** objs = HObjListEntries(list);
    void** const end = std::remove(objs, objs + count, nullptr);
    // remove leaves unspecified leftovers behind the kept references; they are cleared so that no
    // stale reference stays in the spare room.
    std::fill(end, objs + count, nullptr);
    auto const kept = static_cast<int32_t>(end - objs);
    HObjListData(list)->count = kept;
    int32_t const compact = RoundUpToStep(kHObjListHeader + int64_t{kHObjListEntry} * kept);
    if (HandleSize(list) > compact)
        DSSetHandleSize(list, static_cast<uint32_t>(compact));
}

}  // extern "C"
