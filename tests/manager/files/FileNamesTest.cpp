// File names: the name check, the wildcard match of names and the scan for
// the next wildcard character.
#include <gtest/gtest.h>

#include <string>

#include "manager/files/FileNames.h"

namespace ZB_FILE_LOCAL {

int32_t Fits(std::string const& pattern, std::string const& name) {
    return FStrFitsPat(reinterpret_cast<uint8_t const*>(pattern.data()), reinterpret_cast<uint8_t const*>(name.data()),
                       static_cast<int32_t>(pattern.size()), static_cast<int32_t>(name.size()));
}

TEST(FileNamesTest, NamesFitPatterns) {
    struct Case {
        std::string pattern;
        std::string name;
        int32_t fits;
    } const cases[] = {
        // Wildcards.
        {"zblog*.txt", "zblog01-02-03-04-05-06.txt", 1},
        {"zblog*.txt", "zblog.txt", 1},
        {"zblog*.txt", "zblog.txt.bak", 0},
        {"zblog??.txt", "zblog01.txt", 1},
        {"zblog??.txt", "zblog1.txt", 0},
        {"*", "", 1},
        {"*", "any name/at all", 1},
        {"?", "", 0},
        {"*.*", "noext", 0},
        {"a*b*c", "aXbYbZc", 1},
        // Case is ignored for letters, not for other bytes.
        {"ZBLOG*.TXT", "zblog01.txt", 1},
        {"Main.VI", "main.vi", 1},
        {"a_b", "a-b", 0},
        // The empty pattern fits only the empty name.
        {"", "", 1},
        {"", "x", 0},
        // A backslash makes the next character literal, compared exactly.
        {"a\\*c", "a*c", 1},
        {"a\\*c", "abc", 0},
        {"\\?", "?", 1},
        {"\\?", "x", 0},
        {"\\\\", "\\", 1},
        {"\\A*", "a.txt", 0},
        {"\\A*", "A.txt", 1},
        {"name\\", "name\\", 1},
        // Names and patterns are counted: a zero byte is a byte like any other.
        {std::string("a\0b", 3), std::string("a\0b", 3), 1},
        {std::string("a\0b", 3), std::string("a\0c", 3), 0},
        {std::string("a\0*", 3), std::string("a\0zz", 4), 1},
    };
    for (Case const& c : cases)
        EXPECT_EQ(Fits(c.pattern, c.name), c.fits) << "'" << c.pattern << "' against '" << c.name << "'";
}

TEST(FileNamesTest, BadLengthsFitNothing) {
    uint8_t const text[] = "abc";
    EXPECT_EQ(FStrFitsPat(text, text, -1, 3), 0);
    EXPECT_EQ(FStrFitsPat(text, text, 3, -1), 0);
    EXPECT_EQ(FStrFitsPat(nullptr, text, 1, 3), 0);
    EXPECT_EQ(FStrFitsPat(text, nullptr, 1, 3), 0);
    EXPECT_EQ(FStrFitsPat(nullptr, nullptr, 0, 0), 1);
}

TEST(FileNamesTest, FindMatchChStopsAtWildcardsAndBackslashes) {
    std::string const pattern = "ab*c?d\\e#f";
    auto const* p = reinterpret_cast<uint8_t const*>(pattern.data());
    int32_t const n = static_cast<int32_t>(pattern.size());
    struct Case {
        int32_t from;
        int32_t found;
        int32_t at;
    } const cases[] = {{0, 1, 2}, {2, 1, 2}, {3, 1, 4}, {5, 1, 6}, {7, 0, n}, {-5, 1, 2}, {n, 0, n}};
    for (Case const& c : cases) {
        int32_t pos = c.from;
        EXPECT_EQ(FFindMatchCh(p, &pos, n), c.found) << c.from;
        EXPECT_EQ(pos, c.at) << c.from;
    }
    int32_t pos = 0;
    EXPECT_EQ(FFindMatchCh(p, nullptr, n), 0);
    EXPECT_EQ(FFindMatchCh(nullptr, &pos, 4), 0);
    EXPECT_EQ(FFindMatchCh(nullptr, &pos, 0), 0);
}

TEST(FileNamesTest, NameCheckRefusesOnlyTheEmptyName) {
    struct Case {
        unsigned char const* name;
        MgErr err;
    } const cases[] = {
        {reinterpret_cast<unsigned char const*>("\x05x.txt"), mgNoErr},
        {reinterpret_cast<unsigned char const*>("\x03\x2F\x2A\x3F"), mgNoErr},
        {reinterpret_cast<unsigned char const*>("\x00"), mFullErr},
        {nullptr, mFullErr},
    };
    for (Case const& c : cases) {
        uint8_t out = 7;
        EXPECT_EQ(FileNameChk(c.name, 0, &out), c.err);
        EXPECT_EQ(out, 0);
    }
    EXPECT_EQ(FileNameChk(reinterpret_cast<unsigned char const*>("\x01x"), 0, nullptr), mgNoErr);
}

}  // namespace ZB_FILE_LOCAL
