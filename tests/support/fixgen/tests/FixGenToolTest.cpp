// The generator's table and its output: every name is unique and builds the
// same bytes each time, the files the build wrote are those bytes, and
// their digests are the reviewed ones of golden.txt.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "FixDigest.h"
#include "FixGenTestSupport.h"

namespace {

class FixGenTest : public testing::Test {
protected:
    void SetUp() override { StartFixGen(); }
};

std::vector<std::string> GoldenLines() {
    std::ifstream in(ZB_FIXGEN_GOLDEN);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        if (!line.empty() && line[0] != '#')
            lines.push_back(line);
    return lines;
}

// The lines of this profile and of every profile.
std::set<std::string> Mine(std::vector<std::string> const& lines) {
    std::string const profile = FixProfile() + " ";
    std::set<std::string> out;
    for (std::string const& l : lines)
        if (l.rfind("* ", 0) == 0 || l.rfind(profile, 0) == 0)
            out.insert(l);
    return out;
}

}  // namespace

TEST_F(FixGenTest, EveryFixtureHasOneNameAndBuildsTheSameBytesTwice) {
    std::set<std::string> names;
    for (FixtureDef const& f : FixtureDefs()) {
        EXPECT_TRUE(names.insert(f.name).second) << f.name;
        FixBytes first, second;
        ASSERT_EQ(f.build(&first), mgNoErr) << f.name;
        ASSERT_EQ(f.build(&second), mgNoErr) << f.name;
        EXPECT_FALSE(first.empty()) << f.name;
        EXPECT_EQ(first, second) << f.name;
    }
}

TEST_F(FixGenTest, TheFilesTheBuildWroteAreTheBytesOfANewRun) {
    for (FixtureDef const& f : FixtureDefs()) {
        FixBytes const written = WrittenFixture(f.name);
        ASSERT_FALSE(written.empty()) << f.name << " is not in " ZB_FIXTURE_DIR;
        FixBytes const built = BuiltFixture(f.name);
        if (written == built)
            continue;
        ADD_FAILURE() << f.name << " differs from a new run";
        std::vector<FixResInfo> a, b;
        if (FixListResources(written, &a) == mgNoErr && FixListResources(built, &b) == mgNoErr)
            for (size_t i = 0; i < a.size() && i < b.size(); ++i)
                if (a[i].sha256 != b[i].sha256)
                    ADD_FAILURE() << f.name << ": " << FixCodeText(a[i].type) << " " << a[i].id << " differs";
    }
}

// The lines of every profile always; those of this build's profile when
// golden.txt holds any, so that a profile whose digests were never taken
// still checks every resource that does not depend on it.
TEST_F(FixGenTest, DigestsAreTheGoldenOnes) {
    std::vector<std::string> lines;
    std::string failure;
    ASSERT_EQ(FixDigestLines(&lines, &failure), mgNoErr) << failure;
    std::set<std::string> const golden = Mine(GoldenLines());
    bool const profileKnown =
        std::any_of(golden.begin(), golden.end(), [](std::string const& l) { return l.rfind("* ", 0) != 0; });
    std::set<std::string> made;
    for (std::string const& l : lines)
        if (profileKnown || l.rfind("* ", 0) == 0)
            made.insert(l);
    for (std::string const& l : made)
        EXPECT_TRUE(golden.count(l)) << "not in golden.txt: " << l;
    for (std::string const& l : golden)
        EXPECT_TRUE(made.count(l)) << "golden.txt line not made: " << l;
    if (!profileKnown)
        std::printf("golden.txt holds no whole-file digests of profile %s yet\n", FixProfile().c_str());
}

TEST_F(FixGenTest, NoPathOfTheBuildMachineIsInAnyFile) {
    std::string const root = ZB_FIXTURE_DIR;
    std::string const source = ZB_FIXGEN_GOLDEN;
    for (FixtureDef const& f : FixtureDefs()) {
        FixBytes const bytes = BuiltFixture(f.name);
        std::string const text(bytes.begin(), bytes.end());
        for (std::string const& p : {root.substr(0, root.find("/fixtures")), source.substr(0, source.find("/tests/"))})
            EXPECT_EQ(text.find(p), std::string::npos) << f.name << " holds " << p;
    }
}
