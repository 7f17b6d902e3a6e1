// Datalogs of older formats: opened for writing they answer -1 until they
// are converted; the conversion replaces the file only once the new one is
// whole, and leaves the old one as it was when it cannot.
#include "execsupp/fileio/DatalogConvert.h"

#include <gtest/gtest.h>

#include "DatalogTestSupport.h"
#include "data/flatten/ZBDataWriter.h"
#include "manager/memory/OutputBuf.h"
#include "platform/PlatformFileAccess.h"

namespace ZB_FILE_LOCAL {

// A version whose files carry the record type as one flat descriptor.
constexpr uint32_t kOldVersion = 0x08002150;

// Strings make the records variable in size, so a conversion has to carry over the index of record
// offsets as well as the records.
class DatalogConvertTest : public DatalogFileTest {
protected:
    void SetUp() override {
        DatalogFileTest::SetUp();
        Use(StringTD(), StringArray());
    }
    void TearDown() override {
        // Null brings back the normal rename, so that a test's failing one does not reach the next
        // test.
        SetDatalogRenameProcForTest(nullptr);
        DatalogFileTest::TearDown();
    }
    static std::string Name(int32_t i) { return "old " + std::to_string(i); }
    // The flat form of an array, as ReadAll returns it: the count first, then the strings. For 2
    // that is BE32(2), "old 0", "old 1".
    static Bytes Expected(int32_t n) {
        Bytes out = BE32(n);
        for (int32_t i = 0; i < n; ++i) {
            Bytes const s = FlatString(Name(i));
            out.insert(out.end(), s.begin(), s.end());
        }
        return out;
    }
    // A datalog of the version holding n records, written by the engine's
    // writers: the header, the type in the version's form, the records.
    void MakeDatalog(uint32_t version, int32_t n) {
        // The file is put together piece by piece because the version in the header and the form
        // of the type have to match, and both follow from the argument.
        EnginePath p(m_path);
        File fd = nullptr;
        ASSERT_EQ(FCreateAlways(&fd, p.get(), 0644, 0, 0, nullptr), mgNoErr);
        DatalogHeader header;
        header.version = version;
        ASSERT_EQ(DatalogWriteHeader(fd, header), mgNoErr);
        HandleOutputBuf buffer(0);
        ZBDataWriter writer(&buffer, version, 0, kBigEndianizer);
        writer.WriteTD(StringTD());
        DSHandle const h = buffer.GetHandle(false);
        ASSERT_NE(h, nullptr);
        ASSERT_EQ(FMWrite(fd, static_cast<int32_t>(buffer.GetBytesWritten()), nullptr, *h), mgNoErr);
        // Loading reads back what was just written, so the header and the type must be in the file
        // before this point.
        Datalog d;
        ASSERT_EQ(DatalogLoad(fd, nullptr, false, &d), mgNoErr);
        for (int32_t i = 0; i < n; ++i) {
            Datum datum(StringTD(), FlatString(Name(i)));
            // Appending through the datalog keeps the count and the index up to date; the header
            // itself is not written again here.
            ASSERT_EQ(DatalogWriteDatum(d, StringTD(), datum.get()), mgNoErr);
        }
        ASSERT_EQ(FMClose(fd), mgNoErr);
    }
    // Lists the whole folder, so that a temporary file left beside the datalog would show up.
    std::vector<std::string> Folder() const {
        std::vector<std::string> names;
        for (auto const& e : std::filesystem::directory_iterator(m_root.Host("/c/dir")))
            names.push_back(e.path().filename().string());
        return names;
    }
    // The 1 before the data space asks for the conversion. The refnum goes in as the one left by
    // the open that answered -1; it comes back unchanged on success and as 0 on failure.
    MgErr Convert(uint32_t* refnum) {
        EnginePath p(m_path);
        return RTFPOpen(p.get(), kFPOpenExisting, 0, 0, Map(), kRecordEntry, refnum, 1, m_vi.DS());
    }
};

TEST_F(DatalogConvertTest, AnOldDatalogIsConvertedOnRequest) {
    // 200 records are more than the 128 one index leaf holds, so an index of two levels is
    // converted.
    MakeDatalog(kOldVersion, 200);
    uint32_t refnum = 0;
    ASSERT_EQ(OpenDatalog(m_path, 0, &refnum), -1);
    // -1 is a question and not a failure: the refnum is live and waits for the second call, though
    // no cleanup is registered for it yet.
    ASSERT_NE(refnum, 0u);
    EXPECT_TRUE(FIsARefNum(refnum));
    EXPECT_EQ(CleanupModeOf(FPClose, refnum), -1);
    uint32_t const before = refnum;
    ASSERT_EQ(Convert(&refnum), mgNoErr);
    EXPECT_EQ(refnum, before);
    EXPECT_EQ(CleanupModeOf(FPClose, refnum), 2);
    // The converted datalog starts at its first record, which ReadAll below relies on to get all
    // 200.
    EXPECT_EQ(RecordIndex(refnum), 0);
    Bytes all;
    EXPECT_EQ(ReadAll(refnum, &all), mgNoErr);
    EXPECT_EQ(all, Expected(200));
    EXPECT_EQ(Write(refnum, kRecordEntry, FlatString(Name(200))), mgNoErr);
    EXPECT_EQ(RTFPClose(refnum), mgNoErr);
    Bytes const file = Get(m_path);
    // In the header the version stands at byte 4 and the record count at byte 8. The count is 201
    // for the 200 converted records and the one appended.
    EXPECT_EQ(GetBE32(file, 4), kDatalogVersion);
    EXPECT_EQ(GetBE32(file, 8), 201u);
    EXPECT_EQ(Folder(), std::vector<std::string>{"log.dat"});
    // Now current: opened for writing at once.
    ASSERT_EQ(OpenDatalog(m_path, 0, &refnum), mgNoErr);
    EXPECT_EQ(ReadAll(refnum, &all), mgNoErr);
    EXPECT_EQ(all, Expected(201));
    EXPECT_EQ(RTFPClose(refnum), mgNoErr);
}

// The converted file keeps who may read and write it.
TEST_F(DatalogConvertTest, TheConvertedFileKeepsItsPermissions) {
    MakeDatalog(kOldVersion, 3);
    auto const host = m_root.Host(m_path);
    // Set outright, so that the file's permissions do not depend on the mask in force when
    // MakeDatalog created it.
    std::filesystem::permissions(host, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write |
                                           std::filesystem::perms::group_read | std::filesystem::perms::others_read);
    // As a file made with them gets them: less the process's mask.
    auto const before = static_cast<uint32_t>(std::filesystem::status(host).permissions()) & ~PlatformProcessMask();
    uint32_t refnum = 0;
    ASSERT_EQ(OpenDatalog(m_path, 0, &refnum), -1);
    ASSERT_EQ(Convert(&refnum), mgNoErr);
    EXPECT_EQ(static_cast<uint32_t>(std::filesystem::status(host).permissions()), before);
    EXPECT_EQ(RTFPClose(refnum), mgNoErr);
}

TEST_F(DatalogConvertTest, ReadOnlyAnOldDatalogIsReadAsItIs) {
    MakeDatalog(kOldVersion, 3);
    Bytes const before = Get(m_path);
    uint32_t refnum = 0;
    ASSERT_EQ(OpenDatalog(m_path, 1, &refnum), mgNoErr);
    Bytes all;
    EXPECT_EQ(ReadAll(refnum, &all), mgNoErr);
    EXPECT_EQ(all, Expected(3));
    EXPECT_EQ(RTFPClose(refnum), mgNoErr);
    // Reading an old file must not convert it on the side, so its bytes are compared after the
    // close.
    EXPECT_EQ(Get(m_path), before);
}

// Fails without touching either path. Its 6 is expected back from the conversion, which shows that
// the rename's error is passed on.
MgErr FailingRename(Path_t**, Path_t**) { return 6; }

TEST_F(DatalogConvertTest, AFailedRenameLeavesTheOldFile) {
    MakeDatalog(kOldVersion, 130);
    Bytes const before = Get(m_path);
    SetDatalogRenameProcForTest(FailingRename);
    uint32_t refnum = 0;
    ASSERT_EQ(OpenDatalog(m_path, 0, &refnum), -1);
    EXPECT_EQ(Convert(&refnum), 6);
    EXPECT_EQ(refnum, 0u);
    // The failed conversion also closes the old file's refnum, so the caller has nothing left to
    // close.
    EXPECT_EQ(FileRefNumsOpen(), 0);
    EXPECT_EQ(Get(m_path), before);
    EXPECT_EQ(Folder(), std::vector<std::string>{"log.dat"});
    // The old datalog is still whole: its 130 records, which need two leaves, can be read as
    // before.
    ASSERT_EQ(OpenDatalog(m_path, 1, &refnum), mgNoErr);
    Bytes all;
    EXPECT_EQ(ReadAll(refnum, &all), mgNoErr);
    EXPECT_EQ(all, Expected(130));
    EXPECT_EQ(RTFPClose(refnum), mgNoErr);
}

TEST_F(DatalogConvertTest, OnlyOlderFilesAreConverted) {
    MakeDatalog(kZBEngineVersion, 2);
    uint32_t refnum = 0;
    ASSERT_EQ(OpenDatalog(m_path, 0, &refnum), mgNoErr);
    RTFPClose(refnum);
    ASSERT_EQ(OpenDatalog(m_path, 0, &refnum), mgNoErr);
    // A refnum waiting for conversion has no cleanup, so this open's own is removed to match.
    // Convert closes the refnum on failure, and a cleanup still registered would then name a dead
    // one.
    RTSetCleanupProc(FPClose, refnum, kCleanupRemove);
    // The file is live and open but not of an older version, so there is nothing to convert; the
    // refnum is closed and zeroed.
    EXPECT_EQ(Convert(&refnum), 1125);
    EXPECT_EQ(refnum, 0u);
    EXPECT_EQ(FileRefNumsOpen(), 0);
    // A refnum that is not live.
    refnum = 12345;
    EXPECT_EQ(Convert(&refnum), mgArgErr);
    EXPECT_EQ(refnum, 0u);
}

}  // namespace ZB_FILE_LOCAL
