// The palette-menu lists of an archive.
#include <gtest/gtest.h>

#include "editor/archive/ArchivePalette.h"
#include "editor/archive/ArchiveTestSupport.h"

namespace archivetest {
namespace {

Bytes NameList(int32_t count, std::vector<std::string> const& names) {
    Bytes b;
    Put32(b, uint32_t(count));
    for (std::string const& n : names) {
        Bytes const p = PStr(n);
        b.insert(b.end(), p.begin(), p.end());
    }
    return b;
}

class ArchivePalette : public ArchiveTest {
protected:
    void SetUp() override {
        ArchiveTest::SetUp();
        WriteArchive("lib.zlib", {},
                     {{kPaletteNamesType, kVIPaletteId, NameList(2, {"Main.vi", "Sub.vi"}), "paletteMenu"},
                      {kPaletteNamesType, kCtlPaletteId, NameList(9, {"Knob.ctl"}), "ctlMenu"}});
        OwnedPath path = PathOf("lib.zlib");
        ASSERT_EQ(OpenArchive(path.get(), &m_ref, 1), mgNoErr);
    }
    void TearDown() override {
        CloseArchive(m_ref);
        ArchiveTest::TearDown();
    }
    RsrcFile_t* m_ref = nullptr;
};

TEST_F(ArchivePalette, PresenceIgnoresCaseAndLooksInTheListOfTheType) {
    int32_t exists = -1;
    EXPECT_EQ(ExistsPALMEntry(m_ref, reinterpret_cast<ConstPStr>("\6SUB.VI"), kVIFileType, &exists), mgNoErr);
    EXPECT_EQ(exists, 1);
    EXPECT_EQ(ExistsPALMEntry(m_ref, reinterpret_cast<ConstPStr>("\010Knob.ctl"), kVIFileType, &exists), mgNoErr);
    EXPECT_EQ(exists, 0);
    EXPECT_EQ(ExistsPALMEntry(m_ref, reinterpret_cast<ConstPStr>("\010knob.ctl"), kCtlFileType, &exists), mgNoErr);
    EXPECT_EQ(exists, 1);
}

TEST_F(ArchivePalette, CountThatDisagreesWithTheStringsIsCorrected) {
    UHandle names = nullptr;
    ASSERT_EQ(ArchiveGetPaletteNames(m_ref, kCtlPaletteId, &names), mgNoErr);
    EXPECT_EQ(BytesOf(names), NameList(1, {"Knob.ctl"}));
    Bytes const cut = NameList(3, {"ab", "cd"});
    EXPECT_EQ(CPStrCountPresent(cut.data(), uint32_t(cut.size() - 1)), 1);
    EXPECT_EQ(CPStrCountPresent(cut.data(), uint32_t(cut.size())), 2);
}

TEST_F(ArchivePalette, BadArgumentsAreReported) {
    EXPECT_EQ(ExistsPALMEntry(m_ref, reinterpret_cast<ConstPStr>("\1a"), kVIFileType, nullptr), mgArgErr);
    EXPECT_TRUE(m_reports.contains("null return pointer rexists passed into ExistsPALMEntry!"));
    int32_t exists = 0;
    EXPECT_EQ(ExistsPALMEntry(m_ref, reinterpret_cast<ConstPStr>("\1a"), Code("TEXT"), &exists), mgArgErr);
    EXPECT_TRUE(m_reports.contains("invalid fileType: 1413830740 passed to ExistsPALMEntry"));
}

}  // namespace
}  // namespace archivetest
