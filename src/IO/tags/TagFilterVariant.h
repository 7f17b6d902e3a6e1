// The filter variant of an I/O name control: its attributes "typeClass",
// "subTypeClass", "device" (strings, interned into the tag string table, at
// most 255 characters taken) and "displayFilter" (unsigned 32-bit), turned
// into the fields of a request.
#pragma once

#include <cstdint>

#include "manager/report/MgErr.h"

class ZbVariant;

struct ControlTagInfo {
    int32_t typeClass = -1;
    uint32_t displayFilter = 0;
    int32_t subTypeClass = -1;
    int32_t device = -1;
};

inline constexpr unsigned char kTagAttrTypeClass[] = "\011typeClass";
inline constexpr unsigned char kTagAttrSubTypeClass[] = "\014subTypeClass";
inline constexpr unsigned char kTagAttrDevice[] = "\006device";
inline constexpr unsigned char kTagAttrDisplayFilter[] = "\015displayFilter";
inline constexpr unsigned char kTagAttrAppVIServer[] = "\013appVIServer";

// The status of reading "device" (a missing one, 90, counts as 0); no or an
// empty variant gives the defaults and 0.
MgErr ConvertTagAttrVarToTagInfo(ZbVariant* variant, ControlTagInfo* out);
