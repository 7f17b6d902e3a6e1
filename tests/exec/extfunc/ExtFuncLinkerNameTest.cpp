// Linker names of external functions: library ':' function ':' letter, the
// letter giving the calling convention and whether the library is wildcarded.
#include <gtest/gtest.h>

#include <string>

#include "exec/extfunc/ExtFuncLinkerName.h"
#include "support/CapturedReports.h"
#include "support/PathTestSupport.h"
#include "support/ZoneTest.h"

namespace ZB_FILE_LOCAL {

using ExtFuncLinkerNameTest = ZoneTest;

// Builds linker names with MakeExtFuncLinkerName and takes them apart again with
// ParseExtFuncLinkerName. One table of cases drives both directions, so each name must survive the
// round trip. Other tests cover the extension of wildcarded libraries, malformed names and the
// length limit, with CapturedReports showing which inputs are reported.
struct NameCase {
    std::string library;
    std::string function;
    bool wildcard;
    int32_t callConv;
    std::string linkerName;
};

// The letter is 'C', plus 1 for calling convention 1, plus 2 for a wildcard: true with 1 gives 'C'
// + 3 = 'F'.
NameCase const kNames[] = {
    {"lib.so", "Add", false, 0, "lib.so:Add:C"},
    {"lib.so", "Add", false, 1, "lib.so:Add:D"},
    {"lib.so", "Add", true, 0, "lib.so:Add:E"},
    {"lib.so", "Add", true, 1, "lib.so:Add:F"},
    {"a", "f", false, 0, "a:f:C"},
    {"", "f", false, 1, ":f:D"},
};

TEST_F(ExtFuncLinkerNameTest, NamesAreBuiltAndSplitOverTheFourLetters) {
    for (NameCase const& c : kNames) {
        PName out("");
        CapturedReports reports;
        ASSERT_EQ(MakeExtFuncLinkerName(out, PName(c.library), PName(c.function), c.wildcard, c.callConv), mgNoErr);
        EXPECT_EQ(FromPStr(out), c.linkerName);
        // The wildcarded rows already end in .so, this host's extension, so they cause no report.
        EXPECT_EQ(reports.count(), 0u) << c.linkerName;

        // Filled beforehand, so the row with an empty library shows that the output is
        // overwritten.
        PName library("x"), function("x");
        int32_t callConv = -1;
        EXPECT_EQ(ParseExtFuncLinkerName(PName(c.linkerName), library, function, &callConv), c.wildcard)
            << c.linkerName;
        EXPECT_EQ(FromPStr(library), c.library) << c.linkerName;
        EXPECT_EQ(FromPStr(function), c.function) << c.linkerName;
        EXPECT_EQ(callConv, c.callConv) << c.linkerName;
        // All three outputs are optional; the wildcard result does not depend on them.
        EXPECT_EQ(ParseExtFuncLinkerName(PName(c.linkerName), nullptr, nullptr, nullptr), c.wildcard);
    }
}

TEST_F(ExtFuncLinkerNameTest, AWildcardedLibraryTakesThisHostsExtension) {
    PName library(""), function("");
    int32_t callConv = -1;
    EXPECT_TRUE(ParseExtFuncLinkerName(PName("drv.dll:Open:F"), library, function, &callConv));
    EXPECT_EQ(FromPStr(library), "drv.so");
    EXPECT_EQ(FromPStr(function), "Open");
    EXPECT_EQ(callConv, 1);
    // A literal * as extension is replaced just like .dll.
    EXPECT_TRUE(ParseExtFuncLinkerName(PName("drv.*:Open:E"), library, nullptr, nullptr));
    EXPECT_EQ(FromPStr(library), "drv.so");
    EXPECT_FALSE(ParseExtFuncLinkerName(PName("drv.dll:Open:C"), library, nullptr, nullptr));
    EXPECT_EQ(FromPStr(library), "drv.dll") << "not wildcarded: kept";
}

TEST_F(ExtFuncLinkerNameTest, AWildcardedLibraryWithoutThisHostsExtensionIsReported) {
    PName out("");
    CapturedReports reports;
    // The foreign extension is only reported: the call succeeds and the name keeps .dll.
    ASSERT_EQ(MakeExtFuncLinkerName(out, PName("drv.dll"), PName("Open"), true, 0), mgNoErr);
    EXPECT_EQ(FromPStr(out), "drv.dll:Open:E");
    ASSERT_EQ(reports.count(), 1u);
    EXPECT_EQ(reports.last().level, kDPrintf);
    EXPECT_EQ(reports.last().text, "wildcarded lib did not have plat extension (drv.dll:Open:E)");
}

TEST_F(ExtFuncLinkerNameTest, AColonWithoutRoomForTheFunctionAndSuffixIsReported) {
    // The colon after the library may stand at index length - 4 at most. "lib.so::C" has 9
    // characters and its first colon at 6, beyond 5; "lib.so" and the empty name have no colon at
    // all.
    for (std::string const name : {"lib.so", "lib.so:C", "lib.so::C", "ab:", "a:b", ":", ""}) {
        PName library("x"), function("x");
        int32_t callConv = -1;
        CapturedReports reports;
        // False also means "not wildcarded", so the report is what tells a malformed name apart.
        // The outputs are emptied and the convention set to 0, whatever they held.
        EXPECT_FALSE(ParseExtFuncLinkerName(PName(name), library, function, &callConv)) << name;
        EXPECT_TRUE(reports.contains("extfunc linker name is incorrect(" + name + ")")) << name;
        EXPECT_EQ(FromPStr(library), "") << name;
        EXPECT_EQ(FromPStr(function), "") << name;
        EXPECT_EQ(callConv, 0) << name;
    }
    // The colon exactly at length - 4: one character of function.
    PName function("");
    CapturedReports reports;
    EXPECT_FALSE(ParseExtFuncLinkerName(PName("ab:f:C"), nullptr, function, nullptr));
    EXPECT_EQ(FromPStr(function), "f");
    EXPECT_EQ(reports.count(), 0u);
}

TEST_F(ExtFuncLinkerNameTest, NamesStayWithin255Characters) {
    std::string const library(200, 'l');
    std::string const fits(52, 'f');  // 200 + 52 + 3 = 255
    PName out("");
    ASSERT_EQ(MakeExtFuncLinkerName(out, PName(library), PName(fits), false, 0), mgNoErr);
    // 255 is the most a Pascal string's length byte can hold.
    EXPECT_EQ(out.bytes[0], 255);
    PName parsedLibrary(""), parsedFunction("");
    EXPECT_FALSE(ParseExtFuncLinkerName(out, parsedLibrary, parsedFunction, nullptr));
    EXPECT_EQ(FromPStr(parsedLibrary), library);
    EXPECT_EQ(FromPStr(parsedFunction), fits);

    // One more character makes 256, which is refused and leaves an empty string.
    EXPECT_EQ(MakeExtFuncLinkerName(out, PName(library), PName(fits + "f"), false, 0), mFullErr);
    EXPECT_EQ(out.bytes[0], 0) << "nothing half-built";
    EXPECT_EQ(MakeExtFuncLinkerName(nullptr, PName(library), PName(fits), false, 0), mgArgErr);
}

}  // namespace ZB_FILE_LOCAL
