#include "typedesc/container/TDArrayConvert.h"

#include <algorithm>
#include <vector>

#include "manager/report/DebugStream.h"
#include "typedesc/container/TDArrayCounts.h"
#include "typedesc/container/TDArrayData.h"
#include "typedesc/container/TDArrayLayout.h"
#include "typedesc/container/TDSubArray.h"
#include "typedesc/core/descriptor/TDCompare.h"
#include "typedesc/core/descriptor/TDDataOps.h"

static const char _rcsid_[] = "";

namespace {

constexpr char kModule[] = "typedesc/TDArray";

uintptr_t Address(void const* p) {
    return reinterpret_cast<uintptr_t>(p);
}

bool IsFixed(int32_t declared) {
    return declared < kVariableDim;
}

// The size of a view along a dimension of the declared value: a fixed
// dimension its size, which the source's size s must reach; a bounded one
// at most its bound; a variable one the source's size.
MgErr ViewSize(char const* who, int32_t declared, int32_t s, int32_t* size) {
    if (IsFixed(declared)) {
        int32_t const v = declared & INT32_MAX;
        if (v > s) {
            DebugStream(kModule, __LINE__, _rcsid_, kDWarn) << who << " dim=" << v << " dimsrc=" << s;
            return mgArgErr;
        }
        *size = v;
    } else {
        *size = declared == kVariableDim ? s : std::min(s, declared);
    }
    return mgNoErr;
}

// Views show the elements as they lie: both elements take as many bytes at
// the same offset behind n sizes.
bool EltsLieAlike(TDImp const* a, TDImp const* b, int32_t n) {
    return a && b && a->DataSizeCore(0) == b->DataSizeCore(0) && a->AlignDatumCore(4 * n, 0) == b->AlignDatumCore(4 * n, 0);
}

// Element data of the same type, laid out alike: copied as bytes when they
// are plain. Types may compare the same whose elements take other sizes
// (measurement data of one flavor carrying other clusters).
bool SameForCopying(TDImp const* dst, TDImp const* src, TDImp const* dstElt, TDImp const* srcElt, int32_t n) {
    return (CmpTDs(dst, src, kCmpVariantAs10) & ~kCmpTypedefDiffers) == 0 && EltsLieAlike(dstElt, srcElt, n);
}

// The (size, stride) pairs of a block of n sizes and elements of e bytes:
// innermost stride e, each outer one the inner stride times the inner size.
void PairsOfBlock(DSHandle block, int32_t n, int32_t e, int32_t* pairs) {
    uint32_t stride = static_cast<uint32_t>(e);
    for (int32_t i = n - 1; i >= 0; --i) {
        int32_t const size = BlockSize(block, i);
        pairs[2 * i] = size;
        pairs[2 * i + 1] = static_cast<int32_t>(stride);
        stride *= static_cast<uint32_t>(size);
    }
}

// Sizes the source's sizes give the destination's shape as they are: every
// fixed dimension exactly, every bounded one within its bound.
template <class SizeOf>
bool FitsShape(TDArrayBaseImp const& t, SizeOf sizeOf) {
    for (int32_t i = 0; i < t.GetNumDims(); ++i) {
        int32_t const declared = t.GetDimSize(static_cast<uint32_t>(i));
        int32_t const s = sizeOf(i);
        if (IsFixed(declared) ? s != (declared & INT32_MAX) : declared != kVariableDim && (s < 0 || s > declared))
            return false;
    }
    return true;
}

// Writes the destination's sizes for a source of the sizes in a bounded or
// fixed block: fixed dimensions keep theirs (1, reported, when the block's
// differ from the declared ones), the others are cut to their bounds.
template <class SizeOf>
MgErr SizeBoundedBlock(TDArrayBaseImp const& t, TDArrayLayout const& l, DSHandle block, SizeOf sizeOf) {
    bool const everyFixed = IsFixed(l.declared);
    for (int32_t i = 0; i < l.n; ++i) {
        int32_t const bound = t.GetDimSize(static_cast<uint32_t>(i)) & INT32_MAX;
        if (!everyFixed) {
            SetBlockSize(block, i, std::min(sizeOf(i), bound));
        } else if (BlockSize(block, i) != bound) {
            DebugStream(kModule, __LINE__, _rcsid_, kDWarn) << "fixed size array prealloc'd wrong?";
            return mgArgErr;
        }
    }
    return mgNoErr;
}

// A bounded or fixed destination holds its whole capacity before anything
// is written into it.
bool Preallocated(TDArrayLayout const& l, DSHandle block) {
    return l.declared != kDeclaredOverflow && l.Fits(l.capacity) && l.HoldsCapacity(block);
}

// The address lies in the first bytes of the block.
bool Inside(DSHandle block, uint32_t bytes, void const* p) {
    return block && p && Address(p) >= Address(*block) && Address(p) - Address(*block) < bytes;
}

}  // namespace

MgErr CopyArrayToSubArray(TDArrayBaseImp const& srcType, TDArrayBaseImp const& dstType, DSHandle src, void* dst) {
    if (!dst)
        return mgNoErr;
    int32_t const n = dstType.GetNumDims();
    TDImp const* const elt = dstType.GetEltTDImp();
    if (!EltsLieAlike(elt, srcType.GetEltTDImp(), n))
        return mgArgErr;
    SubArrayView const view(dst, n);
    if (!src) {
        view.Clear();
        return mgNoErr;
    }
    view.SetData(*src + elt->AlignDatumCore(4 * n, 0));
    uint32_t stride = static_cast<uint32_t>(elt->DataSizeCore(0));
    for (int32_t i = n - 1; i >= 0; --i) {
        int32_t const s = BlockSize(src, i);
        int32_t size = 0;
        if (MgErr err = ViewSize("CopyArrayToSubArray", dstType.GetDimSize(static_cast<uint32_t>(i)), s, &size))
            return err;
        view.SetPair(i, size, static_cast<int32_t>(stride));
        stride *= static_cast<uint32_t>(s);
    }
    return mgNoErr;
}

MgErr CopySubArrayToSubArray(TDArrayBaseImp const& srcType, TDArrayBaseImp const& dstType, void const* src,
                             void* dst) {
    if (!src || !dst)
        return mgNoErr;
    int32_t const n = dstType.GetNumDims();
    if (!EltsLieAlike(dstType.GetEltTDImp(), srcType.GetEltTDImp(), n))
        return mgArgErr;
    SubArrayView const from(const_cast<void*>(src), n);
    SubArrayView const to(dst, n);
    to.SetData(from.Data());
    for (int32_t i = n - 1; i >= 0; --i) {
        int32_t const stride = from.Stride(i);
        int32_t size = 0;
        if (MgErr err = ViewSize("CopySubArrayToSubArray", dstType.GetDimSize(static_cast<uint32_t>(i)), from.Size(i),
                                 &size))
            return err;
        to.SetPair(i, size, stride);
    }
    return mgNoErr;
}

MgErr CopyArrayConvert(TDArrayBaseImp const& srcType, TDArrayBaseImp const& dstType, DSHandle src, DSHandle* dst,
                       int32_t options) {
    if (!dst)
        return mgArgErr;
    TDArrayLayout const dl(dstType);
    TDArrayLayout const sl(srcType, dl.n);
    if (!dl.elt || !sl.elt)
        return mgArgErr;
    int32_t const nSrc = BlockEltCount(src, dl.n);
    if (nSrc < 0)
        return mFullErr;
    bool const same = &srcType == &dstType || SameForCopying(&dstType, &srcType, dl.elt, sl.elt, dl.n);
    if (dl.declared == kVariableDim) {
        if (dl.flat && same)
            return CopyFlatArray(dl.h, src, dst, dl.n, dl.e);
        if (MgErr err = SetArrayShapeFromTDPtr(&dstType, dl.n, dst, src))
            return err;
        if (!src || !*dst)
            return mgNoErr;
        return nSrc > 0 ? sl.elt->CopyDataConvertRun(dl.elt, sl.Elt(src, 0), dl.Elt(*dst, 0), nSrc, options) : mgNoErr;
    }
    if (!Preallocated(dl, *dst))
        return mFullErr;
    if (!*dst)
        return mgNoErr;
    if (!src) {
        ZeroSizes(*dst, dl.n);
        return mgNoErr;
    }
    auto const srcSize = [src](int32_t i) { return BlockSize(src, i); };
    if (dl.flat && same && FitsShape(dstType, srcSize)) {
        MoveBlock(*src, **dst, static_cast<uint32_t>(dl.h) + static_cast<uint32_t>(nSrc) * static_cast<uint32_t>(dl.e));
        return mgNoErr;
    }
    if (MgErr err = SizeBoundedBlock(dstType, dl, *dst, srcSize))
        return err;
    std::vector<int32_t> pairs(4 * static_cast<size_t>(dl.n));
    PairsOfBlock(src, dl.n, sl.e, pairs.data());
    PairsOfBlock(*dst, dl.n, dl.e, pairs.data() + 2 * dl.n);
    return CopyStridedConvert(sl.elt, dl.elt, *src + sl.h, **dst + dl.h, dl.n, pairs.data(), pairs.data() + 2 * dl.n,
                              options);
}

namespace {

// The view of nSrc (at least one) packed elements of the destination's own
// type into it, in one move. A view of the destination's own block moves
// its elements to the front before the block is cut.
MgErr MovePackedView(TDArrayLayout const& l, SubArrayView const& view, int32_t nSrc, DSHandle* dst) {
    uint8_t const* const p = view.Data();
    uint32_t const bytes = static_cast<uint32_t>(nSrc) * static_cast<uint32_t>(l.e);
    uint32_t const size = static_cast<uint32_t>(l.h) + bytes;
    bool postponed = false;
    if (l.declared == kVariableDim) {
        DSHandle const block = *dst;
        if (!block) {
            if (!(*dst = DSNewHClr(size)))
                return mFullErr;
        } else if (Inside(block, HandleBytes(block), p)) {
            // The view lies within the block: it cannot hold more.
            if (size > HandleBytes(block))
                return mgArgErr;
            postponed = true;
        } else if (MgErr err = DSSetHandleSize(block, size)) {
            return err;
        }
    }
    if (!*dst)
        return mgNoErr;
    MoveBlock(p, **dst + l.h, bytes);
    for (int32_t i = 0; i < l.n; ++i)
        SetBlockSize(*dst, i, view.Size(i));
    return postponed ? DSSetHandleSize(*dst, size) : mgNoErr;
}

// The elements past the first count of a block that held old: released,
// and the block cut to count.
MgErr CutBlock(TDArrayLayout const& l, DSHandle block, int32_t count, int32_t old) {
    l.ReleaseElts(block, count, old);
    return DSSetHandleSize(block, static_cast<uint32_t>(l.h) + static_cast<uint32_t>(count) * static_cast<uint32_t>(l.e));
}

// The view converted element by element along its strides.
MgErr ConvertViewStrided(TDArrayBaseImp const& dstType, TDArrayLayout const& l, TDImp const* srcElt,
                         SubArrayView const& view, int32_t nSrc, DSHandle* dst, int32_t options) {
    uint8_t const* const p = view.Data();
    bool shaped = false;
    for (int32_t i = 0; i < l.n && l.n > 1; ++i)
        shaped = shaped || view.Size(i) != 0;
    // An empty array keeps a block only for a shape such as 0 x 5.
    if (nSrc == 0 && !*dst && !(p && shaped))
        return mgNoErr;
    bool const variable = l.declared == kVariableDim;
    int32_t old = -1;
    if (variable) {
        DSHandle const block = *dst;
        int32_t const held = BlockEltCount(block, l.n);
        uint32_t const data = static_cast<uint32_t>(l.h) + static_cast<uint32_t>(std::max(held, 0)) * static_cast<uint32_t>(l.e);
        if (nSrc > 0 && Inside(block, data, p)) {
            // The view shows this block's elements: converted in place.
            if (nSrc > held)
                return mgArgErr;
            old = held;
        } else if (MgErr err = SetArraySizeFromTDPtr(&dstType, l.n, dst, nSrc == 0 && shaped ? -1 : nSrc)) {
            return err;
        }
    }
    DSHandle const block = *dst;
    if (!block) {
        if (!variable && l.capacity == 0)
            return mgNoErr;
        DebugStream(kModule, __LINE__, _rcsid_, kDWarn) << "CopySubArrayConvert?";
        return mgArgErr;
    }
    if (!p) {
        ZeroSizes(block, l.n);
        return mgNoErr;
    }
    auto const viewSize = [&view](int32_t i) { return view.Size(i); };
    if (variable) {
        for (int32_t i = 0; i < l.n; ++i)
            SetBlockSize(block, i, view.Size(i));
    } else if (MgErr err = SizeBoundedBlock(dstType, l, block, viewSize)) {
        return err;
    }
    std::vector<int32_t> pairs(2 * static_cast<size_t>(l.n));
    PairsOfBlock(block, l.n, l.e, pairs.data());
    MgErr const err = CopyStridedConvert(srcElt, l.elt, p, *block + l.h, l.n, view.Pairs(), pairs.data(), options);
    MgErr const cut = old >= 0 ? CutBlock(l, block, nSrc, old) : mgNoErr;
    return err ? err : cut;
}

}  // namespace

MgErr CopySubArrayConvert(TDArrayBaseImp const& srcType, TDArrayBaseImp const& dstType, void const* src,
                          DSHandle* dst, int32_t options) {
    if (!dst || !src)
        return mgArgErr;
    TDArrayLayout const l(dstType);
    TDImp const* const srcElt = srcType.GetEltTDImp();
    if (!l.elt || !srcElt)
        return mgArgErr;
    SubArrayView const view(const_cast<void*>(src), l.n);
    int32_t const nSrc = view.Data() ? NSubArrayElts(l.n, view.Pairs()) : 0;
    if (nSrc < 0 || !l.Fits(nSrc))
        return mFullErr;
    if (l.declared != kVariableDim && !Preallocated(l, *dst))
        return mFullErr;
    // The view's type compared as the array it shows.
    TDImpPtr const shown = ArrayTDFromSubArrayTD(&srcType);
    bool const same = shown && SameForCopying(&dstType, shown.get(), l.elt, srcElt, l.n);
    auto const viewSize = [&view](int32_t i) { return view.Size(i); };
    // Nothing to move in an empty view: the walk keeps its shape.
    if (nSrc > 0 && l.flat && same && IsSubArrayContiguous(view.Pairs(), l.n, l.e) &&
        (l.declared == kVariableDim || FitsShape(dstType, viewSize)))
        return MovePackedView(l, view, nSrc, dst);
    return ConvertViewStrided(dstType, l, srcElt, view, nSrc, dst, options);
}

// ---- the converting copies of the array kinds

namespace {

MgErr ReportDimCounts(int32_t dst, int32_t src) {
    DebugStream(kModule, __LINE__, _rcsid_, kDWarn) << "CopyDataConvert dims=" << dst << ", dimsSrc=" << src;
    return mgArgErr;
}

// The destination of a converting copy from the array kind src: an array or
// a view of as many dimensions; null, reported, for anything else.
TDArrayBaseImp const* ConversionTarget(TDArrayBaseImp const& src, TDImp const* dst, int line) {
    TDTypeCode const code = dst->GetTypeCode();
    auto const* const to = dynamic_cast<TDArrayBaseImp const*>(dst);
    if (!to || (code != TDArrayImp::kCode && code != TDSubArrayImp::kCode)) {
        ReportRefusedConversion(kModule, line, dst, &src);
        return nullptr;
    }
    if (to->GetNumDims() != src.GetNumDims()) {
        ReportDimCounts(to->GetNumDims(), src.GetNumDims());
        return nullptr;
    }
    return to;
}

}  // namespace

MgErr TDArrayImp::CopyDataConvertCore(TDImp const* dst, void const* src, void* dstData, int32_t options) const {
    TDArrayBaseImp const* const to = ConversionTarget(*this, dst, __LINE__);
    if (!to || !src)
        return mgArgErr;
    DSHandle const from = *static_cast<DSHandle const*>(src);
    if (to->GetTypeCode() == TDSubArrayImp::kCode)
        return CopyArrayToSubArray(*this, *to, from, dstData);
    return CopyArrayConvert(*this, *to, from, static_cast<DSHandle*>(dstData), options);
}

MgErr TDSubArrayImp::CopyDataConvertCore(TDImp const* dst, void const* src, void* dstData, int32_t options) const {
    TDArrayBaseImp const* const to = ConversionTarget(*this, dst, __LINE__);
    if (!to)
        return mgArgErr;
    if (to->GetTypeCode() == TDSubArrayImp::kCode)
        return CopySubArrayToSubArray(*this, *to, src, dstData);
    return CopySubArrayConvert(*this, *to, src, static_cast<DSHandle*>(dstData), options);
}
