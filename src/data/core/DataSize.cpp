/*
 * Answers size, alignment and comparison questions about data types by building a descriptor
 * handle and reading its type code, size field and dimensions. The entry points that take raw flat
 * bytes bound them by their own size word, build a handle for the call and pass the question to
 * it. Nested types are walked by recursion into their elements, and products of dimensions run
 * through checks that turn a too-large result into a marker value. Nothing is kept between calls,
 * so no order of calls is needed.
 */
#include "data/core/DataSize.h"

#include "data/core/DataSources.h"
#include "data/core/TDParts.h"
#include "manager/numeric/ByteOrder.h"
#include "manager/numeric/NumTypes.h"
#include "manager/report/DebugStream.h"
#include "typedesc/container/TDArrayCounts.h"
#include "typedesc/core/flat/FlatTD.h"
#include "typedesc/core/descriptor/TDDataOps.h"
#include "typedesc/core/descriptor/TDFlatForm.h"

static const char _rcsid_[] = "";

namespace {

// Bit 31 alone, the same bit that marks a count of fixed dimensions, so callers must test for this
// value before they test that bit.
constexpr int32_t kCountOverflow = INT32_MIN;
constexpr uint8_t kClusterCode = 0x50;
constexpr uint8_t kArrayCode = 0x40;
constexpr uint8_t kSubArrayCode = 0x4F;
// Compared with the summed significant bits of two factors. An a-bit times a b-bit number needs at
// most a + b bits, so an accepted product fits an int32, though some that would fit are refused
// too.
constexpr int32_t kMaxDeclaredBits = 29;
constexpr int32_t kMaxCountBits = 30;

// A dimension word is -1 for variable, zero or more for a bound, and below -1 for a fixed length
// with bit 31 set: 0x80000005 is a fixed 5, read by masking with 0x7FFFFFFF.
bool IsFixedDim(int32_t d) {
    return d < -1;
}

void ReportBadArray(_DebugOutputLevel level, int line) {
    DebugStream(kDataTypeSource, line, _rcsid_, level) << "Bad array";
}

// The declared dimensions of an array-like descriptor; one that is no array
// reads as one variable dimension.
struct DeclaredDims {
    explicit DeclaredDims(TDR const& td) : array(td.GetTDImpPtr(), 1) {
        known = !array.IsEmpty();
        count = known ? array.GetNumDims() : 1;
    }
    int32_t At(int32_t i) const { return known ? array.GetDimSize(static_cast<uint32_t>(i)) : -1; }

    TDRArrayBase array;
    bool known = false;
    int32_t count = 0;
};

}  // namespace

TDIter FlatTDOwnBounds(uint8_t const* p) {
    if (!p)
        return TDIter();
    // The C interface gives no length: the size word is the bound.
    auto* const bytes = const_cast<uint8_t*>(p);
    // Two steps: an iterator over the header alone lets the size word be read, then the result is
    // limited to that size.
    return TDIter(bytes, FlatTDSize(TDIter(bytes, kFlatTDHeaderSize)));
}

TDR TDRFromOwnFlatTD(uint8_t const* p) {
    return TDRFromFlatTD(FlatTDOwnBounds(p), 0, kFlatTDCurrentVersion);
}

int32_t DataSize(uint8_t const* flat) {
    return TDRFromOwnFlatTD(flat).DataSizeCore(0);
}

int32_t DataSizeTDR(TDR const& td) {
    return td.DataSizeCore(0);
}

int32_t AlignDatum(uint8_t const* flat, int32_t offset) {
    return TDRFromOwnFlatTD(flat).AlignDatumCore(offset, 0);
}

int32_t AlignDatumIter(TDIter const* it, int32_t offset) {
    if (!it)
        return offset;
    return TDRFromFlatTD(*it, 0, kFlatTDCurrentVersion).AlignDatumCore(offset, 0);
}

int32_t CompareTD(uint8_t** a, uint8_t** b) {
    TDR const ta = TDRFromOwnFlatTD(a ? *a : nullptr);
    TDR const tb = TDRFromOwnFlatTD(b ? *b : nullptr);
    return ta.CmpTD(tb, 0);
}

namespace {

// Steps over typedef wrappers and clusters of exactly one element.
uint8_t* UnwrapForCopy(uint8_t* p) {
    TDIter d = SkipTypedefWrappers(FlatTDOwnBounds(p));
    // The element count is the word at byte 4 and the first element starts at byte 6, hence the
    // length test before the read. Bytes 00 0A 00 50 00 01 00 04 00 03 are a cluster of one Int32
    // and step down to 00 04 00 03. Nested wrappers are peeled until the count is not 1.
    while (d && FlatTDCode(d) == kClusterCode && d.Avail() >= 6 && GetAWord(d.Ptr() + 4) == 1) {
        TDIter const elt = SkipTypedefWrappers(d.Advance(6));
        if (!elt)
            break;
        d = elt;
    }
    return d ? d.Ptr() : p;
}

}  // namespace

// Peels the outermost layers alone; one-element clusters deeper inside are left for CompareTD as
// they are. The stripped pointers are locals, so the caller's are not moved.
int32_t CompareTDForCopy(uint8_t** a, uint8_t** b) {
    uint8_t* ua = a ? UnwrapForCopy(*a) : nullptr;
    uint8_t* ub = b ? UnwrapForCopy(*b) : nullptr;
    return CompareTD(&ua, &ub);
}

namespace {

// The product, -1 when a factor is -1 or it does not fit an int32.
int64_t Times(int64_t count, int64_t bits) {
    // A -1 from an earlier step sticks, even against a factor of 0. As for the limit, 65536 times
    // 32768 gives 2^31, one past INT32_MAX, and answers -1.
    if (count < 0 || bits < 0)
        return -1;
    int64_t const product = count * bits;
    return product > INT32_MAX ? -1 : product;
}

// Bits of one datum, -1 for a count past 31 bits: arrays count every
// element of their declared shape, in all dimensions (0 when one of them is
// variable), the products held in 64 bits.
int64_t BitsOf(TDR const& td) {
    int32_t const code = td.GetTypeCode();
    switch (code) {
        case 0x00: case 0x30: case 0x31: case 0x33: case 0x37: case 0x62:
            return 0;
        case 0x21:
            return 1;
        case 0x01: case 0x05: case 0x15:
            return 8;
        case 0x02: case 0x06: case 0x16: case 0x20:
            return 16;
        case 0x03: case 0x07: case 0x17: case 0x09: case 0x32: case 0x34: case 0x35: case 0x41: case 0x70:
        case 0x80: case 0x81: case 0x83:
            return 32;
        case 0x04: case 0x08: case 0x0A:
            return 64;
        case 0x3F:
            return 96;
        case 0x53:
            return 4;
        case kArrayCode: case kSubArrayCode: {
            DeclaredDims const dims(td);
            int64_t count = 1;
            for (int32_t i = 0; i < dims.count; ++i) {
                int32_t const d = dims.At(i);
                // A variable dimension ends the count with 0, even when the dimensions before it
                // already overflowed.
                if (d == -1)
                    return 0;
                // Masking drops the fixed mark: a fixed 3 by a bounded 4 of Int32 gives 3 * 4 * 32
                // = 384 bits.
                count = Times(count, d & 0x7FFFFFFF);
            }
            return Times(count, BitsOf(EltOf(td)));
        }
        case kClusterCode: {
            int64_t bits = 0;
            for (int32_t i = 0; i < NumElts(td) && bits >= 0; ++i) {
                int64_t const elt = BitsOf(EltAt(td, i));
                // The factor 1 borrows the range check of Times for the sum. Elements are packed
                // without padding: an Int32 and a Boolean give 33 bits.
                bits = elt < 0 ? -1 : Times(1, bits + elt);
            }
            return bits;
        }
        case 0x54:
            return BitsOf(CarriedCluster(td));
        case 0x60: case 0x63:
            return Times(td.DataSizeCore(0), 8);
        case 0x61:
            return BitsOf(EltOf(td));
        case 0x64:
            return Times(RepeatCount(td), BitsOf(EltOf(td)));
        case 0x84:
            if (td.IsOleVariant())
                return 32;
            DebugStream(kDataTypeSource, __LINE__, _rcsid_, kDWarn)
                << "IUnknown and IDispatch don't have a bit accurate data size.";
            return 0;
        case 0xF0: case 0xF2:
            DebugStream(kDataTypeSource, __LINE__, _rcsid_, kDWarnInternal) << "Ignore this if called from PrintTD";
            return 0;
        default:
            if (!IsNumericTypeCode(code))
                DebugStream(kDataTypeSource, __LINE__, _rcsid_, kDWarn) << "datasize unknown type";
            return GetNumSize(code) * 8;
    }
}

}  // namespace

int32_t BitAccurateDataSize(TDR const& td) {
    return static_cast<int32_t>(BitsOf(td));
}

// Looks at the outer type alone: a cluster holding strings answers false, and so does 0x4F, which
// other functions here treat as an array.
bool IsHandleTDR(TDR const& td) {
    switch (td.GetTypeCode()) {
        case 0x30: case 0x31: case 0x32: case 0x33: case 0x37: case kArrayCode:
            return true;
        default:
            return false;
    }
}

int32_t FixedArrayEltCount(TDRArrayBase const& array) {
    if (array.IsEmpty()) {
        DebugStream(kDataTypeSource, __LINE__, _rcsid_, kDWarn) << "This is not an array type!";
        return 0;
    }
    int32_t product = 1;
    for (int32_t i = 0; i < array.GetNumDims(); ++i) {
        int32_t const d = array.GetDimSize(static_cast<uint32_t>(i));
        if (!IsFixedDim(d))
            return 0;
        int32_t const n = d & 0x7FFFFFFF;
        // Tested before multiplying, so that the int32 product cannot overflow; fixed lengths 3
        // and 4 give 12.
        if (NumSignificantBits(product) + NumSignificantBits(n) > kMaxCountBits)
            return -1;
        product *= n;
    }
    return product;
}

namespace {

// The declared count of dims by the rule of ArrayMaxEltCount.
template <class DimAt>
int32_t DeclaredCount(int32_t n, DimAt at) {
    int32_t product = 1;
    bool allFixed = true;
    bool overflow = false;
    for (int32_t i = 0; i < n; ++i) {
        int32_t const d = at(i);
        if (d == -1)
            return -1;
        allFixed = allFixed && IsFixedDim(d);
        int32_t const v = d & 0x7FFFFFFF;
        // An overflow is remembered and not returned at once, because a variable dimension further
        // on must still turn the answer into -1.
        if (overflow || NumSignificantBits(product) + NumSignificantBits(v) > kMaxDeclaredBits)
            overflow = true;
        else
            product *= v;
    }
    if (overflow)
        return kCountOverflow;
    // Returned without the fixed mark: 0 with bit 31 set would equal kCountOverflow.
    if (product == 0)
        return 0;
    // Fixed 3 by fixed 4 gives 0x8000000C, fixed 3 by bounded 4 a plain 12.
    return allFixed ? static_cast<int32_t>(static_cast<uint32_t>(product) | 0x80000000u) : product;
}

}  // namespace

int32_t ArrayMaxEltCount(TDR const& td) {
    if (!td.IsArrayBase()) {
        ReportBadArray(kDAbort, __LINE__);
        return 0;
    }
    DeclaredDims const dims(td);
    return DeclaredCount(dims.count, [&](int32_t i) { return dims.At(i); });
}

int32_t FlatArrayMaxEltCount(TDIter const* it) {
    TDIter const d = it ? SkipTypedefWrappers(*it) : TDIter();
    if (!d || (FlatTDCode(d) != kArrayCode && FlatTDCode(d) != kSubArrayCode)) {
        ReportBadArray(kDAbort, __LINE__);
        return 0;
    }
    int32_t const n = d.Avail() >= 6 ? GetAWord(d.Ptr() + 4) : -1;
    // The n dimension words must lie inside the iterator's bound: two dimensions need 6 + 4 * 2 =
    // 14 bytes. The loop below reads them without further checks.
    if (n < 0 || 6 + 4 * static_cast<uint32_t>(n) > d.Avail()) {
        ReportBadArray(kDWarn, __LINE__);
        return kCountOverflow;
    }
    int32_t product = 1;
    bool allFixed = true;
    for (int32_t i = 0; i < n; ++i) {
        int32_t const w = GetALong(d.Ptr() + 6 + 4 * i);
        if (w == -1)
            return -1;
        allFixed = allFixed && IsFixedDim(w);
        int32_t const v = w & 0x7FFFFFFF;
        int32_t const bits = NumSignificantBits(product) + NumSignificantBits(v);
        product *= v;
        if (bits >= kMaxCountBits)
            return kCountOverflow;
    }
    if (product == 0)
        return 0;
    return allFixed ? static_cast<int32_t>(static_cast<uint32_t>(product) | 0x80000000u) : product;
}

int32_t ArraySizeClass(TDR const& td) {
    if (!td.IsArrayBase()) {
        ReportBadArray(kDWarn, __LINE__);
        return 0;
    }
    DeclaredDims const dims(td);
    int32_t const count = DeclaredCount(dims.count, [&](int32_t i) { return dims.At(i); });
    if (count == -1)
        return 3;
    if (count == kCountOverflow)
        return 0;
    // The dimensions are asked again, since a count of 0 carries no fixed mark: a single fixed
    // length of 0 still gets class 1.
    for (int32_t i = 0; i < dims.count; ++i)
        if (!IsFixedDim(dims.At(i)))
            return 2;
    return 1;
}

bool HasSizeLimit(TDR const& td) {
    switch (td.GetTypeCode()) {
        case 0x30: case 0x37: case 0x3F:
            return td.GetTDImpPtr()->GetSizeField() != -1;
        case kArrayCode: case kSubArrayCode:
            // Reads the first dimension alone; a bound and a fixed length both count as a limit.
            return DeclaredDims(td).At(0) != -1;
        default:
            return false;
    }
}

bool IsFixedSizeTD(TDR const& td) {
    int32_t const code = td.GetTypeCode();
    switch (code) {
        case 0x00: case 0x20: case 0x21:
            return true;
        case 0x30: case 0x32: case 0x33: case 0x37: case 0x3F:
            return IsFixedDim(td.GetTDImpPtr()->GetSizeField());
        case kArrayCode: case kSubArrayCode:
            // A count past 30 bits is -1 and passes this test as fixed; the element type must be
            // of fixed size as well.
            return FixedArrayEltCount(TDRArrayBase(td.GetTDImpPtr(), 1)) != 0 && IsFixedSizeTD(EltOf(td));
        case kClusterCode:
            // Stops at the first element without a fixed size; a cluster of no elements answers
            // true.
            for (int32_t i = 0; i < NumElts(td); ++i)
                if (!IsFixedSizeTD(EltAt(td, i)))
                    return false;
            return true;
        case 0x53:
            return false;
        case 0x54:
            return IsFixedSizeTD(CarriedCluster(td));
        case 0x64:
            // With no repeats the element type does not matter and is not asked.
            return RepeatCount(td) == 0 || IsFixedSizeTD(EltOf(td));
        case 0x70:
            return !td.IsRefnumTag();
        case 0x84:
            if (td.IsOleVariant())
                return true;
            DebugStream(kDataTypeSource, __LINE__, _rcsid_, kDWarn) << "IUnknown and IDispatch don't have a size.";
            return false;
        default:
            if (IsNumericTypeCode(code))
                return true;
            DebugStream(kDataTypeSource, __LINE__, _rcsid_, kDWarn) << "bad type code";
            return false;
    }
}

int32_t MaxEltCountTD(TDR const& td) {
    switch (td.GetTypeCode()) {
        case 0x30: case 0x32: case 0x33: case 0x37: case 0x3F: {
            // The fixed mark stays in the answer, so a fixed size comes back negative and callers
            // must mask it. 0 stands for no limit and also for a limit of 0.
            int32_t const size = td.GetTDImpPtr()->GetSizeField();
            return size == -1 ? 0 : size;
        }
        case kArrayCode: case kSubArrayCode: {
            int32_t const count = ArrayMaxEltCount(td);
            return count == -1 ? 0 : count;
        }
        default:
            return 0;
    }
}
