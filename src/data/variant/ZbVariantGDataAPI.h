// The exported conversions between a variant and a datum of a VI's data
// space, the datum's type being an entry of the space's type map.
#pragma once

#include "data/variant/ZbVariant.h"

class DSTM;

// The type of entry index of the map; null for a null map or an index
// outside it (nothing reported).
TDR const* DataSpaceEntryType(DSTM const* map, int index);

extern "C" {

// Stores a copy of the datum (swap: exchanges the bytes, the datum receiving
// the former contents or the type's default) into the handle's variant,
// made on demand; the attributes are dropped and an empty result leaves the
// handle null. 1 for a null handle, a null map or an index outside it,
// before the datum is read; 2 when memory runs out.
MgErr ConvertGDataToZbVariantExec(void* data, DSTM const* map, int index, ZbVariant** slot);
MgErr SwapGDataWithZbVariant(void* data, DSTM const* map, int index, ZbVariant** slot);
// Reads the variant (null: empty) into the datum (swap: exchanges the bytes
// with a non-null variant); on failure the datum is reset to its default;
// an empty variant read into a variant-typed datum leaves it null. 1 for a
// null map or an index outside it, before anything is read; 91 when the
// contents do not fit the type.
MgErr ConvertZbVariantToGDataExec(ZbVariant* variant, void* data, DSTM const* map, int index);
MgErr SwapZbVariantWithGData(ZbVariant* variant, void* data, DSTM const* map, int index);

// Event-node data are not held in variants here: 53.
MgErr SetEventNodeVariantData(void);

}  // extern "C"
