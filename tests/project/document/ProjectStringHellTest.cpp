/*
 * Exercises the string holder and the path holder: what constructors and setters leave in them,
 * which forms they hand out, and how a path becomes text. A holder without text answers a null C
 * string, which differs from empty text, so Text prints a marker for null to keep the two apart in
 * comparisons. What ToLStrHandle and NewSystemString hand over belongs to the caller, and the
 * tests free it.
 */
#include "project/document/ProjectStringHell.h"

#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "support/ZoneTest.h"

#include "manager/memory/MemoryManager.h"
#include "platform/VRQOsDep.h"
#include "support/CapturedReports.h"
#include "support/PathTestSupport.h"

namespace ZB_FILE_LOCAL {

std::string Text(CProjectStringHell const& h) {
    return h.GetCString() ? h.GetCString() : "<null>";
}

// A long string built in a plain block.
struct TestLStr {
    // Room for the four-byte count, the text and one more byte that the vector sets to zero: 9
    // bytes for "long", whose count is 4. The pointer from get() leads into this vector, so it is
    // good only as long as the TestLStr lives.
    explicit TestLStr(std::string const& s) : bytes(4 + s.size() + 1) {
        auto* l = reinterpret_cast<LStr*>(bytes.data());
        l->cnt = static_cast<int32_t>(s.size());
        std::memcpy(l->str, s.data(), s.size());
    }
    LStr* get() { return reinterpret_cast<LStr*>(bytes.data()); }
    std::vector<unsigned char> bytes;
};

using ProjectStringHell = ZoneTest;
using ProjectPathHell = ZoneTest;

TEST_F(ProjectStringHell, EveryConstructorHoldsTheText) {
    // The literal is split because the hex escape would otherwise swallow the letters after it.
    // The length byte 3 must end the text at "abc" although more letters follow.
    unsigned char const pascal[] = "\x03" "abcdef";
    TestLStr l("long");
    // A named pointer is needed so that &lp has the two levels of an LStr handle.
    LStr* lp = l.get();
    CProjectStringHell const other("copy");
    struct Case {
        char const* what;
        CProjectStringHell holder;
        char const* expected;
    } const cases[] = {
        {"default", CProjectStringHell(), "<null>"},
        {"copy", CProjectStringHell(other), "copy"},
        {"copy of empty", CProjectStringHell(CProjectStringHell()), "<null>"},
        {"C string", CProjectStringHell("c text"), "c text"},
        {"null C string", CProjectStringHell(static_cast<char const*>(nullptr)), "<null>"},
        {"Pascal", CProjectStringHell(pascal, 1), "abc"},
        {"unsigned C", CProjectStringHell(reinterpret_cast<unsigned char const*>("uc"), 0), "uc"},
        {"LStr handle", CProjectStringHell(&lp), "long"},
        {"null handle", CProjectStringHell(static_cast<LStr**>(nullptr)), "<null>"},
        {"LStr", CProjectStringHell(lp), "long"},
        {"wide", CProjectStringHell(u"wide \u00e9"), "wide \xC3\xA9"},
        {"narrow base", CProjectStringHell(ql::vrq::NarrowString("nb")), "nb"},
        {"wide base", CProjectStringHell(ql::vrq::WideString(u"wb")), "wb"},
        {"no resource file", CProjectStringHell(static_cast<RsrcFile_t*>(nullptr), 1, 1), "<null>"},
    };
    for (Case const& c : cases)
        EXPECT_EQ(Text(c.holder), c.expected) << c.what;
}

// The forms of an empty holder differ: GetLStrHandle still gives a real handle with count 0, while
// GetLStrHandlePtr gives null and ToLStrHandle succeeds with a null handle. Callers must check for
// null in the last two.
TEST_F(ProjectStringHell, EmptyHolderAnswersNullZeroAndACountZeroHandle) {
    CProjectStringHell h;
    EXPECT_EQ(h.GetCString(), nullptr);
    EXPECT_EQ(h.GetPString(), nullptr);
    EXPECT_EQ(h.GetLStrHandlePtr(), nullptr);
    EXPECT_EQ(h.NewSystemString(), nullptr);
    EXPECT_EQ(h.Length(), 0);
    LStr** handle = h.GetLStrHandle();
    ASSERT_NE(handle, nullptr);
    EXPECT_EQ((*handle)->cnt, 0);
    EXPECT_TRUE(h.GetNarrowString().empty());
    EXPECT_TRUE(h.GetWideString().empty());
    LStrHandle out = nullptr;
    EXPECT_EQ(h.ToLStrHandle(&out), mgNoErr);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(h.Append("abc"), mgNoErr);
    EXPECT_EQ(Text(h), "abc") << "appending to an empty holder sets the text";
}

// A null pointer given to SetCString, SetLStr or SetWString means no change, and the two that
// return a status report success.
TEST_F(ProjectStringHell, SettersKeepOrCutTheText) {
    CProjectStringHell h("keep");
    h.SetCString(nullptr);
    EXPECT_EQ(Text(h), "keep");
    EXPECT_EQ(h.SetLStr(nullptr), mgNoErr);
    EXPECT_EQ(Text(h), "keep");
    EXPECT_EQ(h.SetWString(nullptr), mgNoErr);
    EXPECT_EQ(Text(h), "keep");
    // The length cuts the source, so "sixsix" with 3 leaves "six", and appending "abc" makes six
    // characters.
    h.SetCString("sixsix", 3);
    EXPECT_EQ(Text(h), "six");
    EXPECT_EQ(h.Append("abc"), mgNoErr);
    EXPECT_EQ(Text(h), "sixabc");
    EXPECT_EQ(h.Length(), 6);
    // Unlike the null pointers above, a null handle passed by reference clears the holder to empty
    // text, not to the null state.
    LStrHandle none = nullptr;
    EXPECT_EQ(h.SetFromLStrHandleRef(none), mgNoErr);
    EXPECT_EQ(Text(h), "");
    CProjectStringHell assigned;
    assigned = CProjectStringHell("assigned");
    EXPECT_EQ(Text(assigned), "assigned");
}

TEST_F(ProjectStringHell, DerivedFormsAreFreshAndBounded) {
    CProjectStringHell h(std::string(300, 'x').c_str());
    unsigned char* first = h.GetPString();
    unsigned char* second = h.GetPString();
    EXPECT_NE(first, second);
    // A Pascal string has one length byte, so 300 characters are cut to 255.
    EXPECT_EQ(second[0], 255);

    CProjectStringHell three("abc");
    LStr** handle = three.GetLStrHandle();
    ASSERT_NE(handle, nullptr);
    EXPECT_EQ((*handle)->cnt, 3);
    // The size is the 4-byte count plus 3 characters.
    EXPECT_EQ(DSGetHandleSize(reinterpret_cast<UHandle>(handle)), 7) << "no NUL";
    EXPECT_EQ(std::memcmp((*handle)->str, "abc", 3), 0);
    LStrHandle* cell = three.GetLStrHandlePtr();
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ((**cell)->cnt, 3);
    LStrHandle mine = nullptr;
    EXPECT_EQ(three.ToLStrHandle(&mine), mgNoErr);
    ASSERT_NE(mine, nullptr);
    EXPECT_EQ((*mine)->cnt, 3);
    // ToLStrHandle gives the caller a handle of its own, which must be disposed here.
    DSDisposeHandle(reinterpret_cast<UHandle>(mine));
}

TEST_F(ProjectStringHell, WideTextRoundTripsWithoutLoss) {
    // The text mixes characters of one, two, three and four UTF-8 bytes. The last one takes two
    // UTF-16 units, so a conversion that works unit by unit would break it.
    std::u16string const wide = u"Gr\u00fc\u00dfe \u20ac \U0001F600";
    CProjectStringHell h(wide.c_str());
    EXPECT_EQ(h.GetWideString().units(), wide);
    char16_t* copy = h.NewSystemString();
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(std::u16string(copy), wide);
    ql::vrq::osdep::SystemFreeString(copy);
}

TEST_F(ProjectStringHell, PathToProjectString) {
    CProjectStringHell h("before");
    // The preset length 5 shows that an empty path really stores 0 in the name, while the text
    // holder keeps its old value.
    unsigned char name[256] = {5, 'x'};
    OwnedPath empty(NewPath(0, {}));
    EXPECT_EQ(PathToProjectString(empty.get(), &h, name), 0);
    EXPECT_EQ(Text(h), "before");
    EXPECT_EQ(name[0], 0);
    // The name buffer is optional, and a null path returns 0 like an empty one.
    EXPECT_EQ(PathToProjectString(nullptr, &h, nullptr), 0);

    OwnedPath path(NewPath(0, {"c", "proj", "leaf.zbproj"}));
    EXPECT_EQ(PathToProjectString(path.get(), &h, name), 1);
    EXPECT_EQ(Text(h), "/c/proj/leaf.zbproj");
    // The leaf is stored as a Pascal string: name[0] is the length and the characters start at
    // name + 1.
    EXPECT_EQ(std::string(reinterpret_cast<char*>(name + 1), name[0]), "leaf.zbproj");
}

TEST_F(ProjectStringHell, PathTextThatCannotBeMadeIsReported) {
    OwnedPath path(NewPath(0, {"c", "leaf"}));
    CProjectStringHell h("before");
    CapturedReports reports;
    // Allocation failures are switched on for this one conversion and off again before the results
    // are checked. The holder must keep its old text when the new text cannot be made.
    MemInjectAllocFailures(1);
    EXPECT_EQ(PathToProjectString(path.get(), &h, nullptr), 0);
    MemInjectAllocFailures(0);
    EXPECT_STREQ(h.GetCString(), "before");
    ASSERT_TRUE(reports.contains("PathToCString failed."));
    EXPECT_EQ(reports.last().level, kDWarn);
    EXPECT_EQ(reports.last().file, "project/ProjectStringHell");
}

TEST_F(ProjectPathHell, EnsurePathKeepsAHeldPathAndSetPathKeepsTheText) {
    CProjectPathHell holder;
    holder.m_text.SetCString("/c/a/b");
    holder.EnsurePath();
    ASSERT_NE(holder.GetPath(), nullptr);
    EXPECT_EQ(FDepth(holder.GetPath()), 3);
    // The new text has two parts, so a depth that is still 3 after EnsurePath proves that the path
    // was not built again. EnsurePath makes a path from the text only when none is held, so
    // changing m_text alone leaves the two out of step.
    holder.m_text.SetCString("/c/other");
    holder.EnsurePath();
    EXPECT_EQ(FDepth(holder.GetPath()), 3);
    OwnedPath two(NewPath(0, {"c", "d"}));
    holder.SetPath(two.get());
    EXPECT_NE(holder.GetPath(), two.get()) << "holds a copy";
    // SetPath does replace a held path: the depth drops from 3 to 2, while the text stays as it
    // was.
    EXPECT_EQ(FDepth(holder.GetPath()), 2);
    EXPECT_STREQ(holder.m_text.GetCString(), "/c/other");
}

}  // namespace ZB_FILE_LOCAL
