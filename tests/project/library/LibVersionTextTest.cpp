// The text form of a library version: four numbers, each cut to 16 bits; a
// text that gives fewer leaves the version whole and is refused.

#include <gtest/gtest.h>

#include <string>

#include "project/library/LibVersionText.h"
#include "support/LStrTestSupport.h"
#include "support/ProcessZone.h"

namespace ZB_FILE_LOCAL {

TEST(LibVersionTextTest, FourNumbersOrTheVersionAsItWas) {
    ASSERT_EQ(EnsureProcessZone(), mgNoErr);
    struct Case {
        std::string text;
        MgErr err;
        LibVersion version;
    } const cases[] = {
        {"2.1.0.7", mgNoErr, {2, 1, 0, 7}},
        {"70000.1.2.3", mgNoErr, {4464, 1, 2, 3}},
        {"5.6", 74, {9, 9, 9, 9}},
        {"", 74, {9, 9, 9, 9}},
        {"a.b.c.d", 74, {9, 9, 9, 9}},
        // Only the first 255 bytes are read.
        {std::string(255, ' ') + "1.2.3.4", 74, {9, 9, 9, 9}},
        {std::string(240, ' ') + "1.2.3.4", mgNoErr, {1, 2, 3, 4}},
    };
    for (Case const& c : cases) {
        LStrHolder const h = HeldLStr(c.text);
        LibVersion v{9, 9, 9, 9};
        EXPECT_EQ(ParseLibVersionText(h.get(), &v), c.err) << c.text;
        EXPECT_EQ(v, c.version) << c.text;
    }
    LibVersion v{9, 9, 9, 9};
    EXPECT_EQ(ParseLibVersionText(nullptr, &v), 74);
    EXPECT_EQ(v, (LibVersion{9, 9, 9, 9}));
}

}  // namespace ZB_FILE_LOCAL
