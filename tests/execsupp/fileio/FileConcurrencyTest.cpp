// File refnums used from several threads: writers sharing the one flatten
// buffer while refnums, the last ones included, are disposed under them,
// and a reopen under other deny modes beside a reader of the same refnum.
#include <gtest/gtest.h>

#include <atomic>
#include <string>

#include "FileIOTestSupport.h"
#include "execsupp/fileio/FileIOBuffer.h"
#include "execsupp/fileio/FileWrite.h"
#include "support/TestThreads.h"

namespace ZB_FILE_LOCAL {

using FileConcurrencyTest = FileIOTest;

// A refnum of the file's own stream, made and disposed outside any VI.
uint32_t NewRefNum(Path_t** path, File* fd) {
    EXPECT_EQ(FMOpen(fd, path, 0, 2), mgNoErr);
    uint32_t refnum = 0;
    EXPECT_EQ(FNewRefNum(path, *fd, &refnum), mgNoErr);
    return refnum;
}

TEST_F(FileConcurrencyTest, WritersAndTheLastDisposalShareTheFlattenBuffer) {
    constexpr int kWriters = 8;
    constexpr int kRounds = 40;
    TypeMap map({StringArray()});
    Datum lines(StringArray(), Join({BE32(2), BE32(1), Text("x"), BE32(2), Text("yz")}));
    Bytes const once = Join({BE32(1), Text("x"), BE32(2), Text("yz")});
    for (int i = 0; i < kWriters; ++i)
        Put("/c/w" + std::to_string(i), {});
    std::atomic<int> failures{0};
    RunOnThreads(kWriters, [&](int i) {
        EnginePath p("/c/w" + std::to_string(i));
        for (int round = 0; round < kRounds; ++round) {
            File fd = nullptr;
            uint32_t const refnum = NewRefNum(p.get(), &fd);
            // At the end of what the rounds before wrote.
            if (FPWrite(refnum, map.get(), 1, 1, 0, 1, lines.get(), nullptr, 0) != mgNoErr)
                ++failures;
            // Often the last refnum open: the buffer goes only when free.
            EXPECT_EQ(FDisposeRefNum(refnum), mgNoErr);
            EXPECT_EQ(FMClose(fd), mgNoErr);
        }
    });
    EXPECT_EQ(failures, 0);
    for (int i = 0; i < kWriters; ++i) {
        Bytes expected;
        for (int round = 0; round < kRounds; ++round)
            expected.insert(expected.end(), once.begin(), once.end());
        EXPECT_EQ(Get("/c/w" + std::to_string(i)), expected);
    }
    EXPECT_EQ(FileRefNumsOpen(), 0);
    EXPECT_EQ(FileIOBufHandleForTest(), nullptr);
}

// A refnum disposed while another thread writes through it: the write in
// progress finishes on the live record, later ones are refused.
TEST_F(FileConcurrencyTest, DisposalUnderAWriter) {
    EnginePath p("/c/d");
    Put("/c/d", {});
    File fd = nullptr;
    uint32_t const refnum = NewRefNum(p.get(), &fd);
    TypeMap map({StringTD()});
    Datum s(StringTD(), Join({BE32(3), Text("abc")}));
    std::atomic<bool> disposed{false};
    std::atomic<int> written{0};
    RunOnThreads(2, [&](int i) {
        if (i == 0) {
            while (!disposed) {
                if (FPWriteBinary(refnum, 0, s.get(), map.get(), 1, nullptr, 0, 0) == mgNoErr)
                    ++written;
            }
            EXPECT_EQ(FPWriteBinary(refnum, 0, s.get(), map.get(), 1, nullptr, 0, 0), mgArgErr);
        } else {
            WaitFor([&] { return written > 10; });
            EXPECT_EQ(FDisposeRefNum(refnum), mgNoErr);
            disposed = true;
        }
    });
    EXPECT_EQ(FMClose(fd), mgNoErr);
    EXPECT_EQ(Get("/c/d").size(), static_cast<size_t>(3 * written));
}

// Reopening with other deny modes while another thread reads the refnum
// byte by byte: every byte comes once and in order.
TEST_F(FileConcurrencyTest, DenyAccessBesideAReader) {
    std::string content;
    for (int i = 0; i < 2000; ++i)
        content.push_back(static_cast<char>('a' + i % 26));
    Put("/c/s", Text(content));
    uint32_t const refnum = Open("/c/s", kFPOpenExisting, 1);
    std::atomic<bool> done{false};
    std::string read;
    RunOnThreads(2, [&](int i) {
        if (i == 0) {
            char c = 0;
            int32_t got = 0;
            while (FPReadBytesAtRefNum(refnum, &c, 1, &got) == mgNoErr && got == 1)
                read.push_back(c);
            done = true;
        } else {
            int16_t deny = 0;
            while (!done) {
                EXPECT_EQ(FPDenyAccess(refnum, deny), mgNoErr);
                deny = static_cast<int16_t>((deny + 1) % 3);
            }
        }
    });
    EXPECT_EQ(read, content);
    EXPECT_EQ(RTFPClose(refnum), mgNoErr);
}

}  // namespace ZB_FILE_LOCAL
