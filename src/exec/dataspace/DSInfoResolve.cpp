#include "exec/dataspace/DSInfoResolve.h"

#include <algorithm>

#include "exec/dataspace/CallParamTable.h"
#include "exec/dataspace/CopyRoutines.h"
#include "exec/dataspace/DCOAccess.h"
#include "exec/dataspace/DataSpace.h"
#include "exec/sched/ExecVIServices.h"
#include "exec/sched/VICodeVIServices.h"
#include "typedesc/container/TDClusterHandles.h"

namespace {

// VI types whose parameter table must match the connector pane.
constexpr int16_t kMatchingTypes[] = {2, 10, 12, 13, 8};

class Resolver {
public:
    explicit Resolver(DataSpace* ds) : m_ds(ds), m_map(ds->TypeMap()), m_info(DSInfoPtr(ds)) {}

    bool Resolve(ResolvedDSInfo& out) {
        if (!m_map || !m_info)
            return false;
        DSInfo const& i = *m_info;
        return Table(i.tableACount, i.tableAIndex, 4, 4, out.tableA) &&
               Table(i.tableBCount, i.tableBIndex, 4, 4, out.tableB) && TableD(out.tableD) &&
               Table(i.byteTableCount, i.byteTableIndex, 1, 1, out.byteTable) && Dcos(out) && Params(out) &&
               TableE(out) && Lists(out) && CallOffsets(out) &&
               EntryOffset(i.dataIndex176, &out.dataOffset172) &&
               Table(i.cloneCount, i.cloneIndex, sizeof(QElement), alignof(QElement), out.clones);
    }

private:
    // The offset of a non-void map entry.
    bool EntryOffset(int32_t index, int32_t* offset) const {
        if (index < 0 || static_cast<uint32_t>(index) >= m_map->GetNumEntries())
            return false;
        *offset = static_cast<int32_t>(m_map->GetEntry(static_cast<uint32_t>(index)).GetDataOffset());
        return true;
    }

    int64_t EntrySize(int32_t index) const {
        return m_map->GetEntry(static_cast<uint32_t>(index)).GetTD().DataSizeCore(0);
    }

    bool Fits(int64_t offset, int64_t size, size_t align = 1) const {
        if (offset < 0 || size < 0 || offset > INT32_MAX || size > INT32_MAX)
            return false;
        if ((reinterpret_cast<uintptr_t>(m_ds->Header()) + static_cast<uintptr_t>(offset)) % align)
            return false;
        return DSOffsetInRange(m_ds, static_cast<int32_t>(offset), static_cast<int32_t>(size));
    }

    bool Table(int32_t count, int32_t index, int64_t eltSize, size_t align, ResolvedTable& out) const {
        if (count < 0)
            return false;
        out.count = count;
        return !count || (EntryOffset(index, &out.offset) && Fits(out.offset, eltSize * count, align));
    }

    bool TableD(ResolvedTable& out) const {
        DSInfo const& i = *m_info;
        if (i.tableDCount < 0)
            return false;
        out.count = i.tableDCount;
        if (!i.tableDOffset)
            return true;
        return EntryOffset(i.tableDIndex, &out.offset) && Fits(out.offset, int64_t{sizeof(ProbePointEntry)} * i.tableDCount, alignof(ProbePointEntry));
    }

    bool Dcos(ResolvedDSInfo& out) const {
        DSInfo const& i = *m_info;
        if (i.dcoCount < 0)
            return false;
        out.dcos.count = i.dcoCount;
        if (i.dcoIndex < 0 || !i.dcoCount)
            return true;
        if (!EntryOffset(i.dcoIndex, &out.dcos.offset) ||
            !Fits(out.dcos.offset, int64_t{i.dcoCount} * int64_t{sizeof(DCORecord)}, alignof(DCORecord)))
            return false;
        auto const* const records = reinterpret_cast<DCORecord const*>(m_ds->Data() + out.dcos.offset);
        out.datumOffsets.resize(static_cast<size_t>(i.dcoCount));
        for (int32_t k = 0; k < i.dcoCount; ++k)
            if (!Dco(records[k], &out.datumOffsets[static_cast<size_t>(k)]))
                return false;
        return true;
    }

    bool Dco(DCORecord const& r, int32_t* datum) const {
        if (r.copyRoutine >= kDCOCopyRoutineCount || !EntryOffset(r.dataIndex, datum) ||
            !Fits(*datum, std::max<int64_t>(EntrySize(r.dataIndex), kDatumMinSize)))
            return false;
        TDR const cluster = m_map->GetEntry(static_cast<uint32_t>(r.dataIndex)).GetTD();
        int64_t const valueSize = TDRCluster(cluster.GetTDImpPtr()).GetEltTD(1).DataSizeCore(0);
        return Fits(r.valueOffset, valueSize) && Fits(int64_t{r.valueOffset} + r.eltOffset, 1) &&
               Fits(int64_t{r.valueOffset} + 4 * int64_t{r.eltOffset}, 1) &&
               (!r.pointerSlot || Fits(r.pointerSlot, sizeof(void*), alignof(void*)));
    }

    bool Params(ResolvedDSInfo& out) const {
        DSInfo const& i = *m_info;
        if (!i.paramOffset)
            return true;
        auto* const vi = m_ds->VI();
        ConnectorPane const pane(VICodeConPane(vi));
        int32_t const n = pane.Count();
        int16_t const type = ExecVIType(vi);
        if (n != i.paramTerminals && std::find(std::begin(kMatchingTypes), std::end(kMatchingTypes), type) !=
                                         std::end(kMatchingTypes))
            return true;
        int64_t const size = static_cast<int64_t>(ParamTableSize(n));
        if (!EntryOffset(i.paramIndex, &out.paramOffset) || EntrySize(i.paramIndex) < size ||
            !Fits(out.paramOffset, size, alignof(ParamTable)))
            return false;
        out.paramTable = true;
        out.paramTerminals = n;
        out.paramMismatch = n != i.paramTerminals;
        return true;
    }

    bool TableE(ResolvedDSInfo& out) const {
        if (!m_info->tableEOffset)
            return true;
        return EntryOffset(m_info->tableEIndex, &out.tableEOffset) && Fits(out.tableEOffset, 0);
    }

    bool Lists(ResolvedDSInfo& out) const {
        DSInfo const& i = *m_info;
        int32_t const counts[6] = {i.list1Count, i.list2Count, i.list3Count, i.list4Count, i.list5Count, i.list6Count};
        int64_t total = 0;
        for (int32_t c : counts) {
            if (c < 0)
                return false;
            total += c;
        }
        if (!total)
            return true;
        int32_t block = 0;
        if (!EntryOffset(i.listsIndex, &block) || !Fits(block, 4 * total, 4))
            return false;
        int64_t at = block;
        for (int k = 0; k < 6; ++k) {
            out.listOffset[k] = counts[k] ? static_cast<int32_t>(at) : 0;
            at += 4 * int64_t{counts[k]};
        }
        return true;
    }

    bool CallOffsets(ResolvedDSInfo& out) const {
        int32_t const index = m_info->callOffsetIndex;
        if (index < 0)
            return true;
        return EntryOffset(index, &out.callOffset) && Fits(out.callOffset, EntrySize(index));
    }

    DataSpace* m_ds;
    DSTM const* m_map;
    DSInfo const* m_info;
};

}  // namespace

MgErr ResolveDSInfo(DataSpace* ds, ResolvedDSInfo* out) {
    return ds && out && Resolver(ds).Resolve(*out) ? mgNoErr : bogusError;
}
