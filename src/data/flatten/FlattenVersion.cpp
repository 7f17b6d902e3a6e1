/*
 * Maps compatibility bits to version words through an ordered table, where an earlier row wins
 * over later ones.
 */
#include "data/flatten/FlattenVersion.h"

namespace {

struct FlagVersion {
    uint32_t flag;
    uint32_t version;
};

// Tested in this order; the first bit set decides.
constexpr FlagVersion kFlagVersions[] = {
    {0x1, 0x04502003},   {0x20, 0x08008005},  {0x800, 0x07108000}, {0x40, 0x06001fff}, {0x4, 0x06002054},
    {0x8, 0x07004033},   {0x100, 0x08002087}, {0x200, 0x08002126}, {0x2, 0x07008000},
};

}  // namespace

// Flags 0x21 match the 0x1 row before 0x20 and give 0x04502003.
uint32_t FlattenVersionFromFlags(int32_t flags) {
    auto const bits = static_cast<uint32_t>(flags);
    for (FlagVersion const& fv : kFlagVersions)
        if (bits & fv.flag)
            return fv.version;
    return gZBVersion;
}
