// Reads arbitrary handle bytes in the bit-level form, with one of a fixed set
// of types picked by the first byte (the selector byte alone: a null
// handle). The handle must come back unchanged; a datum that reads is
// flattened again and read back to the same bytes. The datum read in place
// flattens in place, into no handle, a short one and a long one, to the
// same words (and those of a datum read to the variant's); a type-less
// variant reads as the void type.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "BitwiseFuzzTypes.h"
#include "FuzzSupport.h"
#include "data/DataTDServices.h"
#include "data/core/DefaultData.h"
#include "data/flatten/BitwiseEntryPoints.h"
#include "data/variant/ZbVariant.h"
#include "manager/numeric/ByteOrder.h"
#include "typedesc/core/descriptor/TDFlatForm.h"

namespace {

std::vector<uint8_t> Bytes(UHandle h) {
    return h ? std::vector<uint8_t>(*h, *h + DSGetHandleSize(h)) : std::vector<uint8_t>();
}

// The datum flattened in place into a handle of room bytes (none: a null
// one): the count word and as many words, in a handle of that size or, when
// it is longer, of its own; the same words whatever the room.
std::vector<uint8_t> FlattenInPlace(ZbVariant* type, void const* datum) {
    std::vector<uint8_t> first;
    for (uint32_t const room : {0u, 4u, 64u}) {
        UHandle h = room ? DSNewHClr(room) : nullptr;
        Check(BitwiseFlattenRTTDR(0, &type, datum, &h) == mgNoErr && h);
        int32_t const words = GetALong(*h);
        auto const size = static_cast<uint32_t>(4 + 4 * static_cast<int64_t>(words));
        Check(words >= 0 && static_cast<uint32_t>(DSGetHandleSize(h)) == std::max(size, room));
        std::vector<uint8_t> const got(*h, *h + size);
        Check(first.empty() || got == first);
        first = got;
        DSDisposeHandle(h);
    }
    return first;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    if (StartTypeDescTarget())
        std::abort();
    InstallDataTDServices();
    return 0;
}

extern "C" int ZbFuzzTestOneInput(uint8_t const* data, size_t size) {
    if (size < 1 || size > (1u << 16))
        return 0;
    auto const& types = bitwise_fuzz::Types();
    auto const& flat = types[data[0] % types.size()];
    TDR const td = TDRFromFlatTD(flat.data(), static_cast<uint32_t>(flat.size()), 0, 0);
    Check(!td.IsEmpty());
    ZbVariantPtr const type(NewZbVariant());
    Check(type->SetContents(nullptr, td, 1, 0, 0) == mgNoErr);
    ZbVariant* typeRaw = type.get();

    UHandle h = nullptr;
    if (size > 1)
        Check(DSNewHandleFromPtr(data + 1, &h, static_cast<uint32_t>(size - 1)) == mgNoErr);
    std::vector<uint8_t> const before = Bytes(h);
    ZbVariant* out = nullptr;
    MgErr const err = BitwiseUnflattenTDR(0, &h, &typeRaw, &out);
    Check(Bytes(h) == before);
    ZbVariantPtr const held(out);
    Check(err != mgNoErr || (out && out->CheckSanity(0)));

    // Without a type the void type reads no bits and makes no variant.
    ZbVariantPtr const untyped(NewZbVariant());
    ZbVariant* untypedRaw = untyped.get();
    ZbVariant* none = nullptr;
    BitwiseUnflattenTDR(0, &h, &untypedRaw, &none);
    Check(!none && Bytes(h) == before);

    std::vector<uint8_t> datum(static_cast<size_t>(td.DataSizeCore(0)) + 8, 0);
    Check(InflateDefDataTDR(td, datum.data()) == mgNoErr);
    BitwiseUnflattenRTTDR(0, &h, &typeRaw, datum.data());
    Check(Bytes(h) == before);
    FlattenInPlace(typeRaw, datum.data());
    DeflateDataTDR(td, datum.data());
    DSDisposeHandle(h);

    // Without a handle nothing was read: the default datum of a type that
    // flattens but does not read (a 16-bit Boolean) proves nothing.
    if (err || !out || size == 1)
        return 0;
    ZbVariant* outRaw = out;
    UHandle once = nullptr;
    Check(BitwiseFlattenTDR(0, &outRaw, &once) == mgNoErr);
    ZbVariant* back = nullptr;
    Check(BitwiseUnflattenTDR(0, &once, &typeRaw, &back) == mgNoErr);
    ZbVariantPtr const backHeld(back);
    UHandle twice = nullptr;
    Check(BitwiseFlattenTDR(0, &back, &twice) == mgNoErr);
    Check(Bytes(once) == Bytes(twice));
    // The datum flattens in place to the same bytes.
    Check(FlattenInPlace(typeRaw, out->GetData()) == Bytes(once));
    DSDisposeHandle(once);
    DSDisposeHandle(twice);
    return 0;
}
