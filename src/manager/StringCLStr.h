// Concatenated long strings: an int32 count followed by that many elements,
// each an int32 length L, L bytes and zero bytes up to the next multiple of 4.
// Every element has the layout of an LStr. An empty list is the count alone.
#pragma once

#include <cstdint>

#include "manager/LStr.h"
#include "manager/MgErr.h"

struct CLStr {
    int32_t cnt;
    unsigned char elts[1];
};
typedef CLStr* CLStrPtr;
typedef CLStr** CLStrHandle;

extern "C" {

// Element i, i pinned to the elements; with none, the address after the count.
LStr* CLStrIndex(CLStr* list, int32_t i);
// Bytes of the list including the count word.
int32_t CLStrSize(CLStr const* list);
// Inserts a copy of s as element at (at >= count appends, negative inserts
// first); exact nonzero sizes the handle to exactly the new list size, else it
// only grows.
MgErr CLStrInsert(CLStrHandle list, LStr const* s, int32_t at, int32_t exact);
// Inserts s before the first element not less than it (LStrCmp order); an
// equal element blocks the insertion unless allowDuplicate is positive.
// index and inserted may be null.
MgErr CLStrInsertSort(CLStrHandle list, LStr const* s, int32_t allowDuplicate, int32_t* index, int32_t* inserted,
                      int32_t exact);
// Removes element i (pinned) and shrinks the handle by its size.
MgErr CLStrRemove(CLStrHandle list, int32_t i);

}  // extern "C"

// Bytes an element of text length len takes in the list.
inline int32_t CLStrEltSize(int32_t len) { return 4 + ((len + 3) & ~3); }
