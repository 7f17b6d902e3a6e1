// The VI information block below and above the version that added its
// scope and library version.

#include <gtest/gtest.h>

#include "SavedRecordBytes.h"
#include "linker/records/VILinkRefInfo.h"

namespace ZB_FILE_LOCAL {

using VILinkRefInfoTest = SavedRecordTest;

TEST_F(VILinkRefInfoTest, ANewBlockHasNoScopeYetAndVersionOne) {
    EXPECT_EQ(VILinkRefInfo(), VILinkRefInfo(2, 1, 0, 0, 0, 0, 0, 0));
}

TEST_F(VILinkRefInfoTest, ScopeAndVersionAreCarriedOnlyAboveTheirVersion) {
    VILinkRefInfo const info(0, 2, 3, 4, 5, 0x41424344, 0x45464748, -7);
    struct Case {
        uint32_t version;
        bool scoped;
    } const cases[] = {{0x08006007, false}, {0x08006008, true}};
    for (Case const& c : cases) {
        Golden g;
        if (c.scoped)
            g.U32(0).U16(2).U16(3).U16(4).U16(5);
        g.Code("ABCD").Code("EFGH").I32(-7);
        HandleOutputBuf out(0);
        ZBDataWriter writer(&out, c.version, 0, kBigEndianizer);
        ASSERT_EQ(info.Flatten(&writer), mgNoErr);
        DSHandle const h = out.GetHandle(false);
        ASSERT_NE(h, nullptr);
        EXPECT_EQ(RecordBytes(*h, *h + DSGetHandleSize(h)), g.Bytes()) << std::hex << c.version;

        MemInputBuf input(g.Bytes().data(), uint32_t(g.Bytes().size()));
        ZBDataReader reader(&input, c.version, nullptr, 0, kBigEndianizer);
        VILinkRefInfo back;
        ASSERT_EQ(back.UnFlatten(&reader), mgNoErr);
        EXPECT_EQ(input.GetBytesRead(), g.Bytes().size());
        EXPECT_EQ(back, c.scoped ? info : VILinkRefInfo(1, 1, 0, 0, 0, 0x41424344, 0x45464748, -7));
    }
}

}  // namespace ZB_FILE_LOCAL
