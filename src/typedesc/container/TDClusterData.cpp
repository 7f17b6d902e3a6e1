// The operations on cluster data. Each walks the elements in order and hands
// every element its part of the datum; the walks work on absolute addresses,
// each element placed at its own alignment after the previous one.
#include <algorithm>
#include <cstdint>

#include "manager/format/BinDataReader.h"
#include "manager/memory/InputBuf.h"
#include "manager/memory/MemoryManager.h"
#include "manager/report/DebugStream.h"
#include "typedesc/container/TDCluster.h"
#include "typedesc/container/TDArray.h"
#include "typedesc/container/TDArrayData.h"
#include "typedesc/core/descriptor/TDDataOps.h"
#include "typedesc/core/descriptor/TDTraverse.h"
#include "typedesc/core/descriptor/TDUtility.h"
#include "typedesc/core/descriptor/TypeManagerObjects.h"

static const char _rcsid_[] = "";

namespace {

constexpr char kModule[] = "typedesc/TDClusterData";
constexpr int32_t kOldBooleanCopy = 0x1;
constexpr int32_t kLeaveArrays = 0x2;
// Every alignment rounding (a multiple of at most 8) repeats with this
// period, the least common multiple of 1 to 8, so rounding an address's
// remainder rounds the address.
constexpr uintptr_t kAlignPeriod = 840;

// A one-dimensional array of variable size, into which a cluster converts.
TDArrayImp const* VariableVector(TDImp const* td) {
    auto const* const array = dynamic_cast<TDArrayImp const*>(td);
    return array && array->GetNumDims() == 1 && array->GetDimSize(0) == -1 ? array : nullptr;
}

uintptr_t Address(void const* p) { return reinterpret_cast<uintptr_t>(p); }

void* Pointer(uintptr_t a) { return reinterpret_cast<void*>(a); }

// The address rounded up to the alignment of the datum of td.
uintptr_t AlignAddress(TDImp const* td, uintptr_t a) {
    auto const rest = static_cast<int32_t>(a % kAlignPeriod);
    return a - static_cast<uintptr_t>(rest) + static_cast<uintptr_t>(td->AlignDatumCore(rest, 0));
}

uintptr_t SizeOf(TDImp const* td) { return static_cast<uintptr_t>(td->DataSizeCore(0)); }

// Usable data: a layout and no missing element.
bool HasLayout(TDClusterImp const& c) {
    auto const& elts = c.GetElts();
    return c.DataSizeCore(0) >= 0 && std::all_of(elts.begin(), elts.end(), [](TDImpPtr const& e) { return !!e; });
}

// Walks one datum at a: step(i, position of element i) for each element in
// turn; the first non-zero result ends the walk and is returned.
template <class Step>
MgErr WalkDatum(TDClusterImp const& c, uintptr_t a, Step step) {
    uint32_t i = 0;
    for (TDImpPtr const& elt : c.GetElts()) {
        uintptr_t const at = AlignAddress(elt.get(), a);
        if (MgErr const err = step(i++, at))
            return err;
        a = at + SizeOf(elt.get());
    }
    return mgNoErr;
}

// Walks two data, the source with src's elements and the destination with
// dst's: step(i, source position, destination position).
template <class Step>
MgErr WalkTwo(TDImp const& src, uintptr_t s, TDImp const& dst, uintptr_t d, Step step) {
    for (uint32_t i = 0, n = static_cast<uint32_t>(src.GetNumElts()); i < n; ++i) {
        TDImp const* const se = src.GetEltTDImpAt(i);
        TDImp const* const de = dst.GetEltTDImpAt(i);
        uintptr_t const sAt = AlignAddress(se, s);
        uintptr_t const dAt = AlignAddress(de, d);
        if (MgErr const err = step(i, sAt, dAt))
            return err;
        s = sAt + SizeOf(se);
        d = dAt + SizeOf(de);
    }
    return mgNoErr;
}

// The total of op over the elements whose parts begin before end, each
// bounded by end.
int32_t SumOverRange(TDClusterImp const& c, void* start, void* end, int32_t flag,
                     int32_t (TDImp::*op)(void*, void*, int32_t) const) {
    if (!start || Address(start) >= Address(end) || !HasLayout(c))
        return 0;
    uintptr_t const last = Address(end);
    int32_t total = 0;
    WalkDatum(c, Address(start), [&](uint32_t i, uintptr_t at) -> MgErr {
        if (at >= last)
            return mgArgErr;  // nothing further lies in the range
        TDImp const* const elt = c.GetElts()[i].get();
        total += (elt->*op)(Pointer(at), Pointer(std::min(at + SizeOf(elt), last)), flag);
        return mgNoErr;
    });
    return total;
}

MgErr ReportDifferentCounts(int32_t dst, int32_t src) {
    DebugStream(kModule, __LINE__, _rcsid_, kDWarn)
        << "CopyDataConvert elts=" << static_cast<uint32_t>(dst) << ", eltsSrc=" << static_cast<uint32_t>(src);
    return mgArgErr;
}

MgErr ReportNotACluster() {
    DebugStream(kModule, __LINE__, _rcsid_, kDWarn) << "CopyDataConvert:  destination is not a cluster!";
    return mgArgErr;
}

}  // namespace

MgErr TDClusterImp::InflateDefData(void* data, int32_t alreadyCleared) const {
    if (!HasLayout(*this))
        return mgArgErr;
    if (!alreadyCleared)
        ClearMem(data, static_cast<uint32_t>(DataSizeCore(0)));
    // Numbers default to zero bytes, which the block has now.
    if (IsNumericClust())
        return mgNoErr;
    return WalkDatum(*this, Address(data), [&](uint32_t i, uintptr_t at) -> MgErr {
        return m_elts[i]->InflateDefData(Pointer(at), alreadyCleared);
    });
}

int32_t TDClusterImp::DeflateData(void* start, void* end, int32_t dispose) const {
    // Numbers hold nothing to release.
    if (IsNumericClust())
        return 0;
    return SumOverRange(*this, start, end, dispose, &TDImp::DeflateData);
}

int32_t TDClusterImp::ShrinkData(void* start, void* end, int32_t keep) const {
    return SumOverRange(*this, start, end, keep, &TDImp::ShrinkData);
}

int32_t TDClusterImp::ReadData(BinDataReader* reader, void* data, int32_t count, int32_t* err) const {
    if (!reader || !reader->GetBuffer())
        return 0;
    int32_t ownErr = 0;
    int32_t* const word = err ? err : &ownErr;
    if (!HasLayout(*this)) {
        *word = mgArgErr;
        return 0;
    }
    // No element, nothing flattened, however many data.
    if (m_elts.empty())
        return 0;
    uint32_t const before = reader->GetBuffer()->GetBytesRead();
    if (m_elts.size() == 1 && m_elts[0]->DataSizeCore(0) == DataSizeCore(0)) {
        m_elts[0]->ReadData(reader, data, count, word);
    } else {
        uintptr_t a = Address(data);
        for (int32_t k = 0; k < count && !*word; ++k) {
            for (TDImpPtr const& elt : m_elts) {
                if (*word)
                    break;
                if (a)
                    a = AlignAddress(elt.get(), a);
                elt->ReadData(reader, Pointer(a), 1, word);
                if (a)
                    a += SizeOf(elt.get());
            }
            if (a)
                a = AlignAddress(this, a);
        }
    }
    return static_cast<int32_t>(reader->GetBuffer()->GetBytesRead() - before);
}

MgErr TDClusterImp::CopyData(void const* src, void* dst, int32_t options, ZBContext* context) const {
    if (!HasLayout(*this))
        return mgArgErr;
    TDImpPtr layout;
    TDClusterImp const* dstLayout = this;
    if (options & kOldBooleanCopy) {
        // The destination is laid out as this cluster with its Booleans in
        // the old 16-bit form.
        layout = CloneTD(this);
        if (layout)
            ConvertBooleanTDs(layout, layout->Traverse(TDContainsBooleanTD, nullptr, TDShouldRecurse_Always));
        dstLayout = dynamic_cast<TDClusterImp const*>(layout.get());
        if (!dstLayout || !HasLayout(*dstLayout))
            return mFullErr;
    } else if (!DataShape(1)) {
        MoveBlock(src, dst, static_cast<uint32_t>(DataSizeCore(0)));
        return mgNoErr;
    }
    return WalkTwo(*this, Address(src), *dstLayout, Address(dst), [&](uint32_t i, uintptr_t s, uintptr_t d) -> MgErr {
        return m_elts[i]->CopyData(Pointer(s), Pointer(d), options, context);
    });
}

MgErr TDClusterImp::CopyDataConvertCore(TDImp const* dst, void const* src, void* dstData, int32_t options) const {
    if (!HasLayout(*this))
        return mgArgErr;
    if (VariableVector(dst)) {
        // The elements go one after another into the array's block, behind
        // its one dimension size.
        auto* const handleVar = static_cast<DSHandle*>(dstData);
        int32_t const n = GetNumElts();
        if (MgErr const err = SetArraySizeFromTDPtr(dst, 1, handleVar, n))
            return err;
        DSHandle const h = *handleVar;
        if (h)
            *reinterpret_cast<int32_t*>(*h) = n;
        TDImp const* const elt = dst->GetEltTDImp();
        if (n == 0)
            return mgNoErr;
        if (!elt || !h)
            return mgArgErr;
        auto* const block = *h;
        uintptr_t const first = Address(block) + static_cast<uintptr_t>(elt->AlignDatumCore(sizeof(int32_t), 0));
        return WalkDatum(*this, Address(src), [&](uint32_t i, uintptr_t at) -> MgErr {
            return CopyDataConvertImp(m_elts[i].get(), elt, Pointer(at), Pointer(first + i * SizeOf(elt)), options);
        });
    }
    auto const* const cluster = dynamic_cast<TDClusterImp const*>(dst);
    if (!cluster)
        return ReportNotACluster();
    if (cluster->GetNumElts() != GetNumElts())
        return ReportDifferentCounts(cluster->GetNumElts(), GetNumElts());
    if (!HasLayout(*cluster))
        return mgArgErr;
    return WalkTwo(*this, Address(src), *cluster, Address(dstData), [&](uint32_t i, uintptr_t s, uintptr_t d) -> MgErr {
        TDImp const* const from = m_elts[i].get();
        if ((options & kLeaveArrays) && from->IsArray())
            return mgNoErr;
        return CopyDataConvertImp(from, cluster->GetEltTDImpAt(i), Pointer(s), Pointer(d), options & ~kLeaveArrays);
    });
}

MgErr TDClusterImp::ResetToDefaultData(void* data) const {
    if (!HasLayout(*this))
        return mgArgErr;
    return WalkDatum(*this, Address(data),
                     [&](uint32_t i, uintptr_t at) -> MgErr { return m_elts[i]->ResetToDefaultData(Pointer(at)); });
}
