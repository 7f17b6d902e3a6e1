// Application properties the vector tests ask for, and the entries of a
// request that sets one, gets one with its type and gets one without.
#pragma once

#include <cstdint>
#include <vector>

#include "wire/VIServerBodies.h"
#include "wire/WireTypes.h"

inline constexpr int32_t kInt32Prop = 3;   // an int32 of the application
inline constexpr int32_t kStringProp = 0;  // a string

inline std::vector<wire::VectorEntry> SetAndGetEntries() {
    std::vector<wire::VectorEntry> entries(3);
    entries[0].selector = kInt32Prop;
    entries[0].type = wire::Int32();
    entries[0].value = wire::Num(-42);
    entries[1].flags = 1;
    entries[1].selector = kStringProp;
    entries[1].type = wire::String();
    entries[2].flags = 1;
    entries[2].selector = kInt32Prop;
    return entries;
}
