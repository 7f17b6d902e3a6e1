// Reads arbitrary bytes as the block of an owner object that holds a flat
// type descriptor: the first byte picks the offset of the descriptor (its
// low three bits, in words after the third) and whether the block names the
// live owner (bit 3) or, when not, one that has gone (bit 4) rather than
// none; the rest is the block from its fourth word on. The datum of
// the descriptor gets its default data through the block, through a
// data-space map entry, through the flat descriptor itself (when it lies
// within the block) and by descriptor; each route's default, copy, reset,
// shrink and release agrees with the others, a copy compares equal to its
// source, and an array copies through each array copy. Data without handles
// are also taken from the bytes after the descriptor and compared. No byte
// outside the block may be read, and every handle made is released again.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "FuzzSupport.h"
#include "TDTreeTests.h"
#include "data/DataTDServices.h"
#include "data/core/ArraySizing.h"
#include "data/core/CompareData.h"
#include "data/core/CopyData.h"
#include "data/core/DataSize.h"
#include "data/core/DefaultData.h"
#include "data/core/FlatTDForms.h"
#include "data/core/TDParts.h"
#include "data/flatten/DefaultDataRoom.h"
#include "manager/numeric/ByteOrder.h"
#include "manager/report/NativeBytes.h"
#include "typedesc/core/dstm/DSTM.h"
#include "typedesc/core/flat/FlatTD.h"

namespace {

// The most bytes of one datum this target lays out.
constexpr int32_t kMaxDataBytes = 1 << 16;
constexpr int32_t kOwnerWord = 8;
// Types whose default data allocate more are as valid as they are slow.
constexpr uint64_t kMaxPreallocatedBytes = 1 << 16;
// The data (and their default room) taken through every route.
constexpr uint64_t kMaxRouteBytes = 1 << 12;
constexpr int32_t kArrayCode = 0x40;
// Flat data have one byte after the other changed and compared, at most
// this many bytes compared in all.
constexpr int32_t kFlipBytes = 1 << 16;
constexpr int32_t kMaxFlips = 256;

// How many of the first bytes of data of that size are changed in turn.
int32_t Flips(int32_t size) {
    return size <= 0 ? 0 : std::min({size, kMaxFlips, std::max(1, kFlipBytes / size)});
}

int s_owner = 0;
int s_goneOwner = 0;
uint32_t s_ownerId = 0;
uint32_t s_goneOwnerId = 0;

// Room for one datum of the type, zeroed; its handles are released by one
// of the routes before it goes.
struct Room {
    explicit Room(int32_t size) : bytes(static_cast<size_t>(size) + 8, 0) {}
    uint8_t* get() { return bytes.data(); }
    std::vector<uint8_t> bytes;
};

bool Equal(TDR const& td, void const* a, void const* b) {
    return CompareData(td, a, b) == 0;
}

// The array handle copied by each array copy, every copy equal to it, and
// released by each array release.
void CheckArrayCopies(TDR const& td, DSHandle src) {
    TDRArrayBase const array(td.GetTDImpPtr(), 1);
    TDR const elt = EltOf(td);
    int32_t const dims = array.GetNumDims();
    // Fixed and bounded arrays copy only into the room of a default datum.
    // A converting copy into the same type brings the elements into their
    // ranges (enumerations without items take all ones): once.
    DSHandle copies[4] = {};
    for (DSHandle& copy : copies)
        Check(InflateDefDataTDR(td, &copy) == mgNoErr);
    // Elements of no known kind are not copied.
    MgErr const copied[4] = {CopyArrayDataTDR(td, src, &copies[0]), CopyArrayData(array, src, &copies[1], 0, nullptr),
                             CopyArrayDataConvert(td, td, src, &copies[2]),
                             CopyArrayDataConvert(td, td, copies[2], &copies[3])};
    for (int i = 0; i < 2; ++i) {
        if (copied[i] == mgNoErr)
            Check(Equal(td, &src, &copies[i]));
    }
    if (copied[2] == mgNoErr && copied[3] == mgNoErr)
        Check(Equal(td, &copies[2], &copies[3]));
    int32_t const count = ArrayHandleEltCount(copies[0], dims);
    int32_t const eltSize = elt.DataSizeCore(0);
    // A copy whose flat elements differ in one byte differs both ways or
    // (in padding) neither.
    if (copied[0] == mgNoErr && count > 0 && !elt.DataShape1()) {
        uint8_t* const elts = *copies[0] + ArrayHeaderSize(elt, dims);
        for (int32_t i = 0; i < Flips(count * eltSize); ++i) {
            elts[i] = static_cast<uint8_t>(elts[i] ^ 0x81);
            Check(Equal(td, &src, &copies[0]) == Equal(td, &copies[0], &src));
            elts[i] = static_cast<uint8_t>(elts[i] ^ 0x81);
        }
    }
    // A variable vector one element longer differs both ways (an element
    // that is large or allocates much is as valid as it is slow).
    if (copied[1] == mgNoErr && dims == 1 && array.GetDimSize(0) == -1 &&
        DefaultDataRoom(elt.GetTDImpPtr().get()) <= kMaxPreallocatedBytes &&
        static_cast<int64_t>(eltSize) * (count + 1) <= kMaxDataBytes &&
        SetArraySzAndInflateNewEltTDR(elt, eltSize, 1, &copies[1], count + 1) == mgNoErr && copies[1]) {
        zb::StoreNative<int32_t>(*copies[1], count + 1);
        Check(!Equal(td, &src, &copies[1]) && !Equal(td, &copies[1], &src));
    }
    // The elements of a copy reset in place, as a dense block of its
    // dimensions (elements of no bytes have nothing to reset).
    if (DSHandle const h = copies[0]; copied[0] == mgNoErr && count > 0 && dims > 0 && eltSize > 0) {
        std::vector<int32_t> pairs(2 * static_cast<size_t>(dims));
        int64_t stride = eltSize;
        for (int32_t i = dims - 1; i >= 0; --i) {
            pairs[2 * i] = zb::LoadNative<int32_t>(*h + 4 * i);
            pairs[2 * i + 1] = static_cast<int32_t>(stride);
            stride *= pairs[2 * i];
        }
        if (ResetToDefaultDataND(elt, *h + ArrayHeaderSize(elt, dims), dims, pairs.data()) == mgNoErr &&
            !HoldsTD(elt, HasCode(0x54)))
            Check(Equal(td, &src, &h));
    }
    // A copy by the handle's bytes shares the elements' handles; of flat
    // elements it is a whole copy, into which a preallocated copy goes.
    UHandle raw = nullptr;
    Check(CopyHandleBySize(reinterpret_cast<UHandle>(src), &raw) == mgNoErr && raw);
    Check(CopyHandleBySize(reinterpret_cast<UHandle>(src), &raw) == mgNoErr);
    Check(DSGetHandleSize(raw) == (src ? DSGetHandleSize(src) : 0));
    if (src && !elt.DataShape1()) {
        auto flatRaw = reinterpret_cast<DSHandle>(raw);
        int32_t const room = DSGetHandleSize(flatRaw);
        int32_t const header = ArrayHeaderSize(elt, dims);
        int32_t const total = header + ArrayHandleEltCount(src, dims) * eltSize;
        ClearMem(*flatRaw, static_cast<uint32_t>(room));
        Check(CopyFlatPreallocArray(room, header, src, &flatRaw, dims, eltSize) == mgNoErr);
        Check(Equal(td, &src, &flatRaw));
        // Refused: less room than the source's elements, a source without a
        // destination, a destination shorter than the room given. Without a
        // source nothing is refused, and a destination's header is cleared.
        DSHandle none = nullptr;
        Check(CopyFlatPreallocArray(total - 1, header, src, &flatRaw, dims, eltSize) == mgArgErr);
        Check(CopyFlatPreallocArray(room, header, src, &none, dims, eltSize) == mgArgErr);
        Check(CopyFlatPreallocArray(room, header, nullptr, &none, dims, eltSize) == mgNoErr);
        Check(CopyFlatPreallocArray(room + 4, header, nullptr, &flatRaw, dims, eltSize) == mgNoErr);
        Check(CopyFlatPreallocArray(room + 4, room + 4, nullptr, &flatRaw, dims, eltSize) == mgArgErr);
        Check(dims == 0 || ArrayHandleEltCount(flatRaw, dims) == 0);
    }
    DSDisposeHandle(raw);
    DeflateArrayElts(elt, dims, copies[0], array);
    DSDisposeHandle(copies[0]);
    // By its dimension words only where they name every slot that holds
    // data: a bounded array holds its whole bound.
    bool bounded = false;
    for (int32_t i = 0; i < dims; ++i)
        bounded = bounded || array.GetDimSize(static_cast<uint32_t>(i)) >= 0;
    if (bounded)
        DeflateArrayElts(elt, dims, copies[1], array);
    else
        DeflateArrayEltsByDims(elt, dims, copies[1]);
    DSDisposeHandle(copies[1]);
    DeflateDataTDR(td, &copies[2]);
    DeflateDataTDR(td, &copies[3]);
}

// Data of a type without handles, taken from the bytes after the descriptor
// (repeated, or zero without any): each compares equal to itself, and it and
// each copy of it with one byte changed compare equal both ways or neither.
void CheckFlatData(TDR const& td, int32_t size, uint8_t const* tail, size_t tailSize) {
    Room x(size), y(size);
    for (size_t i = 0; tailSize && i < static_cast<size_t>(size); ++i)
        x.bytes[i] = tail[i % tailSize];
    Check(Equal(td, x.get(), x.get()));
    for (int32_t i = 0; i < Flips(size); ++i) {
        y.bytes = x.bytes;
        y.bytes[static_cast<size_t>(i)] = static_cast<uint8_t>(y.bytes[static_cast<size_t>(i)] + 1);
        Check(Equal(td, y.get(), y.get()));
        Check(Equal(td, x.get(), y.get()) == Equal(td, y.get(), x.get()));
        int32_t const r = CompareNumeric(td, x.get(), y.get());
        Check(r >= -1 && r <= 1);
    }
}

// The other routes to the datum of the descriptor at off of the block, of
// which a holds the default.
void CheckOtherRoutes(DSHandle block, int32_t off, TDR const& td, int32_t size, Room& a, bool resetIsDefault) {
    Room b(size);
    Check(InflateDefDataTDR(td, b.get()) == mgNoErr);
    // Through a data-space map entry of the descriptor.
    DSTM map;
    if (map.AppendEntry(DSTMEntry(td, 0)) == mgNoErr) {
        Room c(size), e(size), f(size);
        Check(InflateDefData_Old(&map, 0, c.get()) == mgNoErr);
        Check(InflateDefDataForCINDSTM(&map, 0, c.get()) == mgNoErr && InflateMissingDataTDR(td, c.get()) == mgNoErr);
        Check(Equal(td, a.get(), c.get()));
        if (CopyData2DSTM(&map, 0, a.get(), c.get(), 0) == mgNoErr)
            Check(Equal(td, a.get(), c.get()));
        // Shrinking the storage keeps the value.
        for (int32_t mode : {0, 1}) {
            ShrinkDSTMEntryData(map.GetEntry(0), c.get(), c.get() + size, mode);
            Check(Equal(td, a.get(), c.get()));
        }
        // An entry of void or unused data shrinks nothing.
        Check(ShrinkDSTMEntryData(DSTMEntry(td, 1), c.get(), c.get() + size, 1) == 0);
        if (ResetToDefaultDataRT(&map, 0, c.get()) == mgNoErr && resetIsDefault)
            Check(Equal(td, a.get(), c.get()));
        DeflateSubData_OldDSTM(&map, 0, c.get(), c.get() + size);
        DeflateData_Old(&map, 0, c.get(), c.get() + size);
        Check(InflateDefData_Old(&map, 0, e.get()) == mgNoErr && InflateDefDataTDR(td, f.get()) == mgNoErr);
        if (CopyDataTDR(td, a.get(), e.get(), 0, nullptr) == mgNoErr)
            Check(Equal(td, a.get(), e.get()));
        // A conversion into the same type brings a value into its range
        // (an enumeration without items takes all ones): once.
        if (CopyDataConvertTDR(td, td, a.get(), e.get(), 0) == mgNoErr &&
            CopyDataConvertTDR(td, td, e.get(), f.get(), 0) == mgNoErr)
            Check(Equal(td, e.get(), f.get()));
        DeflateDataWithStandardTop(&map, 0, e.get());
        DeflateDataTDR(td, f.get());
    }

    // Through the flat descriptor itself, when its size word keeps it in the block.
    uint32_t const flatSize = GetAWord(*block + off) & 0xFFFF;
    if (flatSize <= static_cast<uint32_t>(DSGetHandleSize(block) - off) &&
        TDRFromOwnFlatTD(*block + off).DataSizeCore(0) == size) {
        Room d(size);
        Check(InflateDefDataTDR(td, d.get()) == mgNoErr);
        if (CopyData(*block + off, a.get(), d.get()) == mgNoErr)
            Check(Equal(td, a.get(), d.get()));
        if (CopyDataI16Ptr(*block + off, a.get(), d.get()) == mgNoErr)
            Check(Equal(td, a.get(), d.get()));
        if (ResetToDefaultData(*block + off, d.get()) == mgNoErr && resetIsDefault)
            Check(Equal(td, a.get(), d.get()));
        DeflateSubData(*block + off, d.get(), d.get() + size);
        DeflateData(*block + off, d.get(), d.get() + size);
    }

    if (td.GetTypeCode() == kArrayCode) {
        CheckArrayCopies(td, zb::LoadNative<DSHandle>(a.get()));
    } else if (!td.IsArrayBase()) {
        DSHandle none = nullptr;
        Check(CopyArrayDataTDR(td, nullptr, &none) == mgArgErr && !none);
    }
    int32_t const order = CompareNumeric(td, a.get(), b.get());
    Check(order >= -1 && order <= 1);
    if (!td.DataShape1()) {
        size_t const after = static_cast<size_t>(off) + std::min<size_t>(flatSize, DSGetHandleSize(block) - off);
        CheckFlatData(td, size, *block + after, static_cast<size_t>(DSGetHandleSize(block)) - after);
    }
    DeflateDataTDR(td, b.get());
}

void Operate(DSHandle block, int32_t off) {
    TDR const td = TDRFromFlatHandle(block, off);
    int32_t const size = td.DataSizeCore(0);
    if (td.IsEmpty() || size <= 0 || size > kMaxDataBytes ||
        DefaultDataRoom(td.GetTDImpPtr().get()) > kMaxPreallocatedBytes)
        return;
    Room a(size), b(size);
    if (InflateDefDataForCIN(block, off, a.get()) != mgNoErr || InflateDefDataTDR(td, b.get()) != mgNoErr) {
        DeflateDataTDR(td, a.get());
        DeflateDataTDR(td, b.get());
        return;
    }
    Check(IsDefaultDefaultValue(td, a.get()) == IsDefaultDefaultValue(td, b.get()));
    Check(Equal(td, a.get(), b.get()));
    if (CopyData2HO(block, off, a.get(), b.get(), 0) == mgNoErr)
        Check(Equal(td, a.get(), b.get()));
    // A reset refuses only what has no data to reset (a function inside),
    // and gives the default but for measurement data, whose numbers it
    // clears (a waveform's default dt is 1).
    bool const resetIsDefault = !HoldsTD(td, HasCode(0x54));
    if (ResetToDefaultDataTDR(td, b.get()) == mgNoErr && resetIsDefault)
        Check(Equal(td, a.get(), b.get()));

    // Data of many elements are as valid as they are slow to take through
    // every route.
    if (static_cast<uint64_t>(size) + DefaultDataRoom(td.GetTDImpPtr().get()) <= kMaxRouteBytes)
        CheckOtherRoutes(block, off, td, size, a, resetIsDefault);

    DeflateSubData_Old(block, off, a.get(), a.get() + size);
    DeflateDataTDR(td, a.get());
    DeflateSubDataTDR(td, b.get(), b.get() + size);
    DeflateDataTDR(td, b.get(), b.get() + size);
}

}  // namespace

extern "C" int ZbFuzzTestOneInput(uint8_t const* data, size_t size) {
    if (size < 1 || size > 2 * kFlatTDMaxSize)
        return 0;
    int32_t const off = kOwnerWord + 4 + 4 * (data[0] & 0x07);
    uint32_t const owner = data[0] & 0x08 ? s_ownerId : data[0] & 0x10 ? s_goneOwnerId : 0;
    // The block holds exactly the bytes given after the owner word.
    DSHandle block = DSNewHClr(static_cast<uint32_t>(kOwnerWord + 4 + size - 1));
    if (!block)
        return 0;
    zb::StoreNative<uint32_t>(*block + kOwnerWord, owner);
    std::memcpy(*block + kOwnerWord + 4, data + 1, size - 1);
    Operate(block, off);
    DSDisposeHandle(block);
    return 0;
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    if (int const err = StartTypeDescTarget())
        return err;
    InstallDataTDServices();
    s_ownerId = RegisterFlatTDOwner(&s_owner);
    s_goneOwnerId = RegisterFlatTDOwner(&s_goneOwner);
    UnregisterFlatTDOwner(s_goneOwnerId);
    return s_ownerId && s_goneOwnerId ? 0 : 1;
}
