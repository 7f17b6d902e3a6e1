/*
 * Checks long strings held in resizable handles: conversion to and from Pascal and C strings, and
 * setting, appending and prepending text. A long string is a four-byte count followed by its
 * bytes, so an exactly sized handle is the text length plus 4, and many checks compare the handle
 * size with that sum. Handles live in a small owner class that passes out the address of its
 * variable, so a call may create, resize or clear the handle and the destructor still disposes
 * what remains. The fixture supplies captured reports, and allocation failures are switched on
 * just before a call and off right after it.
 */
#include "manager/text/StringLStr.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "support/MemoryTestSupport.h"

namespace ZB_FILE_LOCAL {

using Buffer = std::array<unsigned char, 256>;

// The first byte holds the length, so the text may have at most 255 bytes, which together fill the
// 256-byte buffer.
Buffer MakeP(std::string const& s) {
    Buffer b{};
    b[0] = static_cast<unsigned char>(s.size());
    std::memcpy(b.data() + 1, s.data(), s.size());
    return b;
}

// Goes by the count and not by a terminator, so NUL bytes inside the text are kept.
std::string TextOf(LStr const* s) { return std::string(reinterpret_cast<char const*>(s->str), s->cnt); }

UHandle AsHandle(LStrHandle h) { return reinterpret_cast<UHandle>(h); }

// A long-string handle variable disposed at the end of the test.
class LStrVar {
public:
    LStrVar() = default;
    // The slack is spare room behind the text that the count does not cover. With "ab" and a slack
    // of 10 the handle has 2 + 4 + 10 = 16 bytes, which separates calls that trim from calls that
    // leave the size alone.
    explicit LStrVar(std::string const& text, int32_t slack = 0) {
        m_h = reinterpret_cast<LStrHandle>(DSNewHandle(static_cast<uint32_t>(text.size() + 4 + slack)));
        (*m_h)->cnt = static_cast<int32_t>(text.size());
        std::memcpy((*m_h)->str, text.data(), text.size());
    }
    // The variable may be null, either because nothing was put in it or because a call emptied it.
    ~LStrVar() {
        if (m_h)
            DSDisposeHandle(AsHandle(m_h));
    }
    LStrVar(LStrVar const&) = delete;
    LStrVar& operator=(LStrVar const&) = delete;

    LStrHandle* Var() { return &m_h; }
    LStrHandle Get() const { return m_h; }
    // Needs a handle in the variable; tests that expect none check Get() instead.
    std::string Text() const { return TextOf(*m_h); }
    int32_t Size() const { return DSGetHandleSize(AsHandle(m_h)); }

private:
    LStrHandle m_h = nullptr;
};

class StringLStrTest : public MemoryTest {};

TEST_F(StringLStrTest, LToPStrCutsLongStringsWithOneReport) {
    LStrVar s(std::string(300, 'q'));
    Buffer p{};
    // 255 is the most a length byte can hold, and with that byte the result exactly fills the
    // buffer.
    EXPECT_EQ(LToPStr(*s.Get(), p.data()), 255);
    EXPECT_EQ(p[0], 255);
    EXPECT_EQ(p[255], 'q');
    ASSERT_EQ(m_reports.count(), 1u);
    CapturedReport const r = m_reports.last();
    EXPECT_EQ(r.level, kDWarnInternal);
    EXPECT_EQ(r.text, "LStr truncated when converting to PStr. Original LStr length=300");
    EXPECT_EQ(r.file, "manager/StringLStr");

    // Cleared so that the final count covers only the conversions below, which must not report.
    m_reports.clear();
    LStrVar shorter("short");
    EXPECT_EQ(LToPStr(*shorter.Get(), p.data()), 5);
    EXPECT_EQ(LToPStr(nullptr, p.data()), 0);
    EXPECT_EQ(p[0], 0);
    EXPECT_EQ(m_reports.count(), 0u);
}

TEST_F(StringLStrTest, CToPStrCutsSilently) {
    std::string longText(300, 'c');
    Buffer p{};
    EXPECT_EQ(CToPStr(longText.c_str(), p.data()), 255);
    EXPECT_EQ(m_reports.count(), 0u);
}

TEST_F(StringLStrTest, ConversionsIntoCallerBuffers) {
    // The count is stored byte by byte, so the destination may be unaligned.
    std::vector<unsigned char> raw(64, 0xEE);
    // Starting one byte in puts the count at raw[1] to raw[4] and the six text bytes at raw[5] to
    // raw[10]. raw[11] is then the first byte that must keep its 0xEE fill.
    auto* odd = reinterpret_cast<LStr*>(raw.data() + 1);
    Buffer p = MakeP("pascal");
    EXPECT_EQ(PToLStr(p.data(), odd), 6);
    // Copied out with memcpy because reading an int32_t through an unaligned pointer is not
    // allowed.
    int32_t count;
    std::memcpy(&count, raw.data() + 1, sizeof count);
    EXPECT_EQ(count, 6);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(raw.data() + 5), 6), "pascal");
    EXPECT_EQ(raw[11], 0xEE);

    EXPECT_EQ(PToLStr(nullptr, odd), 0);
    EXPECT_EQ(CToLStr("see", odd), 3);
    std::memcpy(&count, raw.data() + 1, sizeof count);
    EXPECT_EQ(count, 3);
    EXPECT_EQ(CToLStr(nullptr, odd), 0);

    LStrVar s("long");
    char c[8];
    // The fill makes a missing terminator visible, since the byte after the text would otherwise
    // still be 'x'.
    std::memset(c, 'x', sizeof c);
    EXPECT_EQ(LToCStr(*s.Get(), c), 4);
    EXPECT_STREQ(c, "long");
    EXPECT_EQ(LToCStr(nullptr, c), 0);
    EXPECT_STREQ(c, "");
}

TEST_F(StringLStrTest, PToLHStrMakesOrSizesTheHandleExactly) {
    Buffer p = MakeP("abc");
    LStrVar fresh;
    EXPECT_EQ(PToLHStr(p.data(), fresh.Var()), mgNoErr);
    EXPECT_EQ(fresh.Text(), "abc");
    EXPECT_EQ(fresh.Size(), 7);

    // This handle starts at 16 + 4 + 20 = 40 bytes. The call has to shrink it to 3 + 4 = 7 and
    // keep the same handle, so other holders of it stay valid.
    LStrVar roomy("something longer", 20);
    LStrHandle const before = roomy.Get();
    EXPECT_EQ(PToLHStr(p.data(), roomy.Var()), mgNoErr);
    EXPECT_EQ(roomy.Get(), before);
    EXPECT_EQ(roomy.Text(), "abc");
    EXPECT_EQ(roomy.Size(), 7);
}

TEST_F(StringLStrTest, PToLHStrReportsAFailedAllocation) {
    Buffer p = MakeP("abc");
    LStrVar var;
    MemInjectAllocFailures(1);
    EXPECT_EQ(PToLHStr(p.data(), var.Var()), mFullErr);
    MemInjectAllocFailures(0);
    EXPECT_EQ(var.Get(), nullptr);
    ASSERT_TRUE(m_reports.contains("PToLHStr FAILED:abc, size 3, 0x"));
    CapturedReport const r = m_reports.last();
    EXPECT_EQ(r.level, kDPrintf);
    EXPECT_EQ(r.text.rfind("PToLHStr FAILED:abc, size 3, 0x", 0), 0u);
    // The address changes from run to run, so only its width is checked: two hex digits per
    // pointer byte, 16 on a 64-bit build.
    EXPECT_EQ(r.text.size(), std::string("PToLHStr FAILED:abc, size 3, 0x").size() + 2 * sizeof(void*));
}

TEST_F(StringLStrTest, LStrFromPtrSetsOrEmptiesTheVariable) {
    EXPECT_EQ(LStrFromPtr(nullptr, 3, "abc"), mgArgErr);

    LStrVar var;
    EXPECT_EQ(LStrFromPtr(var.Var(), 3, "abc"), mgNoErr);
    EXPECT_EQ(var.Text(), "abc");
    EXPECT_EQ(var.Size(), 7);

    EXPECT_EQ(LStrFromPtr(var.Var(), 5, "hello"), mgNoErr);
    EXPECT_EQ(var.Text(), "hello");
    EXPECT_EQ(var.Size(), 9);

    // A negative length is refused and the old text stays, while a length of zero, below, succeeds
    // and leaves the variable null.
    EXPECT_EQ(LStrFromPtr(var.Var(), -1, "x"), mgArgErr);
    EXPECT_EQ(var.Text(), "hello");

    EXPECT_EQ(LStrFromPtr(var.Var(), 0, "ignored"), mgNoErr);
    EXPECT_EQ(var.Get(), nullptr);

    LStrVar other("abc");
    EXPECT_EQ(LStrFromPtr(other.Var(), 9, nullptr), mgNoErr);  // a null pointer means no bytes
    EXPECT_EQ(other.Get(), nullptr);
}

TEST_F(StringLStrTest, LStrFromPtrCanTakeBytesOfItsOwnHandle) {
    LStrVar var("0123456789");
    // Source and destination overlap: bytes 3 to 6 move to the front of the same block while it
    // goes from 14 to 8 bytes. Shrinking before the move could cut off part of the source.
    EXPECT_EQ(LStrFromPtr(var.Var(), 4, (*var.Get())->str + 3), mgNoErr);
    EXPECT_EQ(var.Text(), "3456");
    EXPECT_EQ(var.Size(), 8);
}

TEST_F(StringLStrTest, AppendGrowsThenTrims) {
    // One spare byte is not enough: the handle has 8 bytes and the joined text needs 3 + 5 + 4 =
    // 12, so it must grow.
    LStrVar dst("abc", 1);
    LStrVar src("defgh");
    EXPECT_EQ(LStrHAppend(dst.Get(), *src.Get()), mgNoErr);
    EXPECT_EQ(dst.Text(), "abcdefgh");
    EXPECT_EQ(dst.Size(), 12);

    LStrVar roomy("ab", 10);
    EXPECT_EQ(LStrHAppendNoTrim(roomy.Get(), *src.Get()), mgNoErr);
    EXPECT_EQ(roomy.Text(), "abdefgh");
    EXPECT_EQ(roomy.Size(), 16);  // had room: left as it was
    // A null source adds no text, but the call still trims: the 16 bytes go down to 7 + 4 = 11.
    EXPECT_EQ(LStrHAppend(roomy.Get(), nullptr), mgNoErr);
    EXPECT_EQ(roomy.Size(), 11);
    EXPECT_EQ(LStrHAppend(nullptr, *src.Get()), mgArgErr);
}

TEST_F(StringLStrTest, AppendToItself) {
    LStrVar s("abcdef");
    // The source pointer is the destination's own block, which growing may move, so the bytes have
    // to be found again after the resize.
    EXPECT_EQ(LStrHAppend(s.Get(), *s.Get()), mgNoErr);
    EXPECT_EQ(s.Text(), "abcdefabcdef");
    EXPECT_EQ(s.Size(), 16);
}

TEST_F(StringLStrTest, AppendFailureLeavesTheHandleAsItWas) {
    LStrVar dst("abc");
    // Long enough that the append must allocate; a text that fitted would not meet the failure.
    LStrVar src(std::string(100, 'z'));
    MemInjectAllocFailures(1);
    EXPECT_EQ(LStrHAppend(dst.Get(), *src.Get()), mFullErr);
    MemInjectAllocFailures(0);
    EXPECT_EQ(dst.Text(), "abc");
    EXPECT_EQ(dst.Size(), 7);
}

TEST_F(StringLStrTest, AppendPascalAndCStringsIntoAVariable) {
    LStrVar var;
    Buffer p = MakeP("one");
    // The variable starts out null, so the first append has to create the handle.
    EXPECT_EQ(LStrHAppendPStr(var.Var(), p.data()), mgNoErr);
    EXPECT_EQ(var.Text(), "one");
    EXPECT_EQ(var.Size(), 7);
    EXPECT_EQ(LStrHAppendCStr(var.Var(), ", two"), mgNoErr);
    EXPECT_EQ(var.Text(), "one, two");
    EXPECT_EQ(var.Size(), 12);
    EXPECT_EQ(LStrHAppendPStr(var.Var(), nullptr), mgNoErr);
    EXPECT_EQ(LStrHAppendCStr(var.Var(), nullptr), mgNoErr);
    EXPECT_EQ(var.Text(), "one, two");
    EXPECT_EQ(LStrHAppendCStr(nullptr, "x"), mgArgErr);

    LStrVar fails;
    MemInjectAllocFailures(1);
    EXPECT_EQ(LStrHAppendCStr(fails.Var(), "x"), mFullErr);
    MemInjectAllocFailures(0);
    EXPECT_EQ(fails.Get(), nullptr);
}

TEST_F(StringLStrTest, PrependCString) {
    // The spare room is gone afterwards: 5 + 4 + 8 = 17 bytes become 11 + 4 = 15.
    LStrVar var("world", 8);
    EXPECT_EQ(LStrHPrependCStr(var.Var(), "hello "), mgNoErr);
    EXPECT_EQ(var.Text(), "hello world");
    EXPECT_EQ(var.Size(), 15);

    LStrVar none;
    // Unlike an append, a prepend to a null variable creates nothing and still returns success.
    EXPECT_EQ(LStrHPrependCStr(none.Var(), "x"), mgNoErr);
    EXPECT_EQ(none.Get(), nullptr);
    EXPECT_EQ(LStrHPrependCStr(var.Var(), nullptr), mgNoErr);
    EXPECT_EQ(var.Text(), "hello world");
}

TEST_F(StringLStrTest, PrependTextOfTheSameHandle) {
    LStrVar var;
    EXPECT_EQ(LStrHAppendCStr(var.Var(), "abc"), mgNoErr);
    EXPECT_EQ(LStrHAppendNul(var.Get()), mgNoErr);  // "abc\0": its text is also a C string
    // The prefix is read from the block that is being enlarged. It ends at the stored NUL, so
    // three bytes go in front of the existing four and the count becomes 7.
    EXPECT_EQ(LStrHPrependCStr(var.Var(), reinterpret_cast<char const*>((*var.Get())->str)), mgNoErr);
    EXPECT_EQ(var.Text(), std::string("abcabc\0", 7));
}

TEST_F(StringLStrTest, AppendCharGrowsOnlyWithoutRoom) {
    LStrVar tight("ab");
    // 0x163 & 0xFF is 0x63, the letter 'c'.
    EXPECT_EQ(LStrHAppendChar(tight.Get(), 0x163), mgNoErr);  // the low byte
    EXPECT_EQ(tight.Text(), "abc");
    EXPECT_EQ(tight.Size(), 7);
    // The 12-byte handle already has room for the third character, so its size must not change.
    LStrVar roomy("ab", 6);
    EXPECT_EQ(LStrHAppendChar(roomy.Get(), 'c'), mgNoErr);
    EXPECT_EQ(roomy.Text(), "abc");
    EXPECT_EQ(roomy.Size(), 12);
}

TEST_F(StringLStrTest, AppendNulCountsAsText) {
    LStrVar s("ab", 2);
    EXPECT_EQ(LStrHAppendNul(s.Get()), mgNoErr);
    // The length is given because a string built from the literal alone would stop before the NUL
    // that is being checked.
    EXPECT_EQ(s.Text(), std::string("ab\0", 3));
    EXPECT_EQ(s.Size(), 9);
}

}  // namespace ZB_FILE_LOCAL
