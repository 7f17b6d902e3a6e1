// Admission of remote-panel clients at their open (address list, protocol
// and engine versions) and the protocol's access-log lines.
#include <cstring>
#include <string>

#include "editor/base/AppInfo.h"
#include "server/remote/frontpanel/admission/FPAdmission.h"
#include "server/remote/frontpanel/FPLoopbackSupport.h"
#include "server/panel/FPObserver.h"
#include "server/web/WebServer.h"
#include "support/CapturedReports.h"

namespace ZB_FILE_LOCAL {

using wire::FPPClient;
using wire::FPPFrame;

// Builds an open message header with only the op code and the three version arguments set and
// every other word zero, so the admission rules can be called directly, without a connection.
FPPacketHeader Open(uint32_t engine, uint32_t oldest, uint32_t protocol) {
    FPPacketHeader h{};
    h.w[kFPWordOpCode] = kFPClientOpen;
    h.w[kFPWordArg0 + kFPOpenArgEngine] = engine;
    h.w[kFPWordArg0 + kFPOpenArgOldest] = oldest;
    h.w[kFPWordArg0 + kFPOpenArgProtocol] = protocol;
    return h;
}

// One row of the version table: the three version words in the order Open takes them, and the
// error the check must return.
struct VersionCase {
    uint32_t engine;
    uint32_t oldest;
    uint32_t protocol;
    MgErr expected;
};

// The rows sit on both sides of each limit. Engine 0x08208000 passes and 0x08207FFF does not;
// oldest 0x08208002 passes and 0x08208003 does not. The protocol must be 15 and is judged before
// the engine: 0x08207FFF with protocol 14 gives 1344, with protocol 15 it gives 1345.
TEST(FPAdmissionRules, VersionRuleTable) {
    VersionCase const cases[] = {
        {0x08208000, 0x08208002, 15, mgNoErr}, {0x08208002, 0, 15, mgNoErr},
        {0x08208000, 0x08208002, 14, 1344},    {0x08207FFF, 0, 14, 1344},
        {0x08207FFF, 0, 15, 1345},             {0x08208000, 0x08208003, 15, 1345},
        {0xFFFFFFFF, 0xFFFFFFFF, 15, 1345},    {0, 0, 0xFFFFFFFF, 1344},
    };
    for (VersionCase const& c : cases) {
        // A marker rather than an empty string, so that a write to the text of an accepted open
        // would show.
        std::string text = "untouched";
        EXPECT_EQ(FPPCheckClientVersion(Open(c.engine, c.oldest, c.protocol), &text), c.expected)
            << std::hex << c.engine << " " << c.oldest << " " << c.protocol;
        if (c.expected == mgNoErr) {
            EXPECT_EQ(text, "untouched");
        }
    }
}

TEST(FPAdmissionRules, RefusalsCarryTheirReason) {
    std::string text;
    // The engine word is in range, so protocol 14 alone causes this refusal.
    ASSERT_EQ(FPPCheckClientVersion(Open(0x08208002, 0, 14), &text), 1344);
    EXPECT_EQ(text, "Incompatible Remote Panel Protocol version. server version = 15. client version = 14");
    // Protocol and engine both pass here; the oldest word, one above the highest accepted value
    // 0x08208002, is what refuses the open.
    ASSERT_EQ(FPPCheckClientVersion(Open(0x08208002, 0x08208003, 15), &text), 1345);
    EXPECT_EQ(text, std::string("Incompatible Zembrol version. server version = ") + gZBVersionStr +
                        ". client version = 8.2");
}

// The header carries protocol 14, which would give 1344 by itself, so 1341 shows that the address
// is judged before the versions.
TEST(FPAdmissionRules, AnAddressTheWebListRefusesIsRefusedFirst) {
    // The list is shared by the whole process, so it must be put back for later tests. The check
    // below is an EXPECT and not an ASSERT, because an early return would skip the restore.
    TcpAccessList const saved = gWeb.tcpAccess;
    gWeb.tcpAccess = nullptr;  // no list refuses every address
    std::string text;
    EXPECT_EQ(FPPAdmitPanelClient(0x7F000001, Open(0x08208002, 0, 14), &text), 1341);
    gWeb.tcpAccess = saved;
}

// The log words are looked up by number: the position in the events table is the event's value, so
// the order of its entries matters.
TEST(FPAdmissionRules, EventAndErrorWords) {
    char const* const events[] = {"ConnAllowed",  "ConnDenied",     "ConnClosed",     "VIReqAllowed",
                                  "VIReqDenied",  "ControlGranted", "ControlRegained"};
    for (int32_t i = 0; i < 7; ++i)
        EXPECT_STREQ(FPPLogEventText(i), events[i]);
    // Two codes, 1341 and 1343, share one word. No error gives a dash, and so does 1342, which
    // lies between codes that have a word.
    struct {
        MgErr err;
        char const* text;
    } const errors[] = {{1341, "TCPAccessDenied"},  {1343, "TCPAccessDenied"},   {1345, "IncompatibleZBVersion"},
                        {1344, "IncompatibleFPProtocolVersion"}, {1349, "VIAccessDenied"},
                        {1350, "VIIsBroken"},       {1351, "WrongVIType"},       {1352, "VIIsNotInMemory"},
                        {1353, "InvalidVIState"},   {0, "-"},                    {1342, "-"}};
    for (auto const& e : errors)
        EXPECT_STREQ(FPPLogErrorText(e.err), e.text) << e.err;
}

TEST(FPAdmissionRules, LineWithoutAConnectionIsLocalhostWithEmptyFields) {
    // With no connection the host becomes localhost. The missing panel name and error 0 each leave
    // a dash, while the client and the detail leave nothing between their separating spaces.
    EXPECT_EQ(FPPAccessLine(nullptr, nullptr, kFPLogConnClosed, 0, nullptr, "D"),
              "localhost - - [D] FPP ConnClosed - -   \n");
    // A Pascal string of length 5, counting the newline. The literal is split because the letter a
    // is a hex digit and would otherwise be read as part of the escape. The expected line has the
    // name in quotes and its newline written as a backslash and n, which keeps the entry on one
    // line.
    unsigned char const vi[] = "\x05" "a.vi\n";
    EXPECT_EQ(FPPAccessLine(nullptr, vi, kFPLogVIReqDenied, 1349, "x", "D"),
              "localhost - - [D] FPP VIReqDenied VIAccessDenied \"a.vi\\n\"   x\n");
}

// Turns the Pascal string that the formatter writes, a length byte followed by the characters,
// into a std::string. The 256 bytes hold the longest such string.
std::string Duration(uint32_t seconds) {
    unsigned char text[256] = {};
    FPPFormatDuration(seconds, text);
    return std::string(reinterpret_cast<char const*>(text + 1), text[0]);
}

// Zero days, hours and minutes are dropped, but the seconds stay even at zero and then take the
// singular. The last row shows the count is unsigned: 4294967295 is 49710 * 86400 + 23295, and
// 23295 is 6 * 3600 + 28 * 60 + 15.
TEST(FPAdmissionRules, DurationsLeaveOutZeroPartsButTheSeconds) {
    EXPECT_EQ(Duration(3661), "1 hour 1 minute 1 second");
    EXPECT_EQ(Duration(0), "0 second");
    EXPECT_EQ(Duration(59), "59 seconds");
    EXPECT_EQ(Duration(86400), "1 day 0 second");
    EXPECT_EQ(Duration(2 * 86400 + 2 * 3600 + 2 * 60 + 2), "2 days 2 hours 2 minutes 2 seconds");
    EXPECT_EQ(Duration(0xFFFFFFFFu), "49710 days 6 hours 28 minutes 15 seconds");
}

// An observer without a connection gives error 1 and a report at the internal warning level. The
// capture is set up before the call so that it sees the report.
TEST(FPAdmissionRules, ControlTimeWithoutAConnectionIsReported) {
    CapturedReports reports;
    RemoteFPObserver observer(nullptr);
    EXPECT_EQ(FPServerSendControlTime(&observer, 30), 1);
    EXPECT_TRUE(reports.contains("FPServerSendControlTime: remote observer has no connection !!!"));
    EXPECT_EQ(reports.last().level, kDWarnInternal);
}

class FPAdmissionTest : public FPLoopbackTest {};

TEST_F(FPAdmissionTest, ControlTimeReachesTheObserversClient) {
    FPPClient client;
    FPServerConnection* const conn = ConnectOpened(client);
    ASSERT_NE(conn, nullptr);
    RemoteFPObserver observer(conn);
    // The two references differ so that the frame shows which one is sent: the client receives
    // viRefS, 0x43.
    observer.viRefC = 0x21;
    observer.viRefS = 0x43;
    EXPECT_EQ(FPServerSendControlTime(&observer, 300), mgNoErr);
    FPPFrame const* frame = nullptr;
    Step(client, [&](FPPClient& c) { frame = c.AwaitOp(kFPServerControlTime, kFPWaitMs); });
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->Arg(0), 300u);
    EXPECT_EQ(frame->ViRef(), 0x43u);
}

// The raw client name is kept on the connection, and only the log line escapes it. If the CR and
// LF reached the log unescaped, a client could add an entry of its own through its name.
TEST_F(FPAdmissionTest, OpenInRangeIsAdmittedAndLoggedOnOneLine) {
    FPPClient client;
    FPServerConnection* const conn = Connect(client);
    ASSERT_NE(conn, nullptr);
    FPPFrame const* reply = nullptr;
    Step(client, [&](FPPClient& c) {
        c.SendOpen("panel\r\nforged line");
        reply = c.AwaitOp(wire::kFPPOpServerOpenReply, kFPWaitMs);
    });
    ASSERT_NE(reply, nullptr);
    EXPECT_EQ(reply->Error(), 0);
    EXPECT_TRUE(conn->admitted);
    EXPECT_EQ(conn->clientName, "panel\r\nforged line");
    std::string const line = FPPAccessLine(conn, nullptr, kFPLogConnAllowed, 0, nullptr, "D");
    // The first newline must also be the last character, so the entry is exactly one line.
    EXPECT_EQ(line.find('\n'), line.size() - 1) << line;
    EXPECT_EQ(line.find('\r'), std::string::npos) << line;
    EXPECT_NE(line.find("] FPP ConnAllowed - - panel\\r\\nforged line (127.0.0.1) \n"), std::string::npos) << line;
}

struct RefusedOpen {
    uint32_t engine;
    uint32_t oldest;
    uint32_t protocol;
    int32_t error;
};

// A refused open is answered with its error but does not close the connection, which stays there
// unadmitted. The test therefore closes each one itself before the next case connects.
TEST_F(FPAdmissionTest, RefusedOpensAreAnsweredWithTheirErrorAndStayOpen) {
    RefusedOpen const cases[] = {
        {0x08208002, 0, 14, 1344},
        {0x08207FFF, 0, 15, 1345},
        {0x08208002, 0x08208003, 15, 1345},
    };
    for (RefusedOpen const& c : cases) {
        FPPClient client;
        FPServerConnection* const conn = Connect(client);
        ASSERT_NE(conn, nullptr);
        // Kept apart because the connection may no longer be touched once it is closed; Gone looks
        // it up by this value.
        MagicCookie_t const id = conn->conn;
        FPPFrame const* reply = nullptr;
        Step(client, [&](FPPClient& cl) {
            cl.Send(kFPClientOpen, {c.engine, c.oldest, c.protocol});
            reply = cl.AwaitOp(wire::kFPPOpServerOpenReply, kFPWaitMs);
        });
        ASSERT_NE(reply, nullptr);
        EXPECT_EQ(reply->Error(), c.error);
        // Gives a close that the refusal might have set off time to happen before the checks
        // below.
        PumpFor(50);
        EXPECT_FALSE(Gone(id));
        EXPECT_FALSE(conn->admitted);
        EXPECT_TRUE(client.IsOpen());
        conn->CloseNow(mgArgErr);
        EXPECT_TRUE(FPPump([&] { return Gone(id); }));
    }
}

constexpr uint32_t kFPClientVIRequest = 2;
// The op code that answers an upload from an admitted client, as the last test here shows; before
// the open it must not appear.
constexpr uint32_t kFPLoadVIAckOp = 105;

// Looks only at frames already received, so a test for absence has to drain the client first.
bool HasOp(FPPClient const& client, uint32_t op) {
    for (FPPFrame const& f : client.frames())
        if (f.OpCode() == op)
            return true;
    return false;
}

// Six messages numbered from 0 make the last one number 5, which is the number the window
// acknowledgement names although none of the six was answered.
TEST_F(FPAdmissionTest, MessagesBeforeTheOpenGetNoAnswerButCountForTheWindow) {
    FPPClient client;
    ASSERT_NE(Connect(client), nullptr);
    FPPFrame const* ack = nullptr;
    Step(client, [&](FPPClient& c) {
        for (int i = 0; i < 5; ++i)
            c.Send(kFPClientVIRequest, {}, {}, 0, 7);
        c.Send(kFPDownloadVI, {}, {}, 0, 7);
        ack = c.AwaitOp(wire::kFPPOpAckWindow, kFPWaitMs);
        // Leaves time for a wrong late answer to arrive; without it the checks for absence could
        // pass too early.
        c.Drain(50);
    });
    ASSERT_NE(ack, nullptr);
    EXPECT_EQ(ack->RefSeqNo(), 5u);
    EXPECT_FALSE(HasOp(client, kFPLoadVIAckOp));
    EXPECT_FALSE(HasOp(client, wire::kFPPOpServerOpenReply));
}

// A client not admitted keeps its connection only until its close time:
// its messages (the window's acknowledgements after a refused open, or
// requests sent without an open) counted as activity, so that such a client
// held its connection for as long as it went on sending.
TEST_F(FPAdmissionTest, MessagesOfAClientNotAdmittedDoNotKeepItsConnection) {
    GetFPSettings().pingMs = 40;
    GetFPSettings().closeMs = 300;
    // Covers both ways of not being admitted: an open refused for protocol 14, and no open at all.
    for (bool const refused : {true, false}) {
        FPPClient client;
        FPServerConnection* const conn = Connect(client);
        ASSERT_NE(conn, nullptr);
        MagicCookie_t const id = conn->conn;
        bool closed = false;
        Step(client, [&](FPPClient& c) {
            if (refused && (!c.SendOpen("client", 14) || !c.AwaitOp(wire::kFPPOpServerOpenReply, kFPWaitMs)))
                return;
            // Three seconds of messages, ten times the close time.
            for (int i = 0; i < 100 && !c.PeerClosed(); ++i) {
                c.Send(refused ? uint32_t{kFPAckWindow} : kFPClientVIRequest, {}, {}, 0, 7);
                // Spaces the messages about 30 ms apart, well inside the close time of 300 ms. If
                // they counted as activity, the connection would outlast the loop and closed would
                // stay false.
                c.Drain(30);
            }
            closed = c.PeerClosed();
        });
        EXPECT_TRUE(closed) << (refused ? "refused" : "never opened");
        EXPECT_TRUE(FPPump([&] { return Gone(id); }));
    }
}

TEST_F(FPAdmissionTest, PanelUploadsAreRefusedWithNotSupportedByDefault) {
    FPPClient client;
    ASSERT_NE(ConnectOpened(client), nullptr);
    for (uint32_t const op : {uint32_t{kFPDownloadVI}, uint32_t{kFPDownloadProbeVI}}) {
        FPPFrame const* reply = nullptr;
        // Read before sending, as this is the number the upload will carry. Both uploads are
        // answered with the same op code, so only the referenced number tells the second reply
        // from the first.
        uint32_t const seqNo = client.nextSeqNo;
        Step(client, [&](FPPClient& c) {
            c.Send(op, {}, {}, 0, 0x55);
            reply = c.Await([&](FPPFrame const& f) { return f.OpCode() == kFPLoadVIAckOp && f.RefSeqNo() == seqNo; },
                            kFPWaitMs);
        });
        ASSERT_NE(reply, nullptr) << op << " frames " << ::testing::PrintToString(FPOpCodes(client.frames()))
                                  << " open " << client.IsOpen();
        // 53 is mgNotSupported, and the reply repeats the reference 0x55 that the request carried.
        EXPECT_EQ(reply->Error(), 53);
        EXPECT_EQ(reply->ViRef(), 0x55u);
    }
}

}  // namespace ZB_FILE_LOCAL
