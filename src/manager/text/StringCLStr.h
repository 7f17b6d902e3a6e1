// Concatenated long strings: an int32 count followed by that many elements,
// each an int32 length L, L bytes and zero bytes up to the next multiple of 4.
// Every element has the layout of an LStr. An empty list is the count alone.
//
// The functions that take the list's handle stay inside the handle: an element
// whose length is negative or whose bytes run past the handle's end, and every
// element after it, are not part of the list. Those that take the list's data
// walk as far as its count says, within the same rule for negative lengths.
#pragma once

#include <cstddef>
#include <cstdint>

#include "manager/report/LStr.h"
#include "manager/report/MgErr.h"

struct CLStr {
    int32_t cnt;
    unsigned char elts[1];
};
typedef CLStr* CLStrPtr;
typedef CLStr** CLStrHandle;

// Walks the elements of list data of at most `size` bytes (SIZE_MAX when the
// caller vouches for the data). The count word must lie inside the size for
// any element to be reached; a negative count holds no elements. An element
// ends the walk when its length is negative or when its bytes, padding
// included, do not fit in the size.
class CLStrCursor {
public:
    CLStrCursor(CLStr const* list, std::size_t size);

    bool AtEnd() const { return m_index >= m_count; }
    // The current element, or the byte after the last element at the end.
    LStr const* Element() const { return reinterpret_cast<LStr const*>(m_base + m_offset); }
    void Next();
    int32_t Index() const { return m_index; }
    // Offset of the current element from the start of the list.
    std::size_t Offset() const { return m_offset; }
    // Bytes the current element takes; 0 at the end.
    std::size_t ElementSize() const { return AtEnd() ? 0 : m_elementSize; }

private:
    // Stops the walk when the current element does not fit.
    void Check();

    unsigned char const* m_base;
    std::size_t m_size;
    std::size_t m_offset;
    std::size_t m_elementSize = 0;
    int32_t m_index = 0;
    int32_t m_count;
};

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
// Removes element i (pinned) and shrinks the handle to the list without it;
// 1 when there is no element.
MgErr CLStrRemove(CLStrHandle list, int32_t i);

}  // extern "C"

// Bytes an element of text length len takes in the list.
inline int32_t CLStrEltSize(int32_t len) { return 4 + ((len + 3) & ~3); }
