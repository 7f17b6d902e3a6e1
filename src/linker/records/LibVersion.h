// The version of a library, major.minor.fix.build, as libraries hold it and
// as link records save it: four 16-bit words in this order, flattened as the
// built-in library-version cluster.
#pragma once

#include <cstdint>

#include "manager/report/MgErr.h"

class ZBDataReader;
class ZBDataWriter;

// The built-in type whose flattened form the version's is.
inline constexpr int32_t kLibVersionBuiltInTD = 555;

struct LibVersion {
    uint16_t major = 1;
    uint16_t minor = 0;
    uint16_t fix = 0;
    uint16_t build = 0;
    bool operator==(LibVersion const&) const = default;

    // The four words in order, as a datum of the built-in type flattens,
    // without needing the type table; the stream's error.
    MgErr Flatten(ZBDataWriter* writer) const;
    MgErr UnFlatten(ZBDataReader* reader);
    // The bytes Flatten writes: four words at every version.
    static constexpr int32_t FlatSize(ZBDataWriter*) { return 8; }
};
