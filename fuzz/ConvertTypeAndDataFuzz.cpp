// Converts an arbitrary type string and arbitrary flattened data between the
// oldest and the 7.0.8 form. A selector byte (bit 0: toward the old form,
// bit 1: no data output, bit 2: the type-string count taken from the input
// instead of from the bytes given), a 16-bit length of the type string's
// descriptor, the count word, the descriptor, then the data. Whatever
// succeeds leaves a type string whose count lies within its handle.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "FuzzSupport.h"
#include "TypeAndDataInput.h"
#include "data/DataTDServices.h"
#include "data/flatten/TypeAndDataConversion.h"
#include "data/mutation/TypeMutation.h"
#include "manager/report/NativeBytes.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    if (StartTypeDescTarget())
        return 0;
    InstallDataTDServices();
    InstallTypeMutationServices();
    return 0;
}

extern "C" int ZbFuzzTestOneInput(uint8_t const* data, size_t size) {
    TypeAndDataInput in;
    if (size > 0x20000 || !ReadTypeAndDataInput(data, size, &in))
        return 0;
    uint8_t const selector = in.selector;
    size_t const typeBytes = in.typeBytes;
    int32_t const givenCount = in.count;
    uint8_t const* const type = in.type;
    uint8_t const* const flat = in.data;
    size_t const flatBytes = in.dataBytes;

    UHandle tIn = DSNewHClr(static_cast<uint32_t>(4 + typeBytes));
    auto dIn = reinterpret_cast<LStrHandle>(DSNewHClr(static_cast<uint32_t>(4 + flatBytes)));
    UHandle tOut = DSNewHClr(0);
    auto dOut = reinterpret_cast<LStrHandle>(DSNewHClr(4));
    if (tIn && dIn && tOut && dOut) {
        zb::StoreNative<int32_t>(*tIn, selector & 4 ? givenCount : static_cast<int32_t>(typeBytes / 2));
        if (typeBytes)
            std::memcpy(*tIn + 4, type, typeBytes);
        (*dIn)->cnt = static_cast<int32_t>(flatBytes);
        if (flatBytes)
            std::memcpy((*dIn)->str, flat, flatBytes);
        bool const toOld = selector & 1;
        if (ConvertTypeAndData(tIn, tOut, dIn, selector & 2 ? nullptr : dOut, 0, toOld) == mgNoErr &&
            DSGetHandleSize(tOut) >= 4) {
            int32_t const words = zb::LoadNative<int32_t>(*tOut);
            Check(words >= 0 && 4 + 2 * static_cast<int64_t>(words) <= DSGetHandleSize(tOut));
            Check((*dOut)->cnt >= 0 && 4 + static_cast<int64_t>((*dOut)->cnt) <= DSGetHandleSize(
                                                                                    reinterpret_cast<UHandle>(dOut)));
        }
    }
    DSDisposeHandle(tIn);
    DSDisposeHandle(tOut);
    DSDisposeHandle(reinterpret_cast<UHandle>(dIn));
    DSDisposeHandle(reinterpret_cast<UHandle>(dOut));
    return 0;
}
