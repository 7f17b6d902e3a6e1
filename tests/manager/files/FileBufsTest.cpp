/*
 * Tests a reading and a writing file buffer that hand out pointers into their own memory. The
 * reader fetches ahead and, on destruction, sets the mark of a borrowed file back to the first
 * byte it did not hand out. The writer hands out room that the caller fills afterwards, so a
 * request's bytes reach the file with the next request, a flush, a close or destruction. Either
 * one can open its own file from a path or work on an open file that the caller closes. An error
 * sticks: later calls repeat it, and destruction reports it.
 */
#include "manager/files/FileBufs.h"

#include "platform/HostRootSandbox.h"
#include "support/CapturedReports.h"
#include "support/PathTestSupport.h"

#include <gtest/gtest.h>

#include <fstream>

namespace ZB_FILE_LOCAL {

namespace fs = std::filesystem;

class FileBufsTest : public ZoneTest {
protected:
    // Makes the folder but not the file, so each test decides whether f.bin exists beforehand.
    void SetUp() override {
        ZoneTest::SetUp();
        m_path = Owned(0, {"c", "f.bin"});
        fs::create_directories(m_box.Host("/c"));
    }

    // Replaces the old contents. The temporary stream closes at the end of the statement, so the
    // bytes are in place before a test opens the file.
    void WriteHostFile(const std::string& bytes) {
        std::ofstream(m_box.Host("/c/f.bin"), std::ios::binary) << bytes;
    }
    std::string ReadHostFile() {
        return m_box.Read("/c/f.bin");
    }
    // The caller closes the result.
    File Open() {
        File fd = nullptr;
        EXPECT_EQ(FMOpen(&fd, m_path.get(), openReadWrite, denyNeither), 0);
        return fd;
    }
    // Starting at -1 keeps an untouched result from passing for offset 0.
    int64_t Tell(File fd) {
        int64_t pos = -1;
        EXPECT_EQ(FMTell64(fd, &pos), 0);
        return pos;
    }
    int64_t Size(File fd) {
        int64_t size = -1;
        EXPECT_EQ(FGetEOF64(fd, &size), 0);
        return size;
    }

    HostRootSandbox m_box;
    OwnedPath m_path;
};

// The letters repeat every 26 bytes. A slip by a whole 4096-byte block still shows, because 4096
// is 14 more than a multiple of 26.
std::string Pattern(size_t n) {
    std::string s(n, 0);
    for (size_t i = 0; i < n; ++i)
        s[i] = static_cast<char>('a' + i % 26);
    return s;
}

TEST_F(FileBufsTest, InputReadsAheadAndGivesBackTheRest) {
    const std::string data = Pattern(10000);
    WriteHostFile(data);
    File fd = Open();
    ASSERT_EQ(FMSeek(fd, 100, fStart), 0);
    {
        FileInputBuf in(fd);
        MgErr err = -1;
        uint8_t const* p = in.GetDataPointer(10, err, nullptr, 0);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(err, 0);
        EXPECT_EQ(std::string(reinterpret_cast<char const*>(p), 10), data.substr(100, 10));
        EXPECT_EQ(Tell(fd), 100 + 4096);  // read ahead as far as the room allows
        p = in.GetDataPointer(20, err, nullptr, 0);
        EXPECT_EQ(std::string(reinterpret_cast<char const*>(p), 20), data.substr(110, 20));
        EXPECT_EQ(Tell(fd), 100 + 4096);  // served from the read-ahead bytes
        // Counts the 10 + 20 bytes handed out and not the 4096 fetched, while GetSize gives the
        // size of the whole file.
        EXPECT_EQ(in.GetBytesRead(), 30u);
        EXPECT_EQ(in.GetSize(), 10000);
    }
    // Destruction moved the mark back from 4196 to 100 + 30, so the next reader of fd continues
    // right after the bytes used.
    EXPECT_EQ(Tell(fd), 130);
    EXPECT_EQ(FMClose(fd), 0);
}

TEST_F(FileBufsTest, InputCompactsAndGrows) {
    const std::string data = Pattern(20000);
    WriteHostFile(data);
    FileInputBuf in(m_path.get());
    MgErr err = -1;
    size_t at = 0;
    // The sizes add up to exactly 20000. After the first two, 96 of the 4096 fetched bytes are
    // left and must be joined with new ones for the next 3000. The 9000 are more than the initial
    // room, so the buffer has to grow.
    for (uint32_t n : {1000u, 3000u, 3000u, 9000u, 5u, 3995u}) {
        uint8_t const* p = in.GetDataPointer(n, err, nullptr, 0);
        ASSERT_NE(p, nullptr) << n;
        EXPECT_EQ(err, 0);
        EXPECT_EQ(std::string(reinterpret_cast<char const*>(p), n), data.substr(at, n)) << n;
        at += n;
    }
    EXPECT_EQ(in.GetBytesRead(), 20000u);
    EXPECT_EQ(in.GetDataPointer(1, err, nullptr, 0), nullptr);
    EXPECT_EQ(err, fEOF);
}

TEST_F(FileBufsTest, InputShortRun) {
    WriteHostFile("0123456789abc");
    {
        FileInputBuf in(m_path.get());
        MgErr err = -1;
        uint32_t got = 99;
        ASSERT_NE(in.GetDataPointer(8, err, &got, 0), nullptr);
        // With a count pointer a short run is a success: 8 of the 13 bytes are gone, so got is 5.
        // The next call gives null, a count of 0 and still no error.
        uint8_t const* p = in.GetDataPointer(8, err, &got, 0);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(err, 0);
        EXPECT_EQ(got, 5u);
        EXPECT_EQ(std::string(reinterpret_cast<char const*>(p), 5), "89abc");
        EXPECT_EQ(in.GetDataPointer(8, err, &got, 0), nullptr);
        EXPECT_EQ(err, 0);
        EXPECT_EQ(got, 0u);
    }
    // Declared outside the block because the report is made when the buffer is destroyed.
    CapturedReports reports;
    {
        FileInputBuf in(m_path.get());
        MgErr err = -1;
        ASSERT_NE(in.GetDataPointer(8, err, nullptr, 0), nullptr);
        // Without a count pointer the caller could not learn that only five bytes are left, so the
        // short run is an fEOF error.
        EXPECT_EQ(in.GetDataPointer(8, err, nullptr, 0), nullptr);
        EXPECT_EQ(err, fEOF);
        uint32_t got = 9;
        EXPECT_EQ(in.GetDataPointer(1, err, &got, 0), nullptr);  // the error sticks
        EXPECT_EQ(err, fEOF);
        EXPECT_EQ(got, 0u);
        EXPECT_EQ(in.GetSize(), -1);
    }
    EXPECT_TRUE(reports.contains("FileInputBuf finished with 4 error"));
}

TEST_F(FileBufsTest, InputPeekAndZeroRequests) {
    WriteHostFile("abcdef");
    FileInputBuf in(m_path.get());
    MgErr err = -1;
    // A last argument of 1 peeks: the same bytes come back again and nothing counts as read.
    uint8_t const* a = in.GetDataPointer(3, err, nullptr, 1);
    uint8_t const* b = in.GetDataPointer(3, err, nullptr, 1);
    EXPECT_EQ(a, b);
    EXPECT_EQ(in.GetBytesRead(), 0u);
    // Null with err 0 is the answer to an empty request, so null alone does not mean failure.
    EXPECT_EQ(in.GetDataPointer(0, err, nullptr, 0), nullptr);
    EXPECT_EQ(err, 0);
    EXPECT_EQ(std::string(reinterpret_cast<char const*>(in.GetDataPointer(6, err, nullptr, 0)), 6), "abcdef");
}

TEST_F(FileBufsTest, InputFromAMissingFile) {
    CapturedReports reports;
    {
        OwnedPath missing = Owned(0, {"c", "none"});
        // A constructor returns no result, so the failed open is kept and handed out by the first
        // request.
        FileInputBuf in(missing.get());
        MgErr err = -1;
        EXPECT_EQ(in.GetDataPointer(1, err, nullptr, 0), nullptr);
        EXPECT_EQ(err, fnfErr);
        EXPECT_EQ(in.GetSize(), -1);
    }
    EXPECT_TRUE(reports.contains("FileInputBuf finished with 7 error"));
}

TEST_F(FileBufsTest, NoMemoryForTheBuffers) {
    WriteHostFile("abc");
    File fd = Open();
    CapturedReports reports;
    {
        // Failures are armed just before each constructor and switched off before the calls below,
        // which must therefore return the error kept from construction.
        MemInjectAllocFailures(1);
        FileInputBuf in(m_path.get());
        MemInjectAllocFailures(1);
        FileOutputBuf out(fd);
        MemInjectAllocFailures(0);
        MgErr err = -1;
        EXPECT_EQ(in.GetDataPointer(1, err, nullptr, 0), nullptr);
        EXPECT_EQ(err, mFullErr);
        EXPECT_EQ(out.GetDataPointer(1, err), nullptr);
        EXPECT_EQ(err, mFullErr);
        EXPECT_EQ(out.Flush(), mFullErr);
    }
    EXPECT_EQ(FMClose(fd), 0);
    EXPECT_TRUE(reports.contains("FileInputBuf finished with 2 error"));
    EXPECT_TRUE(reports.contains("FileOutputBuf finished with 2 error"));
}

TEST_F(FileBufsTest, OutputWritesOneRequestLate) {
    File fd = nullptr;
    ASSERT_EQ(FCreateAlways(&fd, m_path.get(), 0666, 0, denyNeither, nullptr), 0);
    {
        FileOutputBuf out(fd);
        MgErr err = -1;
        uint8_t* p = out.GetDataPointer(100, err);
        ASSERT_NE(p, nullptr);
        std::memset(p, 'x', 100);
        // Nothing is written yet, as the buffer cannot know when the caller has filled the room.
        EXPECT_EQ(Size(fd), 0);
        // The second request sends the first 100 bytes to the file.
        p = out.GetDataPointer(5, err);
        std::memcpy(p, "hello", 5);
        EXPECT_EQ(Size(fd), 100);
        EXPECT_EQ(out.Flush(), 0);
        EXPECT_EQ(Size(fd), 105);
        // With nothing pending, another flush must not write the five bytes twice.
        EXPECT_EQ(out.Flush(), 0);
        EXPECT_EQ(Size(fd), 105);
        p = out.GetDataPointer(6000, err);  // more than the staging room
        ASSERT_NE(p, nullptr);
        std::memset(p, 'y', 6000);
        // 100 + 5 + 6000. The count includes the last request although its bytes are not in the
        // file yet.
        EXPECT_EQ(out.GetBytesWritten(), 6105u);
        // A request for 0 bytes gives no room but still writes the pending 6000.
        EXPECT_EQ(out.GetDataPointer(0, err), nullptr);
        EXPECT_EQ(err, 0);
        EXPECT_EQ(Size(fd), 6105);
        p = out.GetDataPointer(3, err);
        std::memcpy(p, "end", 3);
    }
    // Destruction flushed the last request and left the file open.
    EXPECT_EQ(Size(fd), 6108);
    EXPECT_EQ(FMClose(fd), 0);
    EXPECT_EQ(ReadHostFile(), std::string(100, 'x') + "hello" + std::string(6000, 'y') + "end");
}

TEST_F(FileBufsTest, OutputOwnsItsFile) {
    WriteHostFile("old contents that go away");
    {
        // Opening by path empties the existing file; otherwise the tail of the old text would
        // follow "new".
        FileOutputBuf out(m_path.get());
        MgErr err = -1;
        std::memcpy(out.GetDataPointer(3, err), "new", 3);
        EXPECT_EQ(err, 0);
    }
    EXPECT_EQ(ReadHostFile(), "new");

    FileOutputBuf out(m_path.get());
    MgErr err = -1;
    std::memcpy(out.GetDataPointer(2, err), "ab", 2);
    // Close writes the pending "ab" and returns the result, which destruction could only report.
    // After it the buffer refuses requests with mgArgErr.
    EXPECT_EQ(out.Close(), 0);
    EXPECT_EQ(ReadHostFile(), "ab");
    EXPECT_EQ(out.GetDataPointer(1, err), nullptr);
    EXPECT_EQ(err, mgArgErr);
}

TEST_F(FileBufsTest, OutputCreateFailure) {
    CapturedReports reports;
    {
        // The parent folder does not exist, so the file cannot be created.
        OwnedPath noFolder = Owned(0, {"c", "none", "x"});
        FileOutputBuf out(noFolder.get());
        MgErr err = -1;
        EXPECT_EQ(out.GetDataPointer(4, err), nullptr);
        EXPECT_EQ(err, fnfErr);
    }
    EXPECT_TRUE(reports.contains("FileOutputBuf finished with 7 error"));
}

TEST_F(FileBufsTest, OutputWriteFailureSticks) {
    WriteHostFile("abc");
    File fd = nullptr;
    // The file is open for reading only. The first request still succeeds because nothing is
    // written until the second one, which then fails.
    ASSERT_EQ(FMOpen(&fd, m_path.get(), openReadOnly, denyNeither), 0);
    CapturedReports reports;
    {
        FileOutputBuf out(fd);
        MgErr err = -1;
        ASSERT_NE(out.GetDataPointer(4, err), nullptr);
        EXPECT_EQ(out.GetDataPointer(4, err), nullptr);
        EXPECT_EQ(err, fIOErr);
        EXPECT_EQ(out.Flush(), fIOErr);
    }
    EXPECT_TRUE(reports.contains("FileOutputBuf finished with 6 error"));
    // The borrowed file is still open after the failed write and is closed here.
    EXPECT_EQ(FMClose(fd), 0);
}

}  // namespace ZB_FILE_LOCAL
