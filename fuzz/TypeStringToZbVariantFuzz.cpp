// Reads an arbitrary long string as a type into a variant. A selector byte
// (bit 0: the handle already holds a variant with an attribute, bit 1: the
// string's count taken from the input instead of from the bytes given), a
// count word, then the string's bytes. A refused string leaves the handle
// as it was (a type that builds but does not store leaves its value void);
// an accepted one makes a consistent variant that flattens back
// and reads again to the same.
#include <cstddef>
#include <cstdint>

#include "ZbVariantFlatGDataFuzzSupport.h"
#include "manager/numeric/ByteOrder.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    return StartFlatGDataTarget();
}

extern "C" int ZbFuzzTestOneInput(uint8_t const* data, size_t size) {
    if (size < 5 || size > 0x10000)
        return 0;
    uint8_t const selector = data[0];
    uint8_t const* const text = data + 5;
    size_t const length = size - 5;
    int32_t const count = selector & 2 ? GetALong(data + 1) : static_cast<int32_t>(length);
    UHandle const string = NewCounted(count, text, length);
    if (!string)
        return 0;
    FuzzSlot slot(selector & 1);
    if (TypeStringToZbVariant(reinterpret_cast<LStr**>(string), &slot.variant) != mgNoErr) {
        // A store that fails (a type no variant holds) leaves the value void.
        Check(slot.Unchanged() || slot.Cleared());
    } else if (slot.variant) {
        Check(slot.variant->CheckSanity(0) == 1);
        // The store drops the attributes of a variant already there.
        Check(slot.variant->AttributeCount() == 0);
        // What is read of the string: its descriptor, as long as its size word says.
        CheckRoundTrip(slot.variant, length >= 2 ? static_cast<size_t>(GetAWord(text) & 0xFFFF) : 0);
    }
    DSDisposeHandle(string);
    return 0;
}
