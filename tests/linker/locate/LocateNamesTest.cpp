// Which names may become path components, and the paths built from them.

#include <gtest/gtest.h>

#include "linker/locate/LocateNames.h"
#include "support/PathTestSupport.h"
#include "support/ProcessZone.h"

namespace ZB_FILE_LOCAL {

// Builds a counted string. The length has one byte, so names must stay within 255 characters, and
// zero bytes inside the name are kept.
std::vector<unsigned char> P(std::string const& s) {
    std::vector<unsigned char> p(s.size() + 1);
    p[0] = static_cast<unsigned char>(s.size());
    std::copy(s.begin(), s.end(), p.begin() + 1);
    return p;
}

TEST(LocateNamesTest, NamesThatWouldLeaveTheFolderAreRefused) {
    ASSERT_EQ(EnsureProcessZone(), mgNoErr);
    struct Case {
        std::string name;
        bool safe;
    };
    // Only one or two dots alone are refused; "..." and ".hidden" are ordinary names. A slash or a
    // zero byte is refused wherever it stands.
    Case const cases[] = {
        {"Sub.vi", true},  {"...", true},         {".hidden", true},      {"a b", true},
        {"", false},       {".", false},          {"..", false},          {"a/b", false},
        {"/", false},      {"../x", false},       {std::string("a\0b", 3), false},
        {std::string(1, '\0'), false},
    };
    OwnedPath folder = Owned(fAbsPath, {"c", "s"});
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<unsigned char> name = P(c.name);
        EXPECT_EQ(LocatorNameIsSafe(name.data()), c.safe);
        // Starts as a non-null value, so the null expected after a refusal must have been written
        // by the call.
        Path_t** joined = reinterpret_cast<Path_t**>(1);
        EXPECT_EQ(LocatorJoinPath(folder.get(), name.data(), &joined), c.safe ? mgNoErr : MgErr{fnfErr});
        if (c.safe) {
            EXPECT_EQ(Names(joined), (std::vector<std::string>{"c", "s", c.name}));
            // A successful join hands over a new path that the caller has to destroy.
            FDestroyPath(&joined);
        } else {
            EXPECT_EQ(joined, nullptr);
        }
        // The same name inside a path makes the path unsafe.
        OwnedPath inside(NewPath(fAbsPath, {"c", c.name, "x.vi"}));
        // Here the name is a middle component, so the check has to cover more than the last one.
        EXPECT_EQ(LocatorPathIsSafe(inside.get()), c.safe);
    }
    EXPECT_FALSE(LocatorNameIsSafe(nullptr));
    EXPECT_FALSE(LocatorPathIsSafe(nullptr));
    // A folder holding an up-level component is refused as a base.
    OwnedPath climbing(NewPath(fAbsPath, {"c", "", "etc"}));
    Path_t** joined = nullptr;
    // "passwd" is a good name by itself, so the refusal comes from the folder, whose empty
    // component means one level up. The temporary name lives until the call has returned.
    EXPECT_EQ(LocatorJoinPath(climbing.get(), P("passwd").data(), &joined), fnfErr);
    EXPECT_EQ(joined, nullptr);
}

}  // namespace ZB_FILE_LOCAL
