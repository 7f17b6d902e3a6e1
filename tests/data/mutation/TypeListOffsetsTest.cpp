// Offsets of type-map entries in the flat type list, at the 7.0.8 form and
// the current one, and offsets that match no entry.
#include "data/mutation/TypeListOffsets.h"

#include <gtest/gtest.h>

#include "data/mutation/TypeMutation.h"
#include "data/support/DataServicesScope.h"
#include "data/support/DataTestSupport.h"
#include "support/CapturedReports.h"

namespace ZB_FILE_LOCAL {

using namespace flat;

class TypeListOffsetsTest : public testing::Test {
protected:
    TypeListOffsetsTest() {
        InstallTypeMutationServices();
        // Int32 (4), string (8), a void entry of Int32 (4), cluster {Boolean, string} (18): the same at 7.0.8.
        EXPECT_EQ(m_map.AppendEntry(DSTMEntry(TD(I32()), 0)), mgNoErr);
        EXPECT_EQ(m_map.AppendEntry(DSTMEntry(TD(String()), 0)), mgNoErr);
        EXPECT_EQ(m_map.AppendEntry(DSTMEntry(TD(I32()), kDSTMVoidData)), mgNoErr);
        EXPECT_EQ(m_map.AppendEntry(DSTMEntry(TD(Cluster({Bool(), String()})), 0)), mgNoErr);
    }
    DataServicesScope m_services;
    DSTM m_map;
};

TEST_F(TypeListOffsetsTest, FlatSizesAtAVersion) {
    EXPECT_EQ(FlatTDSizeAtVersion(TD(String()), 0x04502004), 4) << "no size word then";
    EXPECT_EQ(FlatTDSizeAtVersion(TD(String()), 0x07008000), 8);
    EXPECT_EQ(FlatTDSizeAtVersion(TD(String()), 0x08208002), 8);
    EXPECT_EQ(FlatTDSizeAtVersion(TD(Cluster({Bool(), String()})), 0x04502004), 14);
    EXPECT_EQ(FlatTDSizeAtVersion(TD(I32()), 0x04502004), 4);
    EXPECT_EQ(FlatTDSizeAtVersion(TDR(), 0x07008000), -1);
}

TEST_F(TypeListOffsetsTest, OffsetsOfEntries) {
    struct Case {
        int32_t index;
        int32_t old;      // at 0x07008000
        int32_t current;  // at the current version
    } const cases[] = {{0, 6, 6}, {1, 10, 10}, {2, 22, 22}, {3, 26, 26}};
    for (Case const& c : cases) {
        EXPECT_EQ(TDOffsetFromTMI(m_map, c.index), c.old) << c.index;
        EXPECT_EQ(TMIFromTDOffset(m_map, c.current), c.index) << c.index;
    }
    EXPECT_EQ(TDOffsetFromTMI(m_map, 4), -1);
    EXPECT_EQ(TDOffsetFromTMI(m_map, -1), -1);
}

TEST_F(TypeListOffsetsTest, OffsetsThatMatchNoEntry) {
    CapturedReports reports;
    EXPECT_EQ(TMIFromTDOffset(m_map, 0), -1);
    EXPECT_EQ(reports.count(), 0u) << "0 gives -1 at once";
    for (int32_t offset : {7, 14, 100, -4}) {
        reports.clear();
        EXPECT_EQ(TMIFromTDOffset(m_map, offset), -1) << offset;
        EXPECT_EQ(reports.last().text, "Invalid tdo") << offset;
        EXPECT_EQ(reports.last().level, kDWarn);
    }
}

}  // namespace ZB_FILE_LOCAL
