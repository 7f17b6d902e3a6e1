// The VISA operations that are one library call each: every one answers 15
// when its function is not bound and passes the library's status through;
// outputs are written only as each says.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "IO/instruments/VisaOps.h"
#include "IO/instruments/VisaOpsSupport.h"
#include "IO/instruments/VisaTestSupport.h"
#include "data/core/ArraySizing.h"
#include "manager/path/AutoPath.h"
#include "manager/path/PathText.h"

namespace ZB_FILE_LOCAL {

using namespace visa_test;

// The fixture holds an open session on kRegister, a path and a four-byte array. Bytes, Path and L
// are public because the lambdas in Wrappers are not members and reach them through a reference to
// the fixture.
class VisaOpsTest : public VisaTest {
protected:
    void SetUp() override {
        VisaTest::SetUp();
        m_refnum = Open(kRegister);
        ASSERT_EQ(FTextToPath("/c/data/log.bin", 15, m_path.Var()), mgNoErr);
        // The resize gives the block room for four one-byte elements. The element count is the
        // int32 at the front of the block and is stored separately on the next line.
        ASSERT_EQ(NumericArrayResize(kVisaWidth8, 1, &m_bytes, 4), mgNoErr);
        *reinterpret_cast<int32_t*>(*m_bytes) = 4;
    }
    void TearDown() override {
        // The array goes before the base tear-down, the reverse of the order in SetUp.
        DSDisposeHandle(m_bytes);
        VisaTest::TearDown();
    }

public:
    DSHandle Bytes() const { return m_bytes; }
    Path_t** Path() const { return m_path.Get(); }
    using VisaTest::L;

protected:
    uint32_t m_refnum = 0;
    AutoPath m_path;
    DSHandle m_bytes = nullptr;
};

// One row of the table test: the name under which a status is injected, the slot of the same
// function in gVisaLib, and a call that should end in that function. Name, entry and call must
// agree, or the row tests the wrong function.
struct Wrapper {
    char const* function;
    VisaEntry entry;
    // Refnum and error map are parameters, so one row can be run with the open session and again
    // with a refnum that does not exist.
    std::function<ViStatus(VisaOpsTest&, uint32_t, DSTM const*)> call;
};

// Each wrapper with its library function.
std::vector<Wrapper> Wrappers() {
    // These outputs are static because the lambdas capture nothing and run after Wrappers has
    // returned. Rows share them and their values are not checked, only the statuses.
    uint16_t static stb;
    uint32_t static word;
    ViBusAddress static offset;
    uint8_t static byte;
    // Rows that need the fixture's array, path or string name its type; the others take auto&.
    // Some rows pass null for the data or the output array, and the injected status must still
    // come back from them, so a null there does not skip the library call.
    return {
        {"viAssertTrigger", kViAssertTrigger, [](auto&, uint32_t r, DSTM const* m) { return VisaAssertTrigger(r, 0, m, 0); }},
        {"viReadSTB", kViReadSTB, [](auto&, uint32_t r, DSTM const* m) { return VisaReadSTB(r, &stb, m, 0); }},
        {"viClear", kViClear, [](auto&, uint32_t r, DSTM const* m) { return VisaClear(r, m, 0); }},
        {"viIn8", kViIn8, [](auto&, uint32_t r, DSTM const* m) { return VisaInXX(r, 1, 0, &byte, m, 0, kVisaWidth8); }},
        {"viIn16", kViIn16, [](auto&, uint32_t r, DSTM const* m) { return VisaInXX(r, 1, 0, &word, m, 0, kVisaWidth16); }},
        {"viIn32", kViIn32, [](auto&, uint32_t r, DSTM const* m) { return VisaInXX(r, 1, 0, &word, m, 0, kVisaWidth32); }},
        {"viOut8", kViOut8, [](auto&, uint32_t r, DSTM const* m) { return VisaOutXX(r, 1, 0, &byte, m, 0, kVisaWidth8); }},
        {"viOut16", kViOut16, [](auto&, uint32_t r, DSTM const* m) { return VisaOutXX(r, 1, 0, &word, m, 0, kVisaWidth16); }},
        {"viOut32", kViOut32, [](auto&, uint32_t r, DSTM const* m) { return VisaOutXX(r, 1, 0, nullptr, m, 0, kVisaWidth32); }},
        {"viMoveIn8", kViMoveIn8, [](auto&, uint32_t r, DSTM const* m) { return VisaMInXX(r, 1, 0, 4, nullptr, kVisaWidth8, m, 0); }},
        {"viMoveIn32", kViMoveIn32, [](auto&, uint32_t r, DSTM const* m) { return VisaMInXX(r, 1, 0, 2, nullptr, kVisaWidth32, m, 0); }},
        {"viMoveOut8", kViMoveOut8, [](VisaOpsTest& t, uint32_t r, DSTM const* m) { return VisaMOutXX(r, 1, 0, t.Bytes(), kVisaWidth8, m, 0); }},
        {"viUnlock", kViUnlock, [](auto&, uint32_t r, DSTM const* m) { return VisaUnlock(r, m, 0); }},
        {"viMemAlloc", kViMemAlloc, [](auto&, uint32_t r, DSTM const* m) { return VisaMemAlloc(r, 16, &offset, m, 0); }},
        {"viMemFree", kViMemFree, [](auto&, uint32_t r, DSTM const* m) { return VisaMemFree(r, 0x100, m, 0); }},
        {"viSetBuf", kViSetBuf, [](auto&, uint32_t r, DSTM const* m) { return VisaSetBuf(r, 0x10, 64, m, 0); }},
        {"viFlush", kViFlush, [](auto&, uint32_t r, DSTM const* m) { return VisaFlush(r, 0x10, m, 0); }},
        {"viMove", kViMove, [](auto&, uint32_t r, DSTM const* m) { return VisaMove(r, 1, 0, 1, 1, 8, 1, 4, m, 0); }},
        {"viGpibControlREN", kViGpibControlREN, [](auto&, uint32_t r, DSTM const* m) { return VisaGPIBREN(r, 1, m, 0); }},
        {"viVxiCommandQuery", kViVxiCommandQuery, [](auto&, uint32_t r, DSTM const* m) { return VisaCommandQuery(r, 1, 2, &word, m, 0); }},
        {"viAssertIntrSignal", kViAssertIntrSignal, [](auto&, uint32_t r, DSTM const* m) { return VisaAssertIntSig(r, 1, 2, m, 0); }},
        {"viAssertUtilSignal", kViAssertUtilSignal, [](auto&, uint32_t r, DSTM const* m) { return VisaAssertUtilSig(r, 1, m, 0); }},
        {"viMapTrigger", kViMapTrigger, [](auto&, uint32_t r, DSTM const* m) { return VisaMapTrigger(r, 1, 2, 0, m, 0); }},
        {"viUnmapTrigger", kViUnmapTrigger, [](auto&, uint32_t r, DSTM const* m) { return VisaUnMapTrigger(r, 1, 2, m, 0); }},
        {"viGpibControlATN", kViGpibControlATN, [](auto&, uint32_t r, DSTM const* m) { return VisaGpibControlAtn(r, 1, m, 0); }},
        {"viGpibPassControl", kViGpibPassControl, [](auto&, uint32_t r, DSTM const* m) { return VisaGpibPassControl(r, 1, 2, m, 0); }},
        {"viGpibSendIFC", kViGpibSendIFC, [](auto&, uint32_t r, DSTM const* m) { return VisaGpibSIC(r, m, 0); }},
        {"viReadToFile", kViReadToFile, [](VisaOpsTest& t, uint32_t r, DSTM const* m) { return VisaReadToFile(r, t.Path(), 8, &word, m, 0); }},
        {"viWriteFromFile", kViWriteFromFile, [](VisaOpsTest& t, uint32_t r, DSTM const* m) { return VisaWriteFromFile(r, t.Path(), 8, &word, m, 0); }},
        {"viGpibCommand", kViGpibCommand, [](VisaOpsTest& t, uint32_t r, DSTM const* m) { return VisaGpibCommand(r, t.L("?_"), &word, m, 0); }},
        {"viSetAttribute", kViSetAttribute, [](auto&, uint32_t r, DSTM const* m) { return VisaSetAttribute(r, kViAttrTmoValue, 5, m, 0); }},
        {"viGetAttribute", kViGetAttribute, [](auto&, uint32_t r, DSTM const* m) { return VisaGetAttribute(r, kViAttrTmoValue, &word, 7, m, 0); }},
        {"viLock", kViLock, [](auto&, uint32_t r, DSTM const* m) { return VisaLock(r, 10, 1, nullptr, nullptr, m, 0); }},
        {"viUsbControlOut", kViUsbControlOut, [](VisaOpsTest& t, uint32_t r, DSTM const* m) { return VisaUSBCtrlOut(r, 1, 2, 0x40, 3, t.Bytes(), m, 0); }},
    };
}

// Each row goes through four states in turn: normal success, an injected status, an unbound
// function and an unknown refnum. A new one-call operation is covered by adding a row to Wrappers.
TEST_F(VisaOpsTest, EveryWrapperPassesTheLibrarysStatusThroughAndAnswersFifteenWhenItsFunctionIsMissing) {
    // This status is injected under the row's function name, so getting it back shows both that
    // the named function was called and that the wrapper did not translate its answer.
    ViStatus const odd = ZB_VI_STATUS(0xBFFF0034u);
    for (Wrapper const& w : Wrappers()) {
        // The loop runs many wrappers through the same lines, so the trace tells which function a
        // failure belongs to.
        SCOPED_TRACE(w.function);
        EXPECT_EQ(w.call(*this, m_refnum, &m_map), kViSuccess);
        Inject(w.function, odd);
        EXPECT_EQ(w.call(*this, m_refnum, &m_map), odd);
        // The exchange unbinds the function and keeps its pointer. The table is shared with the
        // later calls, so the pointer must be put back; the check in between is an EXPECT, which
        // lets the restore run even when it fails.
        void* const bound = gVisaLib[w.entry].proc.exchange(nullptr);
        EXPECT_EQ(w.call(*this, m_refnum, &m_map), kVisaFunctionNotBound);
        gVisaLib[w.entry].proc.store(bound);
        // The function is bound again by now, so this answer comes from the failed refnum lookup
        // and not from a missing function.
        EXPECT_EQ(w.call(*this, 0x2468ACEu, &m_map), kViErrorInvObject);
    }
}

// The 7 stored beforehand is a marker: if it is still there after the call, nothing was written.
TEST_F(VisaOpsTest, TheStatusByteIsStoredOnlyOnSuccess) {
    uint16_t stb = 7;
    // This status is positive, so it is not an error by VISA's sign convention, yet the output
    // must stay untouched. Storing on every non-negative status would fail here.
    Inject("viReadSTB", ZB_VI_STATUS(0x3FFF0006u));
    EXPECT_EQ(VisaReadSTB(m_refnum, &stb, &m_map, kVisaEntry), ZB_VI_STATUS(0x3FFF0006u));
    EXPECT_EQ(stb, 7);
    // The injected status was used up by the previous call, so this one gets the simulator's own
    // answer and replaces the 7 with 0x42.
    EXPECT_EQ(VisaReadSTB(m_refnum, &stb, &m_map, kVisaEntry), kViSuccess);
    EXPECT_EQ(stb, 0x42);
}

TEST_F(VisaOpsTest, RegisterReadsHonourTheWidthCodeAndStoreOnlyOnSuccess) {
    // The pointer leads straight into the simulator's register memory, so the test can plant
    // values and look at written ones without using the wrappers under test. Reads use offset 8
    // and the write uses offset 20, so they do not overlap.
    uint8_t* const window = Sim<uint8_t* (*)()>("zbsim_visa_window")();
    uint32_t const pattern = 0xA1B2C3D4u;
    std::memcpy(window + 8, &pattern, 4);
    struct Row {
        int32_t width;
        uint32_t expected;
    };
    // The window's first bytes at offset 8, in this host's order.
    uint16_t half = 0;
    // Copying the bytes keeps the expectation independent of byte order. On a little-endian host
    // the pattern lies as D4 C3 B2 A1, so the 8-bit read expects 0xD4 and the 16-bit one 0xC3D4.
    std::memcpy(&half, window + 8, 2);
    for (Row const& r : {Row{kVisaWidth8, window[8]}, Row{kVisaWidth16, half}, Row{kVisaWidth32, pattern}}) {
        // The output is a value of the read's width, at the start of its room.
        uint32_t value = 0;
        // The same four-byte variable serves all three widths; a narrow read fills only its first
        // one or two bytes.
        EXPECT_EQ(VisaInXX(m_refnum, 1, 8, &value, &m_map, kVisaEntry, r.width), kViSuccess);
        uint8_t byte = 0;
        uint16_t word = 0;
        std::memcpy(&byte, &value, 1);
        std::memcpy(&word, &value, 2);
        // The result is taken from the leading bytes at the read's own width. Comparing the whole
        // value would work for narrow reads only on a little-endian host, where the first byte is
        // the lowest.
        uint32_t const got = r.width == kVisaWidth8 ? byte : r.width == kVisaWidth16 ? word : value;
        EXPECT_EQ(got, r.expected) << r.width;
    }
    uint32_t untouched = 0x11111111u;
    // An unknown width code is no error: the call answers success and leaves the output alone, so
    // a caller cannot tell from the status that nothing was read.
    EXPECT_EQ(VisaInXX(m_refnum, 1, 8, &untouched, &m_map, kVisaEntry, 3), kViSuccess);
    EXPECT_EQ(untouched, 0x11111111u);
    // Offset 64 is refused with the library's offset error, and the marker shows that a failed
    // read stores nothing either.
    EXPECT_EQ(VisaInXX(m_refnum, 1, 64, &untouched, &m_map, kVisaEntry, kVisaWidth32), kViErrorInvOffset);
    EXPECT_EQ(untouched, 0x11111111u);
    uint16_t const out = 0xBEEF;
    EXPECT_EQ(VisaOutXX(m_refnum, 1, 20, &out, &m_map, kVisaEntry, kVisaWidth16), kViSuccess);
    uint16_t stored = 0;
    std::memcpy(&stored, window + 20, 2);
    EXPECT_EQ(stored, 0xBEEF);
    // Width 9 is accepted silently, as for reads. The journal count below stays at one, from the
    // valid 16-bit write before it.
    EXPECT_EQ(VisaOutXX(m_refnum, 1, 20, &out, &m_map, kVisaEntry, 9), kViSuccess);
    EXPECT_EQ(Count("viOut16 VXI0::2::INSTR"), 1);
}

// The one array handle is used through all the steps, so each length check also shows that the
// call resized what the previous one left.
TEST_F(VisaOpsTest, BlockReadsKeepPartialDataOnABusErrorAndEmptyTheArrayOnOthers) {
    uint8_t* const window = Sim<uint8_t* (*)()>("zbsim_visa_window")();
    for (int i = 0; i < 8; ++i)
        window[i] = static_cast<uint8_t>(0x10 + i);
    DSHandle array = nullptr;
    EXPECT_EQ(VisaMInXX(m_refnum, 1, 0, 8, &array, kVisaWidth8, &m_map, kVisaEntry), kViSuccess);
    ASSERT_EQ(VOpArrayLength(array), 8);
    EXPECT_EQ(VOpArrayData(array)[7], 0x17);
    // A bus error may come after some elements were transferred, so the array keeps the requested
    // four. It shrinks from eight to four and its last element is 0x10 + 3 = 0x13.
    Inject("viMoveIn8", kViErrorIo);
    EXPECT_EQ(VisaMInXX(m_refnum, 1, 0, 4, &array, kVisaWidth8, &m_map, kVisaEntry), kViErrorIo);
    EXPECT_EQ(VOpArrayLength(array), 4);
    EXPECT_EQ(VOpArrayData(array)[3], 0x13);
    // After any other failure, here a time-out, the four elements of the previous read must not
    // pass for new data, so the length drops to 0.
    Inject("viMoveIn8", kViErrorTmo);
    EXPECT_EQ(VisaMInXX(m_refnum, 1, 0, 4, &array, kVisaWidth8, &m_map, kVisaEntry), kViErrorTmo);
    EXPECT_EQ(VOpArrayLength(array), 0);
    DSDisposeHandle(array);
    // A null source array means nothing to write: success, and the journal shows that the library
    // was not called.
    EXPECT_EQ(VisaMOutXX(m_refnum, 1, 0, nullptr, kVisaWidth8, &m_map, kVisaEntry), kViSuccess);
    EXPECT_EQ(Count("viMoveOut8 VXI0::2::INSTR"), 0);
}

TEST_F(VisaOpsTest, FormattedBufferMasksAreRefusedBeforeTheLibrary) {
    struct Row {
        uint16_t mask;
        ViStatus status;
    };
    // The masks 0x10 and 0x20 are accepted. The refused ones all have a bit set among the lowest
    // four, and 0x11 shows that an accepted bit beside it does not help.
    for (Row const& r : {Row{0x10, kViSuccess}, Row{0x11, kViErrorInvMask}, Row{0x08, kViErrorInvMask},
                         Row{0x0F, kViErrorInvMask}, Row{0x20, kViSuccess}}) {
        EXPECT_EQ(VisaFlush(m_refnum, r.mask, &m_map, kVisaEntry), r.status) << r.mask;
        EXPECT_EQ(VisaSetBuf(m_refnum, r.mask, 128, &m_map, kVisaEntry), r.status) << r.mask;
    }
    // Of the five masks only two get as far as the library, for each of the two operations, so the
    // refusals come from the wrappers themselves.
    EXPECT_EQ(Count("viFlush VXI0::2::INSTR"), 2);
    EXPECT_EQ(Count("viSetBuf VXI0::2::INSTR"), 2);
}

TEST_F(VisaOpsTest, UsbControlInShrinksTheArrayToTheCountReturned) {
    uint32_t const usb = Open(kUsb);
    // The simulated device returns three bytes however many are asked for. The call below asks for
    // eight, and the array must end at three rather than keep five elements that were never
    // received.
    Sim<void (*)(uint16_t)>("zbsim_visa_set_usb_in_count")(3);
    DSHandle array = nullptr;
    EXPECT_EQ(VisaUSBCtrlIn(usb, 1, 2, 0xC0, 6, 8, &array, &m_map, kVisaEntry), kViSuccess);
    ASSERT_EQ(VOpArrayLength(array), 3);
    EXPECT_EQ(VOpArrayData(array)[2], 3);
    // With the simulator's count out of the way, a request for five gives exactly five, so the
    // array left at three elements has to grow again.
    Sim<void (*)(uint16_t)>("zbsim_visa_set_usb_in_count")(0xFFFF);
    EXPECT_EQ(VisaUSBCtrlIn(usb, 1, 2, 0xC0, 6, 5, &array, &m_map, kVisaEntry), kViSuccess);
    EXPECT_EQ(VOpArrayLength(array), 5);
    // A zero length is a valid request and empties an array that held data.
    EXPECT_EQ(VisaUSBCtrlIn(usb, 1, 2, 0xC0, 6, 0, &array, &m_map, kVisaEntry), kViSuccess);
    EXPECT_EQ(VOpArrayLength(array), 0);
    DSDisposeHandle(array);
    // The output array is optional: the transfer still succeeds when there is nowhere to put the
    // bytes.
    EXPECT_EQ(VisaUSBCtrlIn(usb, 1, 2, 0xC0, 6, 4, nullptr, &m_map, kVisaEntry), kViSuccess);
}

TEST_F(VisaOpsTest, AUsbControlInClaimingMoreThanItsLengthNeverGrowsTheArray) {
    uint32_t const usb = Open(kUsb);
    // The simulator now reports more bytes than the length it was given. Resizing to the reported
    // count would expose elements beyond the four the buffer was made for, so the request's length
    // is the upper bound.
    Sim<void (*)(uint32_t)>("zbsim_visa_set_overcount")(7);
    DSHandle array = nullptr;
    EXPECT_EQ(VisaUSBCtrlIn(usb, 1, 2, 0xC0, 6, 4, &array, &m_map, kVisaEntry), kViSuccess);
    EXPECT_EQ(VOpArrayLength(array), 4);
    DSDisposeHandle(array);
}

// The library takes the length of a control transfer as a 16-bit number. 65536 would wrap to 0
// there, so it has to be refused first; 65535 is the largest length that fits.
TEST_F(VisaOpsTest, UsbControlOutRefusesMoreThanSixtyFiveThousandBytes) {
    uint32_t const usb = Open(kUsb);
    DSHandle big = nullptr;
    // The block is allocated once for 65536 elements. Both cases then differ only in the count
    // written at its front.
    ASSERT_EQ(NumericArrayResize(kVisaWidth8, 1, &big, 65536), mgNoErr);
    *reinterpret_cast<int32_t*>(*big) = 65536;
    EXPECT_EQ(VisaUSBCtrlOut(usb, 1, 2, 0x40, 3, big, &m_map, kVisaEntry), kViErrorInvLength);
    *reinterpret_cast<int32_t*>(*big) = 65535;
    EXPECT_EQ(VisaUSBCtrlOut(usb, 1, 2, 0x40, 3, big, &m_map, kVisaEntry), kViSuccess);
    // The journal shows the library's argument order, which differs from the wrapper's: request
    // type 0x40 (64) and request 3 come first, then value 1, index 2 and the length.
    EXPECT_EQ(Count("  64 3 1 2 65535"), 1);
    DSDisposeHandle(big);
}

// One key handle is passed through all the calls, so every check also covers what happens to a key
// left by the call before.
TEST_F(VisaOpsTest, ASharedLockSendsItsKeyAndReceivesTheAccessKey) {
    LStrHandle key = nullptr;
    EXPECT_EQ(VisaLock(m_refnum, 100, kViSharedLock, L("bench-7"), &key, &m_map, kVisaEntry), kViSuccess);
    EXPECT_EQ(Text(key), "bench-7");
    EXPECT_EQ(Count("  lock type=2 tmo=100 key=bench-7"), 1);
    // Without a key from the caller the library makes one up, and that is what comes back. Only
    // its prefix is fixed.
    EXPECT_EQ(VisaLock(m_refnum, 100, kViSharedLock, nullptr, &key, &m_map, kVisaEntry), kViSuccess);
    EXPECT_EQ(Text(key).rfind("zbsim-key-", 0), 0u);
    LStrHandle const before = key;
    // An exclusive lock has no key to share: the caller's string is not sent, which the journal
    // shows as (none), and the output handle stays the same one.
    EXPECT_EQ(VisaLock(m_refnum, 100, kViExclusiveLock, L("ignored"), &key, &m_map, kVisaEntry), kViSuccess);
    EXPECT_EQ(key, before);
    EXPECT_EQ(Count("  lock type=1 tmo=100 key=(none)"), 1);
    // A failed lock sets the output to null, so the key of an earlier lock cannot be mistaken for
    // a new one.
    Inject("viLock", kViErrorRsrcLocked);
    EXPECT_EQ(VisaLock(m_refnum, 100, kViSharedLock, L("bench-7"), &key, &m_map, kVisaEntry), kViErrorRsrcLocked);
    EXPECT_EQ(key, nullptr);
    EXPECT_EQ(VisaUnlock(m_refnum, &m_map, kVisaEntry), kViSuccess);
}

TEST_F(VisaOpsTest, ASixteenBitAttributeNeverWritesPastTwoBytes) {
    uint8_t guard[8];
    // The buffer is filled with a known byte so that any write after the first two shows up. The
    // caller asks with type code 6, but the attribute itself has 16 bits, and that decides how
    // much is stored.
    std::memset(guard, 0xA5, sizeof guard);
    EXPECT_EQ(VisaGetAttribute(m_refnum, kViAttrIntfType, guard, 6, &m_map, kVisaEntry), kViSuccess);
    uint16_t type = 0;
    std::memcpy(&type, guard, 2);
    EXPECT_EQ(type, kViIntfVxi);
    for (size_t i = 2; i < sizeof guard; ++i)
        EXPECT_EQ(guard[i], 0xA5) << i;
}

TEST_F(VisaOpsTest, ABooleanAttributeIsTrueOnlyForOne) {
    auto const set = Sim<int (*)(char const*, ViAttr, ViAttrState)>("zbsim_visa_set_attr");
    uint8_t flag = 9;
    // The order matters: 1 comes first, so the 0 expected for 2 must have been written by that
    // call. Any test for non-zero would wrongly give true for 2.
    for (uint16_t value : {1, 2, 0}) {
        ASSERT_EQ(set(kRegister, kViAttrTermCharEn, value), 0);
        EXPECT_EQ(VisaGetAttribute(m_refnum, kViAttrTermCharEn, &flag, kVisaAttrBoolean, &m_map, kVisaEntry),
                  kViSuccess);
        EXPECT_EQ(flag, value == 1 ? 1 : 0) << value;
    }
}

TEST_F(VisaOpsTest, StringAttributesFillTheHandleAndAnEmptyOneLeavesIt) {
    LStrHandle name = nullptr;
    EXPECT_EQ(VisaGetAttribute(m_refnum, kViAttrRsrcName, &name, kVisaAttrString, &m_map, kVisaEntry), kViSuccess);
    EXPECT_EQ(Text(name), kRegister);
    // The simulator takes string attributes as a pointer cast to ViAttrState. The empty text set
    // here replaces the resource name for the next read.
    ASSERT_EQ(Sim<int (*)(char const*, ViAttr, ViAttrState)>("zbsim_visa_set_attr")(
                  kRegister, kViAttrRsrcName, reinterpret_cast<ViAttrState>("")),
              0);
    LStrHandle const before = name;
    // An empty attribute answers success but changes neither the handle nor its text, so the
    // caller still sees the old name.
    EXPECT_EQ(VisaGetAttribute(m_refnum, kViAttrRsrcName, &name, kVisaAttrString, &m_map, kVisaEntry), kViSuccess);
    EXPECT_EQ(name, before);
    EXPECT_EQ(Text(name), kRegister);
    DSDisposeHandle(reinterpret_cast<UHandle>(name));
    EXPECT_EQ(VisaGetAttribute(0, kViAttrRsrcName, &name, kVisaAttrString, &m_map, kVisaEntry), kViErrorInvObject);
}

TEST_F(VisaOpsTest, SetAttributePassesAThirtyTwoBitWordAndRefusesANullRefnum) {
    // A null refnum is an argument error when setting, while reading an attribute answers
    // kViErrorInvObject for it.
    EXPECT_EQ(VisaSetAttribute(0, kViAttrTmoValue, 5, &m_map, kVisaEntry), mgArgErr);
    // The all-ones word has to arrive as 4294967295. Passing it through a signed 32-bit type would
    // widen it to -1 where ViAttrState has 64 bits.
    EXPECT_EQ(VisaSetAttribute(m_refnum, kViAttrTmoValue, 0xFFFFFFFFu, &m_map, kVisaEntry), kViSuccess);
    EXPECT_EQ(Count("viSetAttribute 0x3FFF001A 4294967295"), 1);
    uint32_t timeout = 0;
    EXPECT_EQ(VisaGetAttribute(m_refnum, kViAttrTmoValue, &timeout, 7, &m_map, kVisaEntry), kViSuccess);
    EXPECT_EQ(timeout, 0xFFFFFFFFu);
}

TEST_F(VisaOpsTest, StatusTextsComeFromTheLibraryAndAnOverlongOneIsCutToTheBuffer) {
    // The status to describe is taken from the cluster's code, not from the last call on the
    // session.
    ErrorIOClust error{1, kViErrorTmo, nullptr};
    LStrHandle text = nullptr;
    EXPECT_EQ(VisaStatusDesc(m_refnum, &error, &text, &m_map, kVisaEntry), kViSuccess);
    EXPECT_EQ(Text(text), "Timeout expired before operation completed.");
    // Without a cluster the status counts as success, and a null refnum is accepted too: the text
    // still comes back.
    EXPECT_EQ(VisaStatusDesc(0, nullptr, &text, &m_map, kVisaEntry), kViSuccess);
    EXPECT_EQ(Text(text), "Operation completed successfully.");
    // For this code the simulator answers with an overlong text. The result is cut to 256
    // characters, and reaching that length is also reported.
    error.code = ZB_VI_STATUS(0xBFFF7777u);
    EXPECT_EQ(VisaStatusDesc(m_refnum, &error, &text, &m_map, kVisaEntry), kViSuccess);
    EXPECT_EQ(Text(text).size(), 256u);
    EXPECT_TRUE(m_reports.contains("VisaStatusDesc, len(256) > 255"));
    DSDisposeHandle(reinterpret_cast<UHandle>(text));
}

TEST_F(VisaOpsTest, AGpibCommandNeedsItsString) {
    uint32_t returned = 0;
    // A null command string is refused as an argument error instead of being sent as an empty
    // command.
    EXPECT_EQ(VisaGpibCommand(m_refnum, nullptr, &returned, &m_map, kVisaEntry), mgArgErr);
    EXPECT_EQ(VisaGpibCommand(m_refnum, L("?_@"), &returned, &m_map, kVisaEntry), kViSuccess);
    EXPECT_EQ(returned, 3u);
    EXPECT_EQ(Count("  ?_@ 3"), 1);
}

TEST_F(VisaOpsTest, FileTransfersPassThePathText) {
    uint32_t returned = 0;
    EXPECT_EQ(VisaWriteFromFile(m_refnum, m_path.Get(), 12, &returned, &m_map, kVisaEntry), kViSuccess);
    EXPECT_EQ(returned, 12u);
    // The library receives the path as text, in the form SetUp gave to FTextToPath, followed by
    // the byte count.
    EXPECT_NE(Journal().find("/c/data/log.bin 12"), std::string::npos);
}

}  // namespace ZB_FILE_LOCAL
