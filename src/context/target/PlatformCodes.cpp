#include "context/target/PlatformCodes.h"

#include "manager/report/FourCharCode.h"

namespace {

struct PlatformRow {
    int32_t cpuKind;
    int32_t osKind;
    uint32_t code;
};

constexpr PlatformRow kPlatforms[] = {
    {3, 3, FourCharCode("i386")},  {3, 15, FourCharCode("i386")}, {3, 8, FourCharCode("ux86")},
    {3, 16, FourCharCode("m386")}, {4, 4, FourCharCode("sprc")},  {4, 5, FourCharCode("sprc")},
    {8, 8, FourCharCode("ARM ")},  {2, 14, FourCharCode("POWE")}, {2, 16, FourCharCode("POWX")},
};

}  // namespace

uint32_t PlatformCodeFromOSAndCPU(int32_t osKind, int32_t cpuKind) {
    for (PlatformRow const& row : kPlatforms)
        if (row.cpuKind == cpuKind && row.osKind == osKind)
            return row.code;
    return 0;
}
