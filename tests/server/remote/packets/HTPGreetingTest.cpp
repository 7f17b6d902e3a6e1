// The greeting's reader, the swap flag it gives and the target's answer.
#include "server/remote/packets/HTPGreeting.h"

#include <gtest/gtest.h>

#include <cstring>

#include "server/remote/packets/HTPVerifier.h"
#include "wire/HTPWire.h"

namespace ZB_FILE_LOCAL {

TEST(HTPGreeting, TheAnswerByteForByte) {
    uint8_t answer[76];
    std::memset(answer, 0xEE, sizeof answer);
    BuildHTPGreetingAnswer(answer, 0x08208002, 0x0102, 20);
    wire::Bytes golden(76, 0);
    wire::Bytes const head = {'Z', 'B', 'R', 'T', 0, 0, 0, 3, 0x08, 0x20, 0x80, 0x02, 0, 0, 0, 2, 0, 0, 0x01, 0x02};
    std::copy(head.begin(), head.end(), golden.begin());
    golden[55] = 20;
    golden[59] = 1;
    golden[63] = 14;
    EXPECT_EQ(wire::Bytes(answer, answer + 76), golden);
    std::optional<wire::HTPGreetingAnswer> a = wire::DecodeHTPGreetingAnswer(golden);
    ASSERT_TRUE(a);
    EXPECT_TRUE(a->restZero);
}

struct GreetingCase {
    char const* what;
    uint32_t verifier;
    uint32_t version;
    uint32_t status;
};

TEST(HTPGreeting, VerifierAndVersionChecks) {
    GreetingCase const cases[] = {
        {"good", kHTPVerifier, 3, 0},
        {"wrong verifier", 0x5A425253, 3, 16},
        {"wrong version", kHTPVerifier, 2, 4},
        {"both", 0, 4, 20},
    };
    for (GreetingCase const& c : cases) {
        SCOPED_TRACE(c.what);
        wire::Bytes const g = wire::HTPGreeting(wire::kHTPLittleEndianHost, c.verifier, c.version);
        HTPGreetingInfo info;
        ASSERT_TRUE(ReadHTPGreeting(g.data(), g.size(), &info));
        EXPECT_EQ(info.verifier, c.verifier);
        EXPECT_EQ(info.protocolVersion, c.version);
        EXPECT_EQ(info.cpuKind, 3u);
        EXPECT_EQ(info.osKind, 3u);
        EXPECT_EQ(info.status, c.status);
    }
}

TEST(HTPGreeting, FewerThan76BytesAreNoGreeting) {
    wire::Bytes const g = wire::HTPGreeting(wire::kHTPBigEndianHost);
    HTPGreetingInfo info;
    info.status = 99;
    EXPECT_FALSE(ReadHTPGreeting(g.data(), 75, &info));
    EXPECT_EQ(info.status, 0u);
    EXPECT_FALSE(ReadHTPGreeting(nullptr, 76, &info));
    EXPECT_TRUE(ReadHTPGreeting(g.data(), 76, &info));
}

struct SwapCase {
    wire::HTPHostKind host;
    bool swap;
};

TEST(HTPGreeting, SwapFlagByTheHostsPlatform) {
    SwapCase const cases[] = {
        {{3, 3}, true},   {{3, 15}, true}, {{3, 8}, true},   {{3, 16}, true},  {{8, 8}, true},
        {{2, 14}, false}, {{2, 16}, false}, {{4, 4}, false}, {{0, 0}, false}, {{15, 3}, false},
    };
    for (SwapCase const& c : cases) {
        SCOPED_TRACE(testing::Message() << c.host.cpuKind << "/" << c.host.osKind);
        wire::Bytes const g = wire::HTPGreeting(c.host);
        EXPECT_EQ(HTPSwapFlagFromGreeting(g.data()), c.swap);
    }
}

}  // namespace ZB_FILE_LOCAL
