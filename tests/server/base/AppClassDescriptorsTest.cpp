// The descriptor data of the Application class against the selector ranges
// of the class table: holes, types, access, and the remote-administration
// flag with its setting.
#include <gtest/gtest.h>

#include <algorithm>

#include "server/base/AppClassDescriptors.h"
#include "server/base/ZBObjRecords.h"

namespace ZB_FILE_LOCAL {

// Checks the static property and method tables that the class table's row 1 points to. Properties
// are indexed directly by selector, since their base is 0, while method selectors start at 2000
// and have the base subtracted first. The last test also switches the remote-administration
// setting, which rewrites flags inside these shared tables.
ZBObjRecord const& AppRow() {
    return gZBObjs[1];
}

TEST(AppClassDescriptorsTest, TheRowCoversTheSelectorRanges) {
    ZBObjRecord const& r = AppRow();
    EXPECT_STREQ(r.name, "Application");
    EXPECT_EQ(r.propBase, 0);
    EXPECT_EQ(r.propCount, 162u);
    EXPECT_EQ(r.methBase, 2000);
    EXPECT_EQ(r.methCount, 195u);
    EXPECT_EQ(r.props, gAppPropInfo.data());
    EXPECT_EQ(r.meths, gAppMethInfo.data());
}

TEST(AppClassDescriptorsTest, HolesAreExactlyTheFive) {
    for (int32_t s = 0; s < kAppPropCount; ++s) {
        bool const hole = s == 64 || s == 76 || s == 97 || s == 123 || s == 149;
        // A negative type index marks a hole. Comparing it with the expected value for each
        // selector catches a missing hole as well as an extra one.
        EXPECT_EQ(gAppPropInfo[s].typeIndex < 0, hole) << s;
        if (!hole) {
            EXPECT_NE(gAppPropInfo[s].flagsLo & kZBDescRunsUnreserved, 0u) << s;
        }
    }
}

TEST(AppClassDescriptorsTest, TypesAndAccessOfSampleProperties) {
    struct Case {
        int32_t sel;
        int32_t type;
        uint32_t access;
    };
    // Each row gives a selector, its type index and its access value.
    const Case cases[] = {{1, 15, 1}, {3, 3, 0}, {26, 25, 1}, {32, 16, 1}, {40, 31, 1},
                          {48, 6, 1}, {88, 103, 1}, {93, 3, 1}, {144, 73, 0}, {150, 3, 1}};
    for (Case const& c : cases) {
        EXPECT_EQ(gAppPropInfo[c.sel].typeIndex, c.type) << c.sel;
        EXPECT_EQ(gAppPropInfo[c.sel].access, c.access) << c.sel;
    }
}

TEST(AppClassDescriptorsTest, MethodParameterTablesStartWithTheReturnValue) {
    // Selector 2112 is element 112 once the base of 2000 is taken off. The assertion on params has
    // to stop the test before the elements are read.
    ZBMethInfo const& get = gAppMethInfo[2112 - kAppMethBase];
    ASSERT_NE(get.params, nullptr);
    EXPECT_EQ(get.paramCount, 3u);
    EXPECT_EQ(get.params[0].typeIndex, 16);
    EXPECT_EQ(get.params[2].typeIndex, 279);
    EXPECT_NE(gAppMethInfo[2038 - kAppMethBase].flagsLo & kZBDescRetainRefs, 0u);
    EXPECT_NE(gAppMethInfo[2148 - kAppMethBase].flagsLo & kZBDescAlwaysPost, 0u);
}

TEST(AppClassDescriptorsTest, RemoteAdministrationFlagFollowsTheSetting) {
    auto const flagged = [](bool prop, int32_t s) {
        uint32_t const f = prop ? gAppPropInfo[s].flagsLo : gAppMethInfo[s - kAppMethBase].flagsLo;
        return (f & kZBDescNotRemote) != 0;
    };
    auto const admin = [](std::span<int32_t const> list, int32_t s) {
        return std::find(list.begin(), list.end(), s) != list.end();
    };
    // Going back to false shows that the flag is set again and not merely cleared once.
    for (bool allowed : {false, true, false}) {
        SetAppRemoteAdminAllowed(allowed);
        // The loops cover the whole ranges, so a flag on a selector outside the administration
        // lists fails too.
        for (int32_t s = 0; s < kAppPropCount; ++s)
            EXPECT_EQ(flagged(true, s), !allowed && admin(AppRemoteAdminProperties(), s)) << s;
        for (int32_t s = kAppMethBase; s < kAppMethBase + kAppMethCount; ++s)
            EXPECT_EQ(flagged(false, s), !allowed && admin(AppRemoteAdminMethods(), s)) << s;
    }
    EXPECT_EQ(AppRemoteAdminProperties().size(), 10u);
    EXPECT_EQ(AppRemoteAdminMethods().size(), 8u);
}

}  // namespace ZB_FILE_LOCAL
