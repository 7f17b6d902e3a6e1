// The times of a member: a file added from disk and extracted again keeps its
// modification time, and a member of the generated library extracts with the
// time its writer stored.
#include "editor/archive/ArchiveWriteSupport.h"

#include <sys/stat.h>
#include <utime.h>

#include "editor/archive/ArchiveAdd.h"
#include "editor/archive/ArchiveDirectory.h"
#include "editor/archive/ArchiveMembers.h"
#include "editor/archive/ArchiveOpen.h"
#include "manager/files/FileFolders.h"
#include "manager/time/TimeManager.h"

namespace ZB_FILE_LOCAL {

using archivetest::ArchiveWriteTest;
using archivetest::Bytes;
using archivetest::Code;
using archivetest::FileBytes;
using archivetest::kVIVersion;
using archivetest::PStr;

// The time the fixture generator gives every member (engine seconds).
constexpr uint32_t kGeneratedTime = 0xED0B7F80;

// Compares times on two scales: the host's system seconds, as stat gives them, and the engine
// seconds kept in a directory entry, which are larger by kEpochDelta.
class ArchiveTimes : public ArchiveWriteTest {
protected:
    // EXPECT is used because a fatal assertion cannot stand in a function that returns a value; if
    // stat fails, the zeroed structure gives 0 as the time.
    int64_t SystemMTime(std::string const& name) {
        struct stat st {};
        EXPECT_EQ(stat(HostOf(name).c_str(), &st), 0) << name;
        return int64_t(st.st_mtime);
    }
    // Turns the member's name into its id and extracts by that id. A failed ASSERT leaves only
    // this helper, so the calling test carries on with its own checks.
    void Extract(RsrcFile_t* archive, std::string const& member, std::string const& to) {
        int32_t id = 0;
        ASSERT_EQ(ArchiveGetEntryInfo(archive, PStr(member).data(), nullptr, &id, nullptr), mgNoErr) << member;
        OwnedPath path = PathOf(to);
        ASSERT_EQ(ArchiveExtractEntryToFile(archive, id, path.get()), mgNoErr) << member;
    }
};

TEST_F(ArchiveTimes, AFileAddedFromDiskExtractsWithItsOwnModificationTime) {
    Bytes const vi = VIImage();
    // The unnamed stream is closed at the end of the statement. That matters for the times: a
    // write flushed after the utime call below would replace the time it sets.
    std::ofstream(HostOf("disk.vi"), std::ios::binary)
        .write(reinterpret_cast<char const*>(vi.data()), std::streamsize(vi.size()));
    std::ofstream(HostOf("notes.txt")) << "plain text";
    struct Case {
        char const* file;
        uint32_t type;
        int64_t systemTime;
    };
    // One VI and one plain text file, with different times, so that a constant or a time left over
    // from the first file would show up on the second.
    Case const cases[] = {{"disk.vi", kVIFileType, 1000000000}, {"notes.txt", Code("TEXT"), 1700000000}};
    RsrcFile_t* ref = CreateOpen();
    for (Case const& c : cases) {
        utimbuf const times{time_t(c.systemTime), time_t(c.systemTime)};
        // The time must be set before the file is added, since adding is what copies it into the
        // directory entry.
        ASSERT_EQ(utime(HostOf(c.file).c_str(), &times), 0);
        OwnedPath file = PathOf(c.file);
        ASSERT_EQ(ArchiveAddDiskFile(ref, file.get(), PStr(c.file).data(), c.type, kVIVersion, nullptr, 1, 0),
                  mgNoErr)
            << c.file;
        uint8_t const* entry = GetADEntryForName(ref, PStr(c.file).data());
        ASSERT_NE(entry, nullptr) << c.file;
        // Both sides are compared as 64-bit values, so the sum cannot wrap around and hide a wrong
        // time.
        EXPECT_EQ(int64_t(ADEntryWord(entry, kADEntryModTime)), c.systemTime + kEpochDelta) << c.file;
        std::string const out = std::string("out-") + c.file;
        Extract(ref, c.file, out);
        EXPECT_EQ(SystemMTime(out), c.systemTime) << c.file;
        EXPECT_EQ(FileBytes(HostOf(out)), FileBytes(HostOf(c.file))) << c.file;
    }
    EXPECT_EQ(RCloseFile(ref), mgNoErr);
}

TEST_F(ArchiveTimes, AMemberOfTheGeneratedLibraryExtractsWithTheTimeItsWriterStored) {
    // The library is copied into the sandbox because it is opened for writing below; the shared
    // fixture stays untouched.
    std::filesystem::copy_file(std::filesystem::path(ZB_LOAD_FIXTURE_DIR) / "demo.zbl", HostOf("demo.zbl"));
    RsrcFile_t* archive = OpenRW("demo.zbl");
    ASSERT_NE(archive, nullptr);
    for (char const* member : {"main.vi", "sub.vi"}) {
        uint8_t const* entry = GetADEntryForName(archive, PStr(member).data());
        ASSERT_NE(entry, nullptr) << member;
        EXPECT_EQ(ADEntryWord(entry, kADEntryModTime), kGeneratedTime) << member;
        Extract(archive, member, std::string("x-") + member);
        // Here the conversion runs the other way, from engine to system seconds, so kEpochDelta is
        // subtracted.
        EXPECT_EQ(SystemMTime(std::string("x-") + member), int64_t(kGeneratedTime) - kEpochDelta) << member;
        OwnedPath extracted = PathOf(std::string("x-") + member);
        FileInfo info{};
        ASSERT_EQ(FGetInfo(extracted.get(), &info), mgNoErr);
        // FGetInfo answers in engine seconds, so the stored value has to come back without any
        // adjustment.
        EXPECT_EQ(info.mdate, kGeneratedTime) << member;
    }
    EXPECT_EQ(RCloseFile(archive), mgNoErr);
}

}  // namespace ZB_FILE_LOCAL
