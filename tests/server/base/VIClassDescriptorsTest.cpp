// The descriptor data of the VI class: its place in the class table, the
// holes, and which sets and methods run without an editing reservation.
#include <gtest/gtest.h>

#include "server/base/VIClassDescriptors.h"

namespace ZB_FILE_LOCAL {

TEST(VIClassDescriptorsTest, TheRowCoversTheSelectorRanges) {
    ZBObjRecord const& r = gZBObjs[2];
    EXPECT_STREQ(r.name, "VI");
    EXPECT_EQ(r.propBase, 500);
    EXPECT_EQ(r.propCount, 148u);
    EXPECT_EQ(r.methBase, 1000);
    EXPECT_EQ(r.methCount, 106u);
    EXPECT_EQ(r.props, gVIPropInfo.data());
    EXPECT_EQ(r.meths, gVIMethInfo.data());
}

TEST(VIClassDescriptorsTest, HolesAndReservationFlags) {
    auto const prop = [](int32_t s) -> ZBPropInfo const& { return gVIPropInfo[s - kVIPropBase]; };
    for (int32_t s : {519, 591, 602, 607, 609, 624, 636})
        EXPECT_LT(prop(s).typeIndex, 0) << s;
    // Sets that mark the VI modified need an editing reservation.
    for (int32_t s : {505, 508, 515, 520, 522, 532, 549, 553, 627})
        EXPECT_EQ(prop(s).flagsLo & kZBDescRunsUnreserved, 0u) << s;
    // Run-time sets and gets do not.
    for (int32_t s : {500, 509, 547, 597, 600, 643, 647})
        EXPECT_NE(prop(s).flagsLo & kZBDescRunsUnreserved, 0u) << s;
    auto const meth = [](int32_t s) -> ZBMethInfo const& { return gVIMethInfo[s - kVIMethBase]; };
    for (int32_t s : {1003, 1004, 1009, 1010, 1037, 1050, 1052})
        EXPECT_NE(meth(s).flagsLo & kZBDescRunsUnreserved, 0u) << s;
    for (int32_t s : {1002, 1011, 1018, 1023, 1031})
        EXPECT_EQ(meth(s).flagsLo & kZBDescRunsUnreserved, 0u) << s;
    EXPECT_EQ(meth(1003).paramCount, 3u);
    EXPECT_NE(meth(1003).flagsLo & kZBDescAlwaysPost, 0u);
}

}  // namespace ZB_FILE_LOCAL
