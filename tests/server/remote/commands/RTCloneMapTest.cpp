// The host's clone name maps of a target context: a request without a VI
// is answered 0 with its report, a VI's map merged, and every cut of a map
// refused with an error and no merge.
#include <gtest/gtest.h>

#include "linker/vilife/CloneNameMap.h"
#include "server/remote/RTHostFileTestSupport.h"
#include "server/remote/RTHostLoadFixture.h"
#include "server/remote/commands/RTCommandHandlers.h"

namespace ZB_FILE_LOCAL {

using namespace rtdown;

class RTCloneMapTest : public RTHostLoadTest {
protected:
    std::vector<Sent> Send(Bytes const& tail, uint32_t channel, void* linkObj, VirtualInstrument* vi) {
        Header(kOpUpdateCloneMap, kHost, channel, int32_t(tail.size()));
        RTCommandArgs args = rthost::ArgsOf(m_conn, tail, kOpUpdateCloneMapAck);
        args.linkObj = linkObj;
        args.vi = vi;
        EXPECT_EQ(FinishUpdateCloneMap(m_conn, args), 1);
        return Drain();
    }

    // A map of one call site: the caller "sum.vi" with clone number 1.
    static Bytes Map() {
        Bytes b;
        for (uint32_t w : {0x434C4E4Du, 1u, 1u, 7u, 0u, 1u})
            AppendWord(b, w);
        Bytes const name = NameBytes("sum.vi");
        b.insert(b.end(), name.begin(), name.end());
        return b;
    }
};

TEST_F(RTCloneMapTest, ARequestWithoutALinkObjectIsAnswered0WithItsReport) {
    std::vector<Sent> const sent = Send(Map(), 5, nullptr, nullptr);
    ASSERT_EQ(sent.size(), 1u) << Reports();
    EXPECT_EQ(sent[0].opCode, uint32_t(kOpUpdateCloneMapAck));
    EXPECT_EQ(sent[0].error, 0);
    EXPECT_TRUE(m_reports.contains("No LinkObj on channel 5 for FinishUpdateCloneMap"));
}

TEST_F(RTCloneMapTest, EveryCutOfAMapIsRefusedAndAWholeOneMerged) {
    ZB_SKIP_WITHOUT_CODE();
    VirtualInstrument* const vi = Downloaded("sum.vi");
    ASSERT_NE(vi, nullptr);
    Bytes const map = Map();
    for (size_t n = 4; n < map.size(); ++n) {
        std::vector<Sent> const sent = Send(Bytes(map.begin(), map.begin() + std::ptrdiff_t(n)), 0, vi->GetLinkObj(), vi);
        ASSERT_EQ(sent.size(), 1u) << n;
        EXPECT_NE(sent[0].error, 0) << n << " bytes";
    }
    EXPECT_TRUE(m_reports.contains("Failed to unflatten clone name map for "));
    std::vector<Sent> const sent = Send(map, 0, vi->GetLinkObj(), vi);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].error, 0) << Reports();
}

}  // namespace ZB_FILE_LOCAL
