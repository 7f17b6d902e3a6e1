// Generic lists in handles and fixed blocks, and fixed lists of int32 values.

#include "manager/text/GnrcList.h"

#include <algorithm>
#include <cstring>

#include "manager/memory/DetachedSource.h"
#include "manager/report/DebugStream.h"

static const char _rcsid_[] = "";

namespace {

constexpr char kFile[] = "manager/gnrclist";
constexpr int32_t kHeaderSize = sizeof(GenericListHdr);

using Byte = unsigned char;

void Report(int line, char const* text) { DebugStream(kFile, line, _rcsid_, kDWarnInternal) << text; }

Byte* EltAt(GenericListHdr* list, int32_t index) {
    return reinterpret_cast<Byte*>(list) + kHeaderSize + static_cast<std::ptrdiff_t>(index) * list->eltSize;
}

std::size_t Bytes(int32_t count, int32_t eltSize) {
    return static_cast<std::size_t>(count) * static_cast<std::size_t>(eltSize);
}

// Block size for n elements: header and element area, the area rounded up to
// a multiple of 8; 0 when it does not fit an int32.
uint32_t BlockSizeFor(int64_t n, int32_t eltSize) {
    int64_t const size = (n * eltSize + kHeaderSize + 7) & ~int64_t{7};
    return n < 0 || n > INT32_MAX || size > INT32_MAX ? 0 : static_cast<uint32_t>(size);
}

// The list exists and was made for elements of this size.
bool Matches(GenericListHdr const* list, int32_t eltSize) {
    return list && list->eltSize == eltSize && eltSize > 0 && list->capacity >= 0;
}

// ... and its count is consistent.
bool Usable(GenericListHdr const* list, int32_t eltSize) {
    return Matches(list, eltSize) && list->count >= 0 && list->count <= list->capacity;
}

GenericListHdr* Block(GnrcList list) { return list ? *list : nullptr; }

void ZeroFill(void* dst, int32_t eltSize) {
    if (dst && eltSize > 0)
        std::memset(dst, 0, static_cast<std::size_t>(eltSize));
}

bool InRange(GenericListHdr const* list, int32_t index) { return index >= 0 && index < list->count; }

// For the calls that hand an element out: a list that fails its check is reported and the
// caller's element cleared. True when it failed.
bool Rejected(bool ok, int line, char const* text, void* out, int32_t eltSize) {
    if (ok)
        return false;
    Report(line, text);
    ZeroFill(out, eltSize);
    return true;
}

template <typename Match>
int32_t SearchBackwards(GenericListHdr* list, Match match) {
    for (int32_t i = list->count - 1; i >= 0; --i)
        if (match(EltAt(list, i)))
            return i;
    return -1;
}

}  // namespace

extern "C" {

GnrcList NewGenericList(int32_t capacity, int32_t eltSize) {
    if (capacity < 0 || eltSize <= 0 || !BlockSizeFor(capacity, eltSize))
        return nullptr;
    auto const size = kHeaderSize + static_cast<uint32_t>(Bytes(capacity, eltSize));
    auto list = reinterpret_cast<GnrcList>(DSNewHClr(size));
    if (list) {
        (*list)->capacity = capacity;
        (*list)->eltSize = eltSize;
    }
    return list;
}

FixedGenericList NewFixedGenericList(int32_t capacity, int32_t eltSize) {
    if (capacity < 0 || eltSize <= 0 || !BlockSizeFor(capacity, eltSize))
        return nullptr;
    auto const size = kHeaderSize + static_cast<uint32_t>(Bytes(capacity, eltSize));
    auto list = reinterpret_cast<FixedGenericList>(DSNewPClr(size));
    if (list) {
        list->capacity = capacity;
        list->eltSize = eltSize;
    }
    return list;
}

int32_t DSSafeDisposeHandle(UHandle h) { return h ? DSDisposeHandle(h) : mgNoErr; }

int32_t DisposeFixedGenericList(FixedGenericList list) { return DSDisposePtr(reinterpret_cast<UPtr>(list)); }

int32_t GenericListByteSize(GnrcList list) { return list ? DSGetHandleSize(reinterpret_cast<UHandle>(list)) : 0; }

int32_t GenericListInsert(GnrcList list, void const* elt, int32_t eltSize, int32_t grow, int32_t index) {
    if (!Matches(Block(list), eltSize) || !elt) {
        Report(__LINE__, "NULL or bogus GnrcList in GenericListInsert()");
        return mgArgErr;
    }
    GenericListHdr* block = *list;
    if (block->count < 0 || block->capacity < block->count) {
        Report(__LINE__, "Bad GnrcList nElts in GenericListInsert()");
        return mgArgErr;
    }
    if (block->count == block->capacity) {
        grow = std::max(grow, 0);
        uint32_t const size = BlockSizeFor(int64_t{block->count} + grow, eltSize);
        if (!size)
            return mFullErr;
        // The element may be one of the list's own, which the resize can move.
        DetachedSource source(elt, static_cast<std::size_t>(eltSize), reinterpret_cast<UHandle>(list));
        if (!source.Ok())
            return mFullErr;
        if (MgErr err = DSSetHandleSize(reinterpret_cast<UHandle>(list), size))
            return err;
        (*list)->capacity += grow;
        return FixedGenericListInsert(*list, source.Bytes(), eltSize, index);
    }
    return FixedGenericListInsert(block, elt, eltSize, index);
}

int32_t FixedGenericListInsert(FixedGenericList list, void const* elt, int32_t eltSize, int32_t index) {
    if (!Matches(list, eltSize) || !elt) {
        Report(__LINE__, "NULL or bogus FixedGenericList in FixedGenericListInsert()");
        return mgArgErr;
    }
    int32_t const count = list->count;
    if (count < 0 || list->capacity < count) {
        Report(__LINE__, "Bad FixedGenericList nElt in FixedGenericListInsert()");
        return mgArgErr;
    }
    if (count == list->capacity)
        return mFullErr;
    // The element may lie in the part of the list that moves up.
    DetachedSource source(elt, static_cast<std::size_t>(eltSize), EltAt(list, 0), Bytes(count, eltSize));
    if (!source.Ok())
        return mFullErr;
    int32_t const at = Pin(index, 0, count);
    std::memmove(EltAt(list, at + 1), EltAt(list, at), Bytes(count - at, eltSize));
    std::memcpy(EltAt(list, at), source.Bytes(), static_cast<std::size_t>(eltSize));
    list->count = count + 1;
    return mgNoErr;
}

int32_t GenericListDelete(GnrcList list, void* out, int32_t eltSize, int32_t index) {
    if (Rejected(Matches(Block(list), eltSize), __LINE__, "NULL or bogus GnrcList in GenericListDelete()",
                 out, eltSize))
        return 0;
    return FixedGenericListDelete(*list, out, eltSize, index);
}

int32_t FixedGenericListDelete(FixedGenericList list, void* out, int32_t eltSize, int32_t index) {
    if (Rejected(Matches(list, eltSize), __LINE__, "NULL or bogus FixedGenericList in FixedGenericListDelete()",
                 out, eltSize))
        return 0;
    int32_t const count = list->count;
    if (count > 0 && count <= list->capacity) {
        int32_t const at = Pin(index, 0, count - 1);
        if (out)
            std::memmove(out, EltAt(list, at), static_cast<std::size_t>(eltSize));
        std::memmove(EltAt(list, at), EltAt(list, at + 1), Bytes(count - 1 - at, eltSize));
        std::memset(EltAt(list, count - 1), 0, static_cast<std::size_t>(eltSize));
        list->count = count - 1;
        return 1;
    }
    ZeroFill(out, eltSize);
    if (count != 0)
        Report(__LINE__, "Bad FixedGenericList nElt FixedGenericListDelete()");
    return 0;
}

int32_t GenericListNElts(GnrcList list, int32_t eltSize) {
    return Matches(Block(list), eltSize) ? (*list)->count : 0;
}

int32_t FixedGenericListNElts(FixedGenericList list, int32_t eltSize) {
    if (!Matches(list, eltSize)) {
        Report(__LINE__, "NULL or bogus FixedGenericList in FixedGenericListNElts()");
        return 0;
    }
    return list->count;
}

int32_t GenericListEltSz(GnrcList list) {
    if (!Block(list)) {
        Report(__LINE__, "NULL GnrcList in GenericListEltSz()");
        return 0;
    }
    return (*list)->eltSize;
}

int32_t FixedGenericListEltSz(FixedGenericList list) {
    if (!list) {
        Report(__LINE__, "NULL FixedGenericList in FixedGenericListEltSz()");
        return 0;
    }
    return list->eltSize;
}

int32_t GenericListRetrieveElt(GnrcList list, void* dst, int32_t eltSize, int32_t index) {
    if (Rejected(Usable(Block(list), eltSize), __LINE__, "NULL or bogus GnrcList in GenericListRetrieveElt()",
                 dst, eltSize))
        return 0;
    return FixedGenericListRetrieveElt(*list, dst, eltSize, index);
}

int32_t FixedGenericListRetrieveElt(FixedGenericList list, void* dst, int32_t eltSize, int32_t index) {
    if (Rejected(Usable(list, eltSize), __LINE__, "NULL or bogus FixedGenericList in FixedGenericListRetrieveElt()",
                 dst, eltSize))
        return 0;
    if (!InRange(list, index)) {
        ZeroFill(dst, eltSize);
        return 0;
    }
    if (dst)
        std::memmove(dst, EltAt(list, index), static_cast<std::size_t>(eltSize));
    return 1;
}

void* GenericListEltPtr(GnrcList list, int32_t eltSize, int32_t index) {
    if (!Usable(Block(list), eltSize)) {
        Report(__LINE__, "NULL or bogus GnrcList in GenericListEltPtr()");
        return nullptr;
    }
    return FixedGenericListEltPtr(*list, eltSize, index);
}

void* FixedGenericListEltPtr(FixedGenericList list, int32_t eltSize, int32_t index) {
    if (!Usable(list, eltSize)) {
        Report(__LINE__, "NULL or bogus FixedGenericList in FixedGenericListEltPtr()");
        return nullptr;
    }
    return InRange(list, index) ? EltAt(list, index) : nullptr;
}

int32_t GenericListReplaceElt(GnrcList list, void const* src, int32_t eltSize, int32_t index) {
    if (!Usable(Block(list), eltSize)) {
        Report(__LINE__, "NULL or bogus GnrcList in GenericListReplaceElt()");
        return 0;
    }
    return FixedGenericListReplaceElt(*list, src, eltSize, index);
}

int32_t FixedGenericListReplaceElt(FixedGenericList list, void const* src, int32_t eltSize, int32_t index) {
    if (!Usable(list, eltSize)) {
        Report(__LINE__, "NULL or bogus FixedGenericList in FixedGenericListReplaceElt()");
        return 0;
    }
    if (!InRange(list, index))
        return 0;
    if (src)
        std::memmove(EltAt(list, index), src, static_cast<std::size_t>(eltSize));
    return 1;
}

int32_t GenericListSearch(GnrcList list, void const* elt, int32_t eltSize) {
    if (!Usable(Block(list), eltSize) || !elt) {
        Report(__LINE__, "NULL or bogus GnrcList or ep in GenericListSearch()");
        return -1;
    }
    return FixedGenericListSearch(*list, elt, eltSize);
}

int32_t FixedGenericListSearch(FixedGenericList list, void const* elt, int32_t eltSize) {
    if (!Usable(list, eltSize) || !elt) {
        Report(__LINE__, "NULL or Bogus FixedGenericList or ep in FixedGenericListSearch()");
        return -1;
    }
    return SearchBackwards(list, [elt, eltSize](Byte const* e) {
        return std::memcmp(e, elt, static_cast<std::size_t>(eltSize)) == 0;
    });
}

int32_t GenericListSearchEx(GnrcList list, void const* candidate, int32_t eltSize, CompareProcPtr compare) {
    if (!Usable(Block(list), eltSize) || !candidate || !compare) {
        Report(__LINE__, "NULL or Bogus GnrcList or candidate in GenericListSearchEx()");
        return -1;
    }
    return FixedGenericListSearchEx(*list, candidate, eltSize, compare);
}

int32_t FixedGenericListSearchEx(FixedGenericList list, void const* candidate, int32_t eltSize,
                                 CompareProcPtr compare) {
    if (!Usable(list, eltSize) || !candidate || !compare) {
        Report(__LINE__, "NULL or Bogus FixedGenericList or candidate in FixedGenericListSearchEx()");
        return -1;
    }
    return SearchBackwards(list, [candidate, compare](Byte const* e) { return compare(e, candidate) == 0; });
}

int32_t GenericListSearchDelete(GnrcList list, void const* elt, int32_t eltSize) {
    if (!Block(list)) {
        Report(__LINE__, "NULL GnrcList in GenericListSearchDelete()");
        return 0;
    }
    int32_t const at = GenericListSearch(list, elt, eltSize);
    if (at < 0)
        return 0;
    return GenericListDelete(list, nullptr, eltSize, at);
}

void CompactGenericList(GnrcList list, int32_t eltSize) {
    if (!Usable(Block(list), eltSize)) {
        Report(__LINE__, "NULL or bogus GnrcList in CompactGenericList()");
        return;
    }
    int32_t const count = (*list)->count;
    uint32_t const size = BlockSizeFor(count, eltSize);
    if (DSGetHandleSize(reinterpret_cast<UHandle>(list)) > static_cast<int32_t>(size))
        DSSetHandleSize(reinterpret_cast<UHandle>(list), size);
    (*list)->capacity = count;
}

int32_t GenericListSetNumObj(GnrcList list, int32_t count, int32_t eltSize) {
    if (!Usable(Block(list), eltSize)) {
        Report(__LINE__, "NULL or bogus GnrcList in GenericListSetNumObj()");
        return mgArgErr;
    }
    if (count < 0)
        return mgArgErr;
    if (count > (*list)->capacity) {
        uint32_t const size = BlockSizeFor(count, eltSize);
        if (!size)
            return mFullErr;
        if (MgErr err = DSSetHandleSize(reinterpret_cast<UHandle>(list), size))
            return err;
        (*list)->capacity = count;
    }
    return FixedGenericListSetNumObj(*list, count, eltSize);
}

int32_t FixedGenericListSetNumObj(FixedGenericList list, int32_t count, int32_t eltSize) {
    if (!Usable(list, eltSize)) {
        Report(__LINE__, "NULL or bogus FixedGenericList in FixedGenericListSetNumObj()");
        return mgArgErr;
    }
    if (count < 0)
        return mgArgErr;
    if (count > list->capacity)
        return mFullErr;
    int32_t const from = std::min(list->count, count);
    int32_t const to = std::max(list->count, count);
    std::memset(EltAt(list, from), 0, Bytes(to - from, eltSize));
    list->count = count;
    return mgNoErr;
}

int32_t GenericListCopy(GnrcList list, GnrcList* dst, int32_t eltSize) {
    if (!Usable(Block(list), eltSize) || !dst) {
        Report(__LINE__, "NULL or bogus GnrcList in GenericListCopy()");
        return mgArgErr;
    }
    *dst = nullptr;
    return DSCopyHandle(reinterpret_cast<UHandle*>(dst), reinterpret_cast<UHandle>(list));
}

int32_t FixedGenericListCopy(FixedGenericList list, FixedGenericList* dst, int32_t eltSize) {
    if (!Usable(list, eltSize) || !dst) {
        Report(__LINE__, "NULL or bogus FixedGenericList in FixedGenericListCopy()");
        return mgArgErr;
    }
    std::size_t const size = kHeaderSize + Bytes(list->capacity, eltSize);
    auto copy = reinterpret_cast<FixedGenericList>(DSNewPClr(static_cast<uint32_t>(size)));
    if (!copy)
        return mFullErr;
    std::memcpy(copy, list, size);
    *dst = copy;
    return mgNoErr;
}

int32_t GenericListSort(GnrcList list, CompareProcPtr compare, int32_t eltSize) {
    if (!Usable(Block(list), eltSize) || !compare) {
        Report(__LINE__, "NULL or bogus GnrcList in GenericListSort()");
        return mgArgErr;
    }
    return FixedGenericListSort(*list, compare, eltSize);
}

int32_t FixedGenericListSort(FixedGenericList list, CompareProcPtr compare, int32_t eltSize) {
    if (!Usable(list, eltSize) || !compare) {
        Report(__LINE__, "NULL or bogus FixedGenericList in FixedGenericListSort()");
        return mgArgErr;
    }
    QSort(EltAt(list, 0), list->count, eltSize, compare);
    return mgNoErr;
}

int32_t GenericListSortEx(GnrcList list, CompareExProcPtr compare, void* userData, int32_t eltSize) {
    if (!Usable(Block(list), eltSize) || !compare) {
        Report(__LINE__, "NULL or bogus GnrcList in GenericListSortEx()");
        return mgArgErr;
    }
    return FixedGenericListSortEx(*list, compare, userData, eltSize);
}

int32_t FixedGenericListSortEx(FixedGenericList list, CompareExProcPtr compare, void* userData, int32_t eltSize) {
    if (!Usable(list, eltSize) || !compare) {
        Report(__LINE__, "NULL or bogus FixedGenericList in FixedGenericListSortEx()");
        return mgArgErr;
    }
    QSortWithData(EltAt(list, 0), list->count, eltSize, compare, userData);
    return mgNoErr;
}

int32_t GenericListBinSearch(GnrcList list, void const* key, CompareProcPtr compare, int32_t eltSize) {
    if (!Usable(Block(list), eltSize) || !compare) {
        Report(__LINE__, "NULL or bogus GnrcList in GenericListBinSearch()");
        return -1;
    }
    return FixedGenericListBinSearch(*list, key, compare, eltSize);
}

int32_t FixedGenericListBinSearch(FixedGenericList list, void const* key, CompareProcPtr compare, int32_t eltSize) {
    if (!Usable(list, eltSize) || !compare) {
        Report(__LINE__, "NULL or bogus FixedGenericList in FixedGenericListBinSearch()");
        return -1;
    }
    return BinSearch(EltAt(list, 0), list->count, eltSize, key, compare);
}

int32_t FixedObjListInsert(FixedObjList list, int32_t value, int32_t index) {
    if (!list) {
        Report(__LINE__, "NULL FixedObjList in FixedObjListInsert()");
        return 1;
    }
    int32_t const count = list->count;
    if (count < 0 || count >= list->capacity)
        return 1;
    auto* values = reinterpret_cast<int32_t*>(list + 1);
    int32_t const at = Pin(index, 0, count);
    std::memmove(values + at + 1, values + at, sizeof(int32_t) * static_cast<std::size_t>(count - at));
    values[at] = value;
    list->count = count + 1;
    return 0;
}

int32_t FixedObjListDelete(FixedObjList list, int32_t index) {
    if (!list) {
        Report(__LINE__, "NULL FixedObjList in FixedObjListDelete()");
        return 0;
    }
    int32_t const count = list->count;
    if (count <= 0 || count > list->capacity)
        return 0;
    auto* values = reinterpret_cast<int32_t*>(list + 1);
    int32_t const at = Pin(index, 0, count - 1);
    int32_t const value = values[at];
    std::memmove(values + at, values + at + 1, sizeof(int32_t) * static_cast<std::size_t>(count - 1 - at));
    values[count - 1] = 0;
    list->count = count - 1;
    return value;
}

}  // extern "C"
