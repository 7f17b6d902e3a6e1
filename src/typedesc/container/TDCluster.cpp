/*
 * Derives a cluster's flat descriptor, layout, predicates and comparison from its ordered element
 * list. Size and offsets follow the same steps: align for an element, add its size, and settle on
 * -1 once the sum no longer fits. Layout answers for mode 0 and several predicates are kept in
 * m_cache, so a replaced element must pass through EltsChanging before it is stored, or the old
 * layout would go on being served.
 */
#include "typedesc/container/TDCluster.h"

#include <algorithm>
#include <cstdint>
#include <new>

#include "manager/memory/MemoryManager.h"
#include "manager/numeric/ByteOrder.h"
#include "typedesc/container/TDCodeGenAlign.h"
#include "typedesc/core/flat/FlatTD.h"
#include "typedesc/core/descriptor/TDCompare.h"
#include "typedesc/core/descriptor/TDKindHandles.h"
#include "typedesc/core/descriptor/TypeManagerObjects.h"

namespace {

constexpr uint32_t kFlatCountAt = 4;
constexpr uint32_t kFlatEltsAt = 6;
constexpr int32_t kMaxAlignment = kCodeGenMaxAlignment;
// Result bits of the comparison: the element counts differ; the walk stops
// at the first of these.
constexpr int32_t kCmpCountDiffers = 0x1000;
constexpr int32_t kCmpStopBits = 0x100 | 0x200 | kCmpCountDiffers;

// Layouts are added up in 64 bits and must stay below this, with room to
// align: one that does not (an element of a negative size, or too many
// bytes) has no size and no offsets, -1.
constexpr int64_t kMaxLayout = INT32_MAX - 8;
constexpr int32_t kNoLayout = -1;

// The offset after an element of that size placed at offset or after it;
// kNoLayout when either does not fit.
int64_t After(int64_t offset, int32_t size) {
    // The sum is formed in 64 bits, so it cannot wrap before the test. With the limit at
    // 2147483639, offset 2147483000 and size 700 give 2147483700 and therefore -1. A negative
    // offset stays -1, which lets a failure carry through later calls.
    return offset < 0 || size < 0 || offset + size > kMaxLayout ? kNoLayout : offset + size;
}

}  // namespace

TDImpPtr TDClusterImp::NewFromFlat(TDIter flat, uint32_t options, uint32_t version) {
    TDImpPtr td = NewPlainLeafFromFlat<TDClusterImp>(flat, version);
    auto* const cluster = static_cast<TDClusterImp*>(td.get());
    // The count and elements lie behind the typedef wrappers, so reading starts at the inner
    // descriptor. If one element fails, the half-filled cluster is dropped with td and the caller
    // gets null.
    return cluster && cluster->ReadFlatElts(SkipTypedefWrappers(FlatTDWhole(flat)), options, version) ? td
                                                                                                       : TDImpPtr();
}

bool TDClusterImp::ReadFlatElts(TDIter inner, uint32_t options, uint32_t version) {
    // The mask undoes a sign extension of the 16-bit word: 0xFFFE read as -2 would otherwise ask
    // for 4294967294 elements instead of 65534.
    uint32_t const n = static_cast<uint32_t>(GetAWord(inner.Ptr() + kFlatCountAt)) & 0xFFFF;
    return AppendFlatElts(inner, kFlatEltsAt, n, options, version) != 0;
}

TDImpPtr TDClusterImp::NewInstance() const {
    return TDImpPtr(new (std::nothrow) TDClusterImp(gNullNameImpPtr, gNullTypedefImpPtr));
}

void TDClusterImp::EltsChanging() {
    m_cache.Clear();
    TDMultiContainerImp::EltsChanging();
}

int32_t TDClusterImp::UnephemeralizeTD(int32_t queryOnly) {
    int32_t r = TDImp::UnephemeralizeTD(queryOnly);
    for (TDImpPtr& elt : m_elts) {
        // The element changes after the cache is cleared.
        TDImpPtr part = elt;
        bool replaced = false;
        // Works on a second reference, so the list still holds the old element when EltsChanging
        // runs. An element that is not replaced leaves the cache valid.
        r |= UnephemeralizePart(part, queryOnly, replaced);
        if (replaced) {
            EltsChanging();
            elt = std::move(part);
        }
    }
    return r;
}

TDIter TDClusterImp::MakeFlatTD(TDIter it, int32_t allocate, uint32_t options) const {
    TDIter const outer = TDImp::MakeFlatTD(it, allocate, options);
    if (!outer)
        return outer;
    TDIter const inner = SkipTypedefWrappers(outer);
    SetAWord(inner.Ptr() + kFlatCountAt, static_cast<int32_t>(m_elts.size()));
    if (!WriteFlatElts(inner, kFlatEltsAt, options)) {
        // Only a block allocated by this call is released; a buffer passed in by the caller stays
        // the caller's. The release takes outer, the start of the block, since inner may point
        // past wrappers inside it.
        if (allocate)
            DSDisposePtr(outer.Ptr());
        return TDIter();
    }
    return outer;
}

int32_t TDClusterImp::ComputeSize(int32_t mode) const {
    int64_t offset = 0;
    for (TDImpPtr const& elt : m_elts) {
        // Elements of size 1, 8 and 2, aligned to 1, 8 and 2, end at 1, 16 and 18. The closing
        // alignment of the cluster itself then makes the size 24, so that a following datum is
        // aligned as well.
        offset = After(elt->AlignDatumCore(static_cast<int32_t>(offset), mode), elt->DataSizeCore(mode));
        if (offset < 0)
            return kNoLayout;
    }
    return AlignDatumCore(static_cast<int32_t>(offset), mode);
}

int32_t TDClusterImp::DataSizeCore(int32_t mode) const {
    if (mode != 0)
        return ComputeSize(mode);
    return m_cache.Value(TDClusterCache::kSize, [this] { return ComputeSize(0); });
}

int32_t TDClusterImp::ComputeAlignment(int32_t mode) const {
    if (CodeGenAlignMode() == kCodeGenAlignMode8)
        return kMaxAlignment;
    // An empty cluster aligns to 1. Otherwise the strictest element decides, and the walk ends
    // early once the maximum is reached.
    int32_t a = 1;
    for (TDImpPtr const& elt : m_elts) {
        if (a >= kMaxAlignment)
            break;
        a = std::max(a, elt->GetAlignment(mode));
    }
    return a;
}

int32_t TDClusterImp::GetAlignment(int32_t mode) const {
    if (mode != 0)
        return ComputeAlignment(mode);
    return m_cache.Value(TDClusterCache::kAlignment, [this] { return ComputeAlignment(0); });
}

int32_t TDClusterImp::ComputeEltOffsets(int32_t mode, uint32_t count, int32_t* out) const {
    int64_t offset = 0;
    bool laidOut = true;
    if (out && count > 0)
        out[0] = 0;
    // Each pass places element k + 1 from the end of element k, so the last element's size is
    // never asked. Sizes 1, 8 and 2 with matching alignments give 0, 8 and 16. Once a step fails,
    // the remaining offsets are all -1, while those already written stay usable.
    for (uint32_t k = 0; k + 1 < count; ++k) {
        if (laidOut) {
            offset = After(offset, m_elts[k]->DataSizeCore(mode));
            laidOut = offset >= 0;
            if (laidOut)
                offset = m_elts[k + 1]->AlignDatumCore(static_cast<int32_t>(offset), mode);
        }
        if (out)
            out[k + 1] = laidOut ? static_cast<int32_t>(offset) : kNoLayout;
    }
    return laidOut ? static_cast<int32_t>(offset) : kNoLayout;
}

int32_t TDClusterImp::EltOffset(uint32_t i, int32_t mode) const {
    if (i == 0 || i >= m_elts.size())
        return 0;
    if (mode == 0) {
        uint32_t const count = static_cast<uint32_t>(m_elts.size());
        // The first question for mode 0 computes the offsets of all elements, which GetEltOffset
        // then reads directly. Slot 0 of the array holds the count, hence i + 1. Without memory
        // for the array the result is null and the single offset is computed below.
        if (int32_t const* offsets = m_cache.Offsets(count, [this, count](int32_t* out) {
                ComputeEltOffsets(0, count, out);
            }))
            return offsets[i + 1];
    }
    return ComputeEltOffsets(mode, i + 1, nullptr);
}

int32_t TDClusterImp::DefinedType(int32_t n) const {
    auto const compute = [this, n] {
        // The test for an empty list is needed because all_of is true for no elements. A missing
        // element makes the answer false.
        return !m_elts.empty() &&
               std::all_of(m_elts.begin(), m_elts.end(), [n](TDImpPtr const& e) { return e && e->DefinedType(n); });
    };
    // Elements may answer apart for other arguments: only 0 is cached.
    return (n == 0 ? m_cache.Answer(TDClusterCache::kDefinedType, compute) : compute()) ? 1 : 0;
}

int32_t TDClusterImp::ComputeShape(ShapeType shape) const {
    return std::any_of(m_elts.begin(), m_elts.end(), [shape](TDImpPtr const& e) { return e && e->DataShape(shape); })
               ? 1
               : 0;
}

int32_t TDClusterImp::DataShape(ShapeType shape) const {
    // Each of the two shape types the handles ask has its own answer.
    if (shape != 0 && shape != 1)
        return ComputeShape(shape);
    TDClusterCache::Bit const bit = shape == 0 ? TDClusterCache::kShape0 : TDClusterCache::kShape1;
    // The answer for shape 1 also serves PlainDataSize, whose shortcut needs this bit together
    // with the cached size.
    return m_cache.Answer(bit, [this, shape] { return ComputeShape(shape) != 0; }) ? 1 : 0;
}

int32_t TDClusterImp::CmpTD(TDImp const* other, int32_t options) const {
    if (!other->IsClust())
        return kCmpTypeDiffers;
    if (GetNumElts() != other->GetNumElts())
        return kCmpCountDiffers;
    int32_t const eltOptions = EltCmpOptions(options);
    int32_t r = 0;
    // Differences outside the stop bits are collected, so later elements can add theirs. A missing
    // element on either side returns at once and discards what was collected, even when both are
    // missing.
    for (uint32_t i = 0; i < m_elts.size() && !(r & kCmpStopBits); ++i) {
        TDImp const* const a = m_elts[i].get();
        TDImp const* const b = other->GetEltTDImpAt(i);
        if (!a || !b)
            return kCmpTypeDiffers;
        // The same descriptor on both sides cannot differ, so shared elements skip the comparison.
        if (a != b)
            r |= CmpTDs(a, b, eltOptions);
    }
    return r;
}

bool TDClusterImp::IsNumericClust() const {
    return m_cache.Answer(TDClusterCache::kNumeric, [this] {
        return std::all_of(m_elts.begin(), m_elts.end(), [](TDImpPtr const& e) { return e && e->IsNumeric(); });
    });
}

int32_t TDClusterImp::DoesWaveformHaveTimestamp() const {
    return std::any_of(m_elts.begin(), m_elts.end(),
                       [](TDImpPtr const& e) { return e && e->DoesWaveformHaveTimestamp(); })
               ? 1
               : 0;
}

int32_t TDClusterImp::GetTotalEltCount() const {
    int32_t total = GetNumElts();
    for (TDImpPtr const& elt : m_elts) {
        // A nested cluster counts itself and its contents: three elements, one of them a cluster
        // of two, give 5. The cast keeps an element that answers IsClust but is of another class
        // counted as one.
        if (elt && elt->IsClust()) {
            if (auto const* nested = dynamic_cast<TDClusterImp const*>(elt.get()))
                total += nested->GetTotalEltCount();
        }
    }
    return total;
}
