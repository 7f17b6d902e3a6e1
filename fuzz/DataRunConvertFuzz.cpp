// Runs random descriptors and data through the converting copy of a whole
// array and through the same conversion element by element, and random
// values through ConvertNumArray and ConvertNum value by value: both ways
// must give the same result and the same bytes (an array into its own type
// gives its bytes as they lie). A selector byte: bit 0
// clear picks the numeric run, whose next bytes are the two codes (the low
// seven bits modulo 14, plus one; bit 7 for the form with attribute bits)
// and, with selector bit 1, a shift that makes the run convert within one
// buffer; bit 0 set picks two flat element descriptors, each after a 16-bit
// big-endian length. The rest are the values.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "DataFuzzSupport.h"
#include "manager/numeric/NumArrayConvert.h"
#include "manager/numeric/NumConvert.h"
#include "manager/numeric/NumTypes.h"
#include "typedesc/container/TDArrayHandles.h"
#include "typedesc/core/descriptor/TDCompare.h"

namespace {

using Bytes = std::vector<uint8_t>;

constexpr size_t kMaxValues = 4096;

int32_t CodeOf(uint8_t b) {
    return ((b & 0x7F) % kNumComplexExtended) + 1 + (b & 0x80 ? 0x10 : 0);
}

void NumericRun(uint8_t selector, uint8_t const* data, size_t size) {
    if (size < 3)
        return;
    int32_t const from = CodeOf(data[0]);
    int32_t const to = CodeOf(data[1]);
    size_t const shift = selector & 2 ? data[2] % 17 : 0;
    auto const fromSize = static_cast<size_t>(GetNumSize(from));
    auto const toSize = static_cast<size_t>(GetNumSize(to));
    size_t const n = std::min((size - 3) / fromSize, kMaxValues);
    Bytes in(data + 3, data + 3 + n * fromSize);
    if (selector & 2) {
        // Within one buffer, the destination shift bytes on.
        Bytes one(shift + n * std::max(fromSize, toSize) + 1, 0);
        if (!in.empty())
            std::memcpy(one.data(), in.data(), in.size());
        Bytes two = one;
        for (size_t i = 0; i < n; ++i)
            ConvertNum(from, two.data() + i * fromSize, to, two.data() + shift + i * toSize);
        ConvertNumArray(from, one.data(), to, one.data() + shift, static_cast<int32_t>(n));
        Check(one == two);
        return;
    }
    Bytes run(n * toSize + 1, 0x5A);
    Bytes single = run;
    ConvertNumArray(from, in.data(), to, run.data(), static_cast<int32_t>(n));
    for (size_t i = 0; i < n; ++i)
        ConvertNum(from, in.data() + i * fromSize, to, single.data() + i * toSize);
    Check(run == single);
}

// A descriptor after its 16-bit length; empty when the bytes run out.
TDR TakeDescriptor(uint8_t const*& data, size_t& size) {
    if (size < 2)
        return TDR();
    size_t const length = size_t(data[0]) << 8 | data[1];
    if (length > size - 2)
        return TDR();
    TDR td = TDRFromFlatTD(data + 2, static_cast<uint32_t>(length), 0, 0);
    data += 2 + length;
    size -= 2 + length;
    return td;
}

// Element data laid out as bytes: no handles, a size of its own.
bool IsFlatElement(TDR const& td) {
    if (td.IsEmpty())
        return false;
    int32_t const size = td.DataSizeCore(0);
    return size > 0 && size <= 256 && td.DataShape1() == 0;
}

struct Result {
    MgErr err = mgNoErr;
    Bytes elts;
};

Result WholeArray(TDR const& src, TDR const& dst, Bytes const& elts, int32_t n) {
    TDRArray const from(1, src);
    TDRArray const to(1, dst);
    Result r;
    DSHandle in = nullptr;
    if (from.SetArraySize(&in, n) || !in) {
        r.err = mFullErr;
        return r;
    }
    std::memcpy(*in, &n, sizeof n);
    if (!elts.empty())
        std::memcpy(*in + src.AlignDatumCore(4, 0), elts.data(), elts.size());
    DSHandle out = nullptr;
    r.err = from.CopyDataConvert(to, &in, &out, 0);
    if (!r.err && out) {
        uint8_t const* first = *out + dst.AlignDatumCore(4, 0);
        Check(DSGetHandleSize(out) >= dst.AlignDatumCore(4, 0) + n * dst.DataSizeCore(0));
        r.elts.assign(first, first + static_cast<size_t>(n) * static_cast<size_t>(dst.DataSizeCore(0)));
    }
    from.DeflateData(&in, 1);
    to.DeflateData(&out, 1);
    return r;
}

Result EltByElt(TDR const& src, TDR const& dst, Bytes const& elts, int32_t n) {
    auto const srcSize = static_cast<size_t>(src.DataSizeCore(0));
    auto const dstSize = static_cast<size_t>(dst.DataSizeCore(0));
    Result r;
    r.elts.assign(dstSize * static_cast<size_t>(n), 0);
    for (size_t i = 0; i < static_cast<size_t>(n) && !r.err; ++i)
        r.err = src.CopyDataConvert(dst, elts.data() + i * srcSize, r.elts.data() + i * dstSize, 0);
    return r;
}

void DescriptorRun(uint8_t const* data, size_t size) {
    TDR const src = TakeDescriptor(data, size);
    TDR const dst = TakeDescriptor(data, size);
    if (!IsFlatElement(src) || !IsFlatElement(dst))
        return;
    auto const srcSize = static_cast<size_t>(src.DataSizeCore(0));
    size_t const n = std::min(size / srcSize, kMaxValues);
    if (n == 0)
        return;
    Bytes const elts(data, data + n * srcSize);
    // An array into one of its own type, whose elements take as many bytes,
    // is copied as its bytes lie.
    bool const same = (dst.CmpTD(src, kCmpVariantAs10) & ~kCmpTypedefDiffers) == 0 &&
                      dst.DataSizeCore(0) == src.DataSizeCore(0) && dst.AlignDatumCore(4, 0) == src.AlignDatumCore(4, 0);
    Result const slow = same ? Result{mgNoErr, elts} : EltByElt(src, dst, elts, static_cast<int32_t>(n));
    Result const whole = WholeArray(src, dst, elts, static_cast<int32_t>(n));
    Check(whole.err == slow.err);
    if (!slow.err)
        Check(whole.elts == slow.elts);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    return StartDataTarget();
}

extern "C" int ZbFuzzTestOneInput(uint8_t const* data, size_t size) {
    if (size < 1 || size > 0x10000)
        return 0;
    if (data[0] & 1)
        DescriptorRun(data + 1, size - 1);
    else
        NumericRun(data[0], data + 1, size - 1);
    return 0;
}
