#include "exec/dataspace/DCOAccess.h"

#include <cstring>

#include "exec/dataspace/DataSpace.h"
#include "typedesc/container/TDClusterHandles.h"

namespace {

constexpr int32_t kMaxTerminal = 127;

uint8_t* Bytes(DSHeader* ds) {
    return reinterpret_cast<uint8_t*>(ds);
}

}  // namespace

uint8_t DCOByte(DCORecord const* record, int offset) {
    return reinterpret_cast<uint8_t const*>(record)[offset];
}

int32_t DCOWord(DCORecord const* record, int offset) {
    int32_t word = 0;
    std::memcpy(&word, reinterpret_cast<uint8_t const*>(record) + offset, sizeof word);
    return word;
}

void SetDCOByte(DCORecord* record, int offset, uint8_t value) {
    reinterpret_cast<uint8_t*>(record)[offset] = value;
}

int32_t DCOOtherPartner(DCORecord const* record) {
    if (!(record->flags & kConnInPlace))
        return -1;
    int32_t const partner = record->flags & kConnPartnerMask;
    return partner == record->terminal ? -1 : partner;
}

bool DCOOwnPartner(DCORecord const* record) {
    return (record->flags & kConnInPlace) && (record->flags & kConnPartnerMask) == record->terminal;
}

uintptr_t DSCodeAt(DSHeader const* ds, int32_t offset) {
    return ds->codeBase && offset ? ds->codeBase + static_cast<uint32_t>(offset) : 0;
}

void* DSAddress(DSHeader* ds, int64_t offset, int64_t size) {
    if (!ds || offset < 0 || size < 0 || offset > INT32_MAX || size > INT32_MAX)
        return nullptr;
    if (!DSOffsetInRange(DataSpaceOf(ds), static_cast<int32_t>(offset), static_cast<int32_t>(size)))
        return nullptr;
    return Bytes(ds) + offset;
}

int32_t DCOCount(DSHeader* ds) {
    return DSDCOTable(DataSpaceOf(ds)) ? ds->dcoCount : 0;
}

DCORecord* DCOAt(DSHeader* ds, int32_t index) {
    DCORecord* const table = DSDCOTable(DataSpaceOf(ds));
    return table && index >= 0 && index < ds->dcoCount ? table + index : nullptr;
}

int32_t DCOForTerminal(DSHeader* ds, int32_t t) {
    for (int32_t i = 0, n = DCOCount(ds); i < n; ++i)
        if (DCOAt(ds, i)->terminal == t)
            return i;
    return -1;
}

TDR DCOValueType(DSHeader* ds, DCORecord const* record) {
    DataSpace* const space = DataSpaceOf(ds);
    DSTM const* const map = space ? space->TypeMap() : nullptr;
    if (!map || record->dataIndex < 0 || static_cast<uint32_t>(record->dataIndex) >= map->GetNumEntries())
        return TDR();
    return TDRCluster(map->GetEntry(static_cast<uint32_t>(record->dataIndex)).GetTD().GetTDImpPtr()).GetEltTD(1);
}

uint8_t* DCODatum(DSHeader* ds, DCORecord const* record) {
    return static_cast<uint8_t*>(DSAddress(ds, record->dataOffset, kDatumMinSize));
}

void* DCOHome(DSHeader* ds, DCORecord const* record) {
    return DSAddress(ds, int64_t{record->valueOffset} + record->eltOffset, 1);
}

void* DCOSlotHome(DSHeader* ds, DCORecord const* record) {
    return DSAddress(ds, int64_t{record->valueOffset} + 4 * int64_t{record->eltOffset}, 1);
}

void* DCODefault(DSHeader* ds, DCORecord const* record) {
    return DSAddress(ds, record->valueOffset, 1);
}

void** DCOSlot(DSHeader* ds, DCORecord const* record) {
    if (!record->pointerSlot)
        return nullptr;
    return static_cast<void**>(DSAddress(ds, record->pointerSlot, sizeof(void*)));
}

void* DCOSlotValue(DSHeader* ds, DCORecord const* record) {
    void** const slot = DCOSlot(ds, record);
    return slot ? *slot : DCOHome(ds, record);
}

DCOList DSDCOList(DSHeader* ds, int list) {
    DSInfo const* const info = DSInfoPtr(DataSpaceOf(ds));
    if (!info)
        return {};
    int32_t count = 0;
    int32_t offset = 0;
    switch (list) {
    case 1: count = info->list1Count, offset = info->list1Offset; break;
    case 2: count = info->list2Count, offset = info->list2Offset; break;
    case 3: count = info->list3Count, offset = info->list3Offset; break;
    case 4: count = info->list4Count, offset = info->list4Offset; break;
    case 5: count = info->list5Count, offset = info->list5Offset; break;
    case 6: count = info->list6Count, offset = info->list6Offset; break;
    default: return {};
    }
    if (count <= 0)
        return {};
    auto const* const elements = static_cast<int32_t const*>(DSAddress(ds, offset, 4 * int64_t{count}));
    return elements ? DCOList{count, elements} : DCOList{};
}

int32_t DSList4Conditional(DSHeader* ds) {
    DSInfo const* const info = DSInfoPtr(DataSpaceOf(ds));
    if (!info || info->list4Conditional <= 0)
        return 0;
    return info->list4Conditional < info->list4Count ? info->list4Conditional : info->list4Count;
}

uint32_t* TableAEntry(DSHeader* ds, int64_t i) {
    if (!ds || !ds->tableA || i < 0 || i >= ds->tableACount)
        return nullptr;
    return static_cast<uint32_t*>(ds->tableA) + i;
}

ParamTableTerminal* ParamTerminal(DSHeader* ds, int32_t t) {
    if (!ds || !ds->paramTable || t < 0 || t > kMaxTerminal)
        return nullptr;
    int64_t const table = static_cast<int64_t>(reinterpret_cast<uintptr_t>(ds->paramTable) -
                                               reinterpret_cast<uintptr_t>(ds));
    int64_t const at = table + static_cast<int64_t>(ParamTableSize(t));
    return static_cast<ParamTableTerminal*>(DSAddress(ds, at, sizeof(ParamTableTerminal)));
}

uint32_t TerminalSizeFlags(int32_t size) {
    constexpr uint32_t kTooLarge = 0x10000000;
    return size < 0 || static_cast<uint32_t>(size) >= kTooLarge ? kTooLarge : static_cast<uint32_t>(size);
}
