/*
 * Swaps the string and array handles inside a typed datum for plain data pointers and later puts
 * them back, walking the datum by its type descriptor. The lock walk writes handles into a
 * caller-supplied list and the unlock walk reads them back in the same order, so both must see the
 * same descriptor and the same data shape. A caller counts the handles, sizes the list from that
 * count, zeroes its cursor, locks, zeroes the cursor again and unlocks. Separate routines
 * summarize sub-type and no-handle flags over a type map and rewrite sub-type codes in flat
 * descriptors in place.
 */
#include "data/mutation/LockFlat.h"

#include "data/core/ArraySizing.h"
#include "data/core/TDParts.h"
#include "data/mutation/VersionPredicates.h"
#include "manager/report/DebugStream.h"
#include "manager/report/NativeBytes.h"
#include "typedesc/container/TDArrayHandles.h"
#include "typedesc/core/dstm/DSTM.h"
#include "typedesc/core/flat/FlatTD.h"
#include "typedesc/core/flat/TDNesting.h"

static const char _rcsid_[] = "";

namespace {

constexpr char kModule[] = "data/datasupp";

DSHandle HandleAt(void const* p) {
    return zb::LoadNative<DSHandle>(p);
}

// A null slot is skipped, because elements nested in an array are locked with no separate output
// to fill.
void StorePtr(void* slot, void const* p) {
    if (slot)
        zb::StoreNative<void const*>(slot, p);
}

// Null stays null instead of becoming a small bogus address, so a missing output or copy is still
// recognized as missing several clusters down.
uint8_t* Offset(void* p, int32_t off) {
    return p ? static_cast<uint8_t*>(p) + off : nullptr;
}

uint8_t const* Offset(void const* p, int32_t off) {
    return p ? static_cast<uint8_t const*>(p) + off : nullptr;
}

// With either side null nothing moves: the plain data of an array element is already where it
// belongs, inside the array's own block.
void CopyBytes(void const* src, void* dst, TDR const& td) {
    if (src && dst)
        MoveBlock(src, dst, static_cast<uint32_t>(td.DataSizeCore(0)));
}

int32_t StringLength(DSHandle h) {
    return h ? ArrayLengthWord(h) : 0;
}

// Codes that CountHandlesTDR counts but the lock and unlock walks only report. They take no slot,
// so a list sized from the count can end with spare slots.
bool IsUnlockable(TDTypeCode code) {
    return code == 0x31 || code == 0x32 || code == 0x33 || code == 0x53;
}

// The elements of a cluster (0x50) or repeated block (0x64) at their offsets.
template <class F>
void EachElement(TDR const& td, F&& f) {
    // A repeated block uses one element descriptor for all its repetitions, while a cluster has a
    // descriptor for each position.
    bool const repeated = td.GetTypeCode() == 0x64;
    int32_t const n = repeated ? RepeatCount(td) : NumElts(td);
    int32_t off = 0;
    for (int32_t i = 0; i < n; ++i) {
        TDR const elt = repeated ? EltOf(td) : EltAt(td, i);
        // Alignment comes before the callback and the size is added after it. If a 4-byte element
        // is followed by one aligned to 8, the offsets passed are 0 and 8, not 0 and 4.
        off = elt.AlignDatumCore(off, 0);
        if (!f(elt, off))
            return;
        off += elt.DataSizeCore(0);
    }
}

// One pass over a handle list; it stops for good at the first slot the
// list does not have.
class HandleListPass {
public:
    explicit HandleListPass(DSHandle list) : m_list(list) {}

    bool Stopped() const { return m_stopped; }

    // Records a handle in the next slot. Null handles take a slot too, which keeps the later Take
    // calls in step.
    bool Put(DSHandle h) {
        uint8_t* const slot = Next();
        if (slot)
            zb::StoreNative<DSHandle>(slot, h);
        return slot != nullptr;
    }
    bool Take(DSHandle* h) {
        uint8_t* const slot = Next();
        if (slot)
            *h = zb::LoadNative<DSHandle>(slot);
        return slot != nullptr;
    }

    void Lock(void* data, void* out, TDR const& td);
    void Unlock(void* data, void const* copy, TDR const& td);

private:
    uint8_t* Next() {
        if (m_stopped)
            return nullptr;
        // A null list, an empty block or one too small for the cursor word yields -1, which takes
        // the same stopping path as a full list.
        int32_t const cursor = m_list && *m_list && DSGetHandleSize(m_list) >= 4 ? zb::LoadNative<int32_t>(*m_list) : -1;
        uint32_t const at = cursor >= 0 ? HandleListSlotOffset(cursor) : 0;
        // The whole slot has to fit. With 8-byte pointers a list for two handles is 24 bytes:
        // cursor 1 gives offset 16 and fits exactly, cursor 2 gives 24 and would need 32, so the
        // pass stops.
        if (cursor < 0 || static_cast<uint32_t>(DSGetHandleSize(m_list)) < at + sizeof(void*)) {
            DebugStream(kModule, __LINE__, _rcsid_, kDWarn) << "Handle list has no slot for handle " << cursor;
            m_stopped = true;
            return nullptr;
        }
        // The cursor lives in the list, not in this object, so a second call on the same list goes
        // on after the slots already used unless the caller zeroes it. A failed request leaves it
        // unchanged.
        zb::StoreNative<int32_t>(*m_list, cursor + 1);
        return *m_list + at;
    }

    DSHandle m_list;
    bool m_stopped = false;
};

void HandleListPass::Lock(void* data, void* out, TDR const& td) {
    if (m_stopped)
        return;
    TDTypeCode const code = td.GetTypeCode();
    switch (code) {
        case 0x30: case 0x37: {
            DSHandle const h = HandleAt(data);
            // The handle must be in the list before the datum is overwritten below, since
            // afterwards the list holds what Unlock needs to restore it.
            if (!Put(h))
                return;
            // The pointer skips the 4-byte length word. A null handle and an empty string both
            // become a null pointer; the list still tells them apart.
            uint8_t const* const bytes = h && StringLength(h) > 0 ? *h + 4 : nullptr;
            StorePtr(data, bytes);
            StorePtr(out, bytes);
            return;
        }
        case 0x40: {
            DSHandle const h = HandleAt(data);
            if (!Put(h))
                return;
            if (!h) {
                StorePtr(out, nullptr);
                return;
            }
            TDR const elt = EltOf(td);
            int32_t const dims = TDRArrayBase(td.GetTDImpPtr(), 1).GetNumDims();
            int32_t const count = ArrayHandleEltCount(h, dims);
            // An array without elements gives a null pointer, and its handle is kept in the list
            // like any other.
            uint8_t* const first = count > 0 ? *h + ArrayHeaderSize(elt, dims) : nullptr;
            StorePtr(data, first);
            StorePtr(out, first);
            // Elements are locked in place inside the array's block, hence the null output. The
            // array's slot precedes those of its elements, an order Unlock relies on.
            if (first && elt.DataShape1()) {
                int32_t const size = elt.DataSizeCore(0);
                for (int32_t i = 0; i < count && !m_stopped; ++i)
                    Lock(first + static_cast<intptr_t>(i) * size, nullptr, elt);
            }
            return;
        }
        case 0x50: case 0x64:
            // Without handles inside, the whole block is copied at once and no slot is used.
            // Otherwise the walk goes element by element and ends as soon as the list runs out.
            if (!td.DataShape1()) {
                CopyBytes(data, out, td);
                return;
            }
            EachElement(td, [&](TDR const& elt, int32_t off) {
                Lock(Offset(data, off), Offset(out, off), elt);
                return !m_stopped;
            });
            return;
        case 0x54:
            Lock(data, out, CarriedCluster(td));
            return;
        default:
            if (IsUnlockable(code)) {
                DebugStream(kModule, __LINE__, _rcsid_, kDWarn)
                    << "LockFlat: bad type=0x" << DbgFmtNum(static_cast<unsigned long>(code), "%lx");
                return;
            }
            CopyBytes(data, out, td);
    }
}

void HandleListPass::Unlock(void* data, void const* copy, TDR const& td) {
    if (m_stopped)
        return;
    TDTypeCode const code = td.GetTypeCode();
    switch (code) {
        case 0x30: case 0x37: case 0x40: {
            DSHandle h = nullptr;
            if (!Take(&h))
                return;
            // The array handle has to be back before its elements can be reached, because they are
            // found through it. When a copy is given it receives the handle as well.
            zb::StoreNative<DSHandle>(data, h);
            if (copy)
                zb::StoreNative<DSHandle>(const_cast<void*>(copy), h);
            // Strings, null arrays and arrays of plain elements are finished here; only elements
            // holding handles need a walk of their own.
            TDR const elt = EltOf(td);
            if (code != 0x40 || !h || !elt.DataShape1())
                return;
            int32_t const dims = TDRArrayBase(td.GetTDImpPtr(), 1).GetNumDims();
            // The count comes from the array's block, whose header Lock left alone, so the loop
            // visits as many elements as Lock did.
            int32_t const count = ArrayHandleEltCount(h, dims);
            int32_t const size = elt.DataSizeCore(0);
            uint8_t* const first = *h + ArrayHeaderSize(elt, dims);
            for (int32_t i = 0; i < count && !m_stopped; ++i)
                Unlock(first + static_cast<intptr_t>(i) * size, nullptr, elt);
            return;
        }
        case 0x50: case 0x64:
            if (!td.DataShape1()) {
                // Plain data flows from the copy back into the datum, the reverse of Lock. With no
                // copy the datum keeps what it has.
                CopyBytes(copy, data, td);
                return;
            }
            EachElement(td, [&](TDR const& elt, int32_t off) {
                Unlock(Offset(data, off), Offset(copy, off), elt);
                return !m_stopped;
            });
            return;
        case 0x54:
            Unlock(data, copy, CarriedCluster(td));
            return;
        default:
            if (IsUnlockable(code)) {
                DebugStream(kModule, __LINE__, _rcsid_, kDWarn)
                    << "UnlockUnflat: bad type=0x" << DbgFmtNum(static_cast<unsigned long>(code), "%lx");
                return;
            }
            CopyBytes(copy, data, td);
    }
}

TDR EntryTD(DSTM const* map, int32_t index) {
    // A null map, a negative index or one past the last entry gives a default descriptor instead
    // of reaching GetEntry.
    if (!map || index < 0 || static_cast<uint32_t>(index) >= map->GetNumEntries())
        return TDR();
    return map->GetEntry(static_cast<uint32_t>(index)).GetTD();
}

// Walks a flat descriptor, turning sub-type codes into their plain ones.
void RemoveSubTypes(TDIter it, uint32_t depth) {
    TDIter const d = SkipTypedefWrappers(it);
    // The depth limit bounds the recursion on deeply nested input; anything below it keeps its
    // codes.
    if (!d || depth > kMaxNestingDepth)
        return;
    uint8_t* const p = d.Ptr();
    uint32_t const size = d.Avail();
    // Big-endian word at an offset, or 0 when it would run past the descriptor, so a truncated
    // count reads as no dimensions or no elements.
    auto const u16 = [&](uint32_t at) { return at + 2 <= size ? static_cast<uint32_t>((p[at] << 8) | p[at + 1]) : 0u; };
    switch (p[3]) {
        case 0x3F:
            p[3] = 0x30;
            return;
        // The code is replaced first, then the case falls through so that the element of a former
        // sub-array is rewritten too.
        case 0x4F:
            p[3] = 0x40;
            [[fallthrough]];
        case 0x40: case 0x41:
            // The element follows the 4-byte header, the dimension count and one 4-byte word per
            // dimension: for two dimensions it starts at 6 + 4 * 2 = 14.
            RemoveSubTypes(d.Advance(6 + 4 * u16(4)), depth + 1);
            return;
        case 0x50: case 0x52: {
            uint32_t off = 6;
            for (uint32_t i = 0, n = u16(4); i < n && off < size; ++i) {
                TDIter const e = FlatTDWhole(d.Advance(off));
                if (!e)
                    return;
                RemoveSubTypes(e, depth + 1);
                // Elements lie back to back, so each one's own size leads to the next: elements of
                // 4 and 8 bytes start at 6 and 10, and a third at 18. Only code bytes change,
                // never sizes, which keeps these offsets valid during the rewrite.
                off += e.Avail();
            }
            return;
        }
        case 0x64:
            if (u16(4) > 0)
                RemoveSubTypes(d.Advance(6), depth + 1);
            return;
        case 0x61: case 0x62: case 0x83:
            RemoveSubTypes(d.Advance(4), depth + 1);
            return;
        default:
            return;
    }
}

}  // namespace

uint32_t HandleListSlotOffset(int32_t slot) {
    // Rounds the 4-byte cursor up to pointer size: the first slot is at 8 with 8-byte pointers and
    // at 4 with 4-byte ones.
    constexpr uint32_t kFirst = (sizeof(int32_t) + sizeof(void*) - 1) / sizeof(void*) * sizeof(void*);
    return kFirst + static_cast<uint32_t>(slot) * static_cast<uint32_t>(sizeof(void*));
}

uint32_t HandleListSize(int32_t slots) {
    // The offset of the slot after the last one equals the total size: three slots of 8 bytes need
    // 8 + 3 * 8 = 32 bytes.
    return HandleListSlotOffset(slots);
}

// Adds to *count without clearing it, which lets the recursion accumulate, so an outside caller
// must start it at 0. An array of three strings adds 1 + 3 = 4 and returns 1; a cluster of a
// string and an integer array adds 2 and returns 0.
int32_t CountHandlesTDR(TDR const& td, void const* data, int32_t* count) {
    TDTypeCode const code = td.GetTypeCode();
    switch (code) {
        case 0x30: case 0x31: case 0x32: case 0x33: case 0x37: case 0x53:
            ++*count;
            return 0;
        case 0x40: {
            ++*count;
            TDR const elt = EltOf(td);
            if (!elt.DataShape1())
                return 0;
            DSHandle const h = data ? HandleAt(data) : nullptr;
            // With no datum or a null array only the array handle itself is counted, yet the
            // result is still 1, because it depends on the element type and not on the contents.
            if (!h)
                return 1;
            int32_t const dims = TDRArrayBase(td.GetTDImpPtr(), 1).GetNumDims();
            int32_t const n = ArrayHandleEltCount(h, dims);
            int32_t const size = elt.DataSizeCore(0);
            uint8_t const* const first = *h + ArrayHeaderSize(elt, dims);
            for (int32_t i = 0; i < n; ++i)
                CountHandlesTDR(elt, first + static_cast<intptr_t>(i) * size, count);
            return 1;
        }
        case 0x50: case 0x64: {
            int32_t flag = 0;
            if (td.DataShape1())
                EachElement(td, [&](TDR const& elt, int32_t off) {
                    // The callback keeps returning true even once the flag is set, since the
                    // remaining elements still have to be counted.
                    flag |= CountHandlesTDR(elt, Offset(data, off), count);
                    return true;
                });
            return flag;
        }
        case 0x54:
            return CountHandlesTDR(CarriedCluster(td), data, count);
        default:
            return 0;
    }
}

void LockFlatTDR(void* data, void* out, TDR const& td, DSHandle list) {
    HandleListPass(list).Lock(data, out, td);
}

void UnlockUnflatTDR(void* data, void const* copy, TDR const& td, DSHandle list) {
    HandleListPass(list).Unlock(data, copy, td);
}

int32_t CountDSHandles_Old(DSTM const* map, int32_t index, void const* data, int32_t* count) {
    int32_t n = 0;
    int32_t const flag = CountHandlesTDR(EntryTD(map, index), data, &n);
    if (count)
        *count = n;
    return flag;
}

void LockFlat(void* data, void* out, DSTM const* map, int32_t index, DSHandle list) {
    LockFlatTDR(data, out, EntryTD(map, index), list);
}

void UnlockUnflat(void* data, void const* copy, DSTM const* map, int32_t index, DSHandle list) {
    UnlockUnflatTDR(data, copy, EntryTD(map, index), list);
}

int32_t DSTMSummarizeFlags(DSTM* map) {
    constexpr uint32_t kSubType = 0x80;
    constexpr uint32_t kNoHandles = 0x1000;
    if (!map)
        return 0;
    bool anySubType = false;
    bool anyZero = false;
    for (uint32_t i = 0; i < map->GetNumEntries(); ++i) {
        TDR const& td = map->GetEntry(i).GetTD();
        bool const subType = td.IsSubType();
        if (subType)
            map->SetEntryFlags(kSubType, i);
        else
            map->ClearEntryFlags(kSubType, i);
        // This bit is only added here, so one set earlier stays. It must be set before the zero
        // test below, which looks at the entry's complete flags.
        if (!td.DataShape1())
            map->SetEntryFlags(kNoHandles, i);
        anySubType |= subType;
        // A sub-type entry counts as nonzero through its 0x80 even if its data holds handles. A
        // plain string entry with no other bits is 0 and makes the result 1.
        anyZero |= map->GetEntry(i).GetFlags() == 0;
    }
    if (anySubType)
        map->SetFlagBits(kSubType);
    else
        map->ClearFlagBits(kSubType);
    // A map with no entries has no zero entry either, so it gets 0x1000 and the result is 0.
    if (anyZero)
        map->ClearFlagBits(kNoHandles);
    else
        map->SetFlagBits(kNoHandles);
    return anyZero ? 1 : 0;
}

void BastardizeMutateNoCheck(unsigned char** td, uint32_t avail, int32_t flag, int32_t) {
    if (flag && td && *td)
        RemoveSubTypes(TDIter(*td, avail), 0);
}

void BastardizeMutateChecked(unsigned char** td, uint32_t avail, int32_t flag, int32_t expected) {
    // A mismatch is only reported; the rewrite below still runs, governed by flag alone.
    if (IsPreviousVersionAtMost4502004() != (expected != 0))
        DebugStream(kModule, __LINE__, _rcsid_, kDWarn) << "Error calculating mutation in BastardizeMutate.";
    BastardizeMutateNoCheck(td, avail, flag, GetPreviousVersion());
}

void BastardizeMutate(unsigned char** td, uint32_t avail, int32_t flag) {
    BastardizeMutateChecked(td, avail, flag, 0);
}
