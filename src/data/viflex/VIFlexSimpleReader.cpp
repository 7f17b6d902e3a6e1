// The reader's fast route: scalars, strings and one-dimensional numeric
// arrays read straight into the variant.
#include <cstring>

#include "data/core/DefaultData.h"
#include "data/variant/VIFlexFormat.h"
#include "data/variant/ZbVariant.h"
#include "data/viflex/VIFlexDataReader.h"
#include "data/viflex/VIFlexScalars.h"
#include "manager/report/NativeBytes.h"
#include "typedesc/container/TDArrayHandles.h"

using namespace viflex;

namespace {

// The integer and float rows the route takes, and the Boolean outside arrays.
FlexScalar const* SimpleScalar(uint16_t tag, bool inArray) {
    // These rows have one part and the same width in the form as in memory, 8 bytes at most, which
    // ReadRun and the 8-byte datum rely on. Tags such as 0x0303 or 0x0500 go to the general
    // reader.
    constexpr uint16_t kTags[] = {0x0100, 0x0101, 0x0200, 0x0201, 0x0300, 0x0301, 0x0302, 0x0400, 0x0401, 0x0402};
    for (uint16_t t : kTags)
        if (t == tag)
            return FlexScalarOfTag(tag);
    return tag == kBoolTag && !inArray ? FlexScalarOfTag(tag) : nullptr;
}

void ReadRun(FlexScalar const& f, unsigned char const* src, unsigned char* dst, uint32_t count) {
    switch (f.flatBytes) {
    // A true Boolean becomes 1 in memory, whatever nonzero byte the form holds.
    case 1: CopyByteRun(f, src, dst, count, 1); break;
    case 2: kLittleEndianizer.Read2ByteVals(src, dst, count); break;
    case 4: kLittleEndianizer.Read4ByteVals(src, dst, count); break;
    default: kLittleEndianizer.Read8ByteVals(src, dst, count); break;
    }
}

// The datum of the type, one pointer or scalar wide, into the variant.
MgErr Store(ZbVariant* variant, TDR const& type, void* datum) {
    MgErr const err = type.IsEmpty() ? mFullErr : variant->SetContents(datum, type, 1, 0, 1);
    // Runs after a failed SetContents too, so the handle made for a string or array is given up on
    // both paths.
    DeflateDataTDR(type, datum);
    return err;
}

}  // namespace

// Leaves handled at 0, with no error, for whatever the route does not take, so the caller can turn
// to the general reader. Once handled is 1 the result is final, even when it is an error.
MgErr UnFlattenSimpleFromVIFlexData(ZbVariant* variant, unsigned char const* blob, std::size_t length,
                                    int32_t* handled) {
    *handled = 0;
    unsigned char const* const end = blob + length;
    unsigned char const* c = blob + 4;
    for (;;) {
        if (length < 6 || static_cast<std::size_t>(end - c) < 2)
            return mgNoErr;
        uint16_t const tag = LoadU16(c);
        if ((tag & kKindMask) == 0)
            break;
        if ((tag & kKindMask) != kRecordKind || variant->KeepAttributesFlag() || end - c < 6)
            return mgNoErr;
        // The skip count starts at its own 4 bytes, so less than 4 is malformed. A count of 10
        // moves the cursor 12 bytes, tag included.
        uint32_t const skip = LoadU32(c + 2);
        if (skip < 4 || skip > static_cast<std::size_t>(end - c - 2))
            return mgNoErr;
        c += 2 + skip;
    }
    if ((c - blob) & 1)
        return mgNoErr;  // the general reader refuses a field at an odd offset
    uint16_t const tag = LoadU16(c);
    c += 2;
    std::size_t const left = static_cast<std::size_t>(end - c);
    alignas(8) unsigned char datum[8] = {};
    if (FlexScalar const* f = SimpleScalar(tag, false)) {
        if (left < f->flatBytes)
            return mgNoErr;
        ReadRun(*f, c, datum, 1);
        *handled = 1;
        return Store(variant, VIFlexTypeOfCode(f->code), datum);
    }
    if (tag == kStringTag) {
        if (left < 4)
            return mgNoErr;
        uint32_t const count = LoadU32(c);
        if (count > left - 4 || count > static_cast<uint32_t>(kZBSubStringMaxLength))
            return mgNoErr;
        // The extra 4 bytes hold the count word in front of the characters.
        auto const h = reinterpret_cast<LStrHandle>(DSNewHandle(count + 4));
        *handled = 1;
        if (!h)
            return mFullErr;
        (*h)->cnt = static_cast<int32_t>(count);
        std::memcpy((*h)->str, c + 4, count);
        zb::StoreNative(datum, h);
        return Store(variant, VIFlexTypeOfCode(0x30), datum);
    }
    // An array body starts with 12 bytes: the dimension count (2), the length 6 of the element
    // entry (4), the element tag (2) and the element count (4).
    if (tag != kArrayTag || left < 12 || LoadU16(c) != 1 || LoadU32(c + 2) != 6)
        return mgNoErr;
    FlexScalar const* const f = SimpleScalar(LoadU16(c + 6), true);
    uint32_t const count = LoadU32(c + 8);
    // Dividing the bytes left keeps the test itself from overflowing: 32 bytes with 4-byte
    // elements allow (32 - 12) / 4 = 5 elements.
    if (!f || count > (1u << 30) - 1 || count > (left - 12) / f->flatBytes)
        return mgNoErr;
    TDR const elt = VIFlexTypeOfCode(f->code);
    TDRArray const array(1, elt);
    // The elements start behind the 4-byte count, moved up to their alignment: at 8 for a type
    // aligned to 8 bytes.
    int32_t const header = elt.AlignDatumCore(4, 0);
    DSHandle const h = DSNewHandle(static_cast<uint32_t>(header + count * f->memBytes));
    *handled = 1;
    if (!h)
        return mFullErr;
    zb::StoreNative(*h, static_cast<int32_t>(count));
    ReadRun(*f, c + 12, *h + header, count);
    zb::StoreNative(datum, h);
    return Store(variant, array, datum);
}
