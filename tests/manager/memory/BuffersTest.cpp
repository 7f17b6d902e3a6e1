/*
 * Tests buffers that hand out pointers for a requested number of bytes: input buffers into
 * existing data, output buffers into a fixed block, a growing handle or a string, and one that
 * merely counts. A request moves the position on unless it peeks or fails. The first error sticks,
 * is returned by later requests, and is reported when the buffer is destroyed. For this reason
 * several tests put the buffer in an inner block and look at the captured reports after it.
 * Detaching a handle or string passes ownership to the caller, who must then dispose of it.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <limits>
#include <numeric>
#include <string>

#include "manager/memory/InputBuf.h"
#include "manager/memory/OutputBuf.h"
#include "support/CapturedReports.h"
#include "support/ZoneTest.h"

namespace ZB_FILE_LOCAL {

using MemInputBufTest = ZoneTest;
using LStrInputBufTest = ZoneTest;
using PreflightOutputBufTest = ZoneTest;
using StaticOutputBufTest = ZoneTest;
using HandleOutputBufTest = ZoneTest;
using LStrOutputBufTest = ZoneTest;
using OutputBuffersTest = ZoneTest;

// Error for a request that goes beyond the data or the fixed block.
constexpr MgErr kPastEnd = 74;
// Sizes near this limit wrap to a small number when added to a position in 32 bits.
constexpr uint32_t kHuge = std::numeric_limits<uint32_t>::max();

// Each byte equals its index, 0 to 9.
std::array<uint8_t, 10> TenBytes() {
    std::array<uint8_t, 10> a;
    std::iota(a.begin(), a.end(), uint8_t(0));
    return a;
}

// Builds a string handle: a 4-byte count, then the text without a terminator. `extraRoom` enlarges
// the handle but not the count. The caller owns the result, and the allocation must succeed
// because the handle is written to at once.
LStrHandle NewLStr(std::string const& text, uint32_t extraRoom = 0) {
    auto h = reinterpret_cast<LStrHandle>(DSNewHandle(uint32_t(4 + text.size() + extraRoom)));
    (*h)->cnt = int32_t(text.size());
    std::memcpy((*h)->str, text.data(), text.size());
    return h;
}

int32_t HandleSize(void* h) { return DSGetHandleSize(static_cast<DSHandle>(h)); }

// MemInputBuf ------------------------------------------------------------

TEST_F(MemInputBufTest, ShortReadWithGotGivesWhatRemains) {
    auto const data = TenBytes();
    MemInputBuf buf(data.data(), 10);
    // Starts at a wrong value to show that success writes 0 instead of leaving `err` alone.
    MgErr err = -1;
    uint32_t got = 99;
    EXPECT_EQ(buf.GetDataPointer(12, err, &got, 0), data.data());
    EXPECT_EQ(err, 0);
    EXPECT_EQ(got, 10u);
    EXPECT_EQ(buf.GetBytesRead(), 10u);
    // Nothing remains: null, no error.
    EXPECT_EQ(buf.GetDataPointer(1, err, &got, 0), nullptr);
    EXPECT_EQ(err, 0);
    EXPECT_EQ(got, 0u);
    // The size is the total, not what remains: still 10 with everything read.
    EXPECT_EQ(buf.GetSize(), 10);
}

// Without `got` the caller could not learn of a short read, so a request is all or nothing. The
// failed one consumes no bytes.
TEST_F(MemInputBufTest, ShortReadWithoutGotSticks) {
    auto const data = TenBytes();
    CapturedReports reports;
    {
        MemInputBuf buf(data.data(), 10);
        MgErr err = 0;
        EXPECT_EQ(buf.GetDataPointer(12, err, nullptr, 0), nullptr);
        EXPECT_EQ(err, kPastEnd);
        EXPECT_EQ(buf.GetBytesRead(), 0u);
        // One byte would fit, as nothing has been read yet; it is refused because of the earlier
        // error.
        EXPECT_EQ(buf.GetDataPointer(1, err, nullptr, 0), nullptr);
        EXPECT_EQ(err, kPastEnd);
        // Once the error is set, passing `got` no longer makes a short read acceptable, but `got`
        // is still set to 0.
        uint32_t got = 5;
        EXPECT_EQ(buf.GetDataPointer(1, err, &got, 0), nullptr);
        EXPECT_EQ(got, 0u);
        EXPECT_EQ(buf.GetSize(), -1);
        // Nothing is reported at the time of the error; the report comes from the destructor at
        // the end of the block.
        EXPECT_EQ(reports.count(), 0u);
    }
    ASSERT_EQ(reports.count(), 1u);
    EXPECT_EQ(reports.last().text, "MemInputBuf finished with 74 error");
    EXPECT_EQ(reports.last().level, kDPrintf);
}

TEST_F(MemInputBufTest, RequestsThatWouldWrapInThirtyTwoBits) {
    auto const data = TenBytes();
    MemInputBuf buf(data.data(), 10);
    MgErr err = 0;
    // Moves the position to 4 first, since from position 0 the sum below would not wrap.
    ASSERT_NE(buf.GetDataPointer(4, err, nullptr, 0), nullptr);
    // 4 + 0xFFFFFFFD wraps to 1 and must not pass as "in bounds".
    EXPECT_EQ(buf.GetDataPointer(kHuge - 2, err, nullptr, 0), nullptr);
    EXPECT_EQ(err, kPastEnd);
}

TEST_F(MemInputBufTest, NullDataIsEmpty) {
    // The length of 100 is ignored when there is no data.
    MemInputBuf buf(nullptr, 100);
    EXPECT_EQ(buf.GetSize(), 0);
    MgErr err = 0;
    uint32_t got = 7;
    EXPECT_EQ(buf.GetDataPointer(1, err, &got, 0), nullptr);
    EXPECT_EQ(err, 0);
    EXPECT_EQ(got, 0u);
    CapturedReports reports;
    EXPECT_EQ(buf.GetDataPointer(1, err, nullptr, 0), nullptr);
    EXPECT_EQ(err, kPastEnd);
}

TEST_F(MemInputBufTest, PeekDoesNotConsume) {
    auto const data = TenBytes();
    MemInputBuf buf(data.data(), 10);
    MgErr err = 0;
    uint32_t got = 0;
    // A last argument of 1 peeks: the same pointer comes back each time and the position stays at
    // 0.
    uint8_t const* first = buf.GetDataPointer(3, err, &got, 1);
    EXPECT_EQ(buf.GetDataPointer(3, err, &got, 1), first);
    EXPECT_EQ(buf.GetBytesRead(), 0u);
    EXPECT_EQ(buf.GetDataPointer(3, err, nullptr, 0), first);
    // Starts at index 3, so only the one consuming read of 3 bytes has counted.
    EXPECT_EQ(buf.GetDataPointer(2, err, nullptr, 0), data.data() + 3);
    EXPECT_EQ(buf.GetBytesRead(), 5u);
}

TEST_F(MemInputBufTest, ZeroBytesFetchesTheError) {
    auto const data = TenBytes();
    CapturedReports reports;
    MemInputBuf buf(data.data(), 10);
    MgErr err = -1;
    uint32_t got = 3;
    // A request for 0 bytes returns null even when all is well, so `err` is what tells success
    // from failure.
    EXPECT_EQ(buf.GetDataPointer(0, err, &got, 0), nullptr);
    EXPECT_EQ(err, 0);
    EXPECT_EQ(got, 0u);
    buf.GetDataPointer(11, err, nullptr, 0);
    // Cleared so that the code found below must come from the buffer and not from the previous
    // call.
    err = 0;
    EXPECT_EQ(buf.GetDataPointer(0, err, nullptr, 0), nullptr);
    EXPECT_EQ(err, kPastEnd);
}

TEST_F(MemInputBufTest, ExactEndThenOneMore) {
    auto const data = TenBytes();
    CapturedReports reports;
    MemInputBuf buf(data.data(), 10);
    MgErr err = 0;
    EXPECT_EQ(buf.GetDataPointer(10, err, nullptr, 0), data.data());
    EXPECT_EQ(err, 0);
    EXPECT_EQ(buf.GetDataPointer(1, err, nullptr, 0), nullptr);
    EXPECT_EQ(err, kPastEnd);
}

// LStrInputBuf -----------------------------------------------------------

TEST_F(LStrInputBufTest, ReadsTheStringAndFreesIt) {
    LStrHandle s = NewLStr("hello");
    // The buffer takes over the string and sets the caller's variable to null, so the test has
    // nothing to dispose of.
    LStrInputBuf buf(&s);
    EXPECT_EQ(s, nullptr);
    EXPECT_EQ(buf.GetSize(), 5);
    MgErr err = 0;
    uint8_t const* p = buf.GetDataPointer(5, err, nullptr, 0);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<char const*>(p), 5), "hello");
    EXPECT_EQ(buf.GetBytesRead(), 5u);
    uint32_t got = 1;
    EXPECT_EQ(buf.GetDataPointer(1, err, &got, 0), nullptr);
    EXPECT_EQ(got, 0u);
    EXPECT_EQ(err, 0);
}

// A null string and a null pointer to a string are both argument errors, set during construction,
// so even a request for 0 bytes returns the code.
TEST_F(LStrInputBufTest, NoStringIsError1) {
    CapturedReports reports;
    {
        LStrHandle s = nullptr;
        LStrInputBuf buf(&s);
        MgErr err = 0;
        EXPECT_EQ(buf.GetDataPointer(0, err, nullptr, 0), nullptr);
        EXPECT_EQ(err, mgArgErr);
        EXPECT_EQ(buf.GetSize(), -1);
    }
    {
        LStrInputBuf buf(nullptr);
        MgErr err = 0;
        buf.GetDataPointer(1, err, nullptr, 0);
        EXPECT_EQ(err, mgArgErr);
    }
    ASSERT_EQ(reports.count(), 2u);
    EXPECT_EQ(reports.last().text, "LStrInputBuf finished with 1 error");
}

TEST_F(LStrInputBufTest, ImpossibleCounts) {
    struct Case {
        char const* what;
        int32_t count;
    };
    // The handle holds 4 + 3 bytes.
    Case const cases[] = {{"negative", -1}, {"beyond the handle", 4}, {"far beyond", 0x7FFFFFFF}};
    // The text has room for 3 bytes, so 4 is the smallest count that is too large. Such a string
    // reads as having no data: a short read gives 0 bytes without an error, while a strict read
    // fails.
    for (Case const& c : cases) {
        // Declared before the buffer, so it is destroyed after it and still catches the
        // destructor's report.
        CapturedReports reports;
        LStrHandle s = NewLStr("abc");
        (*s)->cnt = c.count;
        LStrInputBuf buf(&s);
        EXPECT_EQ(buf.GetSize(), -1) << c.what;
        MgErr err = 0;
        uint32_t got = 9;
        EXPECT_EQ(buf.GetDataPointer(1, err, &got, 0), nullptr) << c.what;
        EXPECT_EQ(err, 0) << c.what;
        EXPECT_EQ(got, 0u) << c.what;
        EXPECT_EQ(buf.GetDataPointer(1, err, nullptr, 0), nullptr) << c.what;
        EXPECT_EQ(err, kPastEnd) << c.what;
    }
}

TEST_F(LStrInputBufTest, DetachGivesTheStringBack) {
    CapturedReports reports;
    LStrHandle s = NewLStr("xyz");
    LStrHandle const original = s;
    {
        LStrInputBuf buf(&s);
        MgErr err = 0;
        buf.GetDataPointer(1, err, nullptr, 0);
        // Detaching gives back the very same handle, even after a read. The buffer is then in the
        // same state as one built without a string.
        EXPECT_EQ(buf.DetachLStr(), original);
        EXPECT_EQ(buf.GetDataPointer(1, err, nullptr, 0), nullptr);
        EXPECT_EQ(err, mgArgErr);
    }
    // Reading moved only the buffer's position; the string's own count is unchanged, and the
    // caller frees it.
    EXPECT_EQ((*original)->cnt, 3);
    DSDisposeHandle(reinterpret_cast<DSHandle>(original));
}

// Output buffers ---------------------------------------------------------

TEST_F(PreflightOutputBufTest, CountsOnly) {
    PreflightOutputBuf buf;
    MgErr err = -1;
    for (uint32_t n : {4u, 2u, 10u}) {
        // This buffer has no memory to hand out, so null with an `err` of 0 is its normal answer.
        EXPECT_EQ(buf.GetDataPointer(n, err), nullptr);
        EXPECT_EQ(err, 0);
    }
    EXPECT_EQ(buf.GetBytesWritten(), 16u);
    // Saturates instead of wrapping to a small count.
    buf.GetDataPointer(kHuge, err);
    // 16 + 0xFFFFFFFF would wrap to 15, which would pass for a plausible size.
    EXPECT_EQ(buf.GetBytesWritten(), kHuge);
    EXPECT_EQ(err, 0);
}

TEST_F(StaticOutputBufTest, FixedBlock) {
    // One byte longer than the 8 the buffer is told about; the last byte stays 0 unless something
    // writes past the end.
    std::array<uint8_t, 9> block{};
    CapturedReports reports;
    {
        StaticOutputBuf buf(block.data(), 8);
        MgErr err = -1;
        uint8_t* p = buf.GetDataPointer(4, err);
        EXPECT_EQ(p, block.data());
        EXPECT_EQ(err, 0);
        std::memset(p, 0xAA, 4);
        p = buf.GetDataPointer(4, err);
        EXPECT_EQ(p, block.data() + 4);
        std::memset(p, 0xBB, 4);
        EXPECT_EQ(buf.GetDataPointer(1, err), nullptr);
        EXPECT_EQ(err, kPastEnd);
        // A request for 0 bytes fetches the stuck error here too.
        EXPECT_EQ(buf.GetDataPointer(0, err), nullptr);
        EXPECT_EQ(err, kPastEnd);
        // The refused byte is not counted.
        EXPECT_EQ(buf.GetBytesWritten(), 8u);
    }
    EXPECT_EQ(block[8], 0);
    ASSERT_EQ(reports.count(), 1u);
    EXPECT_EQ(reports.last().text, "StaticOutputBuf finished with 74 error");
}

TEST_F(StaticOutputBufTest, RequestsThatWouldWrapInThirtyTwoBits) {
    std::array<uint8_t, 8> block{};
    CapturedReports reports;
    StaticOutputBuf buf(block.data(), 8);
    MgErr err = 0;
    ASSERT_NE(buf.GetDataPointer(4, err), nullptr);
    // 4 + 0xFFFFFFFE wraps to 2, which would seem to fit in 8 bytes.
    EXPECT_EQ(buf.GetDataPointer(kHuge - 1, err), nullptr);
    EXPECT_EQ(err, kPastEnd);
}

TEST_F(HandleOutputBufTest, GrowsAndDetachesAtTheExactSize) {
    DSHandle h = nullptr;
    {
        HandleOutputBuf buf(16);
        MgErr err = -1;
        uint8_t* p = buf.GetDataPointer(20, err);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(err, 0);
        std::memset(p, 0x5A, 20);
        // Not detached: the buffer keeps the handle, cut to the bytes written.
        DSHandle kept = buf.GetHandle(false);
        ASSERT_NE(kept, nullptr);
        EXPECT_EQ(DSGetHandleSize(kept), 20);
        p = buf.GetDataPointer(3, err);
        ASSERT_NE(p, nullptr);
        std::memset(p, 0x11, 3);
        // The cut to 20 bytes left no room, so 3 more bytes force growth to the 23 needed plus
        // 4096. The handle itself stays the same, so `kept` can still be used to read the size.
        EXPECT_EQ(DSGetHandleSize(kept), 20 + 3 + 4096);
        h = buf.GetHandle(true);
        ASSERT_EQ(h, kept);
        EXPECT_EQ(buf.GetBytesWritten(), 23u);
        // The buffer has let go of its handle.
        EXPECT_EQ(buf.GetDataPointer(1, err), nullptr);
        EXPECT_EQ(err, mgArgErr);
        // Ownership is handed over once; a second detach gives null and not the same handle again.
        EXPECT_EQ(buf.GetHandle(true), nullptr);
    }
    ASSERT_EQ(DSGetHandleSize(h), 23);
    // The first and last bytes of the first write and the last byte of the second show that the
    // content survived both the growth and the cuts.
    EXPECT_EQ((*h)[0], 0x5A);
    EXPECT_EQ((*h)[19], 0x5A);
    EXPECT_EQ((*h)[22], 0x11);
    DSDisposeHandle(h);
}

TEST_F(HandleOutputBufTest, GrowthAddsFourKilobytesBeyondTheNeed) {
    struct Case {
        uint32_t initial, first;
        int32_t size;
    };
    // 16 bytes fit exactly and cause no growth; 20 gives 20 + 4096 = 4116, and 1 from an empty
    // start gives 1 + 4096 = 4097.
    Case const cases[] = {{16, 16, 16}, {16, 20, 4116}, {0, 1, 4097}};
    for (Case const& c : cases) {
        HandleOutputBuf buf(c.initial);
        MgErr err = 0;
        uint8_t* p = buf.GetDataPointer(c.first, err);
        ASSERT_NE(p, nullptr);
        // The handle is recovered from the data pointer because `GetHandle` would cut it to the
        // bytes written. This works since the first request starts at the beginning of the block.
        EXPECT_EQ(DSGetHandleSize(DSRecoverHandle(p)), c.size) << c.initial << " + " << c.first;
    }
}

TEST_F(HandleOutputBufTest, ImpossibleSizesFailWithoutWrapping) {
    CapturedReports reports;
    HandleOutputBuf buf(16);
    MgErr err = 0;
    ASSERT_NE(buf.GetDataPointer(8, err), nullptr);
    // 8 + 0xFFFFFFFB wraps to 3, which would look as if it fitted in the 16 bytes already there.
    EXPECT_EQ(buf.GetDataPointer(kHuge - 4, err), nullptr);
    EXPECT_EQ(err, mFullErr);
    EXPECT_EQ(buf.GetDataPointer(1, err), nullptr);
    EXPECT_EQ(err, mFullErr);
    // After an error no handle is given out, not even for the 8 bytes that did succeed.
    EXPECT_EQ(buf.GetHandle(true), nullptr);
}

TEST_F(HandleOutputBufTest, MemoryFull) {
    CapturedReports reports;
    {
        // The first buffer uses up this single failure, so the next block can allocate without a
        // reset.
        MemInjectAllocFailures(1);
        HandleOutputBuf buf(16);
        MgErr err = 0;
        EXPECT_EQ(buf.GetDataPointer(1, err), nullptr);
        EXPECT_EQ(err, mFullErr);
    }
    {
        HandleOutputBuf buf(16);
        MgErr err = 0;
        ASSERT_NE(buf.GetDataPointer(10, err), nullptr);
        MemInjectAllocFailures(1);
        // 10 of 16 bytes are used, so 10 more need growth, and that is the allocation that fails.
        EXPECT_EQ(buf.GetDataPointer(10, err), nullptr);
        EXPECT_EQ(err, mFullErr);
        // With failures off again and 6 bytes of room left, the next refusal can only come from
        // the stuck error.
        MemInjectAllocFailures(0);
        // Sticky, and nothing was handed out.
        EXPECT_EQ(buf.GetDataPointer(1, err), nullptr);
        EXPECT_EQ(err, mFullErr);
        EXPECT_EQ(buf.GetBytesWritten(), 10u);
    }
    ASSERT_EQ(reports.count(), 2u);
    EXPECT_EQ(reports.last().text, "HandleOutputBuf finished with 2 error");
}

// Room for 2 is too small for the first part, so this also covers growth. The result is cut to 4 +
// 7 = 11 bytes.
TEST_F(LStrOutputBufTest, SevenBytes) {
    LStrOutputBuf buf(2);
    MgErr err = 0;
    for (char const* part : {"abc", "defg"}) {
        uint8_t* p = buf.GetDataPointer(uint32_t(std::strlen(part)), err);
        ASSERT_NE(p, nullptr);
        std::memcpy(p, part, std::strlen(part));
    }
    LStrHandle s = buf.GetLStr(true);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ((*s)->cnt, 7);
    EXPECT_EQ(HandleSize(s), 11);
    EXPECT_EQ(std::string(reinterpret_cast<char const*>((*s)->str), 7), "abcdefg");
    DSDisposeHandle(reinterpret_cast<DSHandle>(s));
}

TEST_F(LStrOutputBufTest, OverTheCallersString) {
    // A string of 10 bytes in a handle of 4 + 10: room 10, written from its start.
    LStrHandle s = NewLStr("0123456789");
    // A size of 0 keeps the room the handle already has.
    LStrOutputBuf buf(s, 0);
    MgErr err = 0;
    uint8_t* p = buf.GetDataPointer(3, err);
    ASSERT_EQ(p, (*s)->str);
    std::memcpy(p, "xyz", 3);
    EXPECT_EQ(HandleSize(s), 14);
    LStrHandle back = buf.GetLStr(true);
    ASSERT_EQ(back, s);
    EXPECT_EQ((*s)->cnt, 3);
    // The handle shrinks only when the string is fetched: 14 bytes while writing, then 4 + 3 = 7.
    EXPECT_EQ(HandleSize(s), 7);
    EXPECT_EQ(std::string(reinterpret_cast<char const*>((*s)->str), 3), "xyz");
    DSDisposeHandle(reinterpret_cast<DSHandle>(s));
}

TEST_F(LStrOutputBufTest, CallersStringWithNewRoom) {
    LStrHandle s = NewLStr("ab");
    LStrOutputBuf buf(s, 100);
    // The string is resized during construction to the 4-byte count plus 100.
    EXPECT_EQ(HandleSize(s), 104);
    MgErr err = 0;
    ASSERT_NE(buf.GetDataPointer(100, err), nullptr);
    EXPECT_EQ(HandleSize(s), 104);
    // The first 100 bytes filled the room exactly, so this one forces growth to 4 + 101 + 4096 =
    // 4201 bytes.
    ASSERT_NE(buf.GetDataPointer(1, err), nullptr);
    EXPECT_EQ(HandleSize(s), 4 + 101 + 4096);
    // Not detached: the buffer frees the string at destruction.
    LStrHandle kept = buf.GetLStr(false);
    EXPECT_EQ((*kept)->cnt, 101);
}

TEST_F(LStrOutputBufTest, NewStringAndBadSize) {
    CapturedReports reports;
    {
        LStrOutputBuf buf(nullptr, 0);
        MgErr err = 0;
        ASSERT_NE(buf.GetDataPointer(4096, err), nullptr);
        LStrHandle s = buf.GetLStr(false);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ((*s)->cnt, 4096);
        // The buffer is a temporary, destroyed at the end of this statement; the detached string
        // outlives it. With nothing written the result is an empty string of 4 bytes, not null.
        LStrHandle empty = LStrOutputBuf(nullptr, 5).GetLStr(true);
        ASSERT_NE(empty, nullptr);
        EXPECT_EQ((*empty)->cnt, 0);
        EXPECT_EQ(HandleSize(empty), 4);
        DSDisposeHandle(reinterpret_cast<DSHandle>(empty));
    }
    // Buffers without an error report nothing when destroyed.
    EXPECT_EQ(reports.count(), 0u);
    {
        // A negative size is an argument error, kept from construction until the first request.
        LStrOutputBuf buf(nullptr, -1);
        MgErr err = 0;
        EXPECT_EQ(buf.GetDataPointer(1, err), nullptr);
        EXPECT_EQ(err, mgArgErr);
        EXPECT_EQ(buf.GetLStr(true), nullptr);
    }
    ASSERT_EQ(reports.count(), 1u);
    EXPECT_EQ(reports.last().text, "LStrOutputBuf finished with 1 error");
}

TEST_F(LStrOutputBufTest, MemoryFullAtConstruction) {
    CapturedReports reports;
    MemInjectAllocFailures(1);
    LStrOutputBuf buf(8);
    // Turned off before the first request, so the error seen below was kept from the constructor.
    MemInjectAllocFailures(0);
    MgErr err = 0;
    EXPECT_EQ(buf.GetDataPointer(1, err), nullptr);
    EXPECT_EQ(err, mFullErr);
    EXPECT_EQ(buf.GetLStr(true), nullptr);
}

// The two passes of a flatten give the same size, and the exact block takes
// every byte without growing.
TEST_F(OutputBuffersTest, PreflightThenExactBlock) {
    // Runs the same requests against either buffer. It writes only where it gets a pointer, as the
    // counting pass returns null without an error. Returning the last `err` is enough, because an
    // earlier error would have stuck.
    auto write = [](OutputBuf& out) {
        MgErr err = 0;
        for (uint32_t n : {4u, 2u, 10u, 1u}) {
            if (uint8_t* p = out.GetDataPointer(n, err))
                std::memset(p, int(n), n);
        }
        return err;
    };
    PreflightOutputBuf count;
    EXPECT_EQ(write(count), 0);
    // 4 + 2 + 10 + 1 = 17 bytes, the size the counting pass must arrive at.
    std::array<uint8_t, 17> block{};
    StaticOutputBuf exact(block.data(), count.GetBytesWritten());
    EXPECT_EQ(write(exact), 0);
    EXPECT_EQ(exact.GetBytesWritten(), 17u);
    // Each request is filled with its own length, so a 1 at index 16 shows that the final one-byte
    // request landed on the last byte.
    EXPECT_EQ(block[16], 1);
}

}  // namespace ZB_FILE_LOCAL
