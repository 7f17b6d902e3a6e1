/*
 * Checks how engine paths turn into file system strings and how open files behave when they are
 * read, written, positioned, resized and closed. The string tests run on the bare zone fixture,
 * while the others work in a sandboxed host root with a /c/data folder. Those put bytes in place
 * and read them back through the host, so a mistake in the tested calls cannot cover itself up.
 * Written bytes may still sit in a buffer, which is why a close, flush or resize comes before each
 * read-back that follows a write.
 */
#include "manager/files/FileManager.h"

#include "platform/HostRootSandbox.h"
#include "support/CapturedReports.h"
#include "support/PathTestSupport.h"

#include <gtest/gtest.h>

#include <fstream>

namespace ZB_FILE_LOCAL {

using FileSystemString = ZoneTest;

namespace fs = std::filesystem;

class FileMgrTest : public ZoneTest {
protected:
    void SetUp() override {
        ZoneTest::SetUp();
        // Only the path is made here, not the file. Tests that need the file write it first, and
        // the creation test relies on its absence.
        m_file = Owned(0, {"c", "data", "f.bin"});
        fs::create_directories(m_box.Host("/c/data"));
    }

    void WriteHostFile(const std::string& engine, const std::string& bytes) {
        std::ofstream(m_box.Host(engine), std::ios::binary) << bytes;
    }
    std::string ReadHostFile(const std::string& engine) {
        return m_box.Read(engine);
    }
    // An open file with the given contents, positioned at its start.
    File OpenWith(const std::string& bytes) {
        WriteHostFile("/c/data/f.bin", bytes);
        File fd = nullptr;
        // FMOpen does not create files, so the contents have to be written first. The check is a
        // non-fatal one because a fatal assertion cannot be used in a function that returns a
        // value. Closing the file is left to the test.
        EXPECT_EQ(FMOpen(&fd, m_file.get(), openReadWrite, denyNeither), 0);
        return fd;
    }

    HostRootSandbox m_box;
    OwnedPath m_file;
};

std::string FsString(Path_t** p, MgErr* err = nullptr) {
    char buf[kFileSystemStringSize];
    // The filler leaves no zero byte by chance, so the call has to write the terminator itself,
    // and on an error it has to store an empty string.
    std::memset(buf, 'x', sizeof buf);
    MgErr e = FPathToFileSystemCStr(p, buf);
    if (err)
        *err = e;
    return buf;
}

TEST_F(FileSystemString, Forms) {
    // A single-letter first name is lowercased, as in "C" to /c, but "CD" and a "C" further down
    // keep their case. An empty name means one level up and is written as "..", whereas the
    // literal names "." and ".." are refused, as are names with a slash or a zero byte. Names that
    // merely start with dots pass.
    struct Case {
        int type;
        std::initializer_list<std::string> names;
        MgErr err;
        std::string text;
    } cases[] = {
        {0, {"C", "data", "x.txt"}, 0, "/c/data/x.txt"},
        {0, {"c", "Data"}, 0, "/c/Data"},
        {0, {"CD", "x"}, 0, "/CD/x"},
        {0, {"x", "C"}, 0, "/x/C"},
        {0, {}, 0, "/"},
        {0, {"a", "", "b"}, 0, "/a/../b"},
        {1, {"a"}, mgArgErr, ""},
        {3, {"\\\\s\\h"}, mgArgErr, ""},
        {0, {"a/b"}, mgArgErr, ""},
        {0, {"a", std::string("b\0c", 3)}, mgArgErr, ""},
        {0, {"a", ".."}, mgArgErr, ""},
        {0, {"."}, mgArgErr, ""},
        {0, {"...", ".x"}, 0, "/.../.x"},
    };
    for (const auto& c : cases) {
        OwnedPath p(NewPath(c.type, c.names));
        // Set to a value that no case expects, so a call that reported nothing would be noticed.
        MgErr err = -1;
        EXPECT_EQ(FsString(p.get(), &err), c.text);
        EXPECT_EQ(err, c.err);
    }
}

// The lowercase drive letter exists only in the resulting string; the path keeps its capital.
TEST_F(FileSystemString, PathIsNotChanged) {
    OwnedPath p = Owned(0, {"C", "data"});
    EXPECT_EQ(FsString(p.get()), "/c/data");
    EXPECT_EQ(Names(p.get()), (std::vector<std::string>{"C", "data"}));
}

TEST_F(FileSystemString, OverlongIsAnError) {
    // 1 + 255 + 1 + 255 + 1 + 255 + 1 + 254 = 1023 characters fit.
    OwnedPath p = Owned(0, {std::string(255, 'a'), std::string(255, 'b'), std::string(255, 'c'),
                            std::string(254, 'd')});
    MgErr err = -1;
    EXPECT_EQ(FsString(p.get(), &err).size(), 1023u);
    EXPECT_EQ(err, 0);

    // Capturing starts after the longest path that fits, so the warning belongs to the next call.
    // One more name adds a slash and a letter, making 1025 characters, and the result is an empty
    // string rather than a shortened path that could name another file.
    CapturedReports reports;
    FAppendName(p.get(), PName("e"));
    EXPECT_EQ(FsString(p.get(), &err), "");
    EXPECT_EQ(err, fnfErr);
    EXPECT_TRUE(reports.contains("path name exceeds maximum length of 1023 characters"));
    EXPECT_EQ(reports.last().level, kDWarn);
}

TEST_F(FileMgrTest, Exists) {
    WriteHostFile("/c/data/f.bin", "x");
    OwnedPath folder = Owned(0, {"c", "data"});
    OwnedPath missing = Owned(0, {"c", "nothing"});
    OwnedPath rel = Owned(1, {"c", "data"});
    EXPECT_EQ(FExists(m_file.get()), kFFile);
    EXPECT_EQ(FExists(folder.get()), kFDirectory);
    EXPECT_EQ(FExists(missing.get()), kFNothing);
    // A relative or null path counts as nothing there, so this answer alone does not tell a bad
    // argument from a missing file.
    EXPECT_EQ(FExists(rel.get()), kFNothing);
    EXPECT_EQ(FExists(nullptr), kFNothing);
    // With nothing to set, the call succeeds, yet the kind of path is still checked.
    EXPECT_EQ(FSetAccessRights(m_file.get(), nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(FSetAccessRights(rel.get(), nullptr, nullptr, nullptr), mgArgErr);
}

TEST_F(FileMgrTest, OpenRefusals) {
    WriteHostFile("/c/data/f.bin", "abc");
    OwnedPath rel = Owned(1, {"c", "data", "f.bin"});
    OwnedPath missing = Owned(0, {"c", "data", "none.bin"});
    struct Case {
        Path_t** path;
        int32_t access, deny;
        MgErr err;
    } cases[] = {
        {rel.get(), openReadOnly, denyNeither, mgArgErr},
        {m_file.get(), openReadOnly, 3, mgArgErr},
        {m_file.get(), openReadOnly, -1, mgArgErr},
        {m_file.get(), 4, denyNeither, mgArgErr},
        {missing.get(), openWriteOnlyTruncate, denyNeither, fnfErr},
        {missing.get(), openReadOnly, denyNeither, fnfErr},
        {nullptr, openReadOnly, denyNeither, mgArgErr},
    };
    for (const Case& c : cases) {
        // A non-null value that is never dereferenced. Each refused open must replace it with
        // null, so that a caller cannot go on with an old file.
        File fd = reinterpret_cast<File>(&m_box);
        EXPECT_EQ(FMOpen(&fd, c.path, c.access, c.deny), c.err);
        EXPECT_EQ(fd, nullptr);
    }
    EXPECT_EQ(FMOpen(nullptr, m_file.get(), openReadOnly, denyNeither), mgArgErr);
    // Opening a missing file must not create it, not even in the truncating mode tried above.
    EXPECT_FALSE(fs::exists(m_box.Host("/c/data/none.bin")));
}

TEST_F(FileMgrTest, OpenModes) {
    WriteHostFile("/c/data/f.bin", "abcdef");
    File fd = nullptr;
    int32_t actual = 0;
    ASSERT_EQ(FMOpen(&fd, m_file.get(), openReadOnly, denyReadWrite), 0);
    EXPECT_EQ(FMWrite(fd, 1, &actual, "x"), fIOErr);
    EXPECT_EQ(FMClose(fd), 0);

    ASSERT_EQ(FMOpen(&fd, m_file.get(), openWriteOnly, denyWriteOnly), 0);
    // Opening for writing alone keeps the contents and starts at the beginning: two bytes over
    // "abcdef" give "XYcdef". Only the truncating mode, tried next, empties the file.
    EXPECT_EQ(FMWrite(fd, 2, &actual, "XY"), 0);
    EXPECT_EQ(FMClose(fd), 0);
    EXPECT_EQ(ReadHostFile("/c/data/f.bin"), "XYcdef");

    ASSERT_EQ(FMOpen(&fd, m_file.get(), openWriteOnlyTruncate, denyNeither), 0);
    EXPECT_EQ(FMClose(fd), 0);
    EXPECT_EQ(ReadHostFile("/c/data/f.bin"), "");

    OwnedPath folder = Owned(0, {"c", "data"});
    EXPECT_EQ(FMOpen(&fd, folder.get(), openWriteOnlyTruncate, denyNeither), fnfErr);
    EXPECT_EQ(FMClose(nullptr), mgArgErr);
}

TEST_F(FileMgrTest, Create) {
    File fd = nullptr;
    ASSERT_EQ(FCreate(&fd, m_file.get(), 0666, openReadWrite, denyNeither, nullptr), 0);
    // The count of written bytes is optional.
    EXPECT_EQ(FMWrite(fd, 5, nullptr, "hello"), 0);
    EXPECT_EQ(FMClose(fd), 0);
    EXPECT_EQ(ReadHostFile("/c/data/f.bin"), "hello");

    fd = reinterpret_cast<File>(&m_box);
    // A refused creation sets the file to null and leaves the existing "hello" as it is, whereas
    // FCreateAlways below empties it.
    EXPECT_EQ(FCreate(&fd, m_file.get(), 0666, openReadWrite, denyNeither, nullptr), fDupPath);
    EXPECT_EQ(fd, nullptr);
    EXPECT_EQ(ReadHostFile("/c/data/f.bin"), "hello");

    ASSERT_EQ(FCreateAlways(&fd, m_file.get(), 0666, openReadWrite, denyNeither, nullptr), 0);
    EXPECT_EQ(FMClose(fd), 0);
    EXPECT_EQ(ReadHostFile("/c/data/f.bin"), "");

    OwnedPath rel = Owned(1, {"x"});
    EXPECT_EQ(FCreate(&fd, rel.get(), 0666, 0, denyNeither, nullptr), mgArgErr);
    EXPECT_EQ(FCreateAlways(&fd, m_file.get(), 0666, 0, 7, nullptr), mgArgErr);
    OwnedPath noFolder = Owned(0, {"c", "none", "x"});
    EXPECT_EQ(FCreate(&fd, noFolder.get(), 0666, 0, denyNeither, nullptr), fnfErr);
}

TEST_F(FileMgrTest, ReadPastTheEnd) {
    File fd = OpenWith("0123456789");
    ASSERT_EQ(FMSeek(fd, 6, fStart), 0);
    char buf[16] = {};
    int32_t actual = -1;
    // A short read gives both the error and what was there: from position 6 of 10, a request for
    // 10 bytes returns fEOF with 4 bytes in the buffer. Callers must look at the count even when
    // this error comes back.
    EXPECT_EQ(FMRead(fd, 10, &actual, buf), fEOF);
    EXPECT_EQ(actual, 4);
    EXPECT_EQ(std::string(buf, 4), "6789");
    // The indicators were cleared: the next read starts clean.
    ASSERT_EQ(FMSeek(fd, 0, fStart), 0);
    EXPECT_EQ(FMRead(fd, 3, &actual, buf), 0);
    EXPECT_EQ(actual, 3);
    EXPECT_EQ(FMRead(fd, 0, &actual, buf), 0);
    EXPECT_EQ(actual, 0);
    EXPECT_EQ(FMRead(fd, -1, &actual, buf), mgArgErr);
    EXPECT_EQ(FMRead(nullptr, 1, &actual, buf), mgArgErr);
    EXPECT_EQ(FMClose(fd), 0);
}

TEST_F(FileMgrTest, Write) {
    File fd = OpenWith("");
    int32_t actual = -1;
    // A null buffer is accepted only when there is nothing to write; with a count of 3 it is an
    // argument error below.
    EXPECT_EQ(FMWrite(fd, 0, &actual, nullptr), 0);
    EXPECT_EQ(actual, 0);
    EXPECT_EQ(FMWrite(fd, 3, &actual, "abc"), 0);
    EXPECT_EQ(actual, 3);
    EXPECT_EQ(FMWriteEOL(fd), 0);
    EXPECT_EQ(FMWrite(fd, 3, &actual, nullptr), mgArgErr);
    EXPECT_EQ(FMWriteEOL(nullptr), mgArgErr);
    EXPECT_EQ(FMClose(fd), 0);
    EXPECT_EQ(ReadHostFile("/c/data/f.bin"), "abc\n");
}

TEST_F(FileMgrTest, Seek) {
    File fd = OpenWith("0123456789");
    int32_t pos = -1;
    // A target outside the file is moved to the nearer end and reported as fEOF. From 5, an offset
    // of -6 gives -1 and lands at 0, and an offset of 6 gives 11 and lands at 10; exactly 10 is
    // still valid. Mode 0 counts from the end here, so -2 lands at 8.
    struct Case {
        int32_t start;
        int32_t offset, mode;
        MgErr err;
        int32_t pos;
    } cases[] = {
        {0, 4, fStart, 0, 4},   {0, 10, fStart, 0, 10},  {0, 11, fStart, fEOF, 10}, {5, -1, fStart, fEOF, 0},
        {5, 2, fCurrent, 0, 7}, {5, -6, fCurrent, fEOF, 0}, {5, 6, fCurrent, fEOF, 10}, {5, 0, fCurrent, 0, 5},
        {0, -3, fEnd, 0, 7},    {0, 1, fEnd, fEOF, 10},   {0, -11, fEnd, fEOF, 0},  {0, -2, 0, 0, 8},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(FMSeek(fd, c.start, fStart), 0);
        EXPECT_EQ(FMSeek(fd, c.offset, c.mode), c.err) << c.offset << " mode " << c.mode;
        EXPECT_EQ(FMTell(fd, &pos), 0);
        EXPECT_EQ(pos, c.pos) << c.offset << " mode " << c.mode;
    }
    // The end at 10 plus INT64_MAX does not fit in 64 bits, so the range must be checked without
    // forming a sum that overflows. The smallest offset then leaves the position at 0.
    EXPECT_EQ(FMSeek64(fd, INT64_MAX, fEnd), fEOF);
    EXPECT_EQ(FMSeek64(fd, INT64_MIN, fEnd), fEOF);
    EXPECT_EQ(FMTell(fd, &pos), 0);
    EXPECT_EQ(pos, 0);
    EXPECT_EQ(FMSeek(nullptr, 0, fCurrent), mgArgErr);
    EXPECT_EQ(FMTell(fd, nullptr), mgArgErr);
    EXPECT_EQ(FMTell(nullptr, &pos), mgArgErr);
    EXPECT_EQ(FMClose(fd), 0);
}

TEST_F(FileMgrTest, SizeAndEndOfFile) {
    File fd = OpenWith("0123456789");
    ASSERT_EQ(FMSeek(fd, 3, fStart), 0);
    int32_t size = -1;
    int32_t pos = -1;
    EXPECT_EQ(FGetEOF(fd, &size), 0);
    EXPECT_EQ(size, 10);
    // Asking for the size must not move the position, even if finding it involves a seek to the
    // end.
    EXPECT_EQ(FMTell(fd, &pos), 0);
    EXPECT_EQ(pos, 3);

    // Growing fills with zero bytes and keeps the position.
    EXPECT_EQ(FSetEOF(fd, 16), 0);
    EXPECT_EQ(FGetEOF(fd, &size), 0);
    EXPECT_EQ(size, 16);
    EXPECT_EQ(FMTell(fd, &pos), 0);
    EXPECT_EQ(pos, 3);
    // The length is given because the expected text holds six zero bytes, where a plain C string
    // would stop.
    EXPECT_EQ(ReadHostFile("/c/data/f.bin"), std::string("0123456789\0\0\0\0\0\0", 16));

    // Shrinking below the position moves the position to the new end.
    ASSERT_EQ(FMSeek(fd, 12, fStart), 0);
    EXPECT_EQ(FSetEOF(fd, 5), 0);
    EXPECT_EQ(FGetEOF(fd, &size), 0);
    EXPECT_EQ(size, 5);
    EXPECT_EQ(FMTell(fd, &pos), 0);
    EXPECT_EQ(pos, 5);
    EXPECT_EQ(ReadHostFile("/c/data/f.bin"), "01234");

    // Shrinking above the position keeps it.
    ASSERT_EQ(FMSeek(fd, 1, fStart), 0);
    EXPECT_EQ(FSetEOF(fd, 4), 0);
    EXPECT_EQ(FMTell(fd, &pos), 0);
    EXPECT_EQ(pos, 1);

    EXPECT_EQ(FSetEOF(fd, -1), mgArgErr);
    EXPECT_EQ(FSetEOF(nullptr, 1), mgArgErr);
    EXPECT_EQ(FGetEOF(nullptr, &size), mgArgErr);
    EXPECT_EQ(FGetEOF(fd, nullptr), mgArgErr);
    EXPECT_EQ(FMClose(fd), 0);
}

TEST_F(FileMgrTest, CuttingAfterAReadDropsTheBufferedBytes) {
    File fd = OpenWith("0123456789");
    char buf[16] = {};
    int32_t actual = 0;
    // Reading 3 bytes may pull all 10 into the stream's buffer. After the cut to 5 only "34"
    // remains, and a stale buffer would still deliver "3456789".
    ASSERT_EQ(FMRead(fd, 3, &actual, buf), 0);
    EXPECT_EQ(FSetEOF(fd, 5), 0);
    EXPECT_EQ(FMRead(fd, 10, &actual, buf), fEOF);
    EXPECT_EQ(actual, 2);
    EXPECT_EQ(std::string(buf, 2), "34");
    EXPECT_EQ(FMClose(fd), 0);
}

TEST_F(FileMgrTest, BufferedWritesCountInTheSize) {
    File fd = OpenWith("");
    // The 7 bytes may not have reached the host yet, but the size must include them and the cut to
    // 3 must apply to them, leaving "buf".
    EXPECT_EQ(FMWrite(fd, 7, nullptr, "buffers"), 0);
    int32_t size = -1;
    EXPECT_EQ(FGetEOF(fd, &size), 0);
    EXPECT_EQ(size, 7);
    EXPECT_EQ(FSetEOF(fd, 3), 0);
    EXPECT_EQ(FMClose(fd), 0);
    EXPECT_EQ(ReadHostFile("/c/data/f.bin"), "buf");
}

TEST_F(FileMgrTest, LargeFiles) {
    File fd = OpenWith("x");
    // 4294967299, whose low 32 bits are just 3. The narrow calls must therefore fail with fIOErr
    // instead of returning a small, plausible number, and FGetEOF leaves its output untouched.
    const int64_t big = (int64_t{1} << 32) + 3;
    ASSERT_EQ(FSetEOF64(fd, big), 0);
    int64_t size = 0;
    EXPECT_EQ(FGetEOF64(fd, &size), 0);
    EXPECT_EQ(size, big);
    int32_t narrow = -1;
    EXPECT_EQ(FGetEOF(fd, &narrow), fIOErr);
    EXPECT_EQ(narrow, -1);
    ASSERT_EQ(FMSeek64(fd, -1, fEnd), 0);
    int64_t pos = 0;
    EXPECT_EQ(FMTell64(fd, &pos), 0);
    EXPECT_EQ(pos, big - 1);
    EXPECT_EQ(FMTell(fd, &narrow), fIOErr);
    EXPECT_EQ(FSetEOF64(fd, 0), 0);
    EXPECT_EQ(FMClose(fd), 0);
}

TEST_F(FileMgrTest, FlushLockAndModDate) {
    File fd = OpenWith("abc");
    EXPECT_EQ(FMWrite(fd, 1, nullptr, "z"), 0);
    EXPECT_EQ(FFlush(fd), 0);
    // Read while the file is still open, so the flush alone has to bring the byte to the host.
    EXPECT_EQ(ReadHostFile("/c/data/f.bin"), "zbc");
    EXPECT_EQ(FFlush(nullptr), mgArgErr);
    EXPECT_EQ(FLockOrUnlockRange(fd, 0, 0, 10, 1), 0);
    EXPECT_EQ(FLockOrUnlockRange(nullptr, 0, 0, 10, 1), mgArgErr);

    ASSERT_EQ(PlatformSetTimes("/c/data/f.bin", 1000, 1000000), 0);
    uint32_t modDate = 0;
    int32_t readOnly = -1;
    // The date can be asked of an open file or of a path, with the other argument null. This call
    // uses the file and the later ones the path.
    EXPECT_EQ(FGetModDate(nullptr, fd, &modDate, &readOnly), 0);
    EXPECT_EQ(modDate, 1000000u + 2082844800u);
    EXPECT_EQ(readOnly, 0);
    EXPECT_EQ(FMClose(fd), 0);

    // With no write permission left, the read-only answer turns to 1. The date is reset first so
    // that the second call has to fill it in again.
    fs::permissions(m_box.Host("/c/data/f.bin"), fs::perms::owner_read | fs::perms::group_read);
    modDate = 0;
    EXPECT_EQ(FGetModDate(m_file.get(), nullptr, &modDate, &readOnly), 0);
    EXPECT_EQ(modDate, 1000000u + 2082844800u);
    EXPECT_EQ(readOnly, 1);
    EXPECT_EQ(FGetModDate(m_file.get(), nullptr, &modDate, nullptr), 0);
    // A date before 1904 is held at 0 rather than wrapped.
    ASSERT_EQ(PlatformSetTimes("/c/data/f.bin", 1000, -2100000000), 0);
    EXPECT_EQ(FGetModDate(m_file.get(), nullptr, &modDate, nullptr), 0);
    EXPECT_EQ(modDate, 0u);

    OwnedPath missing = Owned(0, {"c", "gone"});
    EXPECT_EQ(FGetModDate(missing.get(), nullptr, &modDate, &readOnly), fnfErr);
    OwnedPath rel = Owned(1, {"x"});
    EXPECT_EQ(FGetModDate(rel.get(), nullptr, &modDate, &readOnly), mgArgErr);
}

TEST_F(FileMgrTest, NothingOutsideTheRootIsReachable) {
    // An absolute path that starts by going up, made by changing a relative path's type.
    OwnedPath up = Owned(1, {"", "escape.txt"});
    ASSERT_EQ(FSetPathType(up.get(), fAbsPath), 0);
    File fd = nullptr;
    EXPECT_EQ(FCreateAlways(&fd, up.get(), 0666, 0, denyNeither, nullptr), fNoPerm);
    EXPECT_EQ(fd, nullptr);
    // Looks beside the sandbox folder, where the file would land if the step up from the root were
    // followed.
    EXPECT_FALSE(fs::exists(m_box.Dir().parent_path() / "escape.txt"));

    // One name down and two up ends above the root, so this is refused with fNoPerm. The two paths
    // after it fail earlier with mgArgErr, because ".." and a slash are not valid within names.
    OwnedPath deep = Owned(0, {"c", "", "", "escape.txt"});
    EXPECT_EQ(FCreateAlways(&fd, deep.get(), 0666, 0, denyNeither, nullptr), fNoPerm);
    OwnedPath named = Owned(0, {"c", "..", "..", "escape.txt"});
    EXPECT_EQ(FCreateAlways(&fd, named.get(), 0666, 0, denyNeither, nullptr), mgArgErr);
    OwnedPath slash = Owned(0, {"c", "../../escape.txt"});
    EXPECT_EQ(FCreateAlways(&fd, slash.get(), 0666, 0, denyNeither, nullptr), mgArgErr);
    EXPECT_EQ(fd, nullptr);
    EXPECT_FALSE(fs::exists(m_box.Dir().parent_path() / "escape.txt"));

    // Up-level components inside the root are fine.
    OwnedPath inside = Owned(0, {"c", "data", "", "data", "f.bin"});
    // The step up goes from /c/data back to /c and stays below the root, so the file ends up as
    // /c/data/f.bin.
    EXPECT_EQ(FCreateAlways(&fd, inside.get(), 0666, 0, denyNeither, nullptr), 0);
    EXPECT_EQ(FMClose(fd), 0);
    EXPECT_TRUE(fs::exists(m_box.Host("/c/data/f.bin")));
}

}  // namespace ZB_FILE_LOCAL
