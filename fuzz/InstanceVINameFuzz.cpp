// Parses arbitrary bytes as the name of an instance VI: a name that parses
// gives an owner name that fits in it and a positive number, and the name
// made again from the two parses back to them.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "FuzzSupport.h"
#include "vi/InstanceVINames.h"

extern "C" int ZbFuzzTestOneInput(uint8_t const* data, size_t size) {
    EnsureZoneAndQuietReports();
    unsigned char name[256];
    name[0] = static_cast<unsigned char>(size > 255 ? 255 : size);
    std::memcpy(name + 1, data, name[0]);
    unsigned char owner[256] = {};
    int32_t number = 0;
    if (!ParseInstanceVIName(name, owner, &number))
        return 0;
    Check(number >= 1);
    Check(owner[0] >= 1 && owner[0] <= name[0] - 23);
    Check(std::memcmp(owner + 1, name + 24, owner[0]) == 0);

    unsigned char again[256] = {};
    MakeInstanceVIName(owner, number, again);
    unsigned char owner2[256] = {};
    int32_t number2 = 0;
    Check(ParseInstanceVIName(again, owner2, &number2) == 1);
    Check(number2 == number);
    int32_t const kept = owner[0] > kMaxInstanceOwnerName ? kMaxInstanceOwnerName : owner[0];
    Check(owner2[0] == kept && std::memcmp(owner2 + 1, owner + 1, static_cast<size_t>(kept)) == 0);
    return 0;
}
