// The copies of string, substring and path data into handle variables.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "data/DataTDServices.h"
#include "data/core/PathCopy.h"
#include "data/core/StringCopy.h"
#include "manager/app/GenCallbackSlots.h"
#include "manager/memory/MemoryManager.h"
#include "manager/text/StringLStr.h"
#include "support/CapturedReports.h"
#include "support/PathTestSupport.h"
#include "support/ProcessZone.h"

namespace ZB_FILE_LOCAL {

// Copies strings, substrings and paths into handle variables and checks the text, the handle size
// and the error of each copy. NewLStr builds strings whose count may differ from their room, which
// the bounded and fixed copies need for their failure cases. The last test checks that the same
// routines are installed in the callback slots. SetUp must prepare the process zone before a test
// allocates a handle.
class StringCopyTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(EnsureProcessZone(), mgNoErr); }
};

// The text must fit into room, as it is copied unchecked. The count is stored as given, so it can
// disagree with the text on purpose.
LStrHandle NewLStr(std::string const& text, int32_t count, size_t room) {
    auto h = reinterpret_cast<LStrHandle>(DSNewHClr(static_cast<uint32_t>(room + sizeof(int32_t))));
    std::memcpy(LStrBuf(*h), text.data(), text.size());
    (*h)->cnt = count;
    return h;
}

// A null handle and an empty string both give "", so tests that must tell them apart look at the
// handle or its size.
std::string TextOf(LStrHandle h) {
    return h ? std::string(reinterpret_cast<char const*>(LStrBuf(*h)), static_cast<size_t>(LHStrLen(h))) : "";
}

// The size includes the four bytes of the count, so "abc" gives 7; null gives -1.
int32_t SizeOf(LStrHandle h) {
    return h ? DSGetHandleSize(reinterpret_cast<UHandle>(h)) : -1;
}

void Dispose(LStrHandle h) {
    DSDisposeHandle(reinterpret_cast<UHandle>(h));
}

TEST_F(StringCopyTest, CopyLStr) {
    LStrHandle src = NewLStr("abc", 3, 3);
    LStrHandle dst = nullptr;
    EXPECT_EQ(CopyLStr(src, nullptr), mgArgErr);
    EXPECT_EQ(CopyLStr(nullptr, &dst), mgNoErr);
    EXPECT_EQ(dst, nullptr);
    EXPECT_EQ(CopyLStr(src, &dst), mgNoErr);
    EXPECT_EQ(TextOf(dst), "abc");
    EXPECT_EQ(SizeOf(dst), 7);
    // A null source empties an existing string down to its count word, whereas above it left a
    // null destination null.
    EXPECT_EQ(CopyLStr(nullptr, &dst), mgNoErr);
    EXPECT_EQ(SizeOf(dst), 4);
    EXPECT_EQ((*dst)->cnt, 0);
    Dispose(dst);
    // With a null destination the copy has to allocate, so the injected failure is sure to be met.
    dst = nullptr;
    MemInjectAllocFailures(1);
    EXPECT_EQ(CopyLStr(src, &dst), mFullErr);
    // Injection is switched off again so that later allocations work.
    MemInjectAllocFailures(0);
    Dispose(src);
}

TEST_F(StringCopyTest, CopySStringOfItsOwnText) {
    LStrHandle dst = NewLStr("abcdef", 6, 6);
    // The source lies inside the destination's own block, at offset 2 for 3 bytes. The text has to
    // be moved to the front before the block shrinks to 7 bytes, or "cde" could be lost.
    SubStringRec const tail = {LStrBuf(*dst) + 2, 3, 1};
    EXPECT_EQ(CopySString(&tail, &dst), mgNoErr);
    EXPECT_EQ(TextOf(dst), "cde");
    EXPECT_EQ(SizeOf(dst), 7);
    SubStringRec const none = {nullptr, 0, 0};
    LStrHandle null = nullptr;
    EXPECT_EQ(CopySString(&none, &null), mgNoErr);
    EXPECT_EQ(null, nullptr);
    EXPECT_EQ(CopySString(nullptr, &dst), mgArgErr);
    Dispose(dst);
}

TEST_F(StringCopyTest, BoundedAndFixed) {
    CapturedReports reports;
    LStrHandle src = NewLStr("abcdef", 6, 6);
    // The room is 4 but the count is 2, which contradicts a fixed length of 4.
    LStrHandle fixed = NewLStr("", 2, 4);
    EXPECT_EQ(CopyBndFixString(src, &fixed, static_cast<int32_t>(0x80000004u)), mgArgErr);
    EXPECT_EQ(reports.last().text, "fixed string len prealloc'd wrong?");
    LStrHandle empty = NewLStr("", 0, 0);
    // For a size word of 0 the destination should be null. An allocated one is only reported, and
    // the call still succeeds.
    EXPECT_EQ(CopyBndFixString(src, &empty, 0), mgNoErr);
    EXPECT_EQ(reports.last().text, "empty bound/fixed string alloc'd?");
    EXPECT_EQ(reports.last().level, kDWarnInternal);
    LStrHandle null = nullptr;
    EXPECT_EQ(CopyBndFixString(src, &null, 0), mgNoErr);
    // With a bound of 2 and no preallocated destination the two routines differ: this one returns
    // mgArgErr, the substring one mFullErr.
    EXPECT_EQ(CopyBndFixString(src, &null, 2), mgArgErr);
    SubStringRec const view = {LStrBuf(*src), 6, 1};
    EXPECT_EQ(CopySBndFixString(&view, &null, 2), mFullErr);
    // The room of 4 matches the bound, so the six characters are cut to "abcd".
    LStrHandle bounded = NewLStr("", 0, 4);
    EXPECT_EQ(CopySBndFixString(&view, &bounded, 4), mgNoErr);
    EXPECT_EQ(TextOf(bounded), "abcd");
    for (LStrHandle h : {src, fixed, empty, bounded})
        Dispose(h);
}

// A fixed destination of the right size whose count is not its length gets
// the text, bounded by the length, and the report; its count and the bytes
// after the text stay.
TEST_F(StringCopyTest, FixedDestinationWithAWrongCountGetsTheTextThenTheReport) {
    struct Case {
        char const* what;
        char const* source;
        char const* after;
    } const cases[] = {
        {"a longer source", "abcdefgh", "abcd"},
        {"a shorter source", "ab", "abyz"},
        {"an empty source", "", "wxyz"},
    };
    using Copy = MgErr (*)(LStrHandle src, LStrHandle* dst, int32_t sizeWord);
    // The lambdas give both routines one signature, the second by wrapping the source in a
    // substring view, so that the same cases run through each.
    struct Entry {
        char const* name;
        Copy copy;
    } const entries[] = {
        {"CopyBndFixString", [](LStrHandle src, LStrHandle* dst, int32_t sizeWord) {
             return CopyBndFixString(src, dst, sizeWord);
         }},
        {"CopySBndFixString", [](LStrHandle src, LStrHandle* dst, int32_t sizeWord) {
             SubStringRec const view = {LStrBuf(*src), LHStrLen(src), 1};
             return CopySBndFixString(&view, dst, sizeWord);
         }},
    };
    // The high bit marks a fixed length, and the rest is the length, 4.
    auto const fixed4 = static_cast<int32_t>(0x80000004u);
    for (Entry const& e : entries) {
        for (Case const& c : cases) {
            SCOPED_TRACE(std::string(e.name) + ", " + c.what);
            std::string const text = c.source;
            LStrHandle src = NewLStr(text, static_cast<int32_t>(text.size()), text.size());
            // Four bytes of text but a count of 3. With the source "ab" the result is "abyz": two
            // bytes replaced, two left.
            LStrHandle dst = NewLStr("wxyz", 3, 4);
            // Captured anew in each round, so that the count of 1 belongs to this copy alone.
            CapturedReports reports;
            EXPECT_EQ(e.copy(src, &dst, fixed4), mgArgErr);
            ASSERT_EQ(reports.count(), 1u);
            EXPECT_EQ(reports.last().text, "fixed string len prealloc'd wrong?");
            EXPECT_EQ(reports.last().level, kDWarn);
            EXPECT_EQ(SizeOf(dst), 8);
            EXPECT_EQ((*dst)->cnt, 3);
            // Reads all four bytes directly, since TextOf would stop at the count of 3.
            EXPECT_EQ(std::string(reinterpret_cast<char const*>(LStrBuf(*dst)), 4), c.after);
            Dispose(src);
            Dispose(dst);
        }
    }
}

TEST_F(StringCopyTest, CopyPath) {
    OwnedPath const ab(NewPath(fAbsPath, {"a", "b"}));
    Path_t** dst = nullptr;
    EXPECT_EQ(CopyPath(ab.get(), nullptr), mgArgErr);
    EXPECT_EQ(CopyPath(ab.get(), &dst), mgNoErr);
    EXPECT_TRUE(FPathEqual(dst, ab.get()));
    // A null source gives a path of type fNotAPath, not a null handle, both here over an existing
    // path and below after FDestroyPath.
    EXPECT_EQ(CopyPath(nullptr, &dst), mgNoErr);
    EXPECT_EQ((*dst)->type, fNotAPath);
    EXPECT_EQ(CopyPath(ab.get(), &dst), mgNoErr);
    EXPECT_TRUE(FPathEqual(dst, ab.get()));
    FDestroyPath(&dst);
    EXPECT_EQ(CopyPath(nullptr, &dst), mgNoErr);
    EXPECT_EQ((*dst)->type, fNotAPath);
    FDestroyPath(&dst);
}

TEST_F(StringCopyTest, GeneratedCodeSlots) {
    // The slots are filled by this call, so it must come first. Each routine is expected under a
    // fixed number, and moving one breaks whoever looks it up by that number.
    ASSERT_EQ(InstallDataGenCallbacks(), mgNoErr);
    EXPECT_EQ(GenCallbackSlotRoutine(539), reinterpret_cast<uintptr_t>(&CopyLStr));
    EXPECT_EQ(GenCallbackSlotRoutine(540), reinterpret_cast<uintptr_t>(&CopySString));
    EXPECT_EQ(GenCallbackSlotRoutine(541), reinterpret_cast<uintptr_t>(&CopyPath));
    EXPECT_EQ(GenCallbackSlotRoutine(544), reinterpret_cast<uintptr_t>(&CopyBndFixString));
    EXPECT_EQ(GenCallbackSlotRoutine(545), reinterpret_cast<uintptr_t>(&CopySBndFixString));
}

}  // namespace ZB_FILE_LOCAL
