// demo.zbl lists main.vi (top level) and sub.vi with their dates, each
// member the generated VI byte for byte; app.bin ends in a valid trailer
// and opens read-only as a resource file through its last word, the
// archive's block.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "FixGenTestSupport.h"
#include "FixResImage.h"
#include "editor/appres/BuiltAppTrailer.h"
#include "editor/archive/ArchiveDirectory.h"
#include "editor/archive/ArchiveList.h"
#include "manager/numeric/ByteOrder.h"

namespace {

class ArchiveFixtureTest : public testing::Test {
protected:
    void SetUp() override { StartFixGen(); }
};

std::string Text(ConstPStr p) {
    return std::string(reinterpret_cast<char const*>(p + 1), p[0]);
}

// The members of the archive's directory: name, top-level flag, dates and the member's data.
void ExpectMembers(FixResImage const& file) {
    UHandle names = DSNewHandle(4);
    ASSERT_NE(names, nullptr);
    ASSERT_EQ(ArchiveListDir(file.File(), names, nullptr, nullptr, kArchiveListTopLevelFirst, 0, nullptr), mgNoErr);
    ASSERT_GE(DSGetHandleSize(names), 4);
    int32_t count = 0;
    std::memcpy(&count, *names, sizeof count);
    std::vector<std::string> listed;
    uint8_t const* p = *names + 4;
    for (int32_t i = 0; i < count; ++i, p += 1 + p[0])
        listed.push_back(Text(p));
    DSDisposeHandle(names);
    EXPECT_EQ(listed, (std::vector<std::string>{"main.vi", "sub.vi"})) << "top level first";

    UHandle directory = nullptr;
    ASSERT_EQ(ArchiveGetDirectory(file.File(), &directory), mgNoErr);
    ADirView const view(directory);
    EXPECT_EQ(view.Count(), 2);
    for (char const* name : {"main.vi", "sub.vi"}) {
        unsigned char pname[32] = {uint8_t(std::strlen(name))};
        std::memcpy(pname + 1, name, pname[0]);
        uint8_t const* entry = view.ForName(pname);
        ASSERT_NE(entry, nullptr) << name;
        EXPECT_EQ(ADEntryWord(entry, kADEntryType), FixCode("ZBIN"));
        EXPECT_EQ(ADEntryWord(entry, kADEntryModTime), ADEntryWord(entry, kADEntryCreateTime)) << "one fixed time";
        int32_t const id = int32_t(ADEntryWord(entry, kADEntryId));
        EXPECT_EQ(file.Bytes(FixCode("UCRF"), id), WrittenFixture(name)) << name;
    }
}

}  // namespace

TEST_F(ArchiveFixtureTest, TheArchiveListsMainAtTopLevelAndSub) {
    FixResImage file(WrittenFixture("demo.zbl"));
    ASSERT_EQ(file.Error(), mgNoErr);
    ExpectMembers(file);
}

TEST_F(ArchiveFixtureTest, TheBuiltApplicationCarriesTheArchiveBehindItsBytes) {
    FixBytes const app = WrittenFixture("app.bin");
    ASSERT_GT(app.size(), size_t(kAppTrailerSize));
    AppMagicRec rec{};
    ASSERT_EQ(ParseAppTrailer(app.data(), app.size(), &rec), mgNoErr);
    EXPECT_EQ(rec.flags & 1u, 1u) << "a resource file is bound";
    uint32_t const block = uint32_t(GetALong(app.data() + app.size() - 4));
    FixBytes const archive = WrittenFixture("demo.zbl");
    ASSERT_EQ(block + archive.size() + kAppTrailerSize, app.size());
    EXPECT_TRUE(std::equal(archive.begin(), archive.end(), app.begin() + block));
    FixResImage file(app);
    ASSERT_EQ(file.Error(), mgNoErr) << "opened through its last word";
    ExpectMembers(file);
}
