/*
 * Exercises an exception class that formats its own message, the conversion of a caught exception
 * into that class, the mapping of host error numbers to `MgErr` codes, and the stack record with
 * its decoder. `ConvertCurrentException` takes no argument and works on the exception being
 * handled, so its tests call it from inside a catch block. What it reports on the way is picked up
 * by a `CapturedReports` object created before the throw. The decoder tests use a small subclass
 * whose answers depend only on the address, so the expected frames can be worked out by hand.
 */
#include "manager/format/ZBExcept.h"

#include "platform/PlatformStatus.h"
#include "support/CapturedReports.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <new>
#include <stdexcept>
#include <string>

namespace ZB_FILE_LOCAL {

TEST(ZBExcept, KeepsCodePlaceAndDetail) {
    ZBExcept e(7, "Path too long", "manager/FileLoc", 351);
    EXPECT_EQ(e.err(), 7);
    EXPECT_STREQ(e.diag(), "Path too long");
    EXPECT_STREQ(e.file(), "manager/FileLoc");
    EXPECT_EQ(e.line(), 351);
    EXPECT_STREQ(e.what(), "ZBExcept. Err=7, File=manager/FileLoc, Line=351, Detail='Path too long'");
}

// The two fields are cut at opposite ends. The detail keeps its first 127 characters, while the
// file keeps its last 31, so the end of a long path survives: 40 characters lose the first 9.
TEST(ZBExcept, CutsTextsToTheirFields) {
    const std::string detail(200, 'd');
    const std::string file = "0123456789" + std::string(30, 'f');  // 40 characters
    ZBExcept e(1, detail.c_str(), file.c_str(), 5);
    EXPECT_EQ(std::string(e.diag()), std::string(127, 'd'));
    EXPECT_EQ(std::string(e.file()), file.substr(9));
    EXPECT_EQ(std::string(e.file()).size(), 31u);
    EXPECT_EQ(std::string(e.what()),
              "ZBExcept. Err=1, File=" + file.substr(9) + ", Line=5, Detail='" + std::string(127, 'd') + "'");

    // Boundary case: 31 characters just fit and stay whole.
    const std::string exact(31, 'x');
    ZBExcept fits(1, nullptr, exact.c_str(), 0);
    EXPECT_EQ(std::string(fits.file()), exact);
    EXPECT_STREQ(fits.diag(), "");

    // Null texts become empty strings, and negative numbers keep their sign in the message.
    ZBExcept none(-3, nullptr, nullptr, -1);
    EXPECT_STREQ(none.what(), "ZBExcept. Err=-3, File=, Line=-1, Detail=''");
}

TEST(ZBExcept, StackRecordStaysEmpty) {
    ZBExcept e(2, "x", "f", 1);
    EXPECT_EQ(e.stack().GetBufferEntries(), 8);
    EXPECT_EQ(e.stack().GetCount(), 0);
    const ZBExcept copy = e;
    EXPECT_EQ(copy.stack().GetBufferEntries(), 8);
    EXPECT_STREQ(copy.what(), e.what());
}

TEST(ZBExcept, IsAStandardException) {
    try {
        throw ZBExcept(10, "dup", "here", 3);
    } catch (std::exception const& e) {
        EXPECT_STREQ(e.what(), "ZBExcept. Err=10, File=here, Line=3, Detail='dup'");
    }
}

TEST(ConvertCurrentException, BadAlloc) {
    try {
        throw std::bad_alloc();
    } catch (...) {
        ZBExcept e = ConvertCurrentException();
        EXPECT_EQ(e.err(), 2);
        EXPECT_STREQ(e.diag(), "converted from std::bad_alloc");
        EXPECT_STREQ(e.file(), "manager/zbexcept");
    }
}

TEST(ConvertCurrentException, ZBExceptIsReportedAndCopied) {
    CapturedReports reports;
    try {
        throw ZBExcept(9, "disk", "manager/x", 12);
    } catch (...) {
        // The class's own exceptions come back with code, detail and line unchanged, and the text
        // of `what()` is reported once at `kDPrintf` level.
        ZBExcept e = ConvertCurrentException();
        EXPECT_EQ(e.err(), 9);
        EXPECT_STREQ(e.diag(), "disk");
        EXPECT_EQ(e.line(), 12);
    }
    ASSERT_EQ(reports.count(), 1u);
    EXPECT_EQ(reports.last().level, kDPrintf);
    EXPECT_EQ(reports.last().text, "ZBExcept. Err=9, File=manager/x, Line=12, Detail='disk'");
}

TEST(ConvertCurrentException, OthersAreReportedAndPassedOn) {
    CapturedReports reports;
    // The flag proves that the outer handler ran. If the conversion returned normally, the check
    // inside that handler would be skipped without a failure.
    bool rethrown = false;
    try {
        try {
            throw std::runtime_error("other");
        } catch (...) {
            ConvertCurrentException();
        }
    } catch (std::runtime_error const& e) {
        rethrown = true;
        EXPECT_STREQ(e.what(), "other");
    }
    EXPECT_TRUE(rethrown);
    EXPECT_EQ(reports.last().text, "Caught unknown exception");
    EXPECT_EQ(reports.last().level, kDWarn);

    // An int has no `std::exception` base, so this shows that the rethrow keeps the type of
    // whatever was thrown.
    EXPECT_THROW(
        {
            try {
                throw 42;
            } catch (...) {
                ConvertCurrentException();
            }
        },
        int);
}

TEST(MapOSError, HostErrorNumbersByName) {
    struct Case {
        int32_t number;
        MgErr err;
    } cases[] = {
        {0, 0},          {ENOENT, 7},  {ENOTDIR, 7}, {ENAMETOOLONG, 7}, {EEXIST, 10}, {ENOMEM, 2},
        {EACCES, 8},     {EPERM, 8},   {EROFS, 8},   {ENOSPC, 9},       {EDQUOT, 9},  {EBADF, 1},
        {EINVAL, 1},     {EMFILE, 11}, {ENFILE, 11}, {ESPIPE, 4},       {EIO, 6},     {EISDIR, 6},
        {0x380016, 6},   {0x8002, 6},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MapOSError(c.number), c.err) << c.number;
    // For -1 the code comes from `errno`, and `EEXIST` gives 10 as in the table. With `errno` at
    // 0, -5 gives 0, so a negative argument is not an error in itself.
    errnoSet(EEXIST);
    EXPECT_EQ(MapOSError(-1), 10);
    errnoSet(0);
    EXPECT_EQ(MapOSError(-5), 0);
}

TEST(StackChain, RecordsNothingOnThisSystem) {
    StackChainFS<8> small;
    StackChainFS<15> large;
    small.Record(2);
    large.RecordFrom(nullptr, nullptr, 0);
    EXPECT_EQ(small.GetBufferEntries(), 8);
    EXPECT_EQ(large.GetBufferEntries(), 15);
    EXPECT_EQ(small.GetCount(), 0);
    EXPECT_EQ(large.GetCount(), 0);
    EXPECT_NE(small.GetBuffer(), nullptr);

    // A decoder and a crawl must exist even when nothing was recorded; the crawl then has a count
    // of 0.
    std::unique_ptr<StackDecoder> decoder = small.FrameDecoder();
    ASSERT_NE(decoder, nullptr);
    decoder->SetDecodeLevel(StackDecoder::kStackInfoFull);
    std::unique_ptr<StackCrawl> crawl = decoder->GetStackCrawl();
    ASSERT_NE(crawl, nullptr);
    EXPECT_EQ(crawl->count, 0);
}

// Decodes the addresses whose value is even.
class EvenDecoder final : public StackDecoderImp {
public:
    using StackDecoderImp::StackDecoderImp;
    void SetDecodeLevel(StackInfo) override {}
    int32_t DecodeAddress(void* address, char* name, uintptr_t* offset) override {
        const uintptr_t value = reinterpret_cast<uintptr_t>(address);
        // Returning 0 makes the crawl leave the address out; returning 1 keeps the frame.
        if (value % 2 != 0)
            return 0;
        // The bound includes the terminating null, so the caller's name buffer must hold at least
        // 51 bytes.
        std::snprintf(name, 51, "sym%u", static_cast<unsigned>(value));
        *offset = value / 2;
        return 1;
    }
};

TEST(StackChain, DecoderKeepsTheFramesItCanDecode) {
    void* addresses[] = {reinterpret_cast<void*>(2), reinterpret_cast<void*>(3), reinterpret_cast<void*>(8)};
    EvenDecoder decoder(addresses, 3);
    // Address 3 is odd and is dropped, so 8 moves up to index 1. Capacity still counts all three
    // addresses, and the offset of address 2 is 2 / 2 = 1.
    std::unique_ptr<StackCrawl> crawl = decoder.GetStackCrawl();
    EXPECT_EQ(crawl->capacity, 3);
    ASSERT_EQ(crawl->count, 2);
    EXPECT_EQ(crawl->frames[0].address, 2u);
    EXPECT_STREQ(crawl->frames[0].name, "sym2");
    EXPECT_EQ(crawl->frames[0].offset, 1u);
    EXPECT_EQ(crawl->frames[1].address, 8u);
    EXPECT_STREQ(crawl->frames[1].name, "sym8");

    // A null address list gives no frames, even with a length of 5.
    EvenDecoder none(nullptr, 5);
    EXPECT_EQ(none.GetStackCrawl()->count, 0);
}

}  // namespace ZB_FILE_LOCAL
