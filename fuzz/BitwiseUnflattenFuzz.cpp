// Reads arbitrary handle bytes in the bit-level form, with one of a fixed set
// of types picked by the first byte. The handle must come back unchanged; a
// datum that reads is flattened again and read back to the same bytes.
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
#include "typedesc/core/TDFlatForm.h"

namespace {

std::vector<uint8_t> Bytes(UHandle h) {
    return h ? std::vector<uint8_t>(*h, *h + DSGetHandleSize(h)) : std::vector<uint8_t>();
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
    Check(DSNewHandleFromPtr(data + 1, &h, static_cast<uint32_t>(size - 1)) == mgNoErr);
    std::vector<uint8_t> const before = Bytes(h);
    ZbVariant* out = nullptr;
    MgErr const err = BitwiseUnflattenTDR(0, &h, &typeRaw, &out);
    Check(Bytes(h) == before);
    ZbVariantPtr const held(out);
    Check(err != mgNoErr || (out && out->CheckSanity(0)));

    std::vector<uint8_t> datum(static_cast<size_t>(td.DataSizeCore(0)) + 8, 0);
    Check(InflateDefDataTDR(td, datum.data()) == mgNoErr);
    BitwiseUnflattenRTTDR(0, &h, &typeRaw, datum.data());
    Check(Bytes(h) == before);
    DeflateDataTDR(td, datum.data());
    DSDisposeHandle(h);

    if (err || !out)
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
    DSDisposeHandle(once);
    DSDisposeHandle(twice);
    return 0;
}
