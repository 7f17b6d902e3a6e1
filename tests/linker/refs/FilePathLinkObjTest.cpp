// File-path link objects: the file's date when made, refreshed when the
// file is written, 0 with a report when it cannot be read; found or located
// by the file references' loader.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

#include "linker/locate/LocateFixture.h"
#include "linker/refs/FilePathLinkObj.h"
#include "support/CapturedReports.h"

namespace ZB_FILE_LOCAL {

namespace fs = std::filesystem;

class FilePathLinkObjTest : public LocateTest {
protected:
    // Asks the file manager directly, so the expected date does not come from the object under
    // test.
    static uint32_t DateOf(std::string const& path) {
        OwnedPath p = EnginePath(path);
        uint32_t date = 0;
        int32_t readOnly = 0;
        EXPECT_EQ(FGetModDate(p.get(), nullptr, &date, &readOnly), mgNoErr);
        return date;
    }
    // The identity's name is what follows the last slash: "/c/data/config.txt" gives "config.txt".
    // The cast is unchecked, so use this only for paths that load as plain files.
    FilePathLinkObj* LoadFile(std::string const& path, MgErr* err, LoadState* ls = nullptr) {
        return static_cast<FilePathLinkObj*>(
            LoadRefeeViaFileLocator(err, Id(path.substr(path.rfind('/') + 1), path), ls));
    }
};

TEST_F(FilePathLinkObjTest, TheDateFollowsTheFileWhenItIsWritten) {
    Put("/c/data/config.txt", "one");
    // Starts as an error, so the later mgNoErr must have been written by the loader.
    MgErr err = 1;
    FilePathLinkObj* obj = LoadFile("/c/data/config.txt", &err);
    ASSERT_NE(obj, nullptr);
    EXPECT_EQ(err, mgNoErr);
    EXPECT_EQ(obj->GetType(), kLinkObjFilePath);
    uint32_t const first = DateOf("/c/data/config.txt");
    EXPECT_NE(first, 0u);
    EXPECT_EQ(obj->ModDate(), first);

    TestLinkObj* vi = Make("Reader.vi", A(), kLinkObjVI);
    TestLinkRef* ref = ::Link(vi, obj);
    // The file's time is moved by hand, which gives an exact difference without waiting for the
    // clock.
    fs::last_write_time(m_box.Host("/c/data/config.txt"), fs::last_write_time(m_box.Host("/c/data/config.txt")) +
                                                              std::chrono::seconds(100));
    // The object keeps its stored date until it is told of the change; asking for the date does
    // not read the file.
    EXPECT_EQ(obj->ModDate(), first);
    OwnedPath path = EnginePath("/c/data/config.txt");
    EXPECT_EQ(FilePathChanged(path.get()), mgNoErr);
    // Dates count in seconds, so the shift of 100 seconds adds exactly 100.
    EXPECT_EQ(obj->ModDate(), first + 100);
    EXPECT_EQ(ref->changes, 1);

    // Another file's news reach nobody.
    OwnedPath other = EnginePath("/c/data/other.txt");
    EXPECT_EQ(FilePathChanged(other.get()), mgNoErr);
    EXPECT_EQ(ref->changes, 1);
}

TEST_F(FilePathLinkObjTest, AnExistingObjectIsFoundNotMadeAgain) {
    Put("/c/data/config.txt");
    MgErr err = 1;
    FilePathLinkObj* first = LoadFile("/c/data/config.txt", &err);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(LoadFile("/c/data/config.txt", &err), first);
    EXPECT_EQ(err, mgNoErr);
}

TEST_F(FilePathLinkObjTest, AMissingFileIsNotMade) {
    // Starts as success, the reverse of the other tests, so the failure must come from the loader.
    MgErr err = 0;
    EXPECT_EQ(LoadFile("/c/data/absent.txt", &err), nullptr);
    EXPECT_NE(err, mgNoErr);
}

TEST_F(FilePathLinkObjTest, AnUnreadableDateIsZeroWithTheReport) {
    CapturedReports reports;
    // Made directly, because the loader refuses a missing file and would give no object to look
    // at.
    auto* obj = new FilePathLinkObj(Id("absent.txt", "/c/data/absent.txt"));
    ASSERT_EQ(LinkObj::CompleteCreation(obj, nullptr), mgNoErr);
    EXPECT_EQ(obj->ModDate(), 0u);
    EXPECT_TRUE(reports.contains("##### FilePathLinkObj::constructor: this="));
    EXPECT_TRUE(reports.contains("FilePathLinkObj: err="));
    EXPECT_TRUE(reports.contains("; Couldn't get mod date on file \"/c/data/absent.txt\""));
    EXPECT_EQ(reports.count(kDPrintf), reports.count());

    // Without this, a report left from the constructor could satisfy the check that follows.
    reports.clear();
    obj->UpdateModDateFromFile();
    EXPECT_EQ(obj->ModDate(), 0u);
    EXPECT_TRUE(reports.contains("FilePathLinkObj::UpdateModDateFromFile: err="));

    Put("/c/data/absent.txt");
    // The same object recovers once the file exists; a failed read does not fix the date at 0.
    obj->UpdateModDateFromFile();
    EXPECT_EQ(obj->ModDate(), DateOf("/c/data/absent.txt"));
}

}  // namespace ZB_FILE_LOCAL
