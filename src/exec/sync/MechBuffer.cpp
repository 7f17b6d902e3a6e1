/*
 * Keeps a ring of equal-sized slots in one block, with m_head at the next element out and m_tail
 * at the next free slot. Because both indexes are equal when the ring is empty and when it is
 * full, m_count tells the two apart. Init and Insert obtain room through Grow, which chooses a
 * capacity and leaves the move to Allocate. No lock is taken here, so callers have to serialize
 * access.
 */
#include "exec/sync/MechBuffer.h"

#include <climits>
#include <cstring>

#include "data/core/ArraySizing.h"
#include "manager/report/DebugStream.h"
#include "manager/report/NativeBytes.h"
#include "typedesc/container/TDContainerHandles.h"

static const char _rcsid_[] = "";

namespace {

constexpr char kModule[] = "execsupp/MechBuffer";
constexpr int32_t kLinearGrowthFrom = 0x1FFFF;
constexpr int32_t kLinearGrowth = 0x40000;
constexpr int32_t kFirstAutomaticCapacity = 1024;

}  // namespace

// Needs a fresh or disposed buffer, because the indexes and capacity are zeroed without deflating
// older elements. An initialSlots below 0 starts with automatic growth, and 0 is refused by Grow
// with mgArgErr.
MgErr MechBuffer::Init(int32_t initialSlots, int32_t maximum, TDR const& type, int32_t lossy) {
    if (maximum == 0) {
        DebugStream(kModule, __LINE__, _rcsid_, kDWarn) << "Max space cannot be zero; changing to -1 (unbounded)";
        maximum = -1;
    }
    if (maximum < 1 && lossy) {
        DebugStream(kModule, __LINE__, _rcsid_, kDWarn) << "Without bounds, setting lossy TRUE is meaningless.";
        lossy = 0;
    }
    if (maximum >= 1 && initialSlots > maximum) {
        DebugStream(kModule, __LINE__, _rcsid_, kDWarnInternal) << "Why allocate more space than needed?";
        initialSlots = maximum;
    }
    m_maximum = maximum;
    m_lossy = lossy;
    m_type = type;
    m_size = type.DataSizeCore(0);
    m_tail = m_head = m_count = m_capacity = 0;
    return Grow(initialSlots);
}

void MechBuffer::Dispose() {
    if (m_data) {
        // Deflates up to m_capacity, not m_count, since free slots hold data too; m_type must
        // still be set here.
        DeflateSlots(0, m_capacity);
        DSDisposePtr(m_data);
    }
    m_data = nullptr;
    m_capacity = m_count = m_head = m_tail = 0;
    m_type = TDR();
}

void MechBuffer::DeflateSlots(int32_t from, int32_t to) {
    for (int32_t i = from; i < to; ++i)
        m_type.DeflateData(Slot(i), 1);
}

MgErr MechBuffer::InflateSlots(int32_t from) {
    for (int32_t i = from; i < m_capacity; ++i) {
        if (MgErr err = m_type.InflateDefData(Slot(i), 0)) {
            DeflateSlots(from, i);
            return err;
        }
    }
    return mgNoErr;
}

MgErr MechBuffer::Allocate(int32_t capacity) {
    // 64 bits keep an oversized product visible: 1048576 slots of 4096 bytes make 2^32, which is
    // refused, where 32 bits would give 0.
    uint64_t const bytes = static_cast<uint64_t>(capacity) * static_cast<uint64_t>(m_size > 0 ? m_size : 0);
    if (bytes > UINT32_MAX)
        return mFullErr;
    auto* const block = static_cast<uint8_t*>(DSNewPClr(static_cast<uint32_t>(bytes)));
    if (!block)
        return mFullErr;
    uint8_t* const old = m_data;
    int32_t const oldCapacity = m_capacity;
    // InflateSlots works through m_data and m_capacity, so they change before it runs and are put
    // back if it fails. It inflates just the added slots; the others receive the old bytes below.
    m_data = block;
    m_capacity = capacity;
    if (MgErr err = InflateSlots(oldCapacity)) {
        m_data = old;
        m_capacity = oldCapacity;
        DSDisposePtr(block);
        return err;
    }
    if (old && m_size > 0) {
        // The old elements in order to the start: head to the old end, then
        // the old start up to the head.
        size_t const size = static_cast<size_t>(m_size);
        // With capacity 4, head 3 and 8-byte elements, upper is 8: slot 3 moves to slot 0, then 24
        // bytes bring slots 0 to 2 behind it. The bytes carry ownership along, so the old block is
        // disposed of without deflating.
        size_t const upper = static_cast<size_t>(oldCapacity - m_head) * size;
        std::memcpy(block, old + static_cast<size_t>(m_head) * size, upper);
        std::memcpy(block + upper, old, static_cast<size_t>(m_head) * size);
    }
    if (old)
        DSDisposePtr(old);
    m_head = 0;
    m_tail = m_count;
    return mgNoErr;
}

MgErr MechBuffer::Grow(int32_t wanted) {
    if (m_capacity == INT32_MAX || (m_maximum > 0 && m_capacity >= m_maximum))
        return kMechBufferFull;
    if (m_maximum > 0 && wanted > m_maximum) {
        DebugStream(kModule, __LINE__, _rcsid_, kDWarnInternal) << "Cannot allocate more space than maximum";
        wanted = m_maximum;
    }
    int32_t capacity = wanted;
    if (wanted < 0) {
        // Capacities run 1024, 2048 and so on to 131072, which is above 0x1FFFF, so the next is
        // 393216. 64 bits let the result pass INT32_MAX before it is clamped.
        int64_t next = m_capacity == 0                    ? kFirstAutomaticCapacity
                       : m_capacity > kLinearGrowthFrom ? int64_t{m_capacity} + kLinearGrowth
                                                          : int64_t{m_capacity} * 2;
        if (next > INT32_MAX)
            next = INT32_MAX;
        if (m_maximum > 0 && next > m_maximum)
            next = m_maximum;
        capacity = static_cast<int32_t>(next);
    } else if (wanted <= m_capacity) {
        DebugStream(kModule, __LINE__, _rcsid_, kDWarn) << "Do not call to deallocate space.";
        return mgArgErr;
    }
    MgErr err = Allocate(capacity);
    // A larger request that fails is retried with one more slot, enough for a pending Insert;
    // success therefore does not promise the wanted capacity.
    if (err && capacity > m_capacity + 1)
        err = Allocate(m_capacity + 1) ? err : mgNoErr;
    return err;
}

void MechBuffer::Exchange(void* element, int32_t slot) {
    if (m_size > 0)
        SwapBlock(element, Slot(slot), static_cast<uint32_t>(m_size));
}

MgErr MechBuffer::Insert(void* element, bool atBack) {
    if (!element) {
        DebugStream(kModule, __LINE__, _rcsid_, kDWarn) << "Element to add is a required input.";
        return mgArgErr;
    }
    if (m_count == m_capacity) {
        // In a full ring head and tail coincide. With capacity 3 and both at 1, a back insert
        // replaces slot 1, the first element, and moves both to 2; a front insert steps both to 0
        // and replaces the last element there. The caller's datum becomes the displaced one.
        if (m_capacity == m_maximum && m_lossy) {
            if (atBack) {
                Exchange(element, m_tail);
                m_head = Forward(m_head);
                m_tail = Forward(m_tail);
            } else {
                m_head = Back(m_head);
                m_tail = Back(m_tail);
                Exchange(element, m_tail);
            }
            return mgNoErr;
        }
        if (MgErr err = Grow(-1))
            return err;
    }
    if (atBack) {
        Exchange(element, m_tail);
        m_tail = Forward(m_tail);
    } else {
        m_head = Back(m_head);
        Exchange(element, m_head);
    }
    ++m_count;
    return mgNoErr;
}

MgErr MechBuffer::Remove(void* output, int32_t copy) {
    if (m_count <= 0)
        return kMechBufferEmpty;
    if (copy)
        return output ? m_type.CopyData(Slot(m_head), output, nullptr, 0) : mgNoErr;
    if (output)
        Exchange(output, m_head);
    m_head = Forward(m_head);
    --m_count;
    return mgNoErr;
}

MgErr MechBuffer::GetAll(TDR const& arrayType, DSHandle* output, int32_t keep) {
    if (!output) {
        if (m_count <= 0)
            return kMechBufferEmpty;
        if (!keep)
            Clear();
        return mgNoErr;
    }
    arrayType.DeflateData(output, 1);
    *output = nullptr;
    if (m_count <= 0)
        return kMechBufferEmpty;
    TDR const elt = TDRSingleContainer(arrayType.GetTDImpPtr(), 1).GetEltTD();
    int32_t const size = elt.DataSizeCore(0);
    int32_t const n = m_count;
    if (MgErr err = SetArraySzAndInflateNewEltTDR(elt, size, 1, output, n)) {
        if (!keep)
            Clear();
        return err;
    }
    zb::StoreNative<int32_t>(**output, n);
    uint8_t* const first = **output + ArrayHeaderSize(elt, 1);
    for (int32_t i = 0; i < n; ++i) {
        uint8_t* const dst = first + static_cast<size_t>(i) * static_cast<size_t>(size);
        if (keep) {
            int32_t const slot = static_cast<int32_t>((int64_t{m_head} + i) % m_capacity);
            if (MgErr err = m_type.CopyData(Slot(slot), dst, nullptr, 0)) {
                arrayType.DeflateData(output, 1);
                *output = nullptr;
                return err;
            }
        } else {
            // Remove swaps the new array's element into the slot, so the slot keeps a valid datum.
            Remove(dst, 0);
        }
    }
    return mgNoErr;
}
