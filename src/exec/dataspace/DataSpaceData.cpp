#include "exec/dataspace/DataSpaceData.h"

#include <cstring>

#include "data/flatten/FlattenEntryPoints.h"
#include "data/flatten/FlattenVersion.h"
#include "data/flatten/ZBDataReader.h"
#include "exec/sched/ExecVIServices.h"
#include "manager/memory/InputBuf.h"
#include "manager/numeric/ByteOrder.h"
#include "manager/report/DebugStream.h"
#include "typedesc/container/TDBlockHandles.h"
#include "typedesc/container/TDClusterHandles.h"

static const char _rcsid_[] = "";

namespace {

// Entry flags.
constexpr uint32_t kWholeSaved = 0x0001 | 0x2000;
constexpr uint32_t kNotSaved = 0x0800;
constexpr uint32_t kElement2 = 0x0004 | 0x0040;
constexpr uint32_t kElements1To3 = 0x0010;
constexpr uint32_t kElement3 = 0x0020;
constexpr uint32_t kSkipFirstElement = 0x0200;
constexpr uint32_t kEventNode = 0x0100;

constexpr int32_t kEventNodeMinSize = 24;

// Entry 0 is the header, whose words are the engine's own: no saved or
// copied data goes into it.
constexpr uint32_t kFirstDatum = 1;

struct Selection {
    int32_t first = 0;
    int32_t count = 0;
};

// The elements of a partially saved cluster entry; none for another entry.
Selection Selected(DSTMEntry const& e) {
    uint32_t const flags = e.GetFlags();
    if (!(flags & (kElement2 | kElements1To3 | kElement3)) || !e.GetTD().IsClust())
        return {};
    Selection s = flags & kElement2 ? Selection{2, 1} : flags & kElements1To3 ? Selection{1, 3} : Selection{3, 1};
    int32_t const n = TDRCluster(e.GetTD().GetTDImpPtr()).GetNumElts();
    if (s.first + s.count > n)
        s.count = n > s.first ? n - s.first : 0;
    return s;
}

// The entry's datum when it lies in the data space; null otherwise.
uint8_t* DatumIn(DataSpace* ds, DSTMEntry const& e) {
    int64_t const size = e.GetTD().DataSizeCore(0);
    if (size < 0 || int64_t{e.GetDataOffset()} + size > ds->Size())
        return nullptr;
    return ds->Data() + e.GetDataOffset();
}

// Calls visit(td, datum) for what the entry contributes: the whole datum, or
// each selected element (the first skipped when skipFirst). False when the
// entry takes no part; an error of visit ends the walk.
template <class Visit>
MgErr ForEachSaved(DSTMEntry const& e, uint8_t* datum, bool skipFirst, Visit visit) {
    TDR const& td = e.GetTD();
    if (e.GetFlags() & kWholeSaved)
        return visit(td, datum);
    Selection const s = Selected(e);
    TDRCluster const cluster(td.GetTDImpPtr());
    for (int32_t k = skipFirst ? 1 : 0; k < s.count; ++k) {
        uint32_t const i = static_cast<uint32_t>(s.first + k);
        if (MgErr err = visit(cluster.GetEltTD(i), datum + cluster.GetEltOffset(i, 0)))
            return err;
    }
    return mgNoErr;
}

bool TakesPart(DSTMEntry const& e) {
    if (e.IsVoidData() || (e.GetFlags() & kNotSaved))
        return false;
    return (e.GetFlags() & kWholeSaved) || Selected(e).count > 0;
}

// A copy through a temporary block that the modifier changes first.
MgErr CopyModified(TDR const& td, void const* src, void* dst, ZBContext* context, void (*modify)(TDR const&, void*)) {
    int32_t const size = td.DataSizeCore(0);
    UPtr const temp = DSNewPtr(static_cast<uint32_t>(size > 0 ? size : 0));
    if (!temp)
        return mFullErr;
    std::memcpy(temp, src, static_cast<size_t>(size > 0 ? size : 0));
    modify(td, temp);
    MgErr const err = td.CopyData(temp, dst, context, 0);
    DSDisposePtr(temp);
    return err;
}

}  // namespace

MgErr ReadDataSpaceData(DataSpace* ds, int32_t count, void const* bytes, int32_t flags) {
    DSTM const* const map = ds ? ds->TypeMap() : nullptr;
    if (!map || count < 0 || (count > 0 && !bytes))
        return mgArgErr;
    MemInputBuf input(bytes, static_cast<uint32_t>(count));
    ZBDataReader reader(&input, FlattenVersionFromFlags(flags), ExecVIContext(ds->VI()), 0, kBigEndianizer);
    for (uint32_t i = kFirstDatum; i < map->GetNumEntries(); ++i) {
        DSTMEntry const& e = map->GetEntry(i);
        if (!TakesPart(e))
            continue;
        uint8_t* const datum = DatumIn(ds, e);
        if (!datum)
            return mgArgErr;
        MgErr const err = ForEachSaved(e, datum, (e.GetFlags() & kSkipFirstElement) != 0,
                                       [&reader](TDR const& td, void* at) {
                                           reader.ReadData(td, at, 1);
                                           return reader.GetError();
                                       });
        if (err)
            return err;
    }
    return mgNoErr;
}

int32_t DataSpaceFlatSize(DataSpace* ds) {
    DSTM const* const map = ds ? ds->TypeMap() : nullptr;
    if (!map)
        return 0;
    int64_t total = 0;
    for (uint32_t i = kFirstDatum; i < map->GetNumEntries(); ++i) {
        DSTMEntry const& e = map->GetEntry(i);
        uint8_t* const datum = TakesPart(e) ? DatumIn(ds, e) : nullptr;
        if (!datum)
            continue;
        ForEachSaved(e, datum, (e.GetFlags() & kSkipFirstElement) != 0, [&total](TDR const& td, void* at) {
            total += FlatSizeTDR(td, at, 0);
            return mgNoErr;
        });
    }
    return total > INT32_MAX ? INT32_MAX : static_cast<int32_t>(total);
}

MgErr CopyDataSpaceData(DataSpace* dst, DataSpace* src) {
    DSTM const* const map = dst ? dst->TypeMap() : nullptr;
    if (!map || !src)
        return mgArgErr;
    int64_t callOffsetIndex = -1;
    if (ExecVIType(src->VI()) != kPxCallerVIType)
        if (DSInfo const* const info = DSInfoPtr(src))
            callOffsetIndex = info->callOffsetIndex;
    ZBContext* const context = ExecVIContext(dst->VI());
    for (uint32_t i = kFirstDatum; i < map->GetNumEntries(); ++i) {
        DSTMEntry const& e = map->GetEntry(i);
        if (e.IsVoidData() || !((e.GetFlags() & kWholeSaved) || Selected(e).count > 0))
            continue;
        uint8_t* const to = DatumIn(dst, e);
        uint8_t* const from = DatumIn(src, e);
        if (!to || !from)
            return mgArgErr;
        TDR const& td = e.GetTD();
        MgErr err;
        if (!(e.GetFlags() & kWholeSaved)) {
            ptrdiff_t const shift = from - to;
            err = ForEachSaved(e, to, false, [shift, context](TDR const& elt, void* at) {
                return elt.CopyData(static_cast<uint8_t*>(at) + shift, at, context, 0);
            });
        } else if (td.IsRepeatedBlock() && int64_t{i} == callOffsetIndex) {
            err = CopyModified(td, from, to, context, ModifyCallOffsetEntry);
        } else if (e.GetFlags() & kEventNode) {
            err = CopyModified(td, from, to, context, ModifyEventNodeEntry);
        } else {
            err = td.CopyData(from, to, context, 0);
        }
        if (err)
            return err;
    }
    return mgNoErr;
}

DataSpace* NewDataSpaceFromFlatData(MgErr* err, VirtualInstrument* vi, int32_t alignment, int32_t count,
                                    void const* bytes, int32_t flags) {
    MgErr ignored = mgNoErr;
    MgErr& e = err ? *err : ignored;
    DataSpace* const ds = DataSpace::CreateDefault(&e, vi, alignment, 0, nullptr);
    if (!ds)
        return nullptr;
    if ((e = ReadDataSpaceData(ds, count, bytes, flags)) != mgNoErr) {
        DataSpace::Free(ds);
        return nullptr;
    }
    return ds;
}

DataSpace* CloneDataSpace(MgErr* err, VirtualInstrument* vi, DataSpace* src) {
    MgErr ignored = mgNoErr;
    MgErr& e = err ? *err : ignored;
    if (!src) {
        e = mgArgErr;
        return nullptr;
    }
    DataSpace* const ds = DataSpace::CreateDefault(&e, vi, src->Alignment(), 0, nullptr);
    if (!ds)
        return nullptr;
    if ((e = CopyDataSpaceData(ds, src)) != mgNoErr) {
        DataSpace::Free(ds);
        return nullptr;
    }
    return ds;
}

void ModifyCallOffsetEntry(TDR const& td, void* datum) {
    uint32_t const count = TDRRepeatedBlock(td.GetTDImpPtr(), 1).GetCount();
    int32_t const size = td.DataSizeCore(0);
    if (!datum || count < 2 || size <= 0)
        return;
    size_t const word = static_cast<size_t>(size) / count;
    auto* const p = static_cast<uint8_t*>(datum);
    for (uint32_t pair = 0; pair < count / 2; ++pair)
        std::memset(p + 2 * pair * word, 0, word);
}

void ModifyEventNodeEntry(TDR const& td, void* datum) {
    int32_t const size = td.DataSizeCore(0);
    if (size < kEventNodeMinSize) {
        DebugStream("exec/dshdrhndl", 74, _rcsid_, kDWarn) << "EventStruct DS entry not the right size, " << size;
        return;
    }
    if (datum)
        std::memset(datum, 0, sizeof(uint32_t));
}
