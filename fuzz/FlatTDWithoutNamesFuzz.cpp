// Arbitrary flat descriptors (a selector byte, then the descriptor) copied
// without their names: measuring and copying agree, the copy is a walkable
// descriptor without a name, and a buffer one byte short is refused
// without a byte written past it. The function trailer words read back as
// written, within the bytes given.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "FuzzSupport.h"
#include "data/core/FlatTDWithoutNames.h"
#include "data/core/FunctionTDTrailer.h"
#include "typedesc/core/flat/FlatTD.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    return StartTypeDescTarget();
}

extern "C" int ZbFuzzTestOneInput(uint8_t const* data, size_t size) {
    if (size < 1 || size > 0x20000)
        return 0;
    int32_t const keep = data[0] & 1;
    std::vector<uint8_t> src(data + 1, data + size);
    TDIter const it(src.data(), static_cast<uint32_t>(src.size()));
    std::vector<uint8_t> trailed(src);
    TDIter const trailedIt(trailed.data(), static_cast<uint32_t>(trailed.size()));
    if (SetFunctionTDTrailer(trailedIt, 0x12345678, -1) == mgNoErr) {
        int32_t first = 0, second = 0;
        Check(GetFunctionTDTrailer(trailedIt, &first, &second) == mgNoErr && first == 0x12345678 && second == -1);
    }
    int32_t const measured = CopyFlatTDWithoutNames(it, nullptr, 0, keep);
    if (measured < 0)
        return 0;
    Check(measured >= static_cast<int32_t>(kFlatTDHeaderSize));
    std::vector<uint8_t> out(static_cast<size_t>(measured) + 1, 0x5A);
    Check(CopyFlatTDWithoutNames(it, out.data(), static_cast<uint32_t>(measured), keep) == measured);
    Check(out.back() == 0x5A);
    TDIter const copy(out.data(), static_cast<uint32_t>(measured));
    Check(FlatTDSize(copy) == static_cast<uint32_t>(measured));
    Check((FlatTDFlags(copy) & kFlatFlagName) == 0);
    std::vector<uint8_t> shortOut(static_cast<size_t>(measured), 0x5A);
    Check(CopyFlatTDWithoutNames(it, shortOut.data(), static_cast<uint32_t>(measured) - 1, keep) == -1);
    Check(shortOut.back() == 0x5A);
    return 0;
}
