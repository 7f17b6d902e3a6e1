// Reads arbitrary flattened data with an arbitrary type string into a
// variant. A selector byte (bit 0: the handle already holds a variant with
// an attribute, bit 1: the type string's count taken from the input instead
// of from the bytes given, bit 2: no handle, only a check), a 16-bit length
// of the descriptor, the count word, the descriptor, then the data. A
// refused input leaves the handle as it was, or, once the type was
// accepted, its variant with a void value and its attributes; an accepted
// one makes a consistent variant that flattens back and reads again to the
// same.
#include <cstddef>
#include <cstdint>

#include "TypeAndDataInput.h"
#include "ZbVariantFlatGDataFuzzSupport.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    return StartFlatGDataTarget();
}

extern "C" int ZbFuzzTestOneInput(uint8_t const* data, size_t size) {
    TypeAndDataInput in;
    if (size > 0x20000 || !ReadTypeAndDataInput(data, size, &in))
        return 0;
    uint8_t const selector = in.selector;
    int32_t const count = selector & 2 ? in.count : static_cast<int32_t>(in.typeBytes / 2);
    UHandle const type = NewCounted(count, in.type, in.typeBytes);
    UHandle const text = NewCounted(static_cast<int32_t>(in.dataBytes), in.data, in.dataBytes);
    if (type && text) {
        auto* const flatString = reinterpret_cast<LStr**>(text);
        auto* const typeString = reinterpret_cast<_Int16Array**>(type);
        FuzzSlot slot(selector & 1);
        bool const checkOnly = selector & 4;
        MgErr const err =
            ConvertFlatGDataToZbVariant(flatString, typeString, checkOnly ? nullptr : &slot.variant, nullptr);
        if (checkOnly) {
            Check(slot.Unchanged());
        } else if (err != mgNoErr) {
            Check(slot.Unchanged() || slot.Cleared());
        } else if (slot.variant) {
            Check(slot.variant->CheckSanity(0) == 1);
            bool const isVoid = ZbVariantGetType(slot.variant)->IsVoid();
            Check(slot.variant->AttributeCount() == (isVoid ? 1 : 0));
            CheckRoundTrip(slot.variant, 2 * static_cast<size_t>(count) + in.dataBytes);
        }
    }
    DSDisposeHandle(type);
    DSDisposeHandle(text);
    return 0;
}
