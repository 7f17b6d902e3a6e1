// What the flattening of refnum tags needs of the refnum objects and the
// object managers above this layer, which install it. Without them a tag
// names no object and a by-reference-flatten kind flattens nothing.
#pragma once

#include <cstdint>

#include "manager/report/HookCensus.h"

class BinDataWriter;
class DataSpace;
class TDR;
class ZBDataWriter;

struct RefnumFlattenHooks {
    // The length of the name of the refnum object the tag datum designates.
    int32_t (*nameLength)(void const* datum) = nullptr;
    // Writes that name as a long string (empty for no object).
    void (*writeName)(void const* datum, BinDataWriter* writer) = nullptr;
    // Writes (write nonzero) the data behind a by-reference-flatten refnum
    // through the writer, or returns their flattened size.
    int32_t (*flattenRefData)(TDR const& td, uint32_t refnum, int32_t write, DataSpace* dsp, void const* datum,
                              ZBDataWriter* writer) = nullptr;
};

void SetRefnumFlattenHooks(RefnumFlattenHooks const& hooks);
RefnumFlattenHooks const& GetRefnumFlattenHooks();

int32_t RefObjNameLength(void const* datum);
void RefObjWriteName(void const* datum, BinDataWriter* writer);
int32_t GenericMgrFlattenRefData(TDR const& td, uint32_t refnum, int32_t write, DataSpace* dsp, void const* datum,
                                 ZBDataWriter* writer);

// The entries of the installed table that no layer has filled, as "RefnumFlattenHooks.entry".
HookNames EmptyRefnumFlattenHooks();
