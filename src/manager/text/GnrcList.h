// Generic lists of fixed-size elements: in a handle that grows on demand
// (GnrcList) or in a fixed pointer block (FixedGenericList), and a fixed list
// of int32 values (FixedObjList).
//
// Every operation is told the element size and checks it against the list's
// header, so a list used with the wrong element type is reported (level 2)
// and answered with the operation's neutral result. Index 0x7FFFFFFF means
// the end of the list; searches give -1 when nothing is found.
#pragma once

#include <cstdint>

#include "manager/memory/MemoryManager.h"
#include "manager/report/MgErr.h"
#include "manager/text/Sort.h"

// The header of a list block, followed by capacity elements.
struct GenericListHdr {
    int32_t capacity;
    int32_t count;
    int32_t eltSize;
    int32_t reserved;
};
typedef GenericListHdr* FixedGenericList;
typedef GenericListHdr** GnrcList;

struct FixedObjListHdr {
    int32_t capacity;
    int32_t count;
};
typedef FixedObjListHdr* FixedObjList;

inline constexpr int32_t kListEnd = 0x7FFFFFFF;

extern "C" {

GnrcList NewGenericList(int32_t capacity, int32_t eltSize);
FixedGenericList NewFixedGenericList(int32_t capacity, int32_t eltSize);
int32_t DSSafeDisposeHandle(UHandle h);
int32_t DisposeFixedGenericList(FixedGenericList list);
int32_t GenericListByteSize(GnrcList list);

// Inserts a copy of *elt at index (clamped to [0, count]); a full handle list
// first grows by grow elements. 0, 1 (bogus) or the resize error; the fixed
// form gives 2 when full.
int32_t GenericListInsert(GnrcList list, void const* elt, int32_t eltSize, int32_t grow, int32_t index);
int32_t FixedGenericListInsert(FixedGenericList list, void const* elt, int32_t eltSize, int32_t index);
// Removes the element at index (clamped), copying it to out when not null: 1,
// or 0 when nothing was removed.
int32_t GenericListDelete(GnrcList list, void* out, int32_t eltSize, int32_t index);
int32_t FixedGenericListDelete(FixedGenericList list, void* out, int32_t eltSize, int32_t index);
int32_t GenericListNElts(GnrcList list, int32_t eltSize);
int32_t FixedGenericListNElts(FixedGenericList list, int32_t eltSize);
int32_t GenericListEltSz(GnrcList list);
int32_t FixedGenericListEltSz(FixedGenericList list);
// Copies element index out: 1; otherwise dst (when not null) is zero-filled: 0.
int32_t GenericListRetrieveElt(GnrcList list, void* dst, int32_t eltSize, int32_t index);
int32_t FixedGenericListRetrieveElt(FixedGenericList list, void* dst, int32_t eltSize, int32_t index);
void* GenericListEltPtr(GnrcList list, int32_t eltSize, int32_t index);
void* FixedGenericListEltPtr(FixedGenericList list, int32_t eltSize, int32_t index);
// Copies *src over element index (a null src copies nothing): 1, or 0.
int32_t GenericListReplaceElt(GnrcList list, void const* src, int32_t eltSize, int32_t index);
int32_t FixedGenericListReplaceElt(FixedGenericList list, void const* src, int32_t eltSize, int32_t index);
// The highest index whose element equals *elt byte for byte, or -1.
int32_t GenericListSearch(GnrcList list, void const* elt, int32_t eltSize);
int32_t FixedGenericListSearch(FixedGenericList list, void const* elt, int32_t eltSize);
// The highest index for which compare(element, candidate) is 0, or -1.
int32_t GenericListSearchEx(GnrcList list, void const* candidate, int32_t eltSize, CompareProcPtr compare);
int32_t FixedGenericListSearchEx(FixedGenericList list, void const* candidate, int32_t eltSize,
                                 CompareProcPtr compare);
int32_t GenericListSearchDelete(GnrcList list, void const* elt, int32_t eltSize);
// Shrinks the handle to the elements in use and sets the capacity to the count.
void CompactGenericList(GnrcList list, int32_t eltSize);
// Sets the count, zero-filling the elements between the old and the new one;
// the handle form grows the capacity when needed. 0, 1 (bogus), 2 (no room)
// or the resize error.
int32_t GenericListSetNumObj(GnrcList list, int32_t count, int32_t eltSize);
int32_t FixedGenericListSetNumObj(FixedGenericList list, int32_t count, int32_t eltSize);
// Stores a copy of the list in *dst: 0, 1 (bogus) or 2 (memory full).
int32_t GenericListCopy(GnrcList list, GnrcList* dst, int32_t eltSize);
int32_t FixedGenericListCopy(FixedGenericList list, FixedGenericList* dst, int32_t eltSize);
// Sorts the elements in use: 0, or 1 for a bogus list.
int32_t GenericListSort(GnrcList list, CompareProcPtr compare, int32_t eltSize);
int32_t FixedGenericListSort(FixedGenericList list, CompareProcPtr compare, int32_t eltSize);
int32_t GenericListSortEx(GnrcList list, CompareExProcPtr compare, void* userData, int32_t eltSize);
int32_t FixedGenericListSortEx(FixedGenericList list, CompareExProcPtr compare, void* userData, int32_t eltSize);
// BinSearch over the elements in use; -1 for a bogus list.
int32_t GenericListBinSearch(GnrcList list, void const* key, CompareProcPtr compare, int32_t eltSize);
int32_t FixedGenericListBinSearch(FixedGenericList list, void const* key, CompareProcPtr compare, int32_t eltSize);

// Inserts at the index clamped to [0, count]: 0, or 1 when full or null.
int32_t FixedObjListInsert(FixedObjList list, int32_t value, int32_t index);
// Removes and returns the value at the index clamped to [0, count - 1]; 0 when empty.
int32_t FixedObjListDelete(FixedObjList list, int32_t index);

}  // extern "C"
