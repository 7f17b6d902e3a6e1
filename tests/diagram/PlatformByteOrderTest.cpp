/*
 * Checks which four-character processor codes are taken as little-endian.
 */
#include <gtest/gtest.h>

#include "diagram/PlatformByteOrder.h"
#include "manager/report/FourCharCode.h"

namespace ZB_FILE_LOCAL {

TEST(TargetCPUIsLittleEndian, OnlyTheLittleEndianCodes) {
    for (uint32_t code : {FourCharCode("i386"), FourCharCode("ux86"), FourCharCode("m386"), FourCharCode("PWNT"),
                          FourCharCode("axwn"), FourCharCode("axlx"), FourCharCode("axdu"), FourCharCode("ARM ")})
        EXPECT_TRUE(TargetCPUIsLittleEndian(code)) << code;
    for (uint32_t code : {FourCharCode("POWE"), FourCharCode("POWX"), FourCharCode("sprc"), FourCharCode("ARM_"),
                          FourCharCode("I386"), FourCharCode("HX64"), uint32_t{0}})
        EXPECT_FALSE(TargetCPUIsLittleEndian(code)) << code;
}

}  // namespace ZB_FILE_LOCAL
