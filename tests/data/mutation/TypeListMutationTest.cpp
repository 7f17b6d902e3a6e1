// Offsets in flat type lists turned into element indices, and sub-type codes
// of older lists turned into plain ones.
#include "data/mutation/TypeListMutation.h"

#include <gtest/gtest.h>

#include "data/mutation/TypeMutation.h"
#include "data/support/DataTestSupport.h"
#include "support/CapturedReports.h"

namespace ZB_FILE_LOCAL {

using namespace flat;

TEST(TypeListMutationTest, OffsetsNameTheElementStartingThere) {
    Bytes list = Typedef(Cluster({I32(), String(), I32()}), 0, "t");
    uint32_t const cluster = static_cast<uint32_t>(list.size() - Cluster({I32(), String(), I32()}).size());
    unsigned char* p = list.data();
    auto const n = static_cast<uint32_t>(list.size());
    struct Case {
        int32_t offset;
        MgErr err;
        int32_t index;
    } const cases[] = {
        {static_cast<int32_t>(cluster + 6), mgNoErr, 0},
        {static_cast<int32_t>(cluster + 10), mgNoErr, 1},
        {static_cast<int32_t>(cluster + 18), mgNoErr, 2},
        {static_cast<int32_t>(cluster + 12), mCorruptErr, -1},
        {static_cast<int32_t>(cluster + 2), mCorruptErr, -1},
        {static_cast<int32_t>(cluster + 22), mCorruptErr, -1},
    };
    for (Case const& c : cases) {
        CapturedReports reports;
        int32_t index = -1;
        EXPECT_EQ(MutateTDOffsetToTMI(&p, n, c.offset, &index), c.err) << c.offset;
        EXPECT_EQ(index, c.index) << c.offset;
        if (c.err) {
            EXPECT_TRUE(reports.contains("corruption in MutateTDOffsetToTMI"));
        }
    }
    CapturedReports reports;
    int32_t index = 0;
    EXPECT_EQ(MutateTDOffsetToTMI(nullptr, n, 6, &index), bogusError);
    EXPECT_EQ(MutateTDOffsetToTMI(&p, n, 6, nullptr), bogusError);
    EXPECT_TRUE(reports.contains("Do not pass NULL to MutateTDOffsetToTMI"));
    EXPECT_EQ(MutateTDOffsetToTMI(&p, 10, static_cast<int32_t>(cluster + 6), &index), mCorruptErr);
}

TEST(TypeListMutationTest, OlderListsLoseTheirSubTypeCodes) {
    Bytes const subString = Desc(0x3F, U32(0xFFFFFFFF));
    Bytes list = Cluster({subString, I32()});
    unsigned char* p = list.data();
    MutateSubTypeCodesInList(&p, static_cast<uint32_t>(list.size()));
    EXPECT_EQ(list, Cluster({subString, I32()})) << "current lists keep them";
    PreviousVersionScope const scope(0x06001FFF);
    MutateSubTypeCodesInList(&p, static_cast<uint32_t>(list.size()));
    EXPECT_EQ(list, Cluster({String(), I32()}));
}

}  // namespace ZB_FILE_LOCAL
