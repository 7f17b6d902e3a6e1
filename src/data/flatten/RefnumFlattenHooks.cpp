/*
 * Holds one table of function pointers for the whole program and sends calls through it, with a
 * fixed fallback where an entry is null.
 */
#include "data/flatten/RefnumFlattenHooks.h"

#include "manager/format/BinDataWriter.h"
#include "manager/report/HookCensus.h"

namespace {

RefnumFlattenHooks gHooks;

}  // namespace

// Replaces the whole table, so an entry left null in hooks removes the one installed before.
void SetRefnumFlattenHooks(RefnumFlattenHooks const& hooks) {
    gHooks = hooks;
}

RefnumFlattenHooks const& GetRefnumFlattenHooks() {
    return gHooks;
}

int32_t RefObjNameLength(void const* datum) {
    return gHooks.nameLength ? gHooks.nameLength(datum) : 0;
}

// Without a hook the writer still gets a null string, to pair with the length 0 of
// RefObjNameLength.
void RefObjWriteName(void const* datum, BinDataWriter* writer) {
    if (gHooks.writeName)
        gHooks.writeName(datum, writer);
    else if (writer)
        writer->WriteLStr(nullptr);
}

int32_t GenericMgrFlattenRefData(TDR const& td, uint32_t refnum, int32_t write, DataSpace* dsp, void const* datum,
                                 ZBDataWriter* writer) {
    return gHooks.flattenRefData ? gHooks.flattenRefData(td, refnum, write, dsp, datum, writer) : 0;
}

// Entries are listed by hand, so a new hook needs its own line here to be counted.
HookNames EmptyRefnumFlattenHooks() {
    RefnumFlattenHooks const& table = GetRefnumFlattenHooks();
    HookCensus census("RefnumFlattenHooks");
    ZB_HOOK_ENTRY(census, table, nameLength);
    ZB_HOOK_ENTRY(census, table, writeName);
    ZB_HOOK_ENTRY(census, table, flattenRefData);
    return census.Take();
}
