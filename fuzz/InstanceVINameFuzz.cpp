// Parses arbitrary bytes as the name of an instance VI: a name that parses
// gives an owner name that fits in it and a positive number, and the name
// made again from the two, or made unique from the owner with the counter
// set to the number, parses back to them. Every name takes the "rtd_"
// prefix, alone or after itself, once, unless it would pass 255 bytes; its
// "Saved" name without a VI is the prefix alone.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "FuzzSupport.h"
#include "vi/InstanceVINames.h"

namespace {

void Prefixes(unsigned char const* name) {
    for (unsigned char const* prefix : {static_cast<unsigned char const*>(nullptr), name}) {
        unsigned char once[256];
        std::memcpy(once, name, 256);
        MgErr const err = AddRTDPrefix(once, prefix);
        Check(err == mgNoErr || err == 1);
        if (err == mgNoErr) {
            unsigned char twice[256];
            std::memcpy(twice, once, 256);
            Check(AddRTDPrefix(twice, prefix) == mgNoErr && std::memcmp(once, twice, once[0] + 1u) == 0);
        }
    }
    Check(AddRTDPrefix(nullptr, nullptr) == 1000);
    unsigned char saved[256] = {};
    MakeSavedVIName(nullptr, saved, name[0] & 1);
    Check(saved[0] == ((name[0] & 1) ? 8 : 0));
    Check(MakeSavedVIName(nullptr, nullptr, 1) == 0);
    char text[257] = {};
    std::memcpy(text, name + 1, name[0]);
    DecimalTextToInt(text);
    Check(DecimalTextToInt(nullptr) == 0);
}

// Without an output nothing is made; without an owner the name is the blank's.
void NullArguments(int32_t number) {
    MakeInstanceVIName(kTempCallerName, number, nullptr);
    MakeUniqueInstanceName(kTempCallerName, nullptr, nullptr);
    unsigned char made[256] = {};
    MakeInstanceVIName(nullptr, number, made);
    unsigned char owner[256] = {};
    Check(ParseInstanceVIName(made, owner, nullptr) == 1 && std::memcmp(owner, kTempCallerName, 2) == 0);
}

}  // namespace

extern "C" int ZbFuzzTestOneInput(uint8_t const* data, size_t size) {
    EnsureZoneAndQuietReports();
    unsigned char name[256];
    name[0] = static_cast<unsigned char>(size > 255 ? 255 : size);
    std::memcpy(name + 1, data, name[0]);
    unsigned char owner[256] = {};
    int32_t number = 0;
    Prefixes(name);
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

    NullArguments(number);
    SetNextUniqueInstanceID(number);
    unsigned char unique[256] = {};
    MakeUniqueInstanceName(owner, unique, nullptr);
    Check(ParseInstanceVIName(unique, nullptr, &number2) == 1 && number2 == number);
    Check(GetUniqueInstanceID() == (number == INT32_MAX ? 1 : number + 1));
    return 0;
}
