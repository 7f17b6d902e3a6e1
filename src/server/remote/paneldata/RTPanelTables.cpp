/*
 * Looks up what a data space holds about its DCOs, turning stored offsets and indexes into
 * addresses and types. One walker steps through the extra table, whose entries vary in length, and
 * the functions over that table differ only in their visitor. A lookup that fails ends in null, an
 * empty TDR or a nonzero result, which callers must test before using the outputs.
 */
#include "server/remote/paneldata/RTPanelTables.h"

#include "exec/dataspace/DCOAccess.h"
#include "exec/dataspace/DataSpace.h"
#include "manager/report/DebugStream.h"
#include "typedesc/container/TDClusterHandles.h"
#include "typedesc/core/dstm/DSTM.h"

static const char _rcsid_[] = "";

namespace {

constexpr char kSource[] = "server/rtpaneldata";

// An entry of the extra table: int16 DCO index, int16 record count.
struct ExtraEntryHead {
    // Read in place from the data space, so field order and widths are part of the table's format.
    int16_t dco;
    int16_t n;
};

}  // namespace

int32_t FindFPDCOInfo(DSHeader* ds, int32_t dco, int32_t* dataOffset, TDR* type, int32_t* flag) {
    if (!ds || ds->dcoTableOffset < static_cast<int32_t>(sizeof(DSHeader)))
        return 1;
    DCORecord const* const entry = DCOAt(ds, dco);
    if (!entry)
        return 1;
    // The record repeats its index in 16 bits, and a mismatch is taken as corruption before any
    // output is written.
    if (static_cast<int16_t>(entry->reserved0) != dco) {
        DebugStream(kSource, __LINE__, _rcsid_, kDWarn) << "Corrupted FPDCOInfoTable";
        return 1;
    }
    if (dataOffset)
        *dataOffset = entry->dataOffset;
    if (type)
        *type = DSTypeMapEntry(ds, static_cast<uint32_t>(entry->dataIndex));
    // Set but never cleared: the caller has to start the flag at 0.
    if (flag && (entry->copyFlags & kDCOFlagIncrementalChart))
        *flag = 1;
    return 0;
}

namespace {

// Calls visit(dco, records, n) for each entry of the extra table that lies
// inside the data space, until it answers true; that entry's records.
template <class Visit>
ExtraDDORecord* WalkExtraDCOTable(DSHeader* ds, Visit visit) {
    DSInfo const* const info = ds ? DSInfoPtr(DataSpaceOf(ds)) : nullptr;
    int32_t const entries = info ? info->reserved60 : 0;
    int64_t at = info ? info->tableEOffset : 0;
    for (int32_t e = 0; e < entries; ++e) {
        auto const* const head = static_cast<ExtraEntryHead const*>(DSAddress(ds, at, sizeof(ExtraEntryHead)));
        if (!head)
            break;
        // A negative count is taken as 0, so the walk only moves forward, by at least the entry
        // head.
        int32_t const records = head->n > 0 ? head->n : 0;
        int64_t const size = int64_t{records} * int64_t{sizeof(ExtraDDORecord)};
        auto* const first = static_cast<ExtraDDORecord*>(DSAddress(ds, at + int64_t{sizeof(ExtraEntryHead)}, size));
        // Later entries cannot be located once one does not fit, so the walk ends.
        if (!first && records > 0)
            break;
        if (visit(head->dco, first, records))
            return first;
        at += int64_t{sizeof(ExtraEntryHead)} + size;
    }
    return nullptr;
}

}  // namespace

ExtraDDORecord* FindExtraDCOInfo(DSHeader* ds, int32_t dco, int32_t* n) {
    ExtraDDORecord* const found = WalkExtraDCOTable(ds, [&](int16_t id, ExtraDDORecord*, int32_t records) {
        // Overwritten at each entry passed, so the count means something only with a non-null
        // result.
        if (n)
            *n = records;
        return id == dco;
    });
    if (!found)
        DebugStream(kSource, __LINE__, _rcsid_, kDWarn) << "dcoIdx out of bounds";
    return found;
}

std::vector<ExtraDCOEntry> ExtraDCOEntries(DSHeader* ds) {
    std::vector<ExtraDCOEntry> entries;
    WalkExtraDCOTable(ds, [&](int16_t id, ExtraDDORecord*, int32_t records) {
        entries.push_back({id, static_cast<int16_t>(records)});
        return false;
    });
    return entries;
}

bool FindChartRecordOwner(DSHeader* ds, uint32_t offset, int32_t* dco, int32_t* record) {
    bool found = false;
    WalkExtraDCOTable(ds, [&](int16_t id, ExtraDDORecord* first, int32_t records) {
        for (int32_t r = 0; r < records && !found; ++r) {
            if (first[r].recordOffset == offset) {
                *dco = id;
                *record = r;
                found = true;
            }
        }
        return found;
    });
    return found;
}

TDR DCOValueTypeOf(TDR const& dcoType, char const* badText) {
    if (!dcoType.IsClust()) {
        DebugStream(kSource, __LINE__, _rcsid_, kDWarn) << badText;
        return TDR();
    }
    return TDRCluster(dcoType.GetTDImpPtr()).GetEltTD(1);
}

void* DCOValueAt(DSHeader* ds, int32_t dataOffset, TDR const& valueType, int32_t size) {
    int64_t const after = int64_t{dataOffset} + int64_t{sizeof(DCOTransferRecord)};
    // Checked in 64 bits, ahead of the narrowing cast below.
    if (dataOffset <= 0 || after > INT32_MAX)
        return nullptr;
    // The value follows the transfer record at its type's alignment: a record ending at 102 and an
    // 8-byte alignment give 104.
    int32_t const at = valueType.AlignDatumCore(static_cast<int32_t>(after), 0);
    return DSAddress(ds, at, size > 0 ? size : 1);
}

ProtectedStripChartRec* ChartHistoryRecordAt(DSHeader* ds, uint32_t offset) {
    return static_cast<ProtectedStripChartRec*>(DSAddress(ds, offset, sizeof(ProtectedStripChartRec)));
}

TDR DSTypeMapEntry(DSHeader* ds, uint32_t index) {
    DataSpace* const space = DataSpaceOf(ds);
    DSTM const* const map = space ? space->TypeMap() : nullptr;
    // A negative index cast by a caller becomes a huge unsigned one, -1 giving 4294967295, and
    // ends here as an empty type.
    if (!map || index >= map->GetNumEntries())
        return TDR();
    return map->GetEntry(index).GetTD();
}
