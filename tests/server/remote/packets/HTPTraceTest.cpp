// The trace lines of received and sent messages while debugging is on, and
// the trace file they are appended to.
#include "server/remote/packets/HTPTrace.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "manager/diag/ReportHandler.h"
#include "platform/HostRootSandbox.h"
#include "support/CapturedReports.h"

namespace ZB_FILE_LOCAL {

using Bytes = std::vector<uint8_t>;

// Checks the text PrintMessage reports for received and sent messages, and what reaches the trace
// file. A case builds a 100-byte big-endian header, changes single fields in it and passes it to
// Trace, which returns the reports as lines led by their level number. The channel word is turned
// into a VI and its name by the callback ViOf. The debugging flag and the trace file are global,
// so the fixture switches debugging on, then restores the flag and closes the file afterwards.
void Put32(Bytes& b, size_t at, uint32_t v) {
    b[at] = uint8_t(v >> 24), b[at + 1] = uint8_t(v >> 16), b[at + 2] = uint8_t(v >> 8), b[at + 3] = uint8_t(v);
}

void Put16(Bytes& b, size_t at, uint16_t v) {
    b[at] = uint8_t(v >> 8), b[at + 1] = uint8_t(v);
}

// Header words by offset, the rest 0; channel 7 is the VI "Main.vi".
Bytes Header(uint32_t op, std::initializer_list<std::pair<size_t, uint32_t>> words = {}) {
    Bytes b(100, 0);
    Put32(b, 0, 12);   // seq
    Put32(b, 4, op);
    Put32(b, 12, 7);   // channel
    Put32(b, 16, 9);   // answered seq
    // The overrides come last so that a case can replace a default word: {12, 3} puts channel 3 in
    // place of 7.
    for (auto [at, v] : words)
        Put32(b, at, v);
    return b;
}

// Only the addresses of these two matter. They are separate objects, so the printed pointers tell
// the VI from its caller.
int const kVI = 0;
int const kCaller = 0;
unsigned char const kMainName[] = "\x07Main.vi";

// Channel 7 has a VI and a name, channel 8 a VI without a name, and the rest have neither.
HTPTraceVI ViOf(uint32_t channel) {
    if (channel == 7)
        return {&kVI, kMainName};
    if (channel == 8)
        return {&kCaller, nullptr};
    return {};
}

class HTPTrace : public ::testing::Test {
protected:
    HTPTrace() : m_debugging(gDebugging.load()) { gDebugging.store(1); }
    // Closing here as well keeps a test that stops early from leaving its trace file set for the
    // next one.
    ~HTPTrace() override {
        gDebugging.store(m_debugging);
        HTPCloseTraceFile();
    }

    // Returns the lines of this one message, since older reports are cleared first. The message
    // only points into packet and tail, so both must outlive the PrintMessage call; temporaries
    // passed by a test do, as they last until its full expression ends.
    std::vector<std::string> Trace(int received, Bytes const& packet, Bytes const& tail = {}) {
        m_reports.clear();
        HTPTraceMessage m;
        m.header = packet.data();
        m.tail = tail.empty() ? nullptr : tail.data();
        m.tailLength = tail.size();
        PrintMessage(received, m, ViOf);
        std::vector<std::string> lines;
        for (CapturedReport const& r : m_reports.all())
            lines.push_back(std::to_string(int(r.level)) + " " + r.text);
        return lines;
    }

    CapturedReports m_reports;

private:
    int32_t m_debugging;
};

// The text of %p differs between platforms, so expected pointers are formatted at run time.
std::string Pointer(void const* p) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%p", p);
    return buffer;
}

using Lines = std::vector<std::string>;

TEST_F(HTPTrace, ReceivedMessages) {
    EXPECT_EQ(Trace(1, Header(2)), Lines{"0 Recv 12:9: kOpPing(err=0), ; Main.vi, tailSz=0"});
    // The index 115 is 1216 - 1101. The missing name costs a report of its own when receiving,
    // while the same op-code sent below gives a single line.
    EXPECT_EQ(Trace(1, Header(1216)), (Lines{"0 PrintMessage: WHY NULL Message at gEZBOpCodeName[115] ??",
                                             "0 Recv 12:9: [opCode 1216 ???](err=0), ; Main.vi, tailSz=0"}));
    // Word 20 is printed as a signed error. The tail size comes from header word 96, not from the
    // tail passed in: it shows 4 although there is no tail.
    EXPECT_EQ(Trace(1, Header(1220, {{20, uint32_t(-5)}, {96, 4}})),
              Lines{"0 Recv 12:9: kOpQUILLETStatusUpdate(err=-5), ; Main.vi, tailSz=4"});
    EXPECT_EQ(Trace(1, Header(46, {{36, 0x30}, {40, 0xFF}})),
              Lines{"0 Recv 12:9: kOpSetOrClearVIFlags(err=0), set = 0x30, mask = 0xff; Main.vi, tailSz=0"});
    Bytes h = Header(1165);
    // The count is a 16-bit field. Read as a 32-bit word, offset 52 would give 0x00030000 instead
    // of 3.
    Put16(h, 52, 3);
    EXPECT_EQ(Trace(1, h), Lines{"0 Recv 12:9: kOpIncDecReservedCount(err=0), kOpIncDecReservedCount=3; Main.vi, tailSz=0"});
    // Word 40 is itself a channel and goes through ViOf: 8 gives the address of kCaller, while vi
    // comes from the header's own channel 7.
    EXPECT_EQ(Trace(1, Header(1174, {{40, 8}, {44, 6}})),
              Lines{"0 Recv 12:9: kOpGetCallerForStepOutAck(err=0), vi=" + Pointer(&kVI) + ",caller=" +
                    Pointer(&kCaller) + ",callerNodeIdx=6; Main.vi, tailSz=0"});
    // The library name starts at byte 0 of the tail and the entry name at byte 256; the zero fill
    // ends both.
    Bytes dll(300, 0);
    std::snprintf(reinterpret_cast<char*>(dll.data()), 20, "lib.so");
    std::snprintf(reinterpret_cast<char*>(dll.data() + 256), 20, "entry");
    EXPECT_EQ(Trace(1, Header(1193, {{96, 300}}), dll),
              Lines{"0 Recv 12:9: kOpDllRequest(err=0), lib.so (entry); Main.vi, tailSz=300"});
    Bytes state(40, 0);
    // Each byte holds its own index, so a printed value shows where it was read: runCnt 202182159
    // is 0x0C0D0E0F, bytes 12 to 15, and steppingFlag 4627 is 0x1213, bytes 18 and 19.
    for (size_t i = 0; i < 40; ++i)
        state[i] = uint8_t(i);
    // Overwrites bytes 8 to 11 to show that rsvdCnt is read as signed.
    Put32(state, 8, uint32_t(-2));
    EXPECT_EQ(Trace(1, Header(1118, {{96, 40}}), state),
              Lines{"0 Recv 12:9: kOpVIStateInfo(err=0), insSt=0x10203, exSt=0x4050607, rsvdCnt=-2, runCnt=202182159,"
                    "steppingFlag=4627,suspFlg=5141, updtFlg=5655,logFlg=6169,runingFlag=6683, dbgFlgs=7197; Main.vi, "
                    "tailSz=40"});
    // A channel without a VI prints an empty name.
    EXPECT_EQ(Trace(1, Header(2, {{12, 3}})), Lines{"0 Recv 12:9: kOpPing(err=0), ; , tailSz=0"});
}

TEST_F(HTPTrace, ReceivedUnknownOpCodes) {
    // 1221 lies directly above 1220, which has a name. For these codes neither the header's
    // numbers nor the VI are printed.
    for (uint32_t op : {0u, 99u, 1101u, 1221u}) {
        SCOPED_TRACE(op);
        EXPECT_EQ(Trace(1, Header(op)),
                  (Lines{"0 Recv Unknown OpCode = " + std::to_string(op), "2 PrintMessage: Unknown opcode"}));
    }
}

TEST_F(HTPTrace, SentPackets) {
    EXPECT_EQ(Trace(0, Header(1216)), Lines{"0 Sent 12:9: [opCode 1216 ???] (no info); Main.vi, msgTailSz=0"});
    EXPECT_EQ(Trace(0, Header(1220)), Lines{"0 Sent 12:9: kOpQUILLETStatusUpdate (no info); Main.vi, msgTailSz=0"});
    EXPECT_EQ(Trace(0, Header(1101)), Lines{"0 Sent 12:9: [opCode 1101 ???] (no info); Main.vi, msgTailSz=0"});
    EXPECT_EQ(Trace(0, Header(1103)), Lines{"0 Sent 12:9: kOpPingAck ; Main.vi, msgTailSz=0"});
    // Here the level 2 report comes before the message line; for a received unknown code it comes
    // after.
    EXPECT_EQ(Trace(0, Header(99)), (Lines{"2 PrintMessage got unhandled opcode",
                                            "0 Sent 12:9: [opCode 99 ???] ; Main.vi, msgTailSz=0"}));
    EXPECT_EQ(Trace(0, Header(1300)), (Lines{"2 PrintMessage got unhandled opcode",
                                              "0 Sent 12:9: [opCode 1300 ???] ; Main.vi, msgTailSz=0"}));
    Bytes extra(4, 0);
    // The first word of the tail is the number shown in brackets. Without a tail, as in the next
    // case, the brackets are left out.
    Put32(extra, 0, 16);
    EXPECT_EQ(Trace(0, Header(1114, {{36, 5}, {40, 8}, {44, 2}, {96, 4}}), extra),
              Lines{"0 Sent 12:9: kOpScheduleUpdateDCODisplay dcoIdx=5,fltSz=8,nExtra=2 [16 data bytes]; Main.vi, "
                    "msgTailSz=4"});
    EXPECT_EQ(Trace(0, Header(1114, {{36, 5}, {40, 8}})),
              Lines{"0 Sent 12:9: kOpScheduleUpdateDCODisplay dcoIdx=5,fltSz=8,nExtra=0; Main.vi, msgTailSz=0"});
    // The fields are not printed in the order of their offsets: qeIndex is word 56, ToHList 44 and
    // ToSSQ 48. Distinct values make a swap visible.
    EXPECT_EQ(Trace(0, Header(1171, {{44, 1}, {48, 2}, {56, 3}, {60, 4}, {64, 5}})),
              Lines{"0 Sent 12:9: kOpDoMultiDebugStep qeIndex=3,ToHList=1,ToSSQ=2, curNIdx=4, lstNIdx=5; Main.vi, "
                    "msgTailSz=0"});
    Bytes h = Header(29);
    // Offsets 40 and 42 are the two halves of one word; the line prints the second half first.
    Put16(h, 40, 1);
    Put16(h, 42, 0x80);
    EXPECT_EQ(Trace(0, h), Lines{"0 Sent 12:9: kOpUpdateStepDebugFlags debugFlags=0x80, steppingFlag=0x1; Main.vi, "
                                 "msgTailSz=0"});
    Bytes download(40, 0);
    // The name is a Pascal string at byte 16 of the tail: a length byte of 6 and six characters, 7
    // bytes in all.
    std::memcpy(download.data() + 16, "\x06" "Sub.vi", 7);
    EXPECT_EQ(Trace(0, Header(9, {{96, 40}}), download),
              Lines{"0 Sent 12:9: kOpDownLoad viName=Sub.vi; Main.vi, msgTailSz=40"});
    // A name running past the tail is left out.
    download[16] = 200;
    // The length 200 would end the name at 16 + 1 + 200 = 217, far past the 40 bytes of the tail.
    EXPECT_EQ(Trace(0, Header(9, {{96, 40}}), download),
              Lines{"0 Sent 12:9: kOpDownLoad viName=; Main.vi, msgTailSz=40"});
}

TEST_F(HTPTrace, SendingWithoutDataAndDebuggingOff) {
    m_reports.clear();
    PrintMessage(0, HTPTraceMessage{}, ViOf);
    ASSERT_EQ(m_reports.count(), 1u);
    EXPECT_EQ(m_reports.last().text, "PrintMessage: sending, but no data!");
    gDebugging.store(0);
    EXPECT_TRUE(Trace(1, Header(2)).empty());
    EXPECT_TRUE(Trace(0, Header(2)).empty());
}

TEST_F(HTPTrace, LinesAreAppendedToTheTraceFileUntilItIsClosed) {
    HostRootSandbox box;
    PlatformFile* file = nullptr;
    ASSERT_EQ(PlatformFileCreatePrivate("/trace.txt", &file), 0);
    HTPSetTraceFile(file);
    Trace(1, Header(2));
    Trace(0, Header(1103));
    HTPCloseTraceFile();
    // Traced after the close, so this line must be missing from the file. The second close then
    // runs with no file set.
    Trace(0, Header(1103));
    HTPCloseTraceFile();
    // The file gets the text without the level number, and each line ends in a carriage return and
    // a line feed.
    EXPECT_EQ(box.Read("/trace.txt"),
              "Recv 12:9: kOpPing(err=0), ; Main.vi, tailSz=0\r\nSent 12:9: kOpPingAck ; Main.vi, msgTailSz=0\r\n");
}

}  // namespace ZB_FILE_LOCAL
