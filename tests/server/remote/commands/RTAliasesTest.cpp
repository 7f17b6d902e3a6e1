// Machine aliases from the host over loopback: the pairs reach the alias
// provider, a cut or lying tail gives only the pairs wholly inside it, and
// without a provider nothing happens and the read goes on.
#include <gtest/gtest.h>

#include "context/execbehavior/RTOpCodes.h"
#include "server/remote/RTCommandTestSupport.h"
#include "server/remote/RTHostFileTestSupport.h"
#include "server/remote/commands/RTAliases.h"

namespace ZB_FILE_LOCAL {

using namespace rthost;

RTAliasPairs& Added() {
    static RTAliasPairs added;
    return added;
}

MgErr Record(std::string const& name, std::string const& value) {
    Added().emplace_back(name, value);
    return mgNoErr;
}

Bytes Tail(RTAliasPairs const& pairs, uint32_t count, int32_t lengthAdjust = 0) {
    Bytes body;
    for (auto const& [name, value] : pairs) {
        AppendLString(body, name);
        AppendLString(body, value);
    }
    Bytes tail;
    AppendWord(tail, count);
    AppendWord(tail, uint32_t(int32_t(body.size()) + lengthAdjust));
    tail.insert(tail.end(), body.begin(), body.end());
    return tail;
}

Bytes Tail(RTAliasPairs const& pairs) {
    return Tail(pairs, uint32_t(pairs.size()));
}

RTAliasPairs const kPairs = {{"rig", "10.0.0.7"}, {"", ""}, {"bench", "bench.local"}};

class RTAliasesTest : public RTCommandFixture {
protected:
    void SetUp() override {
        RTCommandFixture::SetUp();
        Added().clear();
        gRTAliasHooks.setMachineAlias.store(Record);
        m_config.SetBoolean("RTTarget.AuthRequired", false);
        Connect();
    }
    void TearDown() override {
        gRTAliasHooks.setMachineAlias.store(nullptr);
        RTCommandFixture::TearDown();
    }

    void Send(Bytes const& tail) { EXPECT_TRUE(Exchange(Request(kOpSendAliasInfo), tail).empty()) << "no answer"; }
};

TEST_F(RTAliasesTest, ThePairsReachTheAliasProvider) {
    CapturedReports reports;
    Send(Tail(kPairs));
    EXPECT_EQ(Added(), kPairs);
    EXPECT_TRUE(reports.contains("Adding Alias: rig=10.0.0.7"));
}

TEST_F(RTAliasesTest, CutOrLyingTailsGiveOnlyThePairsWhollyInside) {
    Bytes const good = Tail(kPairs);
    // The first pair ends after 8 + 4 + 3 + 4 + 8 bytes.
    size_t const firstPair = 27;
    for (size_t n = 0; n < good.size(); ++n) {
        Added().clear();
        Send(Bytes(good.begin(), good.begin() + std::ptrdiff_t(n)));
        EXPECT_TRUE(Added().empty()) << n << " bytes: the stated length runs past the tail";
    }
    struct Lie {
        uint32_t count;
        int32_t lengthAdjust;
        size_t pairs;
    };
    for (Lie const lie : {Lie{3, -1, 2}, Lie{4, 0, 3}, Lie{0x7FFFFFFF, 0, 3}, Lie{0xFFFFFFFF, 0, 0}, Lie{1, 0, 1},
                          Lie{3, int32_t(firstPair) - int32_t(good.size()), 1}}) {
        Added().clear();
        Send(Tail(kPairs, lie.count, lie.lengthAdjust));
        EXPECT_EQ(Added().size(), lie.pairs) << "count " << lie.count << ", length " << lie.lengthAdjust;
    }
}

TEST_F(RTAliasesTest, WithoutAProviderNothingIsAdded) {
    gRTAliasHooks.setMachineAlias.store(nullptr);
    Send(Tail(kPairs));
    EXPECT_TRUE(Added().empty());
}

}  // namespace ZB_FILE_LOCAL
