// The writer's fast route for scalars, strings and one-dimensional numeric
// arrays, byte for byte what the general writer writes, and the blob writer
// that tries it first.
#include <cstring>

#include "data/core/DataSources.h"
#include "data/core/TDParts.h"
#include "data/variant/QLBuffer.h"
#include "data/variant/VIFlexFormat.h"
#include "data/variant/ZbVariant.h"
#include "data/viflex/SharewireStatus.h"
#include "data/viflex/VIFlexDataWriter.h"
#include "data/viflex/VIFlexScalars.h"
#include "manager/report/DebugStream.h"
#include "manager/report/NativeBytes.h"
#include "typedesc/container/TDArrayHandles.h"

static const char _rcsid_[] = "";

using namespace viflex;

namespace {

// A numeric row the route writes: integers, enumerations and the binary
// floats, with or without a unit; Booleans only outside arrays.
FlexScalar const* SimpleRow(int32_t code, bool inArray) {
    // Complex rows have two parts and extended ones 16 bytes, so both are left to the general
    // writer, as is code 0x20.
    FlexScalar const* const f = FlexScalarOfCode(code);
    if (!f || f->parts != 1 || f->flatBytes > 8 || code == 0x20)
        return nullptr;
    return f->boolean && inArray ? nullptr : f;
}

void WriteRun(FlexScalar const& f, unsigned char const* src, unsigned char* dst, uint32_t count) {
    // A true Boolean is written as 0xFF, while the fast reader turns it into 1 in memory.
    if (f.flatBytes == 1)
        CopyByteRun(f, src, dst, count, 0xFF);
    else
        kLittleEndianizer.WriteVals(src, dst, f.flatBytes, count);
}

}  // namespace

// Sizes the blob and writes the 6 bytes that open it: the length word, which counts itself, and
// the tag. The size passed in includes these 6 bytes, and payload points just behind them.
MgErr StartVIFlexDataBlob(IQLBlob* blob, int32_t size, int32_t flextype, unsigned char** payload) {
    if (!blob || !payload)
        return mgArgErr;
    // The blob length is kept even. A 1-byte scalar asks for 6 + 1 = 7 bytes, gets 8, stores 8 as
    // its length, and byte 7 is cleared below.
    int32_t const even = size + (size & 1);
    if (HRESULT const status = blob->SetSize(even, true))
        return SharewireStatusToMgErr(status);
    unsigned char* const p = blob->GetWritePtr();
    if (!p)
        return 42;
    StoreU32(p, static_cast<uint32_t>(even));
    StoreU16(p + 4, static_cast<uint16_t>(flextype));
    if (even != size)
        p[size] = 0;
    *payload = p + 6;
    return mgNoErr;
}

MgErr StartVIFlexData1DArray(IQLBlob* blob, int32_t count, int32_t eltSize, int32_t eltFlextype,
                             unsigned char** elements) {
    unsigned char* p = nullptr;
    // The 18 bytes are the 6 of the blob header and 12 of array header, so three 4-byte elements
    // make 18 + 12 = 30.
    if (MgErr const err = StartVIFlexDataBlob(blob, 18 + count * eltSize, kArrayTag, &p))
        return err;
    StoreU16(p, 1);
    // The element entry is a length word and a tag, 6 bytes together.
    StoreU32(p + 2, 6);
    StoreU16(p + 6, static_cast<uint16_t>(eltFlextype));
    StoreU32(p + 8, static_cast<uint32_t>(count));
    *elements = p + 12;
    return mgNoErr;
}

// Sets handled before the blob is touched, so an error from there on is the final answer and the
// general writer is not tried on the same blob.
MgErr FlattenSimpleToVIFlexData(ZbVariant const* variant, IQLBlob* blob, int32_t* handled) {
    *handled = 0;
    // Attributes have no place in the short form, so a variant that carries some goes to the
    // general writer.
    if (!variant || variant->AttributeCount() > 0 || !variant->GetData())
        return mgNoErr;
    TDR const& type = variant->GetType();
    auto const* data = static_cast<unsigned char const*>(variant->GetData());
    unsigned char* p = nullptr;
    if (FlexScalar const* f = SimpleRow(type.GetTypeCode(), false)) {
        *handled = 1;
        if (MgErr const err = StartVIFlexDataBlob(blob, 6 + f->flatBytes, f->tag, &p))
            return err;
        WriteRun(*f, data, p, 1);
        return mgNoErr;
    }
    if (type.GetTypeCode() == 0x30) {
        auto const h = zb::LoadNative<LStrHandle>(data);
        // A null handle or a count below 1 is written as an empty string, which still has its
        // 4-byte count.
        int32_t const n = h && *h && (*h)->cnt > 0 ? (*h)->cnt : 0;
        *handled = 1;
        if (MgErr const err = StartVIFlexDataBlob(blob, 10 + n, kStringTag, &p))
            return err;
        StoreU32(p, static_cast<uint32_t>(n));
        if (n)
            std::memcpy(p + 4, (*h)->str, static_cast<size_t>(n));
        return mgNoErr;
    }
    if (type.GetTypeCode() != 0x40 || TDRArrayBase(type.GetTDImpPtr(), 1).GetNumDims() != 1)
        return mgNoErr;
    TDR const elt = EltOf(type);
    FlexScalar const* const f = SimpleRow(elt.GetTypeCode(), true);
    if (!f)
        return mgNoErr;
    auto const h = zb::LoadNative<DSHandle>(data);
    // A null handle is an empty array: the header is written with count 0 and no elements follow.
    int32_t const count = h && *h ? zb::LoadNative<int32_t>(*h) : 0;
    *handled = 1;
    if (MgErr const err = StartVIFlexData1DArray(blob, count, f->flatBytes, f->tag, &p))
        return err;
    // The elements lie behind the count at the same aligned offset that the fast reader uses when
    // it builds the handle.
    if (count > 0)
        WriteRun(*f, *h + elt.AlignDatumCore(4, 0), p, static_cast<uint32_t>(count));
    return mgNoErr;
}

// Without the fast route the datum is walked twice, first with no output to learn the size and
// then into the sized blob. Both walks need the same mode, or the sizes would differ.
MgErr WriteVIFlexDataOfZbVariant(ZbVariant const* variant, IQLBlob* blob) {
    int32_t handled = 0;
    MgErr const fast = FlattenSimpleToVIFlexData(variant, blob, &handled);
    if (handled)
        return fast;
    TDR const type = variant->GetType();
    // Only read: the writer walks the datum through a cursor.
    auto* const data = const_cast<unsigned char*>(static_cast<unsigned char const*>(variant->GetData()));
    unsigned char* cursor = data;
    int32_t const mode = kTypeMode | kValueMode | kPadMode;
    int32_t const size = FlattenToVIFlexData(nullptr, &type, &cursor, nullptr, mode, 0, -1);
    if (size < 0)
        return 42;
    // The 4 bytes added are the length word, which the general writer does not write itself.
    if (HRESULT const status = blob->SetSize(size + 4, true))
        return status;
    unsigned char* const start = blob->GetWritePtr();
    if (!start)
        return 42;
    unsigned char* out = start + 4;
    // The measuring walk got the cursor by address, so it is set back to the start of the datum.
    cursor = data;
    int32_t const written = FlattenToVIFlexData(nullptr, &type, &cursor, &out, mode, 0, -1);
    // The size returned and the bytes the output pointer moved are both checked, since the length
    // word below comes from the pointer.
    if (written != size || out - start != size + 4) {
        DebugStream(kZbVariantSource, __LINE__, _rcsid_, kDWarnInternal) << "GetFlexDataStr: size mismatch";
        return 42;
    }
    StoreU32(start, static_cast<uint32_t>(out - start));
    return mgNoErr;
}
