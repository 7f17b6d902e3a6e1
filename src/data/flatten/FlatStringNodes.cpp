/*
 * Flattens a datum, picked by map and index, into a string and reads it back. The work is done by
 * FlattenTDRToLStr and UnFlattenDataEndianTDR; the code here settles byte order, flags and the
 * leading size of arrays and strings. When that size is not wanted in the text, flattening skips
 * it and unflattening rebuilds it from the text's length. The rebuilt size depends on the target
 * layout, in which handles take 4 bytes whatever the host's pointers take.
 */
#include "data/flatten/FlatStringNodes.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "data/core/FlatTDForms.h"
#include "data/core/TDParts.h"
#include "data/flatten/FlattenEntryPoints.h"
#include "data/mutation/TypeStrings.h"
#include "manager/report/HookCensus.h"
#include "manager/report/NativeBytes.h"
#include "typedesc/container/TDArray.h"

namespace {

// Means something only to the function that builds the type string; it is cleared before the flags
// reach the flattener.
constexpr int32_t kKeepTypeSizes = 0x400;
constexpr int32_t kOldTypeString = 0x800;
constexpr int32_t kOldBooleans = 0x400000;
constexpr MgErr kTypeStringFailed = 1109;
constexpr MgErr kOverread = 116;
constexpr int32_t kTargetHandleSize = 4;

// Set by SetOwnerContextProc and read at each unflatten; while it is empty, data are read with a
// null context.
HookSlot<OwnerContextProc> gOwnerContext{"data.SetOwnerContextProc"};

// Rounds up to a multiple: offset 5 with alignment 4 gives 8. An alignment of 1 or less leaves the
// offset alone.
int32_t Align(int32_t offset, int32_t alignment) {
    return alignment > 1 ? (offset + alignment - 1) / alignment * alignment : offset;
}

struct TargetLayout {
    int32_t size;
    int32_t alignment;
};

TargetLayout TargetLayoutOf(TDR const& td) {
    switch (td.GetTypeCode()) {
    case 0x30: case 0x31: case 0x32: case 0x33: case 0x34: case 0x35: case 0x37: case 0x40: case 0x41:
    case 0x53: case 0x80: case 0x83:
        return {kTargetHandleSize, kTargetHandleSize};
    case 0x54:
        return TargetLayoutOf(CarriedCluster(td));
    // A byte, a handle and a byte land at 0, 4 and 8 and end at 9, which is rounded up to 12 with
    // alignment 4. The padding at the end keeps the next element of an array aligned.
    case 0x50: {
        int32_t offset = 0;
        int32_t alignment = 1;
        for (int32_t i = 0, n = NumElts(td); i < n; ++i) {
            TargetLayout const e = TargetLayoutOf(EltAt(td, i));
            offset = Align(offset, e.alignment) + e.size;
            alignment = std::max(alignment, e.alignment);
        }
        return {Align(offset, alignment), alignment};
    }
    default:
        // Alignment is at least 1, so an enclosing cluster can take the maximum without a special
        // case.
        return {td.DataSizeCore(0), std::max(1, td.AlignDatumCore(1, 0))};
    }
}

int32_t ArrayDims(TDR const& td) {
    auto const* imp = dynamic_cast<TDArrayBaseImp const*>(td.GetTDImpPtr().get());
    return imp ? imp->GetNumDims() : 0;
}

// A null string, an empty handle and a negative count all give 0, so callers can use the result as
// a length directly.
int32_t Count(LStrHandle s) {
    return s && *s ? std::max((*s)->cnt, 0) : 0;
}

}  // namespace

void SetOwnerContextProc(OwnerContextProc proc) {
    gOwnerContext.store(proc);
}

int32_t TargetDataSize(TDR const& td) {
    return TargetLayoutOf(td).size;
}

MgErr FlattenInZBStr_Old(LStrHandle h, DSTM const* map, int32_t index, void const* datum, int32_t flags) {
    LStrHandle local = h;
    MgErr const err = FlattenTDRToLStr(&local, DSTMEntryTD(map, index), datum, flags, 0, kBigEndianizer);
    // The caller passed its handle by value and cannot see one made here, so a handle made for a
    // null h must be freed or it would leak.
    if (!h && local)
        DSDisposeHandle(reinterpret_cast<DSHandle>(local));
    return err;
}

MgErr FlattenInZBStr_OldForNME(LStrHandle* var, DSTM const* map, int32_t index, void const* datum, int32_t flags) {
    return FlattenTDRToLStr(var, DSTMEntryTD(map, index), datum, flags, 0, kBigEndianizer);
}

// A type string that fails does not stop the data from being flattened. Its error, 1109, is
// returned only when the data themselves succeed.
MgErr FlattenInZBStr_OldForNMEEndnzr(LStrHandle* var, DSTM const* map, int32_t index, void const* datum,
                                     int32_t flags, UHandle typeString, int32_t prepend, int32_t byteOrder) {
    Endianizer const& order = EndianizerForByteOrder(byteOrder);
    TDR const td = DSTMEntryTD(map, index);
    bool const strip = !(flags & kKeepTypeSizes);
    flags &= ~kKeepTypeSizes;
    MgErr typeErr = mgNoErr;
    if (typeString) {
        flags |= kOldTypeString;
        if (FlattenTDToOldTypeString(td, typeString, strip) != mgNoErr)
            typeErr = kTypeStringFailed;
    }
    int32_t skip = 0;
    // These are the bytes of the leading size to leave out: 8 for an array of two dimensions, 4
    // for a string, none for other types.
    if (!prepend)
        skip = td.IsArray() ? 4 * ArrayDims(td) : td.IsString() ? 4 : 0;
    MgErr const err = FlattenTDRToLStr(var, td, datum, flags, skip, order);
    return err ? err : typeErr;
}

MgErr UnFlattenZBStrConvert_OldEndnzr(LStrHandle str, DSTM const* map, int32_t index, void* datum, int32_t flags,
                                      void const* owner, int32_t prepended, int32_t byteOrder, void* rest,
                                      int32_t restAsSubString) {
    TDR const td = DSTMEntryTD(map, index);
    OwnerContextProc const ownerContext = gOwnerContext.load();
    ZBContext* const context = owner && ownerContext ? ownerContext(owner) : nullptr;
    // Of all the flags, only the one for old Booleans has an effect on reading.
    int32_t const versionFlags = (flags & kOldBooleans) ? 0x1 : 0;
    Endianizer const& order = EndianizerForByteOrder(byteOrder);
    int32_t const given = Count(str);
    uint8_t const* const text = given ? (*str)->str : nullptr;

    // The size the node was not given, in the order it reads with.
    std::vector<uint8_t> header;
    if (!prepended && td.IsArray()) {
        int32_t const dims = ArrayDims(td);
        int32_t const eltSize = TargetDataSize(EltOf(td));
        header.resize(4 * static_cast<size_t>(std::max(dims, 0)));
        for (int32_t i = 0; i < dims; ++i) {
            // The whole length goes to the last dimension and the others become 1. With 10 bytes
            // of text and 4-byte elements, two dimensions read 1 and 2, and the 2 bytes left over
            // go to rest.
            int32_t const word = i + 1 < dims ? 1 : (eltSize > 0 ? given / eltSize : 0);
            order.Write4ByteVal(&word, header.data() + 4 * i);
        }
    } else if (!prepended && td.IsString()) {
        header.resize(4);
        order.Write4ByteVal(&given, header.data());
    }
    MgErr err = mgNoErr;
    int32_t consumed = 0;
    if (!header.empty()) {
        // The reader takes one continuous buffer, so the rebuilt size and the text are copied
        // together.
        std::vector<uint8_t> joined;
        joined.reserve(header.size() + static_cast<size_t>(given));
        joined.insert(joined.end(), header.begin(), header.end());
        if (given)
            joined.insert(joined.end(), text, text + given);
        auto const length = static_cast<int32_t>(joined.size());
        int32_t const read =
            UnFlattenDataEndianTDR(joined.data(), 0, td, datum, length, versionFlags, context, byteOrder, &err);
        // A position past the end means the text was too short; an error the reader reported
        // itself takes precedence.
        if (read > length && !err)
            err = kOverread;
        // The rebuilt size was never in the caller's text, so it is taken off again. Reading 12
        // bytes with a 4-byte header uses 8 of the text.
        consumed = read - static_cast<int32_t>(header.size());
    } else {
        consumed = UnFlattenDataEndianTDR(text, 0, td, datum, given, versionFlags, context, byteOrder, &err);
        if (consumed > given && !err)
            err = kOverread;
    }
    // On an error, rest is left untouched.
    if (err || !rest)
        return err;
    int32_t const left = consumed >= 0 && consumed <= given ? given - consumed : 0;
    uint8_t const* const tail = left ? text + (given - left) : nullptr;
    // The record only points into the text of str, so it is valid just as long as that handle is
    // neither resized nor freed.
    if (restAsSubString) {
        auto* const record = static_cast<uint8_t*>(rest);
        zb::StoreNative<uint8_t const*>(record, tail);
        zb::StoreNative<int32_t>(record + sizeof(void*), left);
        zb::StoreNative<int32_t>(record + sizeof(void*) + 4, 1);
        return mgNoErr;
    }
    auto* const var = static_cast<DSHandle*>(rest);
    // The handle is made or resized to hold a 4-byte count and the bytes left; with nothing left
    // it becomes an empty string, not null.
    if (MgErr e = DSSetHandleSizeOrNewHandle(var, static_cast<uint32_t>(left) + 4))
        return e;
    std::memcpy(**var, &left, sizeof left);
    if (left)
        std::memmove(**var + 4, tail, static_cast<size_t>(left));
    return mgNoErr;
}
