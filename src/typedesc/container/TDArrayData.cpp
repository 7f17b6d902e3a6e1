#include "typedesc/container/TDArrayData.h"

#include <algorithm>
#include <new>

#include "manager/report/DebugStream.h"
#include "typedesc/container/TDArrayCounts.h"
#include "typedesc/container/TDArrayLayout.h"
#include "typedesc/core/descriptor/TDDataOps.h"
#include "typedesc/core/descriptor/TDTraverse.h"
#include "typedesc/core/descriptor/TDUtility.h"
#include "typedesc/core/descriptor/TypeManagerObjects.h"

static const char _rcsid_[] = "";

namespace {

constexpr char kModule[] = "typedesc/TDArray";
constexpr int32_t kOldBooleanCopy = 0x1;
constexpr int32_t kPackBooleans = 0x20;
constexpr int32_t kUnpackBooleans = 0x21;
constexpr uint32_t kMaxBooleanBytes = 0x40000000;
constexpr uint32_t kMaxBooleanWords = 0x20000000;

void Report(char const* text, int32_t value) {
    DebugStream(kModule, __LINE__, _rcsid_, kDWarn) << text << value;
}

void ReportText(char const* text) {
    DebugStream(kModule, __LINE__, _rcsid_, kDWarn) << text;
}

bool IntoBlocksOfOneDatum(TDImp const* td) {
    return td->IsClust() || td->IsRepeatedBlock();
}

// New elements of this type need default data beyond zero bytes: bounded or
// fixed arrays and strings, also inside clusters and repeated blocks.
bool NeedsDefaultData(TDImp const* elt) {
    return const_cast<TDImp*>(elt)->Traverse(TDContainsBoundedOrFixed, nullptr, IntoBlocksOfOneDatum) != 0;
}

TDArrayBaseImp const* AsArray(TDImp const* t) {
    return dynamic_cast<TDArrayBaseImp const*>(t);
}

void CopySizes(DSHandle from, DSHandle to, int32_t n) {
    MoveBlock(*from, *to, 4 * static_cast<uint32_t>(n));
}

MgErr CopyBoolArrayConvert(TDArrayLayout const& l, DSHandle src, DSHandle* d) {
    if (!d)
        return mgArgErr;
    if (!src) {
        DSDisposeHandleAndNull(d);
        return mgNoErr;
    }
    int32_t const n = l.n;
    // The packed and the byte form both start at 4n: each is at most
    // 2-byte aligned.
    uint32_t const header = 4 * static_cast<uint32_t>(n);
    int32_t const last = n > 0 ? BlockSize(src, n - 1) : 1;
    int32_t const count = BlockEltCount(src, n);
    MgErr err = mgNoErr;
    if (l.elt->IsBoolU16()) {
        if (static_cast<uint32_t>(count) >= kMaxBooleanBytes)
            return mFullErr;
        if ((err = DSSetHSzClrOrNewHClr(d, static_cast<uint32_t>(count) + header)))
            return err;
        err = ConvertBoolArrayElts(reinterpret_cast<uint16_t*>(*src + header), **d + header,
                                   static_cast<uint32_t>(count), last, kUnpackBooleans);
    } else if (l.elt->IsBool()) {
        int32_t const words = NPackedBoolArrayWords(n, reinterpret_cast<int32_t const*>(*src));
        if (static_cast<uint32_t>(words) >= kMaxBooleanWords || count < 0)
            return mFullErr;
        if ((err = DSSetHSzClrOrNewHClr(d, 2 * static_cast<uint32_t>(words) + header)))
            return err;
        err = ConvertBoolArrayElts(reinterpret_cast<uint16_t*>(**d + header), *src + header,
                                   static_cast<uint32_t>(count), last, kPackBooleans);
    } else {
        ReportText("wrong type for boolean convert");
        return mgArgErr;
    }
    CopySizes(src, *d, n);
    return err;
}

// A variable array: the copy holds exactly the source's elements.
MgErr CopyVariableArray(TDArrayImp const& t, TDArrayLayout const& l, DSHandle src, DSHandle* d, int32_t options,
                        ZBContext* context) {
    bool const oldForm = (options & kOldBooleanCopy) != 0;
    if (l.flat && !oldForm)
        return CopyFlatArray(l.h, src, d, l.n, l.e);
    int32_t const count = BlockEltCount(src, l.n);
    if (count < 0)
        return mFullErr;
    if (count == 0 && !*d && !IsShapedEmpty(src, l.n))
        return mgNoErr;
    TDImpPtr oldElt;
    TDArrayImp const* sizer = &t;
    TDImpPtr oldArray;
    if (oldForm) {
        // Sized for the element in its old form, by an array never checked in.
        oldElt = CloneTD(const_cast<TDImp*>(l.elt));
        if (!oldElt)
            return mFullErr;
        ConvertBooleanTDs(oldElt, 1);
        oldArray = TDImpPtr(new (std::nothrow) TDArrayImp(oldElt, t.GetDims(), gNullNameImpPtr, gNullTypedefImpPtr));
        if (!oldArray)
            return mFullErr;
        sizer = static_cast<TDArrayImp const*>(oldArray.get());
    }
    if (MgErr err = SetArrayShapeFromTDPtr(sizer, l.n, d, src))
        return err;
    if (!src) {
        ZeroSizes(*d, l.n);
        return mgNoErr;
    }
    if (!*d)
        return mgNoErr;
    TDArrayLayout const to(*sizer, l.n);
    if (oldForm)
        MoveBlock(*src, **d, static_cast<uint32_t>(l.h));
    if (l.e == 0 && to.e == 0)
        return mgNoErr;  // elements that hold nothing
    if (count > 0 && to.e == l.e)
        return l.elt->CopyDataRun(l.Elt(src, 0), to.Elt(*d, 0), count, options, context);
    for (int32_t i = 0; i < count; ++i) {
        if (MgErr err = l.elt->CopyData(l.Elt(src, i), to.Elt(*d, i), options, context))
            return err;
    }
    return mgNoErr;
}

// A bounded or fixed array: both blocks hold the whole capacity.
MgErr CopyBoundedArray(TDArrayLayout const& l, DSHandle src, DSHandle* d, int32_t options, ZBContext* context) {
    if (l.e == 0)
        return mgNoErr;
    if (!l.HoldsCapacity(src) || !l.HoldsCapacity(*d))
        return mFullErr;
    if (!*d)
        return mgNoErr;
    if (!src) {
        ZeroSizes(*d, l.n);
        return mgNoErr;
    }
    if (l.flat) {
        MoveBlock(*src, **d, static_cast<uint32_t>(l.h) + static_cast<uint32_t>(l.capacity) * l.e);
        return mgNoErr;
    }
    MoveBlock(*src, **d, static_cast<uint32_t>(l.h));
    int32_t const count = std::min(BlockEltCount(src, l.n), l.capacity);
    for (int32_t i = 0; i < count; ++i) {
        if (MgErr err = l.elt->CopyData(l.Elt(src, i), l.Elt(*d, i), options, context))
            return err;
    }
    return mgNoErr;
}

}  // namespace

// ---- layout

TDArrayLayout::TDArrayLayout(TDArrayBaseImp const& t, int32_t dims)
    : elt(t.GetEltTDImp()), n(dims < 0 ? t.GetNumDims() : dims), e(elt ? elt->DataSizeCore(0) : 0),
      h(elt ? elt->AlignDatumCore(4 * n, 0) : 4 * n), declared(t.GetDeclaredEltCount()),
      capacity(declared == kVariableDim ? 0 : declared & INT32_MAX), flat(!elt || elt->DataShape(1) == 0) {}

bool TDArrayLayout::AllVariableOrEmpty(TDArrayBaseImp const& t) const {
    return std::all_of(t.GetDims().begin(), t.GetDims().end(),
                       [](int32_t v) { return v == kVariableDim || (v & INT32_MAX) == 0; });
}

void TDArrayLayout::WriteDefaultSizes(TDArrayBaseImp const& t, DSHandle block) const {
    for (int32_t i = 0; i < n; ++i) {
        int32_t const v = t.GetDimSize(static_cast<uint32_t>(i));
        SetBlockSize(block, i, v < kVariableDim ? v & INT32_MAX : 0);
    }
}

bool TDArrayLayout::HoldsCapacity(DSHandle block) const {
    if (!block || !*block)
        return capacity == 0;
    uint32_t const size = HandleBytes(block);
    if (e <= 0)
        return e == 0;
    uint32_t const held = size >= static_cast<uint32_t>(h) ? (size - static_cast<uint32_t>(h)) / e : 0;
    return held == static_cast<uint32_t>(capacity);
}

int32_t BlockEltCount(DSHandle h, int32_t n) {
    return h && *h ? NArrayElts(n, reinterpret_cast<int32_t const*>(*h)) : 0;
}

bool IsShapedEmpty(DSHandle h, int32_t n) {
    if (!h || !*h || n < 2)
        return false;
    for (int32_t i = n - 1; i >= 0; --i) {
        if (BlockSize(h, i) != 0)
            return true;
    }
    return false;
}

// ---- sizing

MgErr SetArraySizeFromTDPtr(TDImp const* t, int32_t n, DSHandle* hv, int32_t count) {
    TDArrayBaseImp const* const array = AsArray(t);
    if (!array || !array->GetEltTDImp() || !hv)
        return mgArgErr;
    TDArrayLayout const l(*array, n);
    DSHandle const block = *hv;
    int32_t const current = !block ? 0 : n == 1 ? BlockSize(block, 0) : BlockEltCount(block, n);
    if (current < 0) {
        Report("SetArraySizeFromTDPtr: array too large? nstrt=", current);
        return mgArgErr;
    }
    bool keep = false;
    if (count == -1) {
        count = 0;
        keep = true;
    }
    if (count < 0 || !l.Fits(count))
        return mFullErr;
    uint32_t const size = static_cast<uint32_t>(l.h) + static_cast<uint32_t>(count) * static_cast<uint32_t>(l.e);
    if (block && current >= count) {
        if (current == count)
            return mgNoErr;
        l.ReleaseElts(block, count, current);
        if (count == 0 && !keep)
            ClearMem(*block, size);
        return DSSetHandleSize(block, size);
    }
    if (block) {
        if (MgErr err = DSSetHandleSize(block, size))
            return err;
        ClearMem(l.Elt(block, current), static_cast<uint32_t>(count - current) * static_cast<uint32_t>(l.e));
    } else {
        if (count == 0 && !keep)
            return mgNoErr;
        if (!(*hv = DSNewHClr(size)))
            return mFullErr;
    }
    if (!NeedsDefaultData(l.elt))
        return mgNoErr;
    for (int32_t i = current; i < count; ++i) {
        if (MgErr err = l.elt->InflateDefData(l.Elt(*hv, i), 0))
            return err;
    }
    return mgNoErr;
}

MgErr SetArrayShapeFromTDPtr(TDImp const* t, int32_t n, DSHandle* hv, DSHandle src) {
    int32_t count = BlockEltCount(src, n);
    if (count < 0)
        return mFullErr;
    if (count == 0 && IsShapedEmpty(src, n))
        count = -1;
    if (MgErr err = SetArraySizeFromTDPtr(t, n, hv, count))
        return err;
    if (*hv && src)
        CopySizes(src, *hv, n);
    else
        ZeroSizes(*hv, n);
    return mgNoErr;
}

MgErr CopyFlatArray(int32_t headerSize, DSHandle src, DSHandle* dst, int32_t n, int32_t elementSize) {
    if (!dst)
        return mgArgErr;
    if (!src)
        return DSDisposeHandleAndNull(dst);
    int32_t const count = BlockEltCount(src, n);
    if (count < 0 || elementSize < 0 || (elementSize > 0 && count >= kMaxArrayBytes / elementSize))
        return mFullErr;
    uint32_t const total =
        static_cast<uint32_t>(headerSize) + static_cast<uint32_t>(count) * static_cast<uint32_t>(elementSize);
    if (MgErr err = DSSetHandleSizeOrNewHandle(dst, total))
        return err;
    MoveBlock(*src, **dst, total);
    return mgNoErr;
}

// ---- strided walks

namespace {

// Addresses move by strides as integers: a step past the last element of a
// dimension is never formed as a pointer.
uintptr_t Step(uintptr_t a, int32_t stride) {
    return a + static_cast<uintptr_t>(static_cast<intptr_t>(stride));
}

MgErr ResetStrided(TDImp const* type, uintptr_t d, int32_t depth, int32_t const* pairs) {
    if (depth <= 0)
        return type->ResetToDefaultData(reinterpret_cast<void*>(d));
    for (int32_t i = 0; i < pairs[0]; ++i, d = Step(d, pairs[1])) {
        if (MgErr err = ResetStrided(type, d, depth - 1, pairs + 2))
            return err;
    }
    return mgNoErr;
}

MgErr CopyStrided(TDImp const* srcType, TDImp const* dstType, uintptr_t s, uintptr_t d, int32_t depth,
                  int32_t const* sp, int32_t const* dp, int32_t options) {
    if (depth <= 0)
        return CopyDataConvertImp(srcType, dstType, reinterpret_cast<void const*>(s), reinterpret_cast<void*>(d),
                                  options);
    for (int32_t i = 0; i < dp[0]; ++i, s = Step(s, sp[1]), d = Step(d, dp[1])) {
        MgErr const err = i < sp[0] ? CopyStrided(srcType, dstType, s, d, depth - 1, sp + 2, dp + 2, options)
                                    : ResetStrided(dstType, d, depth - 1, dp + 2);
        if (err)
            return err;
    }
    return mgNoErr;
}

// A shape with a dimension of no elements holds none, however large its
// other dimensions: there is nothing to walk.
bool HoldsNone(int32_t depth, int32_t const* pairs) {
    for (int32_t i = 0; i < depth; ++i) {
        if (pairs[2 * i] <= 0)
            return true;
    }
    return false;
}

}  // namespace

MgErr CopyStridedConvert(TDImp const* srcType, TDImp const* dstType, void const* src, void* dst, int32_t depth,
                         int32_t const* srcPairs, int32_t const* dstPairs, int32_t options) {
    if (HoldsNone(depth, dstPairs))
        return mgNoErr;
    return CopyStrided(srcType, dstType, reinterpret_cast<uintptr_t>(src), reinterpret_cast<uintptr_t>(dst), depth,
                       srcPairs, dstPairs, options);
}

MgErr ResetStridedToDefault(TDImp const* type, void* data, int32_t depth, int32_t const* pairs) {
    if (HoldsNone(depth, pairs))
        return mgNoErr;
    return ResetStrided(type, reinterpret_cast<uintptr_t>(data), depth, pairs);
}

// ---- data operations

MgErr TDArrayImp::InflateDefData(void* data, int32_t inPlace) const {
    auto* const hv = static_cast<DSHandle*>(data);
    if (!inPlace)
        *hv = nullptr;
    TDArrayLayout const l(*this);
    if (l.declared == kDeclaredOverflow || !l.Fits(l.capacity))
        return mFullErr;
    if (!*hv) {
        // The default of a variable array is the empty array without block.
        if (l.capacity == 0 && l.AllVariableOrEmpty(*this))
            return mgNoErr;
        uint32_t const size =
            static_cast<uint32_t>(l.h) + static_cast<uint32_t>(l.capacity) * static_cast<uint32_t>(l.e);
        if (!(*hv = DSNewHClr(size)))
            return mFullErr;
        l.WriteDefaultSizes(*this, *hv);
    }
    int32_t const count = inPlace ? BlockEltCount(*hv, l.n) : l.capacity;
    if (count <= 0 || l.flat)
        return mgNoErr;
    for (int32_t i = 0; i < count; ++i) {
        if (MgErr err = l.elt->InflateDefData(l.Elt(*hv, i), inPlace))
            return err;
    }
    return mgNoErr;
}

int32_t TDArrayImp::DeflateData(void* data, void* end, int32_t dispose) const {
    auto* const hv = static_cast<DSHandle*>(data);
    if (!hv || reinterpret_cast<uintptr_t>(data) >= reinterpret_cast<uintptr_t>(end) || !*hv)
        return 0;
    TDArrayLayout const l(*this);
    DSHandle const block = *hv;
    int32_t released = 0;
    if (!l.flat) {
        int32_t count = BlockEltCount(block, l.n);
        if (count < 0) {
            Report("Allocated array too large, ne = ", count);
            return 0;
        }
        if (l.declared >= 0)
            count = l.declared;
        // Never more slots than the block holds (a short block from a
        // reader or a resizer).
        uint32_t const bytes = HandleBytes(block);
        if (l.e > 0)
            count = static_cast<int32_t>(
                std::min<int64_t>(count, bytes > static_cast<uint32_t>(l.h) ? (bytes - l.h) / l.e : 0));
        released += l.ReleaseElts(block, 0, count);
    }
    uint32_t const size = HandleBytes(block);
    released += static_cast<int32_t>(size);
    if (dispose) {
        DSDisposeHandleAndNull(hv);
        return released;
    }
    if (l.declared == kVariableDim) {
        DSSetHandleSize(block, static_cast<uint32_t>(l.h));
        ClearMem(*block, static_cast<uint32_t>(l.h));
        return released - l.h;
    }
    released -= static_cast<int32_t>(size);
    if (l.declared < kVariableDim)
        ClearMem(*block + l.h, size - std::min(size, static_cast<uint32_t>(l.h)));
    else
        ZeroSizes(block, l.n);
    return released;
}

int32_t TDArrayImp::ShrinkData(void* data, void*, int32_t keep) const {
    auto* const hv = static_cast<DSHandle*>(data);
    if (!hv || !*hv)
        return 0;
    TDArrayLayout const l(*this);
    DSHandle const block = *hv;
    int32_t const first = l.n > 0 ? GetDimSize(0) : 0;
    bool const bounded = l.n > 0 && first >= 0;
    bool const disposeAll = l.n > 0 && first == kVariableDim && !keep;
    int32_t freed = 0;
    if (!l.flat) {
        int32_t const count = BlockEltCount(block, l.n);
        if (count < 0) {
            ReportText("allocated array too large");
            return 0;
        }
        for (int32_t i = 0; i < count; ++i) {
            uint8_t* const at = l.Elt(block, i);
            freed += disposeAll ? l.elt->DeflateData(at, at + l.e, 1) : l.elt->ShrinkData(at, at + l.e, keep);
        }
    }
    if (disposeAll) {
        freed += static_cast<int32_t>(HandleBytes(block) + sizeof(void*));
        DSDisposeHandleAndNull(hv);
    } else if (bounded && !keep) {
        ZeroSizes(block, l.n);
    }
    return freed;
}

MgErr TDArrayImp::ResetToDefaultData(void* data) const {
    auto* const hv = static_cast<DSHandle*>(data);
    if (!hv)
        return mgArgErr;
    TDArrayLayout const l(*this);
    if (l.declared == kDeclaredOverflow || !l.Fits(l.capacity))
        return mFullErr;
    if (*hv && l.capacity == 0) {
        // Back to what InflateDefData makes: no block, or a block of sizes.
        bool const noBlock = l.AllVariableOrEmpty(*this);
        DeflateData(hv, hv + 1, noBlock ? 1 : 0);
        if (noBlock)
            return mgNoErr;
    }
    if (!*hv) {
        if (l.capacity == 0)
            return mgNoErr;
        ReportText("ResetToDefaultArrayData?");
        return mgArgErr;
    }
    l.WriteDefaultSizes(*this, *hv);
    if (l.capacity == 0)
        return mgNoErr;
    if (l.flat) {
        ClearMem(l.Elt(*hv, 0), static_cast<uint32_t>(l.capacity) * static_cast<uint32_t>(l.e));
        return mgNoErr;
    }
    for (int32_t i = 0; i < l.capacity; ++i) {
        if (MgErr err = l.elt->ResetToDefaultData(l.Elt(*hv, i)))
            return err;
    }
    return mgNoErr;
}

MgErr TDArrayImp::CopyData(void const* src, void* dst, int32_t options, ZBContext* context) const {
    if (!src || !dst)
        return mgArgErr;
    TDArrayLayout const l(*this);
    if (!l.elt)
        return mgArgErr;
    DSHandle const from = *static_cast<DSHandle const*>(src);
    auto* const to = static_cast<DSHandle*>(dst);
    if ((options & kOldBooleanCopy) && (l.elt->IsBool() || l.elt->IsBoolU16()))
        return CopyBoolArrayConvert(l, from, to);
    if (l.declared == kVariableDim)
        return CopyVariableArray(*this, l, from, to, options, context);
    return CopyBoundedArray(l, from, to, options, context);
}
