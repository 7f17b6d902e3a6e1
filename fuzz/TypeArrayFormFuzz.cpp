// Reads arbitrary bytes as the two 16-bit-integer arrays of method 2028 (type
// descriptors passed as property and method values), each also as the
// padded array SetCtrlVal takes, and compares them. A descriptor read is
// written back into the array form, which reads again as a present one.
// Input: an options byte, the first array's byte count, then the two arrays
// as they lie in memory (an int32 count, then the elements). Whatever the
// bytes, each read answers 0 or 1, a present descriptor is a real one, and
// the comparison answers 0 or 1.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "FuzzSupport.h"
#include "manager/memory/MemoryManager.h"
#include "server/vis/values/TypeArrayForm.h"

namespace {

UHandle HandleOf(uint8_t const* data, size_t size) {
    UHandle const h = DSNewHandle(static_cast<int32_t>(size));
    if (h && size)
        std::memcpy(*h, data, size);
    return h;
}

void ReadOne(UHandle array) {
    TDR td;
    bool present = false;
    MgErr const err = TypeFromArrayForm(array, &td, &present);
    Check(err == mgNoErr || err == mgArgErr);
    if (err == mgNoErr)
        Check(present != td.IsEmpty());
    UHandle back = nullptr;
    MgErr const backErr = TypeToArrayForm(td, &back);
    Check(backErr == (td.IsEmpty() ? mgArgErr : mgNoErr));
    if (backErr == mgNoErr) {
        TDR again;
        bool againPresent = false;
        Check(TypeFromArrayForm(back, &again, &againPresent) == mgNoErr && againPresent);
        Check(TypeFromPaddedArrayForm(back, &again) == mgNoErr);
    }
    DSDisposeHandle(back);
    TDR padded;
    MgErr const paddedErr = TypeFromPaddedArrayForm(array, &padded);
    Check(paddedErr == mgNoErr || paddedErr == kTypeArrayFormErr);
    if (paddedErr != mgNoErr)
        Check(padded.IsEmpty());
}

}  // namespace

extern "C" int ZbFuzzTestOneInput(uint8_t const* data, size_t size) {
    if (StartTypeDescTarget() != 0 || size < 2)
        return 0;
    int32_t const options = data[0];
    size_t const first = data[1] < size - 2 ? data[1] : size - 2;
    UHandle const a = HandleOf(data + 2, first);
    UHandle const b = HandleOf(data + 2 + first, size - 2 - first);
    if (a && b) {
        ReadOne(a);
        ReadOne(b);
        int32_t result = -1;
        MgErr const err = CompareArrayFormTypes(a, b, options, &result);
        Check(err == mgNoErr || err == mgArgErr);
    }
    DSDisposeHandle(a);
    DSDisposeHandle(b);
    return 0;
}
