// Files written for archives: a handle into a file, and the temporary file
// put in its destination's place with the tries and pauses of an unattended
// application counted on an injected clock.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "editor/archive/ArchiveSaveFiles.h"
#include "editor/archive/ArchiveWriteSupport.h"
#include "linker/base/LoadState.h"
#include "vi/VISaveSupport.h"

namespace archivetest {
namespace {

// Pause lengths in milliseconds, in call order. The list lives at namespace scope because
// RecordPause is handed over as a plain function and can carry no state; SetUp empties it for each
// test.
std::vector<uint32_t> gPauses;

void RecordPause(uint32_t ms) {
    gPauses.push_back(ms);
}

// Saves and restores the two process-wide settings that the tests assign directly.
// MoveTmpFileToDestPausing takes its pause function as an argument, so the retry tests finish
// without waiting.
class ArchiveSaveFilesTest : public ArchiveWriteTest {
protected:
    void SetUp() override {
        ArchiveWriteTest::SetUp();
        gPauses.clear();
        m_unattended = gUnattended;
        m_saveBack = gSaveBackIntoOriginalFile;
    }
    void TearDown() override {
        gUnattended = m_unattended;
        gSaveBackIntoOriginalFile = m_saveBack;
        ArchiveWriteTest::TearDown();
    }
    void WriteText(std::string const& name, std::string const& text) {
        std::ofstream(HostOf(name), std::ios::binary) << text;
    }
    std::string ReadText(std::string const& name) {
        Bytes const b = FileBytes(HostOf(name));
        return std::string(b.begin(), b.end());
    }
    // Counts the kDPrintf reports that begin with the text; a find result of 0 means a match at
    // the very start, so text found further on does not count.
    size_t Reports(std::string const& text) const {
        size_t n = 0;
        for (CapturedReport const& r : m_reports.all())
            n += r.text.find(text) == 0 && r.level == kDPrintf;
        return n;
    }

    int32_t m_unattended = 0;
    int32_t m_saveBack = 1;
};

TEST_F(ArchiveSaveFilesTest, AHandleIsWrittenOverAnyOldFile) {
    // The old content is 27 bytes and the new one 3, so a write that did not cut the file short
    // would leave 24 old bytes behind and fail the comparison.
    WriteText("h.bin", "an older and longer content");
    OwnedPath path = PathOf("h.bin");
    UHandle h = HandleOf({1, 2, 3});
    EXPECT_EQ(WriteHandleToFile(path.get(), h), mgNoErr);
    EXPECT_EQ(FileBytes(HostOf("h.bin")), (Bytes{1, 2, 3}));
    // Writing does not take the handle over; the caller still has to dispose of it.
    DSDisposeHandle(h);
}

TEST_F(ArchiveSaveFilesTest, AttendedItTriesOnceAndReportsNothingOnSuccess) {
    gUnattended = 0;
    gSaveBackIntoOriginalFile = 0;
    WriteText("tmp.bin", "new");
    WriteText("dest.bin", "old");
    OwnedPath tmp = PathOf("tmp.bin");
    OwnedPath dest = PathOf("dest.bin");
    EXPECT_EQ(MoveTmpFileToDestPausing(tmp.get(), dest.get(), RecordPause), mgNoErr);
    EXPECT_EQ(ReadText("dest.bin"), "new");
    // The temporary file is used up by a successful move, so the caller has nothing left to
    // remove.
    EXPECT_FALSE(std::filesystem::exists(HostOf("tmp.bin")));
    EXPECT_TRUE(gPauses.empty());
    EXPECT_EQ(m_reports.count(), 0u);
}

TEST_F(ArchiveSaveFilesTest, UnattendedAFailingRemovalIsTriedTenTimesASecondApart) {
    gUnattended = 1;
    gSaveBackIntoOriginalFile = 0;
    WriteText("tmp.bin", "new");
    // A folder that is not empty cannot be removed.
    std::filesystem::create_directories(HostOf("dest.bin/inner"));
    OwnedPath tmp = PathOf("tmp.bin");
    OwnedPath dest = PathOf("dest.bin");
    MgErr const err = MoveTmpFileToDestPausing(tmp.get(), dest.get(), RecordPause);
    // The destination exists, so the error has to be the failed removal and not fnfErr, which
    // would mean that nothing was found there.
    EXPECT_NE(err, mgNoErr);
    EXPECT_NE(err, fnfErr);
    // Ten tries have nine gaps between them: a pause follows each failure except the last, giving
    // nine entries of 1000 ms.
    EXPECT_EQ(gPauses, std::vector<uint32_t>(9, 1000));
    // Each failed try is reported once, and the closing summary comes a single time after the
    // tenth.
    EXPECT_EQ(Reports("error calling FRemove "), 10u);
    EXPECT_EQ(Reports("MoveTmpFileToDestCore failed after 10 attempts on /c/r/dest.bin"), 1u);
    // After the failure the temporary file is still whole, so the new content is not lost.
    EXPECT_EQ(ReadText("tmp.bin"), "new");
}

TEST_F(ArchiveSaveFilesTest, UnattendedASuccessAtTheFirstTryIsNotReported) {
    gUnattended = 1;
    gSaveBackIntoOriginalFile = 0;
    WriteText("tmp.bin", "new");
    OwnedPath tmp = PathOf("tmp.bin");
    // Nothing exists at this destination, and having nothing to remove counts as success, without
    // a retry or a report.
    OwnedPath dest = PathOf("absent.bin");
    EXPECT_EQ(MoveTmpFileToDestPausing(tmp.get(), dest.get(), RecordPause), mgNoErr);
    EXPECT_EQ(ReadText("absent.bin"), "new");
    EXPECT_TRUE(gPauses.empty());
    EXPECT_EQ(m_reports.count(), 0u);
}

TEST_F(ArchiveSaveFilesTest, SavingBackWritesOverTheDestinationInPlace) {
    gSaveBackIntoOriginalFile = 1;
    WriteText("tmp.bin", "new");
    WriteText("dest.bin", "the old content");
    // The inode number is noted first, since it tells a file that was rewritten from one that was
    // replaced under the same name.
    struct stat before{};
    ASSERT_EQ(stat(HostOf("dest.bin").c_str(), &before), 0);
    OwnedPath tmp = PathOf("tmp.bin");
    OwnedPath dest = PathOf("dest.bin");
    EXPECT_EQ(MoveTmpFileToDestPausing(tmp.get(), dest.get(), RecordPause), mgNoErr);
    // The old text is 15 bytes and the new one 3, so equality also shows that the tail was cut
    // off.
    EXPECT_EQ(ReadText("dest.bin"), "new");
    struct stat after{};
    ASSERT_EQ(stat(HostOf("dest.bin").c_str(), &after), 0);
    // An unchanged inode means the same file received the new bytes; removing it and renaming the
    // temporary file into place would bring in a different inode.
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_FALSE(std::filesystem::exists(HostOf("tmp.bin")));
}

}  // namespace
}  // namespace archivetest
