// Arbitrary long strings of descriptors (a selector byte, then the bytes
// after the count): reading stays within the handle at any count, a
// descriptor read writes back and reads again as itself, and the map size
// of the same bytes never reads past them.
#include <cstddef>
#include <cstdint>

#include "FuzzSupport.h"
#include "data/DataTDServices.h"
#include "data/core/TDMapSize.h"
#include "data/flatten/LongTypeStrings.h"
#include "data/mutation/TypeMutation.h"
#include "manager/report/NativeBytes.h"
#include "typedesc/core/flat/FlatTD.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    if (StartTypeDescTarget())
        std::abort();
    InstallDataTDServices();
    InstallTypeMutationServices();
    return 0;
}

extern "C" int ZbFuzzTestOneInput(uint8_t const* data, size_t size) {
    if (size < 1 || size > 0x20000)
        return 0;
    uint8_t const selector = data[0];
    auto const length = static_cast<uint32_t>(size - 1);
    UHandle h = DSNewHClr(4 + length);
    if (!h)
        return 0;
    // The count as written, one short, one beyond the bytes, or negative.
    int32_t const counts[] = {static_cast<int32_t>(length), static_cast<int32_t>(length) - 1,
                              static_cast<int32_t>(length) + 1, -static_cast<int32_t>(length)};
    zb::StoreNative<int32_t>(*h, counts[selector & 3]);
    MoveBlock(data + 1, *h + 4, length);
    uint32_t const version = (selector & 4) ? 0x07008000 : kFlatTDCurrentVersion;
    TDR td;
    if (TDRFromTypeString(h, &td, 0, version) == mgNoErr && version == kFlatTDCurrentVersion) {
        UHandle back = DSNewHClr(0);
        Check(back && TDRToTypeString(td, back) == mgNoErr);
        TDR again;
        Check(TDRFromTypeString(back, &again, 0, kFlatTDCurrentVersion) == mgNoErr && again == td);
        DSDisposeHandle(back);
    }
    UHandle flat = DSNewHClr(length);
    if (flat) {
        MoveBlock(data + 1, *flat, length);
        uint32_t mapSize = 0;
        if (TDMapSize(flat, &mapSize) == mgNoErr && length >= 2 && (data[1] != 0xFF || data[2] != 0xFF))
            Check(mapSize == ((static_cast<uint32_t>(data[1]) << 8) | data[2]));
        DSDisposeHandle(flat);
    }
    DSDisposeHandle(h);
    return 0;
}
