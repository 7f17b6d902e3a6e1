#include "exec/dataspace/DataSpace.h"

#include <new>

#include "context/app/ZBContext.h"
#include "data/core/FlatSize.h"
#include "exec/dataspace/SingleStepQueue.h"
#include "exec/sched/ElementCleanup.h"
#include "exec/sched/ExecAtomics.h"
#include "exec/sched/ExecQueue.h"
#include "exec/sched/ExecSystemTables.h"
#include "exec/sched/ExecVIServices.h"

namespace {

constexpr int32_t kGrowthRoom = 2048;
// Map flags.
constexpr uint32_t kMapNoShrink = 0x1000;
constexpr uint32_t kMapShrinkFlagged = 0x0080;
// Entry flags.
constexpr uint32_t kEntryShrinkable = 0x0080;
// The context option that stops all patching of its data spaces.
constexpr uint32_t kContextNoPatching = 0x100;

// The entry's datum within the block, or null when it does not fit.
uint8_t* Datum(DataSpace const* ds, DSTMEntry const& e, int32_t* size) {
    int64_t const n = e.GetTD().DataSizeCore(0);
    int64_t const end = int64_t{e.GetDataOffset()} + n;
    if (n < 0 || end > ds->Size())
        return nullptr;
    *size = static_cast<int32_t>(n);
    return ds->Data() + e.GetDataOffset();
}

// Calls visit(entry, datum, size) for each non-void entry that pick accepts,
// in map order, while visit answers true; stops at a datum outside the block.
// False when it stopped there.
template <class Pick, class Visit>
bool ForEachDatum(DataSpace const* ds, DSTM const* map, Pick pick, Visit visit) {
    for (uint32_t i = 0; i < map->GetNumEntries(); ++i) {
        DSTMEntry const& e = map->GetEntry(i);
        if (e.IsVoidData() || !pick(e))
            continue;
        int32_t size = 0;
        uint8_t* const datum = Datum(ds, e, &size);
        if (!datum)
            return false;
        if (!visit(e, datum, size))
            return true;
    }
    return true;
}

constexpr auto kEveryEntry = [](DSTMEntry const&) { return true; };

// Moves a header word that held an address of the old block into the new.
template <class T>
void Follow(T*& word, uint8_t const* oldStart, int32_t oldSize, uint8_t* newStart) {
    auto* const p = reinterpret_cast<uint8_t*>(word);
    if (p && p >= oldStart && p < oldStart + oldSize)
        word = reinterpret_cast<T*>(newStart + (p - oldStart));
}

int32_t RoundUp(int64_t n, int32_t alignment) {
    int64_t const a = alignment > 0 ? alignment : 1;
    int64_t const r = (n + a - 1) / a * a;
    return r > INT32_MAX ? -1 : static_cast<int32_t>(r);
}

}  // namespace

DataSpace* DataSpace::CreateDefault(MgErr* err, VirtualInstrument* vi, int32_t alignment, int32_t size, DSTM* map) {
    MgErr ignored = mgNoErr;
    MgErr& e = err ? *err : ignored;
    e = mgNoErr;
    if (!map)
        map = ExecVITypeMap(vi);
    if (size < 1)
        size = map ? static_cast<int32_t>(map->GetDataSize()) : 0;
    auto* const ds = new (std::nothrow) DataSpace;
    if (!ds) {
        e = mFullErr;
        return nullptr;
    }
    ds->m_block.Init();
    ds->m_alignment = alignment;
    if ((e = ds->m_block.Allocate(alignment, size)) != mgNoErr) {
        delete ds;
        return nullptr;
    }
    ds->m_header = static_cast<DSHeader*>(ds->m_block.data);
    e = InflateDataSpace(ds, map);
    if (static_cast<size_t>(ds->Size()) >= sizeof(DSHeader)) {
        ds->m_header->typeMap = map;
        ds->m_header->vi = vi;
        ds->m_header->dataSpace = ds;
    } else if (e == mgNoErr) {
        e = mgArgErr;
    }
    if (e != mgNoErr) {
        Free(ds);
        return nullptr;
    }
    return ds;
}

void DataSpace::Free(DataSpace* ds) {
    if (!ds)
        return;
    if (static_cast<size_t>(ds->Size()) >= sizeof(DSHeader)) {
        DeflateDataSpace(ds);
        DisposeElementCleanupTable(ds->m_header);
    }
    DSDisposeSingleStepQueue(ds);
    ds->m_block.Release();
    delete ds;
}

MgErr DataSpace::ResizeBlock(int32_t size) {
    if (Busy())
        return kDataSpaceBusyErr;
    auto* const oldStart = reinterpret_cast<uint8_t*>(m_header);
    int32_t const oldSize = m_block.Size();
    if (MgErr err = m_block.Resize(size))
        return err;
    m_header = static_cast<DSHeader*>(m_block.data);
    auto* const newStart = reinterpret_cast<uint8_t*>(m_header);
    if (newStart == oldStart || static_cast<size_t>(Size()) < sizeof(DSHeader))
        return mgNoErr;
    DSHeader& h = *m_header;
    Follow(h.topElement.ds, oldStart, oldSize, newStart);
    Follow(h.viEntry.element.ds, oldStart, oldSize, newStart);
    Follow(h.clones, oldStart, oldSize, newStart);
    Follow(h.paramTable, oldStart, oldSize, newStart);
    Follow(h.tableA, oldStart, oldSize, newStart);
    Follow(h.tableB, oldStart, oldSize, newStart);
    Follow(h.tableD, oldStart, oldSize, newStart);
    Follow(h.byteTable, oldStart, oldSize, newStart);
    auto* const clones = reinterpret_cast<uint8_t*>(h.clones);
    if (clones && h.cloneCount > 0 && clones >= newStart &&
        int64_t{h.cloneCount} * int64_t{sizeof(QElement)} <= newStart + Size() - clones)
        for (int32_t i = 0; i < h.cloneCount; ++i)
            Follow(h.clones[i].ds, oldStart, oldSize, newStart);
    return mgNoErr;
}

bool DataSpace::Busy() const {
    DSHeader const* const h = m_header;
    if (!h || static_cast<size_t>(Size()) < sizeof(DSHeader))
        return false;
    if (RelaxedLoad(h->viEntry.owner) || ElementIsLinked(&h->topElement) || ElementIsLinked(&h->viEntry.element))
        return true;
    auto const* const clones = reinterpret_cast<uint8_t const*>(h->clones);
    auto const* const data = reinterpret_cast<uint8_t const*>(h);
    if (clones && h->cloneCount > 0 && clones >= data &&
        int64_t{h->cloneCount} * int64_t{sizeof(QElement)} <= data + Size() - clones)
        for (int32_t i = 0; i < h->cloneCount; ++i)
            if (ElementIsLinked(&h->clones[i]))
                return true;
    for (int32_t i = 0, n = ExecContextCount(); i < n; ++i) {
        ExecContext const* const context = ExecContextAt(i);
        QElement const* const current = context ? RelaxedLoad(context->current) : nullptr;
        if (current && current->ds == h)
            return true;
    }
    return false;
}

MgErr InflateDataSpace(DataSpace* ds, DSTM const* map) {
    if (!ds || !map)
        return ds ? mgNoErr : mgArgErr;
    MgErr err = mgNoErr;
    bool const whole = ForEachDatum(ds, map, kEveryEntry, [&](DSTMEntry const& e, uint8_t* datum, int32_t) {
        err = e.GetTD().InflateDefData(datum, 0);
        return err == mgNoErr;
    });
    return whole ? err : mgArgErr;
}

int32_t DeflateDataSpace(DataSpace* ds) {
    DSTM const* const map = ds ? ds->TypeMap() : nullptr;
    if (!map)
        return 0;
    int32_t sum = 0;
    ForEachDatum(ds, map, kEveryEntry, [&](DSTMEntry const& e, uint8_t* datum, int32_t size) {
        sum += e.GetTD().DeflateData(datum, datum + size, 1);
        return true;
    });
    return sum;
}

int32_t ShrinkDataSpace(DataSpace* ds, int32_t mode) {
    DSTM const* const map = ds ? ds->TypeMap() : nullptr;
    if (!map || (map->GetFlags() & kMapNoShrink) || (mode && !(map->GetFlags() & kMapShrinkFlagged)))
        return 0;
    auto const chosen = [mode](DSTMEntry const& e) {
        uint32_t const flags = e.GetFlags();
        return mode ? (flags & kEntryShrinkable) != 0 : flags == 0 || flags == kEntryShrinkable;
    };
    int32_t sum = 0;
    ForEachDatum(ds, map, chosen, [&](DSTMEntry const& e, uint8_t* datum, int32_t size) {
        sum += e.GetTD().ShrinkData(static_cast<uint32_t>(size), datum, datum + size, 0);
        return true;
    });
    return sum;
}

MgErr GrowDataSpace(DataSpace* ds) {
    DSTM const* const map = ds ? ds->TypeMap() : nullptr;
    if (!map)
        return mgArgErr;
    int64_t const needed = map->GetDataSize();
    if (ds->Size() >= needed)
        return mgNoErr;
    int32_t const size = RoundUp(needed + kGrowthRoom, ds->Alignment());
    return size < 0 ? mFullErr : ds->ResizeBlock(size);
}

MgErr ResizeDataSpaceExact(DataSpace* ds) {
    DSTM const* const map = ds ? ds->TypeMap() : nullptr;
    if (!map)
        return mgArgErr;
    return ds->ResizeBlock(static_cast<int32_t>(map->GetDataSize()));
}

MgErr DataSpaceAddEntry(DataSpace* ds, DSTMEntry const& entry, uint32_t* index) {
    DSTM* const map = ds ? ds->TypeMap() : nullptr;
    if (!map)
        return mgArgErr;
    if (ds->Busy())
        return kDataSpaceBusyErr;
    uint32_t added = 0;
    if (MgErr err = map->AppendEntry(entry, &added))
        return err;
    if (index)
        *index = added;
    if (entry.IsVoidData())
        return mgNoErr;
    if (MgErr err = GrowDataSpace(ds))
        return err;
    DSTMEntry const& e = map->GetEntry(added);
    int32_t size = 0;
    uint8_t* const datum = Datum(ds, e, &size);
    return datum ? e.GetTD().InflateDefData(datum, 0) : mgArgErr;
}

void DataSpaceStats(DataSpace* ds, int32_t* handles, int32_t* bytes) {
    int32_t h = 0;
    int32_t b = 0;
    if (DSTM const* const map = ds ? ds->TypeMap() : nullptr) {
        ForEachDatum(ds, map, kEveryEntry, [&](DSTMEntry const& e, uint8_t* datum, int32_t size) {
            ComputeDSStats(datum, size, e.GetTD(), &h, &b);
            return true;
        });
    }
    if (handles)
        *handles = h;
    if (bytes)
        *bytes = b;
}

DSInfo* DSInfoPtr(DataSpace* ds) {
    DSTM const* const map = ds ? ds->TypeMap() : nullptr;
    if (!map || map->GetNumEntries() < 2)
        return nullptr;
    uint32_t const offset = map->GetEntry(1).GetDataOffset();
    if (int64_t{offset} + int64_t{sizeof(DSInfo)} > ds->Size())
        return nullptr;
    return reinterpret_cast<DSInfo*>(ds->Data() + offset);
}

DCORecord* DSDCOTable(DataSpace* ds) {
    if (!ds || static_cast<size_t>(ds->Size()) < sizeof(DSHeader))
        return nullptr;
    DSHeader const& h = *ds->Header();
    if (h.dcoTableOffset <= 0 ||
        int64_t{h.dcoTableOffset} + int64_t{h.dcoCount > 0 ? h.dcoCount : 0} * int64_t{sizeof(DCORecord)} > ds->Size())
        return nullptr;
    return reinterpret_cast<DCORecord*>(ds->Data() + h.dcoTableOffset);
}

int32_t DSPatchingDisabled(DataSpace* ds) {
    if (!ds || static_cast<size_t>(ds->Size()) < sizeof(DSHeader))
        return 0;
    ZBContext const* const context = ExecVIContext(ds->VI());
    if (context && (context->ConceptionFlags() & kContextNoPatching))
        return 1;
    return ds->Header()->patchingDisabled;
}

void DSSetPatchingDisabled(DataSpace* ds, uint8_t value) {
    if (ds && static_cast<size_t>(ds->Size()) >= sizeof(DSHeader))
        ds->Header()->patchingDisabled = value;
}

bool DSOffsetInRange(DataSpace const* ds, int32_t offset, int32_t size) {
    return ds && offset >= kDataSpaceHeaderSize && int64_t{offset} + int64_t{size} <= int64_t{ds->Size()};
}
