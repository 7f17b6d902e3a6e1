// Typedef words and private function flags cleared throughout a tree.
#include "data/mutation/TypedefWords.h"

#include <gtest/gtest.h>

#include "data/core/TDParts.h"
#include "data/support/DataServicesScope.h"
#include "data/support/DataTestSupport.h"
#include "typedesc/container/TDFunctionHandles.h"

namespace ZB_FILE_LOCAL {

using namespace flat;

class TypedefWordsTest : public testing::Test {
protected:
    DataServicesScope m_services;
};

TEST_F(TypedefWordsTest, EveryTypedefWordBecomesZero) {
    struct Case {
        char const* what;
        Bytes in;
        Bytes out;
    } const cases[] = {
        {"a typedef", Typedef(I32(), 7, "t"), Typedef(I32(), 0, "t")},
        {"nested in a cluster in an array", Array({-1}, Cluster({String(), Typedef(Bool(), 0x12345678, "b")})),
         Array({-1}, Cluster({String(), Typedef(Bool(), 0, "b")}))},
        {"a typedef inside a typedef", Typedef(Cluster({Typedef(I32(), 3, "in")}), 9, "out"),
         Typedef(Cluster({Typedef(I32(), 0, "in")}), 0, "out")},
        {"nothing to clear", Cluster({I32(), Typedef(I32(), 0, "z")}), Cluster({I32(), Typedef(I32(), 0, "z")})},
    };
    for (Case const& c : cases) {
        TDR td = TD(c.in);
        TDR const before = td;
        ClearTypedefWords(&td);
        EXPECT_EQ(FlatOf(td), c.out) << c.what;
        EXPECT_EQ(FlatOf(before), c.in) << c.what << ": the original stays";
    }
}

TEST_F(TypedefWordsTest, FunctionsLoseTheirFlagsAndConnectorBits) {
    Bytes const fn = Desc(kFunctionCode,
                          Cat({U16(2), U16(0), U16(0xFFFF), U16(0x1234), I32(), Typedef(I32(), 5, "t")}), 0x07);
    TDR td = TD(Cluster({fn}));
    ASSERT_EQ(TDRFunction(EltAt(td, 0).GetTDImpPtr(), 1).GetHeaderFlags(), 0x700);
    ClearTypedefWords(&td);
    TDRFunction const cleared(EltAt(td, 0).GetTDImpPtr(), 1);
    EXPECT_EQ(cleared.GetHeaderFlags(), 0);
    EXPECT_EQ(cleared.GetThrallEntry(0), 0x9100);
    EXPECT_EQ(cleared.GetThrallEntry(1), 0x1000);
    EXPECT_EQ(EltAt(TDR(cleared), 1).GetTypedefAttribute().GetValue(), 0u);
}

TEST_F(TypedefWordsTest, NullAndEmptyHandlesAreLeftAlone) {
    ClearTypedefWords(nullptr);
    TDR empty;
    ClearTypedefWords(&empty);
    EXPECT_TRUE(empty.IsEmpty());
}

}  // namespace ZB_FILE_LOCAL
