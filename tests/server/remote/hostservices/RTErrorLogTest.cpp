// The error log the host fetches, over loopback with a big- and a
// little-endian host: the tail stays big-endian, counts 8 bytes per entry
// more than it writes (zero), and a fetch carries only the entries the
// host has not had; entries beyond one fetch's budget wait for the next.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "context/execbehavior/RTOpCodes.h"
#include "editor/appres/BoundFileReport.h"
#include "manager/config/CfgToken.h"
#include "platform/PlatformRtLog.h"
#include "server/remote/RTCommandTestSupport.h"
#include "server/remote/RTHostFileTestSupport.h"
#include "server/remote/hostservices/RTErrorLog.h"

namespace ZB_FILE_LOCAL {

using namespace rthost;

class RTErrorLogTest : public RTCommandFixture, public testing::WithParamInterface<wire::HTPHostKind> {
protected:
    void SetUp() override {
        RTCommandFixture::SetUp();
        PlatformRtLogClear();
        Connect(GetParam());
        Fetch();
    }

    // The answer's tail as it came over the wire.
    Bytes Fetch() {
        auto const got = Exchange(Request(kOpGetEZBErrors));
        EXPECT_EQ(got.size(), 1u);
        if (got.size() != 1)
            return {};
        EXPECT_EQ(got[0].header.opCode, uint32_t{kOpGetEZBErrorsAck});
        return Bytes(got[0].raw.begin() + 100, got[0].raw.end());
    }
};

TEST_P(RTErrorLogTest, NoNewEntriesGiveACountOfZero) {
    EXPECT_EQ(EZBHasLoggedErrors(), 0u);
    EXPECT_EQ(Fetch(), (Bytes{0, 0, 0, 0}));
}

TEST_P(RTErrorLogTest, TwoEntriesGoBigEndianOnceWithTheirSpareBytes) {
    RTLogEvent(7, 1078, "qltagzb.so");
    RTLogEvent(0, -2223, "");
    EXPECT_EQ(EZBHasLoggedErrors(), 2u);
    Bytes const tail = Fetch();
    ASSERT_EQ(tail.size(), 4u + (44 + 10) + 44);
    // Record words 5 to 8 are the time and writer; then severity, source
    // and code.
    Bytes expected;
    AppendWord(expected, 2);
    expected.insert(expected.end(), tail.begin() + 4, tail.begin() + 20);
    AppendWord(expected, 3);
    AppendWord(expected, kRTLogSource);
    AppendWord(expected, 1078);
    AppendLString(expected, "qltagzb.so");
    AppendLString(expected, "");
    expected.insert(expected.end(), tail.begin() + std::ptrdiff_t(expected.size()),
                    tail.begin() + std::ptrdiff_t(expected.size()) + 16);
    AppendWord(expected, 0);
    AppendWord(expected, kRTLogSource);
    AppendWord(expected, uint32_t(-2223));
    AppendLString(expected, "");
    AppendLString(expected, "");
    expected.resize(tail.size(), 0);
    EXPECT_EQ(tail, expected);
    EXPECT_EQ(EZBHasLoggedErrors(), 0u);
    EXPECT_EQ(Fetch(), (Bytes{0, 0, 0, 0})) << "a repeated fetch carries nothing";
}

TEST_P(RTErrorLogTest, EntriesBeyondOneFetchWaitForTheNext) {
    std::string const text(kRtLogTextLimit, 'x');
    uint32_t const entries = kRTErrorLogTailBudget / (44 + kRtLogTextLimit) + 5;
    for (uint32_t i = 0; i < entries; ++i)
        RTLogEvent(1, int32_t(i), text.c_str());
    uint32_t fetched = 0;
    for (int fetch = 0; fetch < 3 && fetched < entries; ++fetch) {
        Bytes const tail = Fetch();
        ASSERT_GE(tail.size(), 4u);
        uint32_t const n = WordAt(tail, 0);
        ASSERT_GT(n, 0u);
        EXPECT_LE(tail.size(), size_t(kRTErrorLogTailBudget));
        EXPECT_EQ(WordAt(tail, 4 + 24), fetched) << "the first code follows the last fetched";
        fetched += n;
    }
    EXPECT_EQ(fetched, entries);
    EXPECT_EQ(Fetch(), (Bytes{0, 0, 0, 0}));
}

int32_t NoTokenNames(int32_t, PStr) {
    return 1;
}

// Token 243 names the key "token243" while it lasts.
class TokenKeysByNumber {
public:
    TokenKeysByNumber() { SetCfgTokenKeyProc(NoTokenNames); }
    ~TokenKeysByNumber() { SetCfgTokenKeyProc(nullptr); }
    TokenKeysByNumber(TokenKeysByNumber const&) = delete;
    TokenKeysByNumber& operator=(TokenKeysByNumber const&) = delete;
};

// The start-up's report of opening the bound application, as installed:
// with the switch of token 243 on, errors 1 and 101 reach the host.
TEST_P(RTErrorLogTest, AFailedOpenOfTheBoundApplicationIsFetchedWhileTheSwitchIsOn) {
    struct Case {
        MgErr error;
        bool on;
        std::vector<uint32_t> codes;
    } const cases[] = {
        {1, true, {kRTBoundAppUnreadableCode}}, {101, true, {kRTBoundAppBadTrailerCode}},
        {0, true, {}},  {42, true, {}}, {2, true, {}},
        {1, false, {}}, {101, false, {}},
    };
    TokenKeysByNumber const keys;
    BoundAppOpenReport const report = gBoundAppOpenReport.load();
    ASSERT_NE(report, nullptr) << "installed with the remote services";
    for (Case const& c : cases) {
        SCOPED_TRACE(testing::Message() << "error " << c.error << (c.on ? " on" : " off"));
        m_config.SetBoolean("token243", c.on);
        report(c.error);
        Bytes const tail = Fetch();
        ASSERT_GE(tail.size(), 4u);
        ASSERT_EQ(WordAt(tail, 0), c.codes.size());
        // An entry without texts writes 36 bytes; its code is at 24.
        for (size_t i = 0; i < c.codes.size(); ++i)
            EXPECT_EQ(WordAt(tail, 4 + 36 * i + 24), c.codes[i]);
    }
}

INSTANTIATE_TEST_SUITE_P(HostByteOrders, RTErrorLogTest, RTTestHostOrders(), RTTestHostOrderName);

TEST(RTUnloadingHandleLogTest, TheEntryCarriesTheHandleInHexadecimal) {
    uint32_t position = 0;
    RtLogList* const before = RtLog_listCopy(&position);
    RtLog_listDelete(before);
    LogUnloadingHandle(reinterpret_cast<void const*>(uintptr_t{0x1a2b}));
    RtLogList* const list = RtLog_listCopy(&position);
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(RtLog_listMessageCount(list), 1u);
    RtLogMessage m{};
    ASSERT_EQ(RtLog_listMessage(list, 0, &m), 0);
    EXPECT_EQ(m.words[2], uint32_t(kRTUnloadingHandleCode));
    EXPECT_EQ(m.words[3], 2u);
    EXPECT_EQ(m.words[4], uint32_t(kRTLogSource));
    uint32_t length = 0;
    char const* const text = RtLog_listMessageInfo(list, 0, &length);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(std::string(text, length), "Unloading Handle=1a2b");
    RtLog_listDelete(list);
}

}  // namespace ZB_FILE_LOCAL
