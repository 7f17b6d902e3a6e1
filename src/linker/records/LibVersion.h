// The version of a library, major.minor.fix.build, as libraries hold it and
// as link records save it: four 16-bit words in this order.
#pragma once

#include <cstdint>

struct LibVersion {
    uint16_t major = 1;
    uint16_t minor = 0;
    uint16_t fix = 0;
    uint16_t build = 0;
    bool operator==(LibVersion const&) const = default;
};
