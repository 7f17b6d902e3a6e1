/*
 * Converts one datum between its layout in memory and a run of packed bits, steered by the type
 * descriptor. Both directions try the plain numbers first, then Booleans, arrays and clusters, and
 * go back through the same entry point for the elements of arrays and clusters. A single *pos
 * cursor is shared by the whole recursion, so each level must leave it just past the bits it
 * handled. Flattening signals failure with a null vector, unflattening with an error code.
 * Unflattening allocates no arrays: their handles must already have the size the type declares.
 */
#include "data/flatten/BitwiseData.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "data/core/ArraySizing.h"
#include "data/core/DataSize.h"
#include "data/core/DataSources.h"
#include "data/core/DefaultData.h"
#include "data/core/TDParts.h"
#include "manager/memory/MemoryManager.h"
#include "manager/numeric/FloatClassify.h"
#include "manager/report/DebugStream.h"
#include "typedesc/container/TDArrayCounts.h"
#include "typedesc/container/TDArrayHandles.h"

static const char _rcsid_[] = "";

namespace {

constexpr int32_t kExtBits = 128;
constexpr int32_t kExtBytes = 16;
// Extended numbers are held in memory as a double, so one part is 8 bytes there but 16 bytes in
// the bits. Steps through the datum use this size, steps of *pos use kExtBits.
constexpr int32_t kExtMemory = static_cast<int32_t>(sizeof(double));

// The line is passed in because __LINE__ written here would give the same number for every
// message.
DebugStream Report(int line, _DebugOutputLevel level) {
    return DebugStream(kDataTypeSource, line, _rcsid_, level);
}

// Width in bits of a plain number code, and whether it is complex; 0 for
// other codes.
struct NumberShape {
    // Zero marks a code that is not a plain number; both entry points test it before anything
    // else.
    int32_t bits = 0;
    bool complex = false;
    bool extended = false;
};

// The width is that of one part. Code 0x0D gives {64, true}, two parts and 128 bits in all; 0x0E
// gives two parts of 128 bits, made from 16 bytes of memory.
NumberShape ShapeOf(int32_t code) {
    switch (code) {
        case 0x01: case 0x05: case 0x15: return {8};
        case 0x02: case 0x06: case 0x16: return {16};
        case 0x03: case 0x07: case 0x09: case 0x17: case 0x19: return {32};
        case 0x04: case 0x08: case 0x0A: case 0x1A: return {64};
        case 0x0B: case 0x1B: return {kExtBits, false, true};
        case 0x0C: case 0x1C: return {32, true};
        case 0x0D: case 0x1D: return {64, true};
        case 0x0E: case 0x1E: return {kExtBits, true, true};
        default: return {};
    }
}

// Copies with memcpy, so p needs no alignment, and widens with zeros. Any width other than 8, 16
// or 32 reads 8 bytes, which is why extended parts must not come through here.
uint64_t LoadValue(uint8_t const* p, int32_t bits) {
    switch (bits) {
        case 8: return p[0];
        case 16: { uint16_t v; std::memcpy(&v, p, sizeof v); return v; }
        case 32: { uint32_t v; std::memcpy(&v, p, sizeof v); return v; }
        default: { uint64_t v; std::memcpy(&v, p, sizeof v); return v; }
    }
}

void StoreValue(uint8_t* p, int32_t bits, uint64_t value) {
    switch (bits) {
        case 8: p[0] = static_cast<uint8_t>(value); break;
        case 16: { auto const v = static_cast<uint16_t>(value); std::memcpy(p, &v, sizeof v); break; }
        case 32: { auto const v = static_cast<uint32_t>(value); std::memcpy(p, &v, sizeof v); break; }
        default: std::memcpy(p, &value, sizeof value); break;
    }
}

// Bytes one part of a number occupies in memory.
int32_t PartBytes(NumberShape const& s) {
    return s.extended ? kExtMemory : s.bits / 8;
}

// Complex parts lie one after the other in memory, and *pos moves once per part.
void PutNumber(VAconstant& v, NumberShape const& s, uint8_t const* p, int32_t* pos) {
    for (int32_t part = 0; part < (s.complex ? 2 : 1); ++part) {
        uint8_t const* const at = p + part * PartBytes(s);
        if (s.extended) {
            double value;
            std::memcpy(&value, at, sizeof value);
            uint8_t flat[kExtBytes];
            DoubleToFlatExt(&value, flat);
            // 128 bits do not fit the 64-bit value PutValue takes, so extended parts go in as
            // bytes.
            v.PutBytes(*pos, kExtBits, flat);
        } else {
            v.PutValue(*pos, s.bits, LoadValue(at, s.bits));
        }
        *pos += s.bits;
    }
}

void GetNumber(VAconstant const& v, NumberShape const& s, uint8_t* p, int32_t* pos) {
    for (int32_t part = 0; part < (s.complex ? 2 : 1); ++part) {
        uint8_t* const at = p + part * PartBytes(s);
        if (s.extended) {
            // Zeroed first, so that a byte GetBytes might leave unset reads as zero and not as
            // stray stack content.
            uint8_t flat[kExtBytes] = {};
            v.GetBytes(*pos, kExtBits, flat);
            double value;
            FlatExtToDouble(flat, &value);
            std::memcpy(at, &value, sizeof value);
        } else {
            StoreValue(at, s.bits, v.GetValue(*pos, s.bits));
        }
        *pos += s.bits;
    }
}

bool IsTextCode(int32_t code) {
    return code == 0x30 || code == 0x33 || code == 0x37 || code == 0x3F;
}

// Flattening warns about these codes and adds no bits. Unflattening has no case for them, so they
// end in its invalid type error.
bool IsRefusedCode(int32_t code) {
    switch (code) {
        case 0x31: case 0x32: case 0x53: case 0x54: case 0x70: case 0x84: case 0xF0: case 0xF2:
            return true;
        default:
            return false;
    }
}

// Calls visit(element pointer) for each element of the dims (size, stride)
// pairs starting at base, the first dimension outermost.
template <class Visit>
bool WalkStrided(uint8_t const* base, int32_t const* pairs, int32_t dims, Visit& visit) {
    if (dims == 0)
        return visit(base);
    // The index is widened before the multiplication, so that on a 64-bit build the product is not
    // limited to 32 bits.
    for (int32_t i = 0; i < pairs[0]; ++i)
        if (!WalkStrided(base + static_cast<intptr_t>(i) * pairs[1], pairs + 2, dims - 1, visit))
            return false;
    return true;
}

// Writes the elements only, never the dimension sizes. On failure *pos stays after the last bits
// written.
bool FlattenArray(VAconstant* v, TDR const& td, uint8_t const* p, int32_t flags, int32_t* pos) {
    TDR const elt = EltOf(td);
    int32_t const dims = NumDims(td);
    int32_t const eltSize = DataSizeTDR(elt);
    auto const visit = [&](uint8_t const* at) { return BitwiseFlattenDataTDR(v, elt, at, flags, pos) != nullptr; };
    // A 0x4F datum is a record in place: the data pointer, then one (size, stride) pair of int32
    // per dimension.
    if (td.GetTypeCode() == 0x4F) {
        uint8_t const* base;
        std::memcpy(&base, p, sizeof base);
        std::vector<int32_t> pairs(static_cast<std::size_t>(dims) * 2);
        std::memcpy(pairs.data(), p + sizeof(void*), pairs.size() * sizeof(int32_t));
        int32_t const count = NSubArrayElts(dims, pairs.data());
        if (count < 0) {
            Report(__LINE__, kDWarn) << "Error in BitwiseFlattenArrayTDR with subArray";
            return false;
        }
        auto walk = visit;
        // An empty sub-array or a null base counts as success with no bits, and the base is then
        // never dereferenced.
        return count == 0 || !base || WalkStrided(base, pairs.data(), dims, walk);
    }
    DSHandle h;
    std::memcpy(&h, p, sizeof h);
    if (!h || !*h)
        return true;
    std::vector<int32_t> sizes(static_cast<std::size_t>(dims));
    int32_t const header = ArrayHeaderSize(elt, dims);
    // The handle must hold the whole header before the dimension sizes are copied out of it.
    if (DSGetHandleSize(h) < header) {
        Report(__LINE__, kDWarn) << "Error in BitwiseFlattenArrayTDR";
        return false;
    }
    std::memcpy(sizes.data(), *h, sizes.size() * sizeof(int32_t));
    // Such elements hold 16 Booleans each, so the last dimension is turned from Booleans into
    // words: 20 becomes (20 + 15) / 16 = 2. A negative size is kept, since -5 would otherwise turn
    // into 0 and pass for an empty array.
    if (elt.IsBoolU16() && dims > 0)
        sizes.back() = sizes.back() < 0 ? sizes.back() : (sizes.back() + 15) / 16;
    int32_t const count = NArrayElts(dims, sizes.data());
    // The product is taken in 64 bits, so a large count cannot wrap and slip under the handle's
    // size.
    if (count < 0 || static_cast<int64_t>(count) * eltSize + header > DSGetHandleSize(h)) {
        Report(__LINE__, kDWarn) << "Error in BitwiseFlattenArrayTDR";
        return false;
    }
    for (int32_t i = 0; i < count; ++i)
        if (!visit(*h + header + static_cast<intptr_t>(i) * eltSize))
            return false;
    return true;
}

MgErr UnflattenArray(TDR const& td, VAconstant const& v, uint8_t* p, int32_t flags, int32_t* pos) {
    int32_t const m = ArrayMaxEltCount(td);
    // The bits carry no lengths, so an array whose count the type leaves open cannot be read back.
    // It is left as it is, with success, and *pos does not move.
    if (m == -1 || m > 0)
        return mgNoErr;
    TDR const elt = EltOf(td);
    int32_t const dims = NumDims(td);
    int32_t const eltSize = DataSizeTDR(elt);
    TDRArrayBase const array(td.GetTDImpPtr(), 1);
    std::vector<int32_t> declared(static_cast<std::size_t>(dims));
    // The top bit is not part of the size: 0x80000005 declares 5 elements.
    for (int32_t i = 0; i < dims; ++i)
        declared[static_cast<std::size_t>(i)] = array.GetDimSize(static_cast<uint32_t>(i)) & 0x7FFFFFFF;
    int32_t const count = NArrayElts(dims, declared.data());
    int32_t const header = ArrayHeaderSize(elt, dims);
    DSHandle h;
    std::memcpy(&h, p, sizeof h);
    if (count == 0 && (!h || !*h))
        return mgNoErr;
    // The null tests must come before DSGetHandleSize is asked. This return leaves *pos where it
    // was.
    if (count < 0 || !h || !*h || static_cast<int64_t>(count) * eltSize + header > DSGetHandleSize(h)) {
        Report(__LINE__, kDWarnInternal)
            << "BitwiseUnflattenArrayTDR called on array that does not seem to be prealloced correctly";
        return mgArgErr;
    }
    MgErr result = mgNoErr;
    for (int32_t i = 0; i < dims; ++i) {
        int32_t held;
        std::memcpy(&held, *h + i * static_cast<int32_t>(sizeof(int32_t)), sizeof held);
        // A mismatch is recorded but does not stop the read. With 2 x 3 declared and 3 x 2 held,
        // all 6 elements are still read and the result is mgArgErr.
        if (held != declared[static_cast<std::size_t>(i)]) {
            Report(__LINE__, kDWarnInternal) << "Data Size does match type descriptor";
            result = mgArgErr;
        }
    }
    // An error in one element does not end the loop, so the elements after it are still read; the
    // last error is the one returned.
    for (int32_t i = 0; i < count; ++i)
        if (MgErr const err = BitwiseUnflattenDataRTTDR(elt, v, *h + header + static_cast<intptr_t>(i) * eltSize,
                                                        flags, pos))
            result = err;
    return result;
}

}  // namespace

// MeasuredBits runs this on an empty vector just to see where *pos ends, so each branch must
// advance *pos by the datum's bits whether or not they fit. Null data adds nothing and returns v.
VAconstant* BitwiseFlattenDataTDR(VAconstant* v, TDR const& td, void const* data, int32_t flags, int32_t* pos) {
    if (!v || !pos || !data)
        return v;
    auto const* const p = static_cast<uint8_t const*>(data);
    int32_t const code = td.GetTypeCode();
    NumberShape const shape = ShapeOf(code);
    if (shape.bits) {
        PutNumber(*v, shape, p, pos);
        return v;
    }
    switch (code) {
        case 0x21:
            // Only the low bit of the byte counts: a byte of 2 is written as 0.
            v->PutValue(*pos, 1, p[0] & 1u);
            *pos += 1;
            return v;
        case 0x40: case 0x4F:
            return FlattenArray(v, td, p, flags, pos) ? v : nullptr;
        case 0x50: {
            bool failed = false;
            VisitElts(td, NumElts(td), false, [&](TDR const& elt, int32_t offset) {
                // This flag is overwritten for each element, so the result relies on the nonzero
                // return ending the visit at the element that failed.
                failed = !BitwiseFlattenDataTDR(v, elt, p + offset, flags, pos);
                return failed ? 1 : 0;
            });
            return failed ? nullptr : v;
        }
        default:
            break;
    }
    if (IsRefusedCode(code)) {
        Report(__LINE__, kDWarn) << "Unsupported type in flatten to bit compacted vector.";
        return v;
    }
    if (IsTextCode(code))
        return v;
    if (code == 0x20)
        Report(__LINE__, kDWarnInternal) << "can't flatten old-style boolean";
    // Clamped at zero, since a negative size would move *pos backwards over bits already written.
    int32_t const bits = std::max(BitAccurateDataSize(td), 0);
    v->PutBytes(*pos, bits, p);
    *pos += bits;
    return v;
}

// The datum must already be a valid one of its type, since array handles are read in place and old
// string handles are disposed of. BitwiseUnflattenTDR therefore fills its block with default data
// first.
MgErr BitwiseUnflattenDataRTTDR(TDR const& td, VAconstant const& v, void* data, int32_t flags, int32_t* pos) {
    if (!data || !pos)
        return mgArgErr;
    auto* const p = static_cast<uint8_t*>(data);
    int32_t const code = td.GetTypeCode();
    NumberShape const shape = ShapeOf(code);
    if (shape.bits) {
        GetNumber(v, shape, p, pos);
        return mgNoErr;
    }
    switch (code) {
        case 0x21:
            p[0] = v.GetBit(*pos) ? 1 : 0;
            *pos += 1;
            return mgNoErr;
        case 0x40:
            return UnflattenArray(td, v, p, flags, pos);
        case 0x50:
            VisitElts(td, NumElts(td), false, [&](TDR const& elt, int32_t offset) {
                BitwiseUnflattenDataRTTDR(elt, v, p + offset, flags, pos);
                return 0;
            });
            return mgNoErr;
        default:
            break;
    }
    // Text took no bits when flattened, so none are read here and *pos stays; the datum just
    // becomes empty.
    if (IsTextCode(code)) {
        // The handle is freed before its word is cleared; a sub-string only
        // points into text it does not own.
        if (code != 0x3F)
            DeflateDataTDR(td, data);
        std::memset(p, 0, sizeof(void*));
        return mgNoErr;
    }
    // Sub-arrays (0x4F) end here too: they can be flattened but not read back.
    Report(__LINE__, kDWarnInternal) << "Invalid Type for BitwiseUnflattenRTTDR";
    return mgArgErr;
}
