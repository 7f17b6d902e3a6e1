// Concatenated long strings.

#include "manager/text/StringCLStr.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "manager/memory/DetachedSource.h"
#include "manager/memory/MemoryManager.h"
#include "manager/report/DebugStream.h"
#include "manager/report/NativeBytes.h"
#include "manager/text/StringLStr.h"

static const char _rcsid_[] = "";

namespace {

constexpr char kFile[] = "manager/StringCLStr";

using Byte = unsigned char;

constexpr std::size_t kWordSize = sizeof(int32_t);
constexpr std::size_t kUnbounded = std::numeric_limits<std::size_t>::max();
constexpr std::size_t kMaxSize = std::numeric_limits<int32_t>::max();

UHandle AsHandle(CLStrHandle h) { return reinterpret_cast<UHandle>(h); }

Byte* Bytes(CLStrHandle h) { return reinterpret_cast<Byte*>(*h); }

// The size as an unsigned value; a zero or negative answer counts as no bytes.
std::size_t SizeOf(CLStrHandle h) {
    int32_t const size = DSGetHandleSize(AsHandle(h));
    return size > 0 ? std::size_t(size) : 0;
}

// Counts and lengths are native int32 values.
int32_t LoadWord(Byte const* p) { return zb::LoadNative<int32_t>(p); }
void StoreWord(Byte* p, int32_t v) { zb::StoreNative(p, v); }

// Bytes of an element whose text has len (>= 0) bytes.
std::size_t ElementBytes(int32_t len) { return kWordSize + ((std::size_t(len) + 3) & ~std::size_t(3)); }

// Where the elements of a list lie.
struct Layout {
    int32_t count = 0;         // elements inside the size
    std::size_t at = 0;        // offset of the element asked for (the end when past the last)
    std::size_t atSize = 0;    // bytes of that element, 0 at the end
    std::size_t end = 0;       // offset after the last element
};

// The layout of list data of at most `size` bytes with the offset of element
// `index`: a negative index gives the first element, one at or above the count
// the last element or, with pastEnd, the end.
Layout Locate(CLStr const* list, std::size_t size, int32_t index, bool pastEnd) {
    // The walk goes on past the wanted element because the count and the end are needed too. With
    // the texts "ab" and "hello" the elements lie at 4 (8 bytes) and 12 (12 bytes), and the end is
    // 24.
    Layout layout;
    int32_t const want = std::max(index, 0);
    std::size_t last = kWordSize;
    std::size_t lastSize = 0;
    CLStrCursor c(list, size);
    for (; !c.AtEnd(); c.Next()) {
        last = c.Offset();
        lastSize = c.ElementSize();
        if (c.Index() == want) {
            layout.at = c.Offset();
            layout.atSize = c.ElementSize();
        }
    }
    layout.count = c.Index();
    // Even an empty list has its count word, so the first element goes in at offset 4.
    layout.end = std::max(c.Offset(), kWordSize);
    // In the two-element example, index 2 gives offset 24 and size 0 with pastEnd, else the last
    // element at 12.
    if (layout.count == 0 || (index >= layout.count && pastEnd)) {
        layout.at = layout.end;
        layout.atSize = 0;
    } else if (index >= layout.count) {
        layout.at = last;
        layout.atSize = lastSize;
    }
    return layout;
}

Layout LocateInHandle(CLStrHandle list, int32_t index, bool pastEnd) {
    return Locate(*list, SizeOf(list), index, pastEnd);
}

bool ValidTarget(CLStrHandle list, LStr const* s) { return list && *list && s; }

}  // namespace

// A null list, a size too small for the count word and a negative count all give a walk of no
// elements.
CLStrCursor::CLStrCursor(CLStr const* list, std::size_t size)
    : m_base(reinterpret_cast<Byte const*>(list)),
      m_size(size),
      m_offset(list ? kWordSize : 0),
      m_count(list && size >= kWordSize ? std::max(LoadWord(m_base), 0) : 0) {
    Check();
}

void CLStrCursor::Next() {
    if (AtEnd())
        return;
    // m_elementSize was set by Check for the current element, so Check has to follow each move
    // before the next one.
    m_offset += m_elementSize;
    ++m_index;
    Check();
}

void CLStrCursor::Check() {
    if (AtEnd())
        return;
    // The offset is compared first, because the unsigned subtraction would wrap if it lay past the
    // size. A failed test cuts the count to the elements already passed, which ends the walk.
    if (m_offset > m_size || m_size - m_offset < kWordSize) {
        m_count = m_index;
        return;
    }
    int32_t const len = LoadWord(m_base + m_offset);
    // A negative length must be refused before ElementBytes converts it to an unsigned value. An
    // element that is only partly inside the size is dropped as well: length 5 needs 12 bytes, so
    // 10 remaining are too few.
    if (len < 0 || m_size - m_offset < ElementBytes(len)) {
        m_count = m_index;
        return;
    }
    m_elementSize = ElementBytes(len);
}

extern "C" {

LStr* CLStrIndex(CLStr* list, int32_t i) {
    if (!list) {
        DebugStream(kFile, __LINE__, _rcsid_, kDAbort) << "invalid buffer passed to CLStrIndex";
        return nullptr;
    }
    // No size is known here, so the count and lengths in the data must be right. The result points
    // into the list and an index out of range gives the first or last element; an empty list gives
    // the address after its count.
    return reinterpret_cast<LStr*>(reinterpret_cast<Byte*>(list) + Locate(list, kUnbounded, i, false).at);
}

int32_t CLStrSize(CLStr const* list) {
    if (!list)
        return 0;
    std::size_t const end = Locate(list, kUnbounded, 0, true).end;
    // A total beyond the int32 range is reported as the largest int32.
    return end > kMaxSize ? int32_t(kMaxSize) : int32_t(end);
}

MgErr CLStrInsert(CLStrHandle list, LStr const* s, int32_t at, int32_t exact) {
    if (!ValidTarget(list, s)) {
        DebugStream(kFile, __LINE__, _rcsid_, kDAbort) << "Invalid dest buffer or insert buffer passed to CLStrInsert";
        return mgArgErr;
    }
    Layout const layout = LocateInHandle(list, at, true);
    int32_t const len = LStrLen(s);
    std::size_t const eltSize = ElementBytes(len);
    std::size_t const newSize = layout.end + eltSize;
    if (newSize > kMaxSize)
        return mFullErr;
    // s may point into this very list, whose bytes the resize and the shift below can move. The
    // length is therefore read and the source set up before both.
    DetachedSource source(s->str, std::size_t(len), AsHandle(list));
    if (!source.Ok())
        return mFullErr;
    // Without exact the handle only ever grows, so spare room from earlier is kept; with exact it
    // gets just the size needed.
    if (exact || SizeOf(list) < newSize)
        if (MgErr const err = DSSetHandleSize(AsHandle(list), uint32_t(newSize)))
            return err;
    // Fetched after the resize, which may have moved the data.
    Byte* const base = Bytes(list);
    // Opens the gap. Inserting "abc" at index 1 of "ab", "hello" moves bytes 12 to 23 up by 8 and
    // leaves 12 to 19 for the new element.
    std::memmove(base + layout.at + eltSize, base + layout.at, layout.end - layout.at);
    Byte* const elt = base + layout.at;
    StoreWord(elt, len);
    if (len > 0)
        std::memcpy(elt + kWordSize, source.Bytes(), std::size_t(len));
    // Zeroes the padding up to the next multiple of 4, one byte for "abc".
    std::memset(elt + kWordSize + len, 0, eltSize - kWordSize - std::size_t(len));
    StoreWord(base, layout.count + 1);
    return mgNoErr;
}

MgErr CLStrInsertSort(CLStrHandle list, LStr const* s, int32_t allowDuplicate, int32_t* index, int32_t* inserted,
                      int32_t exact) {
    if (!ValidTarget(list, s)) {
        DebugStream(kFile, __LINE__, _rcsid_, kDAbort)
            << "Invalid dest buffer or insert buffer passed to CLStrInsertSort";
        return mgArgErr;
    }
    // The list must already be in LStrCmp order, as the walk stops at the first element not below
    // s. An allowed duplicate thus goes in front of its equals.
    CLStrCursor c(*list, SizeOf(list));
    int32_t order = 0;
    for (; !c.AtEnd(); c.Next())
        if ((order = LStrCmp(c.Element(), s)) >= 0)
            break;
    int32_t const pos = c.Index();
    if (index)
        *index = pos;
    // The end test matters for an empty list, where order is still 0 although nothing was
    // compared.
    if (!c.AtEnd() && order == 0 && allowDuplicate <= 0) {
        if (inserted)
            *inserted = 0;
        return mgNoErr;
    }
    MgErr const err = CLStrInsert(list, s, pos, exact);
    if (inserted)
        *inserted = err == mgNoErr;
    return err;
}

MgErr CLStrRemove(CLStrHandle list, int32_t i) {
    if (!list || !*list)
        return mgArgErr;
    // An index out of range is not an error: a negative one removes the first element, one too
    // high the last.
    Layout const layout = LocateInHandle(list, i, false);
    if (layout.count == 0)
        return mgArgErr;
    Byte* const base = Bytes(list);
    std::size_t const tail = layout.at + layout.atSize;
    // Closes the gap before the handle shrinks, or the last elements would be lost. Removing "ab"
    // from "ab", "hello" moves 12 bytes from 12 to 4 and leaves 16.
    std::memmove(base + layout.at, base + tail, layout.end - tail);
    StoreWord(base, layout.count - 1);
    // Spare room after the last element goes too. If the resize fails, the element is already gone
    // from the list and only the error is passed on.
    return DSSetHandleSize(AsHandle(list), uint32_t(layout.end - layout.atSize));
}

}  // extern "C"
