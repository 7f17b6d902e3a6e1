// The one table of shared-library extensions: finding a name's extension and
// putting this host's or the wildcard in its place, in the Pascal, C-string
// and long-string forms, with the path's last name following.
#include <gtest/gtest.h>

#include <string>

#include "manager/app/LibExtensions.h"
#include "support/LStrTestSupport.h"
#include "support/PathTestSupport.h"
#include "support/ZoneTest.h"

namespace ZB_FILE_LOCAL {

using LibExtensionsTest = ZoneTest;

TEST_F(LibExtensionsTest, TheTableKeepsItsOrderAndThisHostTakesTheSharedObjectEntry) {
    char const* const expected[] = {".dll", ".so", ".framework", ".out", ".*"};
    for (int32_t i = 0; i < kLibExtCount; ++i)
        EXPECT_STREQ(gSharedLibExtensions[i], expected[i]) << i;
    EXPECT_EQ(gSharedLibExtensions[kLibExtCount], nullptr);
    EXPECT_STREQ(gSharedLibExtensions[kLibExtPlatform], kExtCodeModuleSuffix);
    EXPECT_STREQ(gSharedLibExtensions[kLibExtWildcard], ".*");
}

TEST_F(LibExtensionsTest, FindLibExtensionGivesTheDotAndTheIndex) {
    std::string const longName = std::string(250, 'a') + ".out";
    struct {
        std::string name;
        int32_t dot;
        int32_t index;
    } const cases[] = {
        {"a.dll", 1, 0},       {"a.so", 1, 1},     {"a.framework", 1, 2}, {"a.out", 1, 3},
        {"a.*", 1, 4},         {"a", 0, -1},       {"A.DLL", 1, 0},       {"lib.v2.So", 6, 1},
        {"a.dllx", 1, 0},      {"a.s", 0, -1},     {".so", 0, -1},        {"a.txt", 0, -1},
        {"a.so.txt", 0, -1},   {"", 0, -1},        {longName, 250, 3},
    };
    for (auto const& c : cases) {
        int32_t index = 7;
        EXPECT_EQ(FindLibExtension(c.name.data(), static_cast<int32_t>(c.name.size()), &index), c.dot) << c.name;
        EXPECT_EQ(index, c.index) << c.name;
    }
    EXPECT_EQ(FindLibExtension(nullptr, 4, nullptr), 0);
}

TEST_F(LibExtensionsTest, SetLibExtensionPutsThisHostsOrTheWildcardInPlaceOfAKnownOne) {
    std::string const stem254 = std::string(250, 'a');
    struct {
        std::string name;
        bool toWildcard;
        std::string expected;
        MgErr err;
    } const cases[] = {
        {"a.dll", false, "a.so", mgNoErr},
        {"a.so", false, "a.so", mgNoErr},
        {"a.SO", false, "a.SO", mgNoErr},  // already this host's: left as it is
        {"a.framework", false, "a.so", mgNoErr},
        {"a.out", false, "a.so", mgNoErr},
        {"a.*", false, "a.so", mgNoErr},
        {"a", false, "a", mgNoErr},
        {"a.dll", true, "a.*", mgNoErr},
        {"a.so", true, "a.*", mgNoErr},
        {"a.*", true, "a.*", mgNoErr},
        {"a", true, "a", mgNoErr},
        // 254 characters with the extension.
        {stem254 + ".dll", false, stem254 + ".so", mgNoErr},
        {std::string(252, 'a') + ".*", false, std::string(252, 'a') + ".*", mFullErr},
        {std::string(251, 'a') + ".*", false, std::string(251, 'a') + ".so", mgNoErr},
        {std::string(243, 'a') + ".framework", false, std::string(243, 'a') + ".so", mgNoErr},
    };
    for (auto const& c : cases) {
        PName p(c.name);
        EXPECT_EQ(SetLibExtension(p, nullptr, c.toWildcard), c.err) << c.name;
        EXPECT_EQ(FromPStr(p), c.expected) << c.name;

        char text[256] = {};
        c.name.copy(text, c.name.size());
        EXPECT_EQ(SetLibExtension(text, nullptr, c.toWildcard), c.err) << c.name;
        EXPECT_EQ(std::string(text), c.expected) << c.name;

        LStrHolder l = HeldLStr(c.name);
        EXPECT_EQ(SetLibExtension(l.get(), nullptr, c.toWildcard), c.err) << c.name;
        EXPECT_EQ(LStrText(l.get()), c.expected) << c.name;
    }
}

TEST_F(LibExtensionsTest, AGivenPathTakesTheNewNameAsItsLastComponent) {
    OwnedPath path = Owned(fAbsPath, {"c", "drivers", "old.dll"});
    PName p("lib.dll");
    ASSERT_EQ(SetLibExtension(p, path.get(), false), mgNoErr);
    EXPECT_EQ(Names(path.get()), (std::vector<std::string>{"c", "drivers", "lib.so"}));

    LStrHolder l = HeldLStr("x.framework");
    ASSERT_EQ(SetLibExtension(l.get(), path.get(), true), mgNoErr);
    EXPECT_EQ(Names(path.get()), (std::vector<std::string>{"c", "drivers", "x.*"}));

    OwnedPath untouched = Owned(fAbsPath, {"c", "keep.so"});
    std::string const longName = std::string(252, 'b') + ".*";
    PName tooLong(longName);
    EXPECT_EQ(SetLibExtension(tooLong, untouched.get(), false), mFullErr);
    EXPECT_EQ(Names(untouched.get()), (std::vector<std::string>{"c", "keep.so"})) << "nothing renamed on an error";
}

// A saved record of a library function carries a path without components
// where it named none; the name still takes its extension.
TEST_F(LibExtensionsTest, APathWithoutComponentsStaysAsItIs) {
    for (int type : {fAbsPath, fRelPath}) {
        SCOPED_TRACE(type);
        OwnedPath path = Owned(type, {});
        PName p("lib.dll");
        EXPECT_EQ(SetLibExtension(p, path.get(), false), mgNoErr);
        EXPECT_EQ(FromPStr(p), "lib.so");
        EXPECT_TRUE(FIsEmptyPath(path.get()));
        EXPECT_TRUE(FIsAPathOfType(path.get(), type));
    }
}

TEST_F(LibExtensionsTest, ReplaceLibExtensionAlsoRewritesTheSameEntry) {
    PName p("a.SO");
    ASSERT_EQ(ReplaceLibExtension(p, kLibExtPlatform), mgNoErr);
    EXPECT_EQ(FromPStr(p), "a.so");
    PName none("a");
    ASSERT_EQ(ReplaceLibExtension(none, kLibExtPlatform), mgNoErr);
    EXPECT_EQ(FromPStr(none), "a");
    EXPECT_EQ(ReplaceLibExtension(p, kLibExtCount), mgArgErr);
    EXPECT_EQ(SetLibExtension(static_cast<unsigned char*>(nullptr), nullptr, false), mgArgErr);
}

}  // namespace ZB_FILE_LOCAL
