// Variants to and from data-space data.
#include "data/variant/ZbVariantGDataAPI.h"

#include "data/variant/ZbVariantContentsAPI.h"
#include "typedesc/core/dstm/DSTM.h"

TDR const* DataSpaceEntryType(DSTM const* map, int index) {
    // The negative test precedes the cast, which would turn -1 into 4294967295. With 4 entries the
    // indexes 0 to 3 pass.
    if (!map || index < 0 || static_cast<uint32_t>(index) >= map->GetNumEntries())
        return nullptr;
    // The pointer leads into the map's entry, so it is usable while the map lives unchanged.
    return &map->GetEntry(static_cast<uint32_t>(index)).GetTD();
}

namespace {

MgErr ToVariant(void* data, DSTM const* map, int index, ZbVariant** slot, int32_t swap) {
    // The type is looked up first, so a bad map or index returns before the slot is examined or a
    // variant made.
    TDR const* const type = DataSpaceEntryType(map, index);
    if (!type)
        return mgArgErr;
    return swap ? SwapZbVariantData(data, *type, slot) : SetZbVariantData(data, *type, slot);
}

MgErr FromVariant(ZbVariant const* variant, void* data, DSTM const* map, int index, int32_t swap) {
    // Just the map and index are checked here; a null variant goes on to ReadZbVariantContents,
    // which also receives the swap flag.
    TDR const* const type = DataSpaceEntryType(map, index);
    return type ? ReadZbVariantContents(variant, data, type, swap) : mgArgErr;
}

}  // namespace

extern "C" MgErr ConvertGDataToZbVariantExec(void* data, DSTM const* map, int index, ZbVariant** slot) {
    return ToVariant(data, map, index, slot, 0);
}

extern "C" MgErr SwapGDataWithZbVariant(void* data, DSTM const* map, int index, ZbVariant** slot) {
    return ToVariant(data, map, index, slot, 1);
}

extern "C" MgErr ConvertZbVariantToGDataExec(ZbVariant* variant, void* data, DSTM const* map, int index) {
    return FromVariant(variant, data, map, index, 0);
}

extern "C" MgErr SwapZbVariantWithGData(ZbVariant* variant, void* data, DSTM const* map, int index) {
    return FromVariant(variant, data, map, index, 1);
}

extern "C" MgErr SetEventNodeVariantData(void) {
    return mgNotSupported;
}
