#include <gtest/gtest.h>

#include "context/target/PlatformCodes.h"
#include "manager/report/FourCharCode.h"

namespace ZB_FILE_LOCAL {

struct PlatformCase {
    int32_t osKind;
    int32_t cpuKind;
    uint32_t code;
};

TEST(PlatformCodeFromOSAndCPU, NamesEveryKnownPairAndNothingElse) {
    PlatformCase const cases[] = {
        {3, 3, FourCharCode("i386")},  {15, 3, FourCharCode("i386")}, {8, 3, FourCharCode("ux86")},
        {16, 3, FourCharCode("m386")}, {4, 4, FourCharCode("sprc")},  {5, 4, FourCharCode("sprc")},
        {8, 8, FourCharCode("ARM ")},  {14, 2, FourCharCode("POWE")}, {16, 2, FourCharCode("POWX")},
        // Kinds swapped, unknown pairs and zeros.
        {3, 8, 0}, {2, 14, 0}, {14, 3, 0}, {4, 2, 0}, {0, 3, 0}, {3, 0, 0}, {0, 0, 0}, {-1, 3, 0},
    };
    for (PlatformCase const& c : cases)
        EXPECT_EQ(PlatformCodeFromOSAndCPU(c.osKind, c.cpuKind), c.code) << c.osKind << "/" << c.cpuKind;
}

}  // namespace ZB_FILE_LOCAL
