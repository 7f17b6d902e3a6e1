// Names in concatenated Pascal-string lists, and the entry points of
// external code this engine does not support.
#include <gtest/gtest.h>

#include "exec/extfunc/ExtFuncLibraries.h"
#include "exec/extfunc/ExtFuncUnsupported.h"
#include "support/PathTestSupport.h"
#include "support/ZoneTest.h"

namespace ZB_FILE_LOCAL {

using ExtFuncLibrariesTest = ZoneTest;

// Searches a Pascal-string list for names, and calls each unsupported entry point with and without
// an error argument.
TEST_F(ExtFuncLibrariesTest, FindNameInCPStrGivesTheFirstEqualMember) {
    CPStrHandle list = reinterpret_cast<CPStrHandle>(DSNewHClr(sizeof(int32_t)));
    // Position 99 lies past the end, so each name is appended and the indexes run from 0 to 3. The
    // second "beta" shows that the search stops at the first match.
    for (char const* name : {"alpha", "beta", "", "beta"})
        ASSERT_EQ(CPStrInsert(list, PName(name), 99), mgNoErr);
    struct {
        char const* name;
        bool found;
        int32_t index;
    } const cases[] = {{"alpha", true, 0}, {"beta", true, 1}, {"", true, 2}, {"Beta", false, -1}, {"gamma", false, -1}};
    for (auto const& c : cases) {
        // 42 is no possible result, so a miss must really store -1.
        int32_t index = 42;
        EXPECT_EQ(FindNameInCPStr(list, PName(c.name), &index), c.found) << c.name;
        EXPECT_EQ(index, c.index) << c.name;
    }
    // A count beyond the handle's data reaches no member past its end.
    (**list).cnt = 1000;
    int32_t index = 0;
    EXPECT_FALSE(FindNameInCPStr(list, PName("zeta"), &index));
    EXPECT_EQ(index, -1);
    // A null list counts as not found, and the index pointer may be null.
    EXPECT_FALSE(FindNameInCPStr(nullptr, PName("alpha"), nullptr));
    DSDisposeHandle(reinterpret_cast<UHandle>(list));
}

TEST_F(ExtFuncLibrariesTest, TheUnsupportedEntryPointsStore53InTheirErrorArgument) {
    using Call = MgErr (*)(MgErr*);
    // Lambdas without captures convert to the plain function pointer, which lets entry points with
    // further arguments share one table; those arguments are passed as null.
    Call const calls[] = {
        ZBCloseLibRefs,
        ZBOpenLibRefs,
        [](MgErr* e) { return ZBLaunchExample(nullptr, e); },
        [](MgErr* e) { return ZBGetSoftwareName(nullptr, e); },
        [](MgErr* e) { return ZBGetExamplesPath(nullptr, e); },
        [](MgErr* e) { return ZBGetExampleDescription(nullptr, nullptr, e); },
        [](MgErr* e) { return ZBGetInstalledDevices(nullptr, e); },
    };
    for (Call call : calls) {
        // Starts at 0, so the code must come from the call.
        MgErr error = 0;
        EXPECT_EQ(call(&error), mgNotSupported);
        EXPECT_EQ(error, mgNotSupported);
        // Without an error argument the code is still returned.
        EXPECT_EQ(call(nullptr), mgNotSupported);
    }
}

}  // namespace ZB_FILE_LOCAL
