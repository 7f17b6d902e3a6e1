/*
 * Looks a platform code up in a fixed list; a code not listed counts as not little-endian. Codes
 * match whole, including the trailing space of 'ARM '.
 */
#include "diagram/PlatformByteOrder.h"

#include "manager/report/FourCharCode.h"

namespace {

constexpr uint32_t kLittleEndianPlatforms[] = {
    FourCharCode("i386"), FourCharCode("ux86"), FourCharCode("m386"), FourCharCode("PWNT"),
    FourCharCode("axwn"), FourCharCode("axlx"), FourCharCode("axdu"), FourCharCode("ARM "),
};

}  // namespace

bool TargetCPUIsLittleEndian(uint32_t platformCode) {
    for (uint32_t code : kLittleEndianPlatforms)
        if (code == platformCode)
            return true;
    return false;
}
