/*
 * Keeps a growable vector of descriptor pointers in which a slot may be empty. AppendType,
 * AddType, SetType and ClearType speak of positions from 1, while GetType and FindLastEmptySlot
 * count from 0. The vector itself is absent after a failed allocation, which Missing reports
 * before the list is used. Clearing a type empties its slot without moving the others, and AddType
 * fills such slots again before it appends.
 */
#include "typedesc/core/descriptor/TMTypeList.h"

#include <algorithm>
#include <new>

#include "manager/memory/MemoryManager.h"
#include "manager/report/DebugStream.h"
#include "typedesc/core/descriptor/TDHandles.h"
#include "typedesc/core/descriptor/TypeManagerObjects.h"

static const char _rcsid_[] = "";

namespace {

constexpr char kModule[] = "typedesc/TypeManagerObjects";
constexpr char kMissing[] = "The type list is missing.";
constexpr uint32_t kGrowth = 100;
// Descriptors equal for the unique index map: names and flags compared.
constexpr int32_t kUniqueCompareOptions = 0x41;

}  // namespace

TMTypeList::TMTypeList() : m_slots(new (std::nothrow) Slots) {
    // A failed reservation is ignored here, because Grow asks for room again at the first append.
    if (m_slots)
        Reserve(kGrowth);
}

TMTypeList::TMTypeList(TMTypeList const& other) : m_slots(new (std::nothrow) Slots) {
    // Copying a list whose vector is absent gives an empty list, not an absent one.
    if (!m_slots || !other.m_slots)
        return;
    try {
        m_slots->reserve(other.m_slots->capacity());
        *m_slots = *other.m_slots;
    } catch (std::bad_alloc const&) {
        // A failed copy counts as missing, so it cannot pass for an empty list.
        m_slots.reset();
    }
}

TMTypeList::~TMTypeList() = default;

// The caller passes its own line, so the report points to the method that was called.
bool TMTypeList::Missing(char const* text, int line) const {
    if (m_slots)
        return false;
    DebugStream(kModule, line, _rcsid_, kDWarnInternal) << text;
    return true;
}

MgErr TMTypeList::Grow() {
    if (m_slots->size() < m_slots->capacity())
        return mgNoErr;
    // Doubling keeps a long run of appends linear.
    try {
        // The step is the current size but at least 100: a full list of 0 grows to 100, 100 to 200
        // and 250 to 500. With the room reserved, the push_back that follows need not allocate.
        m_slots->reserve(m_slots->size() + std::max<size_t>(kGrowth, m_slots->size()));
    } catch (std::bad_alloc const&) {
        return mFullErr;
    }
    return mgNoErr;
}

MgErr TMTypeList::AppendType(TDImpPtr const& td, int32_t* count) {
    if (Missing(kMissing, __LINE__))
        return bogusError;
    if (MgErr err = Grow())
        return err;
    m_slots->push_back(td);
    // The new count is also the position, from 1, of the added descriptor; AddType relies on this
    // when it passes its position pointer on.
    if (count)
        *count = GetCount();
    return mgNoErr;
}

TDImpPtr const& TMTypeList::AppendTypeSlot(TDImpPtr const& td, int32_t* count) {
    if (Missing(kMissing, __LINE__) || Grow() != mgNoErr)
        return gNullImpPtr;
    m_slots->push_back(td);
    if (count)
        *count = GetCount();
    // The reference is valid only until the vector reallocates or is emptied. Appending a null
    // descriptor also yields a null one, so null alone does not prove failure.
    return m_slots->back();
}

MgErr TMTypeList::AddType(TDImpPtr const& td, int32_t* position) {
    if (Missing(kMissing, __LINE__))
        return bogusError;
    // In the list A, empty, B the slot at index 1 is reused and position 2 is reported.
    int32_t const empty = FindLastEmptySlot();
    if (empty < 0)
        return AppendType(td, position);
    (*m_slots)[static_cast<size_t>(empty)] = td;
    if (position)
        *position = empty + 1;
    return mgNoErr;
}

int32_t TMTypeList::FindLastEmptySlot() const {
    if (Missing(kMissing, __LINE__))
        return -1;
    for (size_t i = m_slots->size(); i-- > 0;) {
        if (!(*m_slots)[i])
            return static_cast<int32_t>(i);
    }
    return -1;
}

TDImpPtr const& TMTypeList::GetType(uint32_t i) const {
    if (Missing("The type list is missing!", __LINE__))
        return gNullImpPtr;
    return i < m_slots->size() ? (*m_slots)[i] : gNullImpPtr;
}

int32_t TMTypeList::GetCount() const {
    if (Missing("Type manager wasn't properly initialized!", __LINE__))
        return 0;
    return static_cast<int32_t>(m_slots->size());
}

int32_t TMTypeList::GetCapacity() const {
    return m_slots ? static_cast<int32_t>(m_slots->capacity()) : 0;
}

MgErr TMTypeList::SetType(uint32_t position, TDImpPtr const& td) {
    if (Missing(kMissing, __LINE__))
        return bogusError;
    // Position 0 wraps to the largest unsigned value and is refused by the same test as one past
    // the end.
    if (position - 1 >= m_slots->size())
        return mgArgErr;
    (*m_slots)[position - 1] = td;
    return mgNoErr;
}

MgErr TMTypeList::ClearType(uint32_t position) {
    return SetType(position, gNullImpPtr);
}

MgErr TMTypeList::Reserve(uint32_t n) {
    if (Missing(kMissing, __LINE__))
        return bogusError;
    try {
        // Only capacity can grow here; a smaller n changes nothing, and the count stays the same.
        m_slots->reserve(n);
    } catch (std::bad_alloc const&) {
        return mFullErr;
    } catch (std::length_error const&) {
        return mFullErr;
    }
    return mgNoErr;
}

MgErr TMTypeList::RemoveAll() {
    if (Missing(kMissing, __LINE__))
        return bogusError;
    // Swapping with an empty temporary also gives back the memory, which clear() would keep.
    Slots().swap(*m_slots);
    return mgNoErr;
}

// Numbers the slots so that equal descriptors share the number of the first. With slots A, B, A,
// empty and a counter of 5 the map is 5, 6, 5, 7 and the counter ends at 8, so numbering can
// continue across lists. The caller receives the block; on an error *map is left untouched.
MgErr TMTypeList::MakeUniqueIndexMap(int32_t** map, int32_t* counter) const {
    if (!map || !counter)
        return mgArgErr;
    if (Missing(kMissing, __LINE__))
        return bogusError;
    size_t const n = m_slots->size();
    auto* numbers = reinterpret_cast<int32_t*>(DSNewPClr(static_cast<uint32_t>(n * sizeof(int32_t))));
    // A null block is an error only when there are slots to number.
    if (!numbers && n)
        return mFullErr;
    for (size_t i = 0; i < n; ++i) {
        TDImpPtr const& slot = (*m_slots)[i];
        size_t j = 0;
        if (slot) {
            TDR const td(slot, 1);
            while (j < i && !((*m_slots)[j] && td.CmpTD(TDR((*m_slots)[j], 1), kUniqueCompareOptions) == 0))
                ++j;
        } else {
            // An empty slot matches nothing, not even another empty one, and takes a fresh number.
            j = i;
        }
        numbers[i] = j < i ? numbers[j] : (*counter)++;
    }
    *map = numbers;
    return mgNoErr;
}
