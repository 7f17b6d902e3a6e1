// Reads an arbitrary long string as a type into a variant. A selector byte
// (bit 0: the handle already holds a variant with an attribute, bit 1: the
// string's count taken from the input instead of from the bytes given), a
// count word, then the string's bytes. A refused string leaves the handle
// as it was (a type that builds but does not store leaves its value void);
// an accepted one makes a consistent variant that flattens back
// and reads again to the same, and whose type string is well formed.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "TDTreeTests.h"
#include "ZbVariantFlatGDataFuzzSupport.h"
#include "manager/numeric/ByteOrder.h"
#include "typedesc/refnum/TDRefnumHandles.h"

namespace {

constexpr int32_t kMaxRoundTripBytes = 4096;

// The type string written for the variant's type (typedefs kept or
// stripped): its form test calls it of the oldest form only for a 16-bit
// Boolean in it and malformed only for a tag or a named string in it (the
// test knows the plain layouts of strings only), or for either when it
// holds a data-log refnum (whose record type it reads too); taking the
// strings' size words out and putting them back changes its length by two
// words a string, keeps its strings, and from then on gives the same bytes.
void CheckTypeStringForms(ZbVariant* v) {
    TDR const td = *ZbVariantGetType(v);
    // The record type of a data-log refnum is not among the elements walked.
    bool const log = HoldsTD(td, [](TDR const& t) {
        return t.GetTypeCode() == 0x70 && TDRRefnum(t.GetTDImpPtr(), 1).GetRIDoKind() == 1;
    });
    bool const oldBoolean = log || HoldsTD(td, HasCode(0x20));
    bool const unknownLayout = log || HoldsTD(td, HasCode(0x37)) || HoldsTD(td, [](TDR const& t) {
        int32_t const c = t.GetTypeCode();
        return t.HasName() && (c == 0x30 || c == 0x32 || c == 0x33);
    });
    for (bool const strip : {false, true}) {
        UHandle const type = DSNewHClr(0);
        if (!type)
            return;
        if (FlattenTDToOldTypeString(td, type, strip) == mgNoErr) {
            int32_t const words = TypeStringWordCount(type);
            Check(words > 0);
            int32_t const format = FlatTypeFormat(*type + 4, words);
            Check(format != kFlatTypeOld || oldBoolean);
            Check(format != kFlatTypeMalformed || unknownLayout);
            int32_t const strings = CountStringTDs(TypeStringTD(type));
            Check(strings >= 0);
            std::vector<uint8_t> once;
            for (int pass = 0; pass < 2; ++pass) {
                Check(ConvertStringTDsInTypeString(type, true) == mgNoErr);
                Check(TypeStringWordCount(type) == words - 2 * strings);
                Check(ConvertStringTDsInTypeString(type, false) == mgNoErr);
                Check(TypeStringWordCount(type) == words && CountStringTDs(TypeStringTD(type)) == strings);
                std::vector<uint8_t> const bytes(*type, *type + 4 + 2 * words);
                Check(pass == 0 || bytes == once);
                once = bytes;
            }
        }
        DSDisposeHandle(type);
    }
}

}  // namespace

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
        // Default data far larger than the string (blocks of thousands of
        // variants, fixed arrays of thousands of elements) are as valid as
        // they are slow to flatten and read again.
        TDR const& type = *ZbVariantGetType(slot.variant);
        if (type.DataSizeCore(0) + DefaultDataRoom(type.GetTDImpPtr().get()) <= kMaxRoundTripBytes)
            CheckRoundTrip(slot.variant, length >= 2 ? static_cast<size_t>(GetAWord(text) & 0xFFFF) : 0);
        CheckTypeStringForms(slot.variant);
    }
    DSDisposeHandle(string);
    return 0;
}
