// The element editing and the numeric buffers of one-dimensional arrays.
#include <cstring>

#include "data/core/NumericBuiltInTDs.h"
#include "data/dataptr/ZBDataPtr.h"
#include "manager/numeric/NumArrayConvert.h"
#include "manager/numeric/NumConvert.h"
#include "manager/numeric/NumTypes.h"

namespace {

// n values between a buffer of code's values, step bytes apart, and
// elements of eltCode, eltSize bytes apart: in one run where both lie
// packed at their types' sizes, else value by value.
void ConvertValues(int32_t fromCode, unsigned char const* from, int32_t fromStep, int32_t toCode, unsigned char* to,
                   int32_t toStep, int32_t n) {
    // Equal step and size mean that no gaps lie between the values. The tests above 0 keep a code
    // without a size out of the block conversion.
    if (fromStep > 0 && fromStep == GetNumSize(fromCode) && toStep > 0 && toStep == GetNumSize(toCode)) {
        ConvertNumArray(fromCode, from, toCode, to, n);
        return;
    }
    for (int32_t i = 0; i < n; ++i, from += fromStep, to += toStep)
        ConvertNum(fromCode, from, toCode, to);
}

}  // namespace

// With four elements and i = 1, element 1 is freed, elements 2 and 3 move down to slots 1 and 2,
// slot 3 is cleared and the count becomes 3. Deleting the only element leaves a null handle.
MgErr ZBDataPtr::DeleteElt(int32_t i) {
    if (!IsArrayOfDims(1, __LINE__))
        return mgArgErr;
    int32_t const count = GetNumElts();
    if (i < 0 || i >= count)
        return mgArgErr;
    ZBArrayDataPtr const first = ArrayEltPtr();
    size_t const size = static_cast<size_t>(first.EltSize());
    ZBDataPtr(first.Type(), first.Data() + i * size).DeflateData();
    std::memmove(first.Data() + i * size, first.Data() + (i + 1) * size, static_cast<size_t>(count - 1 - i) * size);
    // After the move the last slot still repeats the handles of the slot before it, so it is
    // cleared before the array shrinks.
    ZBDataPtr(first.Type(), first.Data() + static_cast<size_t>(count - 1) * size).InitData();
    return SetArraySize(count - 1);
}

MgErr ZBDataPtr::InsertElt(ZBDataPtr const& value, int32_t position) {
    if (!IsArrayOfDims(1, __LINE__))
        return mgArgErr;
    int32_t const count = GetNumElts();
    // Position -1 means append.
    if (position == -1)
        position = count;
    if (position < 0 || position > count)
        return mgArgErr;
    // The type is compared before the resize, so a refused value leaves the array as it was.
    if (value.Type().CmpTD(EltType(), 0) != 0)
        return mgArgErr;
    if (MgErr const err = SetArraySize(count + 1))
        return err;
    // Taken only now, because growing the array may have moved its block.
    ZBArrayDataPtr const first = ArrayEltPtr();
    size_t const size = static_cast<size_t>(first.EltSize());
    unsigned char* const slot = first.Data() + static_cast<size_t>(position) * size;
    if (position < count) {
        // The new last slot may hold default handles the move overwrites.
        ZBDataPtr(first.Type(), first.Data() + static_cast<size_t>(count) * size).DeflateData();
        // With three elements and position 1, elements 1 and 2 move to slots 2 and 3.
        std::memmove(slot + size, slot, static_cast<size_t>(count - position) * size);
        // The opened slot still holds the handles just moved up. Clearing it keeps the copy below
        // from treating its neighbour's handles as its own old content.
        ZBDataPtr(first.Type(), slot).InitData();
    }
    return ZBDataPtr(first.Type(), slot).CopyFrom(value, 0);
}

MgErr ZBDataPtr::SetNumericArray(int32_t code, void const* src, int32_t n) {
    if (MgErr const err = SetArraySize(n))
        return err;
    // The array already has its new size here, so the address is current; for n = 0 it is null and
    // no value is converted.
    ZBArrayDataPtr const first = ArrayEltPtr();
    auto const* from = static_cast<unsigned char const*>(src);
    int32_t const step = NumericCodeSize(code);
    ConvertValues(code, from, step, first.Type().GetTypeCode(), first.Data(), first.EltSize(), n);
    return mgNoErr;
}

void ZBDataPtr::GetNumericArray(int32_t code, void* dst, int32_t capacity, int32_t* count) const {
    int32_t const n = GetNumElts();
    // This is the full count even when fewer elements fit, so a call with a null destination can
    // be used to size a buffer.
    if (count)
        *count = n;
    if (!dst || capacity <= 0)
        return;
    int32_t const step = NumericCodeSize(code);
    auto* to = static_cast<unsigned char*>(dst);
    int32_t const written = n < capacity ? n : capacity;
    if (written > 0) {
        ZBArrayDataPtr const first = ArrayEltPtr();
        ConvertValues(first.Type().GetTypeCode(), first.Data(), first.EltSize(), code, to, step, written);
        to += static_cast<size_t>(written) * static_cast<size_t>(step);
    }
    // Three elements in a capacity of five, 8 bytes each, advance the pointer by 24 bytes and
    // leave 16 to clear. With no elements the whole buffer is cleared.
    std::memset(to, 0, static_cast<size_t>(capacity - written) * static_cast<size_t>(step));
}
