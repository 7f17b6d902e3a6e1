// Host authentication: which requests need the confirmed target password,
// the two settings and the per-connection confirmation.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>

#include "context/execbehavior/RTOpCodes.h"
#include "context/execbehavior/RTProtocol.h"
#include "server/base/SaltedHash.h"
#include "server/remote/RTConnTestSupport.h"
#include "server/remote/connections/RTConnection.h"
#include "server/remote/connections/RTConnectionIO.h"
#include "server/remote/connections/RTHostAuth.h"
#include "server/remote/connections/RTProtocolPart.h"

namespace ZB_FILE_LOCAL {

class RTHostAuthTest : public RTConnFixture {
protected:
    // A connection of the protocol, its settings read as they are now.
    RTConnection* Connect() {
        // Read again for each connection, so a test must change its configuration before calling
        // Connect; a later change would not reach the protocol part.
        RTReadHostAuthSettings(m_protocol);
        EXPECT_EQ(RTAllocateConnection(m_protocol, kRTTestLoopback, 0), mgNoErr);
        return Conn();
    }
    bool Matches(std::string const& secret) {
        return RTTargetPasswordMatches(m_protocol, reinterpret_cast<uint8_t const*>(secret.data()), secret.size());
    }
};

TEST(RTOpCodeIsPrivileged, CodeLoadingFilesConfigurationAndEngineControlAreAndNothingElse) {
    // The complete expected list. A request added to the privileged set must be added here too,
    // and the count below raised with it.
    int32_t const privileged[] = {kOpDownLoad,       kOpDownLoadZBLib, kOpDownLoadZBSB,    kOpTestDLLLoadable,
                                  kOpSendAliasInfo,  kOpSendCfgInfo,   kOpkOpTransferFile, kOpDownloadErrorList,
                                  kOpQuit,           kOpCloseApp,      kOpDocMod,          kOpCleanUpTestSet,
                                  kOpDebuging};
    int count = 0;
    // The scan starts below the first op-code and includes the value just after the target range,
    // so out-of-range numbers are checked as unprivileged as well.
    for (int32_t op = -1; op <= kRTTargetOpCodeFirst + kRTTargetOpCodeCount; ++op) {
        bool const expected = std::find(std::begin(privileged), std::end(privileged), op) != std::end(privileged);
        EXPECT_EQ(RTOpCodeIsPrivileged(op), expected) << op;
        count += expected ? 1 : 0;
    }
    // Counts list entries met by the scan. A duplicated entry, or one outside the scanned range,
    // would be counted less than once per line and give fewer than 13.
    EXPECT_EQ(count, 13);
    EXPECT_FALSE(RTOpCodeIsPrivileged(kOpConfirmPassword));
    EXPECT_FALSE(RTOpCodeIsPrivileged(kOpPing));
}

TEST_F(RTHostAuthTest, ByDefaultPrivilegedRequestsWaitForTheEmptyPasswordOnTheSameConnection) {
    RTConnection* const conn = Connect();
    ASSERT_NE(conn, nullptr);
    EXPECT_TRUE(FindProtocolPart(m_protocol)->authRequired);
    EXPECT_TRUE(RTHostMayRun(conn, kOpPing));
    EXPECT_TRUE(RTHostMayRun(conn, kOpConfirmPassword));
    EXPECT_FALSE(RTHostMayRun(conn, kOpDownLoad));
    EXPECT_FALSE(RTHostMayRun(conn, kOpQuit));
    EXPECT_TRUE(Matches(""));
    EXPECT_FALSE(Matches("anything"));
    // Set by hand here; no confirmation request is processed. The flag lives in the connection,
    // which is why the next one has to start at 0.
    conn->passwordConfirmed = 1;
    EXPECT_TRUE(RTHostMayRun(conn, kOpDownLoad));
    // The next host's connection, after this one closed, starts unconfirmed.
    EXPECT_EQ(RTCloseConnection(m_protocol), mgNoErr);
    RTConnection* const next = Connect();
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(next->passwordConfirmed, 0);
    EXPECT_FALSE(RTHostMayRun(next, kOpDownLoad));
}

TEST_F(RTHostAuthTest, AConfiguredDigestAdmitsOnlyItsPassword) {
    // The length, 11, counts the characters without the terminating zero, matching the size that
    // Matches passes for a std::string.
    m_config.SetPString("RTTarget.PasswordHash", SaltedHashText("s4lt", reinterpret_cast<uint8_t const*>("open sesame"), 11));
    Connect();
    EXPECT_TRUE(Matches("open sesame"));
    EXPECT_FALSE(Matches("open sesamE"));
    EXPECT_FALSE(Matches(""));
}

TEST_F(RTHostAuthTest, WithAuthenticationOffEveryRequestRuns) {
    m_config.SetBoolean("RTTarget.AuthRequired", false);
    RTConnection* const conn = Connect();
    ASSERT_NE(conn, nullptr);
    // The connection is never confirmed in this test, so the privileged op-codes in the range pass
    // only because the setting is off.
    for (int32_t op = 0; op < kRTHostOpCodeCount; ++op)
        EXPECT_TRUE(RTHostMayRun(conn, op)) << op;
}

}  // namespace ZB_FILE_LOCAL
