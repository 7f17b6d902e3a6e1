// Host authentication at the dispatch: privileged requests before and after
// the password on one connection and the next, wrong and configured
// passwords, and authentication switched off.
#include <gtest/gtest.h>

#include <string>

#include "context/execbehavior/RTOpCodes.h"
#include "manager/diag/ReportHandler.h"
#include "server/base/SaltedHash.h"
#include "server/remote/RTCommandTestSupport.h"
#include "server/remote/connections/RTConnection.h"

namespace ZB_FILE_LOCAL {

// The privileged op-codes with their acknowledgement (0: none). Admitted
// downloads need a live context, which the fixture has not: the download
// tests run them.
struct Privileged {
    uint32_t op;
    // With 0 a refusal and a run look alike on the wire, so ExpectPrivileged tells them apart by
    // the report alone.
    uint32_t reply;
    // Skips the entry only in the admitted pass; the refused pass still sends it, since the
    // refusal comes before a context is needed.
    bool needsContext = false;
};

// kOpQuit is privileged too but is left out, because once admitted it ends the reading;
// ExpectPrivileged sends it after this table.
constexpr Privileged kPrivileged[] = {
    {kOpDownLoad, kOpDownLoadAck, true},
    {kOpDownLoadZBLib, kOpDownLoadZBLibAck, true},
    {kOpDownLoadZBSB, kOpDownLoadedZBSBAck},
    {kOpTestDLLLoadable, kOpTestDLLLoadableAck},
    {kOpSendAliasInfo, 0},
    {kOpSendCfgInfo, 0},
    {kOpkOpTransferFile, kOpkOpTransferFileAck},
    {kOpDownloadErrorList, 0},
    {kOpCloseApp, kOpCloseAppAck},
    {kOpDocMod, kOpCloseAppAck},
    {kOpCleanUpTestSet, kOpCleanedUpTestSet},
    {kOpDebuging, 0},
};

constexpr char kPassword[] = "open sesame";

class RTCommandAuthTest : public RTCommandFixture {
protected:
    // Each privileged request: refused (1032, or no answer) or run.
    void ExpectPrivileged(bool admitted) {
        for (Privileged const& p : kPrivileged) {
            if (admitted && p.needsContext)
                continue;
            SCOPED_TRACE(testing::Message() << "opCode " << p.op);
            // gDebugging is global and kOpDebuging toggles it, so the value is kept here, compared
            // after the exchange and put back for later tests.
            int32_t const debugging = gDebugging;
            // A fresh capture for each request keeps the refusal of one op-code from satisfying
            // the check of the next.
            CapturedReports reports;
            auto const got = Exchange(Request(p.op));
            if (p.reply) {
                ASSERT_EQ(got.size(), 1u);
                EXPECT_EQ(got[0].header.opCode, p.reply);
                // Only 1032 means refused. An admitted request may still fail with another error,
                // as kOpCloseApp does with 1004 when its channel names nothing.
                EXPECT_EQ(got[0].header.error == 1032, !admitted);
            } else {
                EXPECT_TRUE(got.empty());
            }
            EXPECT_EQ(reports.contains("refused, the host has not confirmed the target password"), !admitted);
            if (p.op == kOpDebuging) {
                EXPECT_EQ(gDebugging != debugging, admitted);
                gDebugging = debugging;
            }
        }
        bool continued = true;
        auto const quit = Exchange(Request(kOpQuit), {}, &continued);
        EXPECT_TRUE(quit.empty());
        // A refused quit leaves the read going; an admitted one stops it.
        EXPECT_EQ(continued, !admitted);
    }

    void Reconnect(wire::HTPHostKind host = wire::kHTPBigEndianHost) {
        m_client.Close();
        RTCloseConnection(m_protocol);
        Connect(host);
    }

    void ConfigurePassword() {
        // The size less one drops the terminating zero, so the hash covers just the characters of
        // the password.
        m_config.SetPString("RTTarget.PasswordHash",
                            SaltedHashText("0a1b2c", reinterpret_cast<uint8_t const*>(kPassword), sizeof kPassword - 1));
    }
};

TEST_F(RTCommandAuthTest, PrivilegedRequestsWaitForThePasswordOfTheirOwnConnection) {
    Connect();
    ExpectPrivileged(false);
    Reconnect();
    EXPECT_EQ(Confirm(""), 1);
    EXPECT_EQ(Conn()->passwordConfirmed, 1);
    ExpectPrivileged(true);
}

TEST_F(RTCommandAuthTest, TheNextConnectionStartsUnconfirmed) {
    Connect(kRTTestLittleHost);
    // Confirming first gives the 0 after the reconnect its meaning: the flag was 1 on the old
    // connection and did not carry over.
    EXPECT_EQ(Confirm(""), 1);
    Reconnect(kRTTestLittleHost);
    EXPECT_EQ(Conn()->passwordConfirmed, 0);
    ExpectPrivileged(false);
}

TEST_F(RTCommandAuthTest, WithoutAConfiguredPasswordOnlyTheEmptyOneAdmits) {
    Connect();
    EXPECT_EQ(Confirm("guess"), 0);
    ExpectPrivileged(false);
}

TEST_F(RTCommandAuthTest, AConfiguredPasswordAdmitsAndAWrongOneIsRefusedAndWithdrawsIt) {
    ConfigurePassword();
    Connect();
    EXPECT_EQ(Confirm(""), 0);
    // Same length and only the case of the last letter differs, so a comparison of lengths, of a
    // prefix or without regard to case would fail here.
    EXPECT_EQ(Confirm("open sesamE"), 0);
    EXPECT_EQ(Conn()->passwordConfirmed, 0);
    EXPECT_EQ(Confirm(kPassword), 1);
    EXPECT_EQ(Conn()->passwordConfirmed, 1);
    // A wrong password after the right one takes the flag from 1 back to 0, and the privileged
    // requests below are refused again.
    EXPECT_EQ(Confirm("wrong"), 0);
    EXPECT_EQ(Conn()->passwordConfirmed, 0);
    ExpectPrivileged(false);
}

TEST_F(RTCommandAuthTest, ThePasswordIsNeitherReportedNorLeftInTheReadBuffer) {
    ConfigurePassword();
    Connect();
    CapturedReports reports;
    EXPECT_EQ(Confirm(kPassword), 1);
    EXPECT_EQ(Confirm("not the one"), 0);
    for (CapturedReport const& r : reports.all()) {
        EXPECT_EQ(r.text.find(kPassword), std::string::npos) << r.text;
        EXPECT_EQ(r.text.find("not the one"), std::string::npos) << r.text;
    }
    // The explicit length of 64 keeps zero bytes in the string, so the search covers all of them
    // instead of ending at the first zero.
    std::string const buffer(reinterpret_cast<char const*>(*Conn()->receiveBuffer), 64);
    EXPECT_EQ(buffer.find("not the one"), std::string::npos);
}

TEST_F(RTCommandAuthTest, WithAuthenticationOffPrivilegedRequestsRunAtOnce) {
    m_config.SetBoolean("RTTarget.AuthRequired", false);
    Connect();
    ExpectPrivileged(true);
}

}  // namespace ZB_FILE_LOCAL
