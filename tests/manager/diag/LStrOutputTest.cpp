// The long-string sink: growth and trimming of its handle, prints while disabled, cut prints,
// handing the text over, copies and allocation failures.

#include <cstring>
#include <regex>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "manager/diag/DbgLogFiles.h"
#include "manager/diag/LStrOutput.h"
#include "manager/format/ZBExcept.h"
#include "manager/memory/MemoryManager.h"
#include "manager/report/StackChain.h"
#include "support/ProcessZone.h"

namespace ZB_FILE_LOCAL {

class LStrOutputTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(EnsureProcessZone(), mgNoErr); }
    void TearDown() override { MemInjectAllocFailures(0); }
};

std::string Text(LStrHandle h) {
    return std::string(reinterpret_cast<char const*>((*h)->str), size_t((*h)->cnt));
}

int32_t Size(LStrHandle h) {
    return DSGetHandleSize(reinterpret_cast<UHandle>(h));
}

// The text and handle size of an output, taken over and freed.
struct Taken {
    std::string text;
    int32_t size;
};

Taken Take(LStrOutput& out) {
    LStrHandle h = out.TakeHandle();
    EXPECT_NE(h, nullptr);
    if (!h)
        return {"", -1};
    Taken const t{Text(h), Size(h)};
    DSDisposeHandle(reinterpret_cast<UHandle>(h));
    return t;
}

TEST_F(LStrOutputTest, PrintsAppendAndTheHandleIsTrimmedToTheText) {
    LStrOutput fresh(1);
    Taken const empty = Take(fresh);
    EXPECT_EQ(empty.text, "");
    EXPECT_EQ(empty.size, 4 + LStrOutput::kInitialRoom);

    LStrOutput out(1);
    EXPECT_EQ(out.PrintData("%s", "ab"), 0u);
    EXPECT_EQ(out.PrintData("%s", "cd"), 0u);
    Taken const t = Take(out);
    EXPECT_EQ(t.text, "abcd");
    EXPECT_EQ(t.size, 8);
}

TEST_F(LStrOutputTest, ADisabledOutputIgnoresEveryPrint) {
    LStrOutput out(0);
    out.Open(StringOutput::kOpenNew);
    out.PrintData("%s", "lost");
    out.Flush();
    Taken const t = Take(out);
    EXPECT_EQ(t.text, "");
    EXPECT_EQ(t.size, 4 + LStrOutput::kInitialRoom);
}

TEST_F(LStrOutputTest, OnePrintIsCutAtItsRoomAndLaterPrintsFollow) {
    LStrOutput out(1);
    out.PrintData("%s", std::string(3000, 'x').c_str());
    out.PrintData("%d", 42);
    Taken const t = Take(out);
    EXPECT_EQ(t.text, std::string(LStrOutput::kPrintRoom, 'x') + "42");
    EXPECT_EQ(t.size, 4 + LStrOutput::kPrintRoom + 2);
}

TEST_F(LStrOutputTest, TheEnginesOwnConversionsWork) {
    LStrHandle word = nullptr;
    ASSERT_EQ(DSSetHandleSizeOrNewHandle(reinterpret_cast<UHandle*>(&word), 4 + 3), mgNoErr);
    (*word)->cnt = 3;
    std::memcpy((*word)->str, "abc", 3);
    LStrOutput out(1);
    out.PrintData("[%H] %x;", word, 255);
    out.PrintData("%2$s-%1$s", "b", "a");
    DSDisposeHandle(reinterpret_cast<UHandle>(word));
    EXPECT_EQ(Take(out).text, "[abc] FF;a-b");
}

TEST_F(LStrOutputTest, AfterTakeHandleNothingIsPrintedOrFreed) {
    LStrHandle h;
    {
        LStrOutput out(1);
        out.PrintData("%s", "kept");
        h = out.TakeHandle();
        ASSERT_NE(h, nullptr);
        EXPECT_EQ(out.TakeHandle(), nullptr);
        out.PrintData("%s", "more");
        out.Reset();
    }
    EXPECT_EQ(DSCheckHandle(reinterpret_cast<UHandle>(h)), mgNoErr);
    EXPECT_EQ(Text(h), "kept");
    EXPECT_EQ(Size(h), 8);
    DSDisposeHandle(reinterpret_cast<UHandle>(h));
}

TEST_F(LStrOutputTest, ResetEmptiesTheTextAndPrintingGoesOn) {
    LStrOutput out(1);
    out.PrintData("%s", std::string(100, 'y').c_str());
    out.Reset();
    out.PrintData("%s", "z");
    Taken const t = Take(out);
    EXPECT_EQ(t.text, "z");
    EXPECT_EQ(t.size, 5);
}

TEST_F(LStrOutputTest, CopiesHoldTheirOwnText) {
    LStrOutput a(1);
    a.PrintData("%s", "one");
    LStrOutput b(a);
    b.PrintData("%s", "+b");
    LStrOutput c(0);
    c = a;  // takes over the enabled value too
    c.PrintData("%s", "+c");
    c = c;
    LStrOutput off(0);
    LStrOutput offCopy(off);
    offCopy.PrintData("%s", "lost");
    EXPECT_EQ(Take(a).text, "one");
    EXPECT_EQ(Take(b).text, "one+b");
    EXPECT_EQ(Take(c).text, "one+c");
    EXPECT_EQ(Take(offCopy).text, "");
    // A copy of an output whose text was taken holds none either.
    LStrOutput d(a);
    EXPECT_EQ(d.TakeHandle(), nullptr);
}

TEST_F(LStrOutputTest, AllocationFailuresThrowOrDropThePrint) {
    MemInjectAllocFailures(1);
    try {
        LStrOutput out(1);
        ADD_FAILURE() << "no exception";
    } catch (ZBExcept const& e) {
        EXPECT_EQ(e.err(), mFullErr);
        EXPECT_STREQ(e.diag(), "LStrOutput could not allocate LStr Handle");
        EXPECT_STREQ(e.file(), "manager/LStrOutput");
    }
    MemInjectAllocFailures(0);

    LStrOutput out(1);
    out.PrintData("%s", "ab");
    MemInjectAllocFailures(1);
    EXPECT_THROW(LStrOutput copy(out), ZBExcept);
    MemInjectAllocFailures(1);
    out.PrintData("%s", "dropped");
    MemInjectAllocFailures(0);
    out.PrintData("%s", "cd");
    EXPECT_EQ(Take(out).text, "abcd");
}

TEST_F(LStrOutputTest, StackDumpLinesKeepTheirForm) {
    StackChainFS<15> chain;
    chain.Record(0);
    LStrOutput out(1);
    DbgPrintStack(chain, &out);
    std::istringstream lines(Take(out).text);
    std::regex const form("0x[0-9A-F]{" + std::to_string(2 * sizeof(void*)) + "} - .* \\+ [0-9A-F]+");
    for (std::string line; std::getline(lines, line);)
        EXPECT_TRUE(std::regex_match(line, form)) << line;
}

// A record of two fixed addresses that decode to a name and an offset each.
class FixedDecoder final : public StackDecoderImp {
public:
    using StackDecoderImp::StackDecoderImp;
    void SetDecodeLevel(StackInfo) override {}
    int32_t DecodeAddress(void* address, char* name, uintptr_t* offset) override {
        std::strcpy(name, reinterpret_cast<uintptr_t>(address) == 0xABC0 ? "DSNewHandle" : "main");
        *offset = reinterpret_cast<uintptr_t>(address) & 0xFF;
        return 1;
    }
};

class FixedChain final : public StackChain {
public:
    FixedChain() { m_count = 2; }
    std::unique_ptr<StackDecoder> FrameDecoder() const override {
        return std::make_unique<FixedDecoder>(m_frames, m_count);
    }
    void* const* GetBuffer() const override { return m_frames; }
    int32_t GetBufferEntries() const override { return 2; }

private:
    void* m_frames[2] = {reinterpret_cast<void*>(uintptr_t{0xABC0}), reinterpret_cast<void*>(uintptr_t{0x12FE})};
};

TEST_F(LStrOutputTest, StackDumpLinesShowEveryPointerDigitInUpperCase) {
    LStrOutput out(1);
    DbgPrintStack(FixedChain(), &out);
    std::string const zeros(2 * sizeof(void*) - 4, '0');
    EXPECT_EQ(Take(out).text, "0x" + zeros + "ABC0 - DSNewHandle + C0\n0x" + zeros + "12FE - main + FE\n");
}

}  // namespace ZB_FILE_LOCAL
