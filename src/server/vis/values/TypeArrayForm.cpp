/*
 * Converts type descriptors to and from arrays of 16-bit integers, and compares two such arrays.
 * Both readers go through ArrayBytes, which turns the native elements into big-endian bytes, and
 * then check the leading size element before the bytes are parsed. They differ in strictness: one
 * wants the size to match exactly, the other accepts zero padding. The writer does the reverse,
 * flattening first and then packing byte pairs into elements.
 */
#include "server/vis/values/TypeArrayForm.h"

#include <cstring>
#include <vector>

#include "typedesc/core/descriptor/TDCompare.h"
#include "typedesc/core/descriptor/TDFlatForm.h"

namespace {

constexpr int32_t kOnlyOnePresent = 256;

// The elements of the array as bytes, each big-endian; false when the
// handle holds fewer elements than its count says. No bytes for a null or
// empty array or a count below one.
bool ArrayBytes(UHandle array, std::vector<uint8_t>* flat) {
    flat->clear();
    int32_t count = 0;
    if (array && *array && DSGetHandleSize(array) >= static_cast<int32_t>(sizeof count))
        std::memcpy(&count, *array, sizeof count);
    if (count <= 0)
        return true;
    // Widened before doubling, since a large count times two would overflow 32 bits and slip past
    // the size check below.
    int64_t const bytes = static_cast<int64_t>(count) * 2;
    if (DSGetHandleSize(array) < static_cast<int64_t>(sizeof count) + bytes)
        return false;
    flat->resize(static_cast<std::size_t>(bytes));
    for (int32_t i = 0; i < count; ++i) {
        int16_t v = 0;
        std::memcpy(&v, *array + sizeof count + 2 * static_cast<std::size_t>(i), sizeof v);
        (*flat)[2 * i] = static_cast<uint8_t>(static_cast<uint16_t>(v) >> 8);
        (*flat)[2 * i + 1] = static_cast<uint8_t>(v & 0xFF);
    }
    return true;
}

}  // namespace

MgErr TypeFromArrayForm(UHandle array, TDR* out, bool* present) {
    *out = TDR();
    *present = false;
    std::vector<uint8_t> flat;
    if (!ArrayBytes(array, &flat))
        return mgArgErr;
    if (flat.empty())
        return mgNoErr;
    auto const bytes = static_cast<int64_t>(flat.size());
    int32_t const size = (flat[0] << 8) | flat[1];
    // An array of 3 elements gives 6 bytes, so its first element must be 6.
    if (size != bytes)
        return mgArgErr;
    *present = true;
    *out = TDRFromFlatTD(flat.data(), static_cast<uint32_t>(bytes), 0, 0);
    // *present is already true here even when parsing fails, so a caller must look at the error
    // before the flag.
    return out->IsEmpty() ? mgArgErr : mgNoErr;
}

MgErr TypeFromPaddedArrayForm(UHandle array, TDR* out) {
    *out = TDR();
    std::vector<uint8_t> flat;
    if (!ArrayBytes(array, &flat) || flat.empty())
        return kTypeArrayFormErr;
    std::size_t const size = static_cast<std::size_t>((flat[0] << 8) | flat[1]);
    if (size > flat.size())
        return kTypeArrayFormErr;
    for (std::size_t i = size; i < flat.size(); ++i)
        if (flat[i] != 0)
            return kTypeArrayFormErr;
    *out = TDRFromFlatTD(flat.data(), static_cast<uint32_t>(size), 0, 0);
    // Unlike TypeFromArrayForm, bytes that hold no descriptor are no error here; the caller has to
    // test *out for emptiness.
    return mgNoErr;
}

MgErr TypeToArrayForm(TDR const& type, UHandle* array) {
    uint32_t const size = type.IsEmpty() ? 0 : type.GetFlatTDSize(0);
    if (!size || !array)
        return mgArgErr;
    // An odd size gets one zero byte more, so 7 bytes fill 4 whole elements.
    std::vector<uint8_t> flat(size + (size & 1), 0);
    if (!type.MakeFlatTD(flat.data(), 0))
        return mgArgErr;
    auto const count = static_cast<int32_t>(flat.size() / 2);
    if (DSSetHandleSizeOrNewHandle(array, static_cast<uint32_t>(sizeof count + flat.size())) != mgNoErr)
        return mFullErr;
    std::memcpy(**array, &count, sizeof count);
    for (int32_t i = 0; i < count; ++i) {
        // The first byte of a pair is the high one: 0x12, 0x34 becomes the element 0x1234 in
        // native order.
        auto const v = static_cast<int16_t>(flat[2 * i] << 8 | flat[2 * i + 1]);
        std::memcpy(**array + sizeof count + 2 * static_cast<std::size_t>(i), &v, sizeof v);
    }
    return mgNoErr;
}

MgErr CompareArrayFormTypes(UHandle a, UHandle b, int32_t options, int32_t* result) {
    TDR ta;
    TDR tb;
    bool hasA = false;
    bool hasB = false;
    if (MgErr err = TypeFromArrayForm(a, &ta, &hasA))
        return err;
    if (MgErr err = TypeFromArrayForm(b, &tb, &hasB))
        return err;
    if (!hasA && !hasB)
        *result = 0;
    else if (hasA != hasB)
        *result = kOnlyOnePresent;
    else
        *result = CmpTDs(ta.GetTDImpPtr().get(), tb.GetTDImpPtr().get(), options);
    return mgNoErr;
}
