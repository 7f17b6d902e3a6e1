// The version words of the binary flattened form, and the choice of one
// from a caller's compatibility flags. Version words compare unsigned: a
// larger word is a newer form.
#pragma once

#include <cstdint>

#include "manager/report/EngineVersion.h"

// The form written when no compatibility flag asks for an older one.
inline constexpr uint32_t gZBVersion = kZBEngineVersion;

// At or below: Booleans are 16-bit words and Boolean arrays are packed.
inline constexpr uint32_t kLastWordBooleanVersion = 0x04502003;
// At or below: a variant is 16 zero bytes.
inline constexpr uint32_t kLastZeroVariantVersion = 0x06002054;
// At or below: a descriptor is one flat descriptor instead of a type list.
inline constexpr uint32_t kLastFlatTDVersion = 0x08002183;

// The version word for the first flag set, in the fixed order of the flag
// table; gZBVersion when none is set. Other bits take no part.
uint32_t FlattenVersionFromFlags(int32_t flags);
