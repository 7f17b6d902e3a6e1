// The descriptors nested in a flat descriptor, in order, for the walkers of
// flat descriptors and the check of descriptors read from outside.
#pragma once

#include <cstdint>

#include "manager/numeric/ByteOrder.h"
#include "typedesc/core/flat/FlatTD.h"

namespace flattd {

inline constexpr uint8_t kRefnumCode = 0x70;
inline constexpr int32_t kEventRegKind = 23;
inline constexpr int32_t kObjectRefKind = 8;
// Object references hold their flags at 8 and their strict type at 10.
inline constexpr uint32_t kObjRefFlagsAt = 8;
inline constexpr uint32_t kObjRefPartsAt = 10;
// Until this version an object reference holds a container part, not a strict type.
inline constexpr uint32_t kLastObjRefContainerVersion = 0x08002126;

inline uint32_t U16(TDIter d, uint32_t off) {
    return off + 2 <= d.Avail() ? static_cast<uint16_t>(GetAWord(d.Ptr() + off)) : 0;
}
inline int32_t I16(TDIter d, uint32_t off) {
    return off + 2 <= d.Avail() ? GetAWord(d.Ptr() + off) : -1;
}
inline uint8_t U8(TDIter d, uint32_t off) {
    return off < d.Avail() ? d.Ptr()[off] : 0;
}
inline TDIter WholeAt(TDIter d, uint32_t off) {
    return FlatTDWhole(d.Advance(off));
}
inline int32_t RefnumKind(TDIter d) {
    return static_cast<int32_t>(U16(d, 4));
}
// Data log, notifier, queue and user event: their element follows the kind.
inline bool HasContainedType(int32_t kind) {
    return kind == 1 || kind == 17 || kind == 18 || kind == 25;
}

// Calls f on n descriptors from off, each after the one before; false when f
// stops or one is not whole.
template <class F>
bool EachFrom(TDIter d, uint32_t off, uint32_t n, F&& f) {
    for (uint32_t i = 0; i < n; ++i) {
        TDIter const e = WholeAt(d, off);
        if (!e || !f(e))
            return false;
        off += e.Avail();
    }
    return true;
}

// The element at off when a whole one is there: a container may have none.
template <class F>
bool OptionalAt(TDIter d, uint32_t off, F&& f) {
    TDIter const e = WholeAt(d, off);
    return !e || f(e);
}

// Event registration: entry count at 8, then entries from 10, each a record
// led by its uint16 size and followed by the event's data descriptor.
template <class F>
bool EachEventRegEntry(TDIter d, F&& f) {
    int32_t const n = I16(d, 8);
    uint32_t off = 10;
    for (int32_t i = 0; i < n; ++i) {
        uint32_t const record = U16(d, off);
        if (record < 2)
            return false;
        TDIter const e = WholeAt(d, off + record);
        if (!e || !f(e))
            return false;
        off += record + e.Avail();
    }
    return true;
}

// Calls f on every child of the whole descriptor d in order; false when f
// stops or a child that must be there is not whole.
template <class F>
bool EachChild(TDIter d, uint32_t version, F&& f) {
    switch (FlatTDCode(d)) {
        case 0x40: case 0x41: case 0x4F: {
            int32_t const n = I16(d, 4);
            return n < 0 || OptionalAt(d, 6 + 4 * static_cast<uint32_t>(n), f);
        }
        case 0x50: case 0x52:
            return EachFrom(d, 6, U16(d, 4), f);
        case 0x54:
            return EachFrom(d, 6, 1, f);
        case 0x61: case 0x62: case 0x83:
            return OptionalAt(d, 4, f);
        case 0x64:
            return U16(d, 4) == 0 || OptionalAt(d, 6, f);
        case kFunctionCode: {
            int32_t const n = I16(d, 4);
            return n <= 0 || EachFrom(d, 8 + 2 * static_cast<uint32_t>(n), static_cast<uint32_t>(n), f);
        }
        case kTypedefWrapperCode:
            return EachFrom(d, 8 + ((U8(d, 8) + 2u) & ~1u), 1, f);
        case kRefnumCode: {
            int32_t const kind = RefnumKind(d);
            if (HasContainedType(kind))
                return OptionalAt(d, FlatTDContainedTypeOffset(d), f);
            if (kind == kEventRegKind)
                return EachEventRegEntry(d, f);
            if (kind == kObjectRefKind && version > kLastObjRefContainerVersion && (U16(d, kObjRefFlagsAt) & 1))
                return EachFrom(d, kObjRefPartsAt, 1, f);
            return true;
        }
        default:
            return true;
    }
}

}  // namespace flattd

// True when the whole descriptor and everything nested in it can be walked
// within its size word: known parts, refnum kinds up to 34, whole children,
// containers nested no deeper than kMaxNestingDepth and, typedef wrappers
// counted too, no deeper than twice that.
bool FlatTDIsWalkable(TDIter whole, uint32_t version);
