/*
 * Reshaping runs as one sequence: work out the element counts, make room in the destination, place
 * the elements, then settle what is left over. MakeReshape must run before Grow, because Grow
 * overwrites the sizes from which the old count is taken. ReshapeArray and ReshapeSubArray differ
 * mainly in how they place elements; both pass the number placed to Finish, which frees or
 * defaults the slots after it. InitArray sizes its array separately and writes one value
 * everywhere. The element type decides between raw block moves and copies made one element at a
 * time.
 */
#include "data/arrays/ArrayReshape.h"

#include <algorithm>

#include "data/core/ArraySizing.h"
#include "data/core/CopyData.h"
#include "data/core/DataBuiltInTDs.h"
#include "data/core/DataSources.h"
#include "data/core/FlatTDForms.h"
#include "manager/report/DebugStream.h"
#include "typedesc/container/TDSubArrayView.h"

static const char _rcsid_[] = "";

namespace {

// The index is widened before the multiplication so that the offset is not cut to 32 bits. A
// resize may move the block, so callers take the address anew after Grow.
uint8_t* Slot(DSHandle h, int32_t header, int32_t esz, int32_t i) {
    return *h + header + static_cast<intptr_t>(i) * esz;
}

// Sets each negative size to 0; true when some size is positive.
bool ClampSizes(int32_t n, int32_t* dims) {
    bool positive = false;
    for (int32_t i = 0; i < n; ++i) {
        dims[i] = std::max(dims[i], 0);
        positive = positive || dims[i] > 0;
    }
    return positive;
}

// The destination of a reshape: its element type and the counts before and
// after.
struct Reshape {
    TDR elt;
    int32_t esz;
    int32_t nd;
    // Taken from the destination's sizes before they change. It bounds the slots that may own
    // handles, so deflating stops here.
    int32_t nOld;
    int32_t nNew;
    int32_t header;

    bool Holds() const { return elt.DataShape1() != 0; }

    // Frees the elements' handles and the handle; the variable is left null.
    MgErr Free(DSHandle* dst) const {
        if (!*dst)
            return mgNoErr;
        // Inner handles go first: once the outer block is disposed of, nothing leads to them.
        if (Holds())
            for (int32_t i = 0; i < nOld; ++i)
                elt.DeflateData(Slot(*dst, header, esz, i), 1);
        MgErr const err = DSDisposeHandle(*dst);
        *dst = nullptr;
        return err;
    }

    // Room for the new elements, the new ones zero (default when bounded or
    // fixed), and the sizes in the header. Nothing changes on a failure.
    MgErr Grow(DSHandle* dst, int32_t const* dims) const {
        auto const end = static_cast<uint32_t>(header + static_cast<int64_t>(nNew) * esz);
        // A block that is large enough keeps its size, even for fewer elements, because Finish
        // still has to free the handles in the surplus slots.
        if (!*dst || static_cast<uint32_t>(DSGetHandleSize(*dst)) < end)
            if (MgErr err = DSSetHSzClrOrNewHClr(dst, end))
                return err;
        // A block that needed no resize may hold stale bytes past the old elements, so the new
        // slots are cleared explicitly.
        if (nNew > nOld) {
            ClearMem(Slot(*dst, header, esz, nOld), static_cast<uint32_t>(static_cast<int64_t>(nNew - nOld) * esz));
            if (elt.ContainsBoundedOrFixed())
                for (int32_t i = nOld; i < nNew; ++i)
                    elt.InflateDefData(Slot(*dst, header, esz, i), 0);
        }
        // Written last, so that after a failed resize the old sizes still describe the old data.
        MoveBlock(dims, **dst, static_cast<uint32_t>(sizeof(int32_t) * nd));
        return mgNoErr;
    }

    // After the first `kept` elements are in place: the old ones past them
    // freed, those up to the new count default (handles) or zero, and the
    // block cut to the new count. The first error, or err.
    MgErr Finish(DSHandle* dst, int32_t kept, MgErr err) const {
        DSHandle const h = *dst;
        int32_t const oldKept = std::min(nOld, nNew);
        if (Holds()) {
            // Runs to the old count and before any clearing or cutting, which would lose the
            // handles. With 5 old elements, 3 new and 2 kept, elements 2 to 4 are freed here and
            // only slot 2 is refilled below.
            for (int32_t i = kept; i < nOld; ++i)
                elt.DeflateData(Slot(h, header, esz, i), 1);
            bool const defaulted = elt.ContainsBoundedOrFixed();
            for (int32_t i = kept; i < nNew; ++i) {
                // Grow has already given these slots their default; clearing them would lose any
                // handles that default owns.
                if (i >= nOld && defaulted)
                    continue;
                ClearMem(Slot(h, header, esz, i), static_cast<uint32_t>(esz));
                MgErr const e = elt.InflateDefData(Slot(h, header, esz, i), 0);
                err = err ? err : e;
            }
        } else if (kept < oldKept) {
            // Grow zeroed the slots from the old count on, so only former elements remain: with 4
            // old, 6 new and 3 kept, just slot 3 is cleared.
            ClearMem(Slot(h, header, esz, kept), static_cast<uint32_t>(static_cast<int64_t>(oldKept - kept) * esz));
        }
        auto const end = static_cast<uint32_t>(header + static_cast<int64_t>(nNew) * esz);
        if (static_cast<uint32_t>(DSGetHandleSize(h)) > end) {
            MgErr const e = DSSetHandleSize(h, end);
            err = err ? err : e;
        }
        return err;
    }
};

// 2 for counts that cannot be represented.
MgErr MakeReshape(DSTM const* map, int32_t idx, DSHandle dst, int32_t nd, int32_t nNew, int32_t nSrc, Reshape* r) {
    r->elt = DSTMEntryTD(map, idx);
    r->esz = r->elt.DataSizeCore(0);
    r->nd = nd;
    r->nOld = ArrayHandleEltCount(dst, nd);
    r->nNew = nNew;
    r->header = ArrayHeaderSize(r->elt, nd);
    if (nSrc < 0 || r->nOld < 0 || !ArrayCountRepresentable(nNew, r->esz))
        return mFullErr;
    return mgNoErr;
}

// Calls copy(element) for the view's elements in row-major order while
// left > 0; false once copy fails or left runs out.
template <class F>
bool VisitView(uint8_t* p, int32_t const* pairs, int32_t n, int32_t& left, F& copy) {
    // With no dimensions left, p is one element. Pairs (2, 12) and (3, 4) visit offsets 0, 4, 8,
    // 12, 16 and 20; with left at 4 the walk ends on reaching offset 16, and the false result
    // unwinds every level.
    if (n == 0) {
        if (left <= 0)
            return false;
        --left;
        return copy(p);
    }
    for (int32_t i = 0; i < pairs[0]; ++i)
        if (!VisitView(p + static_cast<intptr_t>(i) * pairs[1], pairs + 2, n - 1, left, copy))
            return false;
    return true;
}

}  // namespace

extern "C" {

MgErr ReshapeArray(DSTM const* map, int32_t idx, DSHandle* src, DSHandle* dst, int32_t ns, int32_t nd,
                   int32_t* dims) {
    if (!dst || (nd > 0 && !dims) || nd < 0 || ns < 0)
        return mgArgErr;
    DSHandle const s = src ? *src : nullptr;
    // A null source also counts as the same array: nothing is copied, and Finish replaces all old
    // elements.
    bool const same = !s || s == *dst;
    int32_t nNew = NArrayElts(nd, dims);
    if (nNew < 0) {
        ClampSizes(nd, dims);
        nNew = 0;
    }
    int32_t const nSrc = ArrayHandleEltCount(s, ns);
    Reshape r;
    if (MgErr err = MakeReshape(map, idx, *dst, nd, nNew, nSrc, &r))
        return err;
    if (nNew == 0) {
        r.Free(dst);
        return mgNoErr;
    }
    if (MgErr err = r.Grow(dst, dims))
        return err;
    // Row-major order does not depend on the sizes, so in place the first n elements already stand
    // where they belong: 2 by 3 made into 3 by 4 keeps elements 0 to 5 and defaults 6 to 11.
    int32_t const n = std::min(nSrc, nNew);
    int32_t kept = n;
    MgErr err = mgNoErr;
    if (!same) {
        uint8_t const* from = *s + ArrayHeaderSize(r.elt, ns);
        if (!r.Holds()) {
            MoveBlock(from, Slot(*dst, r.header, r.esz, 0), static_cast<uint32_t>(static_cast<int64_t>(n) * r.esz));
        } else {
            for (kept = 0; kept < n && !err; ++kept) {
                err = r.elt.CopyData(from + static_cast<intptr_t>(kept) * r.esz, Slot(*dst, r.header, r.esz, kept),
                                     nullptr, 0);
            }
        }
    }
    return r.Finish(dst, kept, err);
}

MgErr ReshapeSubArray(DSTM const* map, int32_t idx, void const* sub, DSHandle* dst, int32_t ns, int32_t nd,
                      int32_t* dims) {
    if (!sub || !dst) {
        DebugStream(kDataSuppSource, __LINE__, _rcsid_, kDWarnInternal)
            << "ReshapeSubArray: sp=" << sub << ", dp=" << static_cast<void const*>(dst);
        return mgArgErr;
    }
    if ((nd > 0 && !dims) || nd < 0 || ns < 0)
        return mgArgErr;
    SubArrayView const view(const_cast<void*>(sub), ns);
    // Clamping comes before counting: (-1, 3) becomes (0, 3), which counts 0 elements but is
    // sized, so its handle stays.
    bool const sized = ClampSizes(nd, dims);
    int32_t const nNew = NArrayElts(nd, dims);
    if (nNew < 0)
        return mFullErr;
    Reshape r;
    int32_t const nSrc = NSubArrayElts(ns, view.Pairs());
    if (MgErr err = MakeReshape(map, idx, *dst, nd, nNew, nSrc, &r))
        return err;
    if (nNew == 0 && !sized)
        return r.Free(dst);
    if (MgErr err = r.Grow(dst, dims))
        return err;
    int32_t left = std::min(nSrc, nNew);
    int32_t kept = 0;
    MgErr err = mgNoErr;
    // kept is both the target index and the number of finished elements. A failed copy leaves it
    // unchanged and stops the walk, so Finish starts at that slot.
    auto copy = [&](uint8_t const* from) {
        uint8_t* const to = Slot(*dst, r.header, r.esz, kept);
        if (r.Holds())
            err = r.elt.CopyData(from, to, nullptr, 0);
        else
            MoveBlock(from, to, static_cast<uint32_t>(r.esz));
        kept += err ? 0 : 1;
        return err == mgNoErr;
    };
    VisitView(view.Data(), view.Pairs(), ns, left, copy);
    return r.Finish(dst, kept, err);
}

MgErr InitArray(DSTM const* map, int32_t idx, void const* value, DSHandle* h, int32_t n, int32_t* dims) {
    if (!h || !value || n < 0 || (n > 0 && !dims))
        return mgArgErr;
    TDR const valueType = DSTMEntryTD(map, idx);
    bool const fromSubString = valueType.IsSubStringOnly();
    TDR const elt = fromSubString ? DataBuiltInTD(kBuiltInString) : valueType;
    bool const sized = ClampSizes(n, dims);
    int32_t const count = NArrayElts(n, dims);
    if (count < 0)
        return mFullErr;
    // The -1 sets a shape such as (0, 3) apart from one whose sizes are all 0.
    if (MgErr err = SetArraySizeFromTDR(elt, n, h, count == 0 && sized ? -1 : count))
        return err;
    if (!*h)
        return mgNoErr;
    MoveBlock(dims, **h, static_cast<uint32_t>(sizeof(int32_t) * n));
    int32_t const esz = elt.DataSizeCore(0);
    int32_t const header = ArrayHeaderSize(elt, n);
    if (!fromSubString && !elt.DataShape1()) {
        // Without elements the block need not have room for even one, so the value must not be
        // written.
        if (count == 0)
            return mgNoErr;
        // One copy, then the filled part doubled until the rest is smaller.
        uint8_t* const base = Slot(*h, header, esz, 0);
        MoveBlock(value, base, static_cast<uint32_t>(esz));
        // For 5 elements the moves carry 1, 2 and 1 of them. No move takes more than is already
        // filled, so source and target do not overlap.
        for (int64_t filled = 1; filled < count;) {
            int64_t const more = std::min<int64_t>(filled, count - filled);
            MoveBlock(base, base + filled * esz, static_cast<uint32_t>(more * esz));
            filled += more;
        }
        return mgNoErr;
    }
    // Each element needs its own copy, since a shared inner handle would be freed more than once.
    for (int32_t i = 0; i < count; ++i) {
        uint8_t* const to = Slot(*h, header, esz, i);
        MgErr const err =
            fromSubString ? CopyDataConvertTDR(valueType, elt, value, to, 0) : elt.CopyData(value, to, nullptr, 0);
        if (err)
            return err;
    }
    return mgNoErr;
}

}  // extern "C"
