// The GPIB calls without a driver: every bus call answers error 11 and
// status 0x8000, which reads back as Boolean 15 only; the time-out steps;
// the driver-level entry points.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

#include "IO/instruments/GpibBus.h"
#include "IO/instruments/GpibDriverStubs.h"
#include "IO/instruments/GpibTimeout.h"
#include "support/LStrTestSupport.h"
#include "support/MemoryTestSupport.h"

namespace ZB_FILE_LOCAL {

using GpibBusTest = MemoryTest;

// The value differs from 0, 11 and 0x8000, the values these tests expect a call to store, so a
// status word that still holds it was not written by the call.
constexpr int32_t kUntouched = 0x5A5A5A5A;

// Every word starts at the marker, so the checks can tell a word that a call cleared to 0 from one
// it left alone.
ZBGpibStatusBlock Fresh() {
    ZBGpibStatusBlock block;
    for (int32_t& w : block.word)
        w = kUntouched;
    return block;
}

// The 16 Booleans of the handle; empty when it is not an int32 16 and 16 bytes.
std::vector<int> Booleans(UHandle h) {
    // The size is 4 bytes of count plus 16 Booleans of one byte each. It is checked before
    // anything is read, so a short handle is not read past its end.
    if (!h || DSGetHandleSize(h) != 20)
        return {};
    int32_t count = 0;
    std::memcpy(&count, *h, sizeof count);
    if (count != 16)
        return {};
    std::vector<int> out;
    // Boolean i lies at byte 4 + i, behind the count, so Boolean 15 is the last byte, at offset
    // 19.
    for (int i = 0; i < 16; ++i)
        out.push_back((*h)[4 + i]);
    return out;
}

// Reduces calls of different signatures to the two outputs they share. byteCount says whether the
// call is expected to write the byte count word of the status block.
struct BusCall {
    char const* name;
    bool byteCount;
    std::function<MgErr(UHandle*, ZBGpibStatusBlock*)> call;
};

TEST_F(GpibBusTest, EveryBusCallAnswersNoDriverAndStatusBooleanFifteenOnly) {
    uint16_t result = 7;
    LStrHandle reply = nullptr;
    // The lambdas that use result and reply capture them by reference, so the fresh values set in
    // each pass of the loop below reach the calls.
    BusCall const calls[] = {
        {"TradGPIBWrite", true, [](UHandle* b, ZBGpibStatusBlock* s) { return TradGPIBWrite(0, 5, nullptr, 0, b, s); }},
        {"TradGPIBRead", true,
         [&](UHandle* b, ZBGpibStatusBlock* s) { return TradGPIBRead(0, 5, 10, 0, &reply, b, s); }},
        {"TradGPIBClr", false, [](UHandle* b, ZBGpibStatusBlock* s) { return TradGPIBClr(0, 5, b, s); }},
        {"TradGPIBTrg", false, [](UHandle* b, ZBGpibStatusBlock* s) { return TradGPIBTrg(0, 5, b, s); }},
        {"TradGPIBWait", false,
         [&](UHandle* b, ZBGpibStatusBlock* s) { return TradGPIBWait(0, 5, 0x4000, &result, b, s); }},
        {"TradGPIBStatus", false, [](UHandle* b, ZBGpibStatusBlock* s) { return TradGPIBStatus(0, 5, b, s); }},
        {"TradGPIBSPoll", false,
         [&](UHandle* b, ZBGpibStatusBlock* s) { return TradGPIBSPoll(0, 5, &result, b, s); }},
        {"TradGPIBMisc", true,
         [&](UHandle* b, ZBGpibStatusBlock* s) { return TradGPIBMisc(0, 15, 0xFFFF, 1, nullptr, 0, &reply, b, s); }},
        {"GPIB4882", true, [](UHandle* b, ZBGpibStatusBlock* s) { return GPIB4882(0, 1, nullptr, 0, b, s); }},
        {"GPIB4882WaitSRQ", true, [](UHandle* b, ZBGpibStatusBlock* s) { return GPIB4882WaitSRQ(0, b, s); }},
    };
    // Boolean i mirrors bit i of the status word. 0x8000 has only bit 15 set, so the expected list
    // is fifteen zeros followed by a 1.
    std::vector<int> only15(16, 0);
    only15[15] = 1;
    for (BusCall const& c : calls) {
        result = 7;
        // The raw handle owns the text from here on. A call with a text output replaces it with
        // null and the others leave it, so the dispose at the end of the pass gets either null or
        // the old text.
        reply = HeldLStr("old").release();
        ZBGpibStatusBlock status = Fresh();
        UHandle booleans = nullptr;
        EXPECT_EQ(c.call(&booleans, &status), mgNoErr) << c.name;
        EXPECT_EQ(status.word[kZBGpibErrorWord], 11) << c.name;
        EXPECT_EQ(status.word[kZBGpibCountWord], 0) << c.name;
        EXPECT_EQ(status.word[kZBGpibStatusWord], 0x8000) << c.name;
        // A call that transfers no data has to leave the byte count word at the marker. Writing 0
        // there would fail just as a wrong count would.
        EXPECT_EQ(status.word[kZBGpibByteCountWord], c.byteCount ? 0 : kUntouched) << c.name;
        EXPECT_EQ(status.word[1], kUntouched) << c.name;
        EXPECT_EQ(Booleans(booleans), only15) << c.name;
        // A handle of another size is sized again.
        ASSERT_EQ(DSSetHandleSize(booleans, 3), mgNoErr);
        // The second call gets the shrunken handle and no status block: the Booleans are still
        // filled in, so the two outputs do not depend on each other.
        EXPECT_EQ(c.call(&booleans, nullptr), mgNoErr) << c.name;
        EXPECT_EQ(Booleans(booleans), only15) << c.name;
        DSDisposeHandle(booleans);
        // Both outputs are optional, and leaving them out does not turn the call into an error.
        EXPECT_EQ(c.call(nullptr, nullptr), mgNoErr) << c.name;
        DSDisposeHandle(reinterpret_cast<UHandle>(reply));
    }
}

// The outputs start with contents the calls must replace: an old text has to become null, and a
// state of 0 has to become 0xFFFF.
TEST_F(GpibBusTest, CallsClearTheirOwnOutputs) {
    LStrHandle reply = HeldLStr("stale").release();
    EXPECT_EQ(TradGPIBRead(0, 5, 10, 0, &reply, nullptr, nullptr), mgNoErr);
    EXPECT_EQ(reply, nullptr);
    reply = HeldLStr("stale").release();
    EXPECT_EQ(TradGPIBMisc(0, 1, 0xFFFF, 0, "x", 1, &reply, nullptr, nullptr), mgNoErr);
    EXPECT_EQ(reply, nullptr);
    uint16_t state = 0;
    EXPECT_EQ(TradGPIBWait(0, 5, 0, &state, nullptr, nullptr), mgNoErr);
    EXPECT_EQ(state, 0xFFFF);
    state = 0;
    EXPECT_EQ(TradGPIBSPoll(0, 5, &state, nullptr, nullptr), mgNoErr);
    EXPECT_EQ(state, 0xFFFF);
    ZBGpibStatusBlock status = Fresh();
    EXPECT_EQ(TradGPIBInit(3, nullptr, &status), mgNoErr);
    EXPECT_EQ(status.word[kZBGpibErrorWord], 11);
    EXPECT_EQ(status.word[kZBGpibByteCountWord], 0);
    EXPECT_EQ(status.word[kZBGpibStatusWord], 0x8000);
}

TEST_F(GpibBusTest, StatusBooleansFollowTheBitsAndReportAFullMemory) {
    UHandle booleans = nullptr;
    // 0x0101 is bit 0 plus bit 8 (1 + 256), so exactly Booleans 0 and 8 are set.
    ASSERT_EQ(GPIBStatusToBooleans(0x0101, &booleans), mgNoErr);
    std::vector<int> expected(16, 0);
    expected[0] = expected[8] = 1;
    EXPECT_EQ(Booleans(booleans), expected);
    DSDisposeHandle(booleans);
    // The converter itself insists on an output handle, unlike the bus calls, which accept null
    // for it.
    EXPECT_EQ(GPIBStatusToBooleans(0, nullptr), mgArgErr);
    booleans = nullptr;
    // The one injected failure hits the allocation of the Boolean handle. The bus call has to pass
    // mFullErr on and leave the handle null. The count goes back to 0 right after, so that later
    // allocations work.
    MemInjectAllocFailures(1);
    EXPECT_EQ(TradGPIBClr(0, 1, &booleans, nullptr), mFullErr);
    MemInjectAllocFailures(0);
    EXPECT_EQ(booleans, nullptr);
}

// SetGPIBTimeout returns the step that was in force before the call, so each new setting is
// checked by the query after it. A value between two boundaries takes the next higher one (2 gives
// 3), and a value above the last is held at the last (1000001 gives 1000000). The chosen step
// outlives the call, which is why the test ends by selecting 10000 again.
TEST_F(GpibBusTest, TimeOutStepsAreSelectedByTheirBoundaries) {
    EXPECT_EQ(SetGPIBTimeout(kGpibTimeoutQuery), 10000u);
    EXPECT_EQ(SetGPIBTimeout(1), 10000u);
    EXPECT_EQ(SetGPIBTimeout(kGpibTimeoutQuery), 1u);
    EXPECT_EQ(SetGPIBTimeout(0), 1u);
    EXPECT_EQ(SetGPIBTimeout(kGpibTimeoutQuery), 0u);
    EXPECT_EQ(SetGPIBTimeout(2), 0u);
    EXPECT_EQ(SetGPIBTimeout(kGpibTimeoutQuery), 3u);
    EXPECT_EQ(SetGPIBTimeout(1000001), 3u);
    EXPECT_EQ(SetGPIBTimeout(kGpibTimeoutQuery), 1000000u);
    EXPECT_EQ(SetGPIBTimeout(300000), 1000000u);
    EXPECT_EQ(SetGPIBTimeout(kGpibTimeoutQuery), 300000u);
    EXPECT_EQ(SetGPIBTimeout(10000), 300000u);  // the start step again
    EXPECT_EQ(gTimeOutBoundaries[0], 0u);
    EXPECT_EQ(gTimeOutBoundaries[kGpibTimeoutSteps - 1], 1000000u);
}

TEST_F(GpibBusTest, DriverEntryPointsRecordTheAnswerOfAnAbsentDriver) {
    // The three globals are set to other values before each stub, so a stub that forgets one of
    // them fails in its own pass and cannot lean on the stub before it.
    for (auto stub : gGpibStatusStubs) {
        iberr = 0;
        ibcnt = 9;
        ibsta = 0;
        // -32768 is the status 0x8000 read as a signed 16-bit number.
        EXPECT_EQ(stub(), -32768);
        EXPECT_EQ(iberr.load(), 11);
        EXPECT_EQ(ibcnt.load(), 0);
        EXPECT_EQ(ibsta.load(), 0x8000);
    }
    for (auto stub : gGpibSilentStubs) {
        iberr = 0;
        ibsta = 0;
        stub();
        EXPECT_EQ(iberr.load(), 11);
        EXPECT_EQ(ibsta.load(), 0x8000);
    }
    // Pins the total over both lists, so an entry point dropped from either one is noticed.
    EXPECT_EQ(gGpibStatusStubs.size() + gGpibSilentStubs.size(), 74u);
}

}  // namespace ZB_FILE_LOCAL
