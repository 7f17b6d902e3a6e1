// The download record: every fixed field at its tail offset, the two
// signature blocks, and six length-prefixed blocks that must lie inside the
// tail; a record that is short anywhere or lies about a length is refused
// without a read past its end.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "server/remote/RTDownloadTestSupport.h"
#include "server/remote/download/RTDownloadRecord.h"

namespace ZB_FILE_LOCAL {

using rtdown::DownloadTail;
using rtdown::Bytes;

TEST(RTDownloadRecordTest, TheFixedFieldsComeFromTheirOffsets) {
    DownloadTail t;
    t.name = "sum.vi";
    t.probeFlags = 0x01020304;
    t.instrState = 0x20000101;
    t.idWords[0] = 0xA1;
    t.idWords[1] = 0xA2;
    t.loadCopy = 1;
    t.windowBytes = 0x1203;
    t.debugFlags = 0x3405;
    t.windowOpen = 0x01000006;
    t.fpHeap = 77;
    t.probeNode = 5;
    t.probeNumber = 6;
    t.signalChannel = 9;
    t.image = {1, 2, 3};
    t.path = {4};
    t.panelData = {5, 6};
    t.debugData = {7, 8, 9, 10};
    Bytes const tail = t.Build();
    RTDownloadRecord rec;
    ASSERT_EQ(ReadDownloadRecord(tail.data(), int32_t(tail.size()), &rec), mgNoErr);
    EXPECT_EQ(rec.probeFlags, 0x01020304u);
    EXPECT_EQ(rec.instrState, 0x20000101u);
    EXPECT_EQ(std::string(reinterpret_cast<char const*>(rec.name + 1), rec.name[0]), "sum.vi");
    EXPECT_EQ(rec.idWords[0], 0xA1u);
    EXPECT_EQ(rec.idWords[1], 0xA2u);
    EXPECT_EQ(rec.loadCopy, 1u);
    EXPECT_EQ(rec.windowBytes, 0x03) << "the low byte of the half";
    EXPECT_EQ(rec.debugFlags, 0x05);
    EXPECT_EQ(rec.windowOpen, 0x06) << "the low byte of the word";
    EXPECT_EQ(rec.fpHeap, 77u);
    EXPECT_EQ(rec.probeNode, 5u);
    EXPECT_EQ(rec.probeNumber, 6u);
    EXPECT_EQ(rec.signalChannel, 9u);
    EXPECT_TRUE(rec.signatureOk);
    EXPECT_EQ(std::memcmp(rec.signature, t.signature.data(), 16), 0);
    EXPECT_TRUE(rec.typeMapSignatureOk);
    EXPECT_EQ(Bytes(rec.image.data, rec.image.data + rec.image.size), t.image);
    EXPECT_EQ(rec.skipped.size, 0);
    EXPECT_EQ(Bytes(rec.path.data, rec.path.data + rec.path.size), t.path);
    EXPECT_EQ(Bytes(rec.panelData.data, rec.panelData.data + rec.panelData.size), t.panelData);
    EXPECT_EQ(Bytes(rec.debugData.data, rec.debugData.data + rec.debugData.size), t.debugData);
}

TEST(RTDownloadRecordTest, ASignatureOfAnotherLengthIsNotCopiedAndTheRecordStillReads) {
    DownloadTail t;
    t.signatureLength = 8;
    t.typeMapSignatureLength = 17;
    Bytes const tail = t.Build();
    RTDownloadRecord rec;
    ASSERT_EQ(ReadDownloadRecord(tail.data(), int32_t(tail.size()), &rec), mgNoErr);
    EXPECT_FALSE(rec.signatureOk);
    EXPECT_FALSE(rec.typeMapSignatureOk);
    uint8_t const zero[16] = {};
    EXPECT_EQ(std::memcmp(rec.signature, zero, 16), 0);
}

// Every prefix of a good record is refused; run under the address sanitizer
// each read past the copy's end would show.
TEST(RTDownloadRecordTest, EveryShortPrefixIsRefused) {
    DownloadTail t;
    t.image = Bytes(40, 0xAB);
    t.path = Bytes(9, 1);
    t.panelData = Bytes(3, 2);
    t.debugData = Bytes(8, 3);
    Bytes const tail = t.Build();
    for (size_t n = 0; n < tail.size(); ++n) {
        Bytes const prefix(tail.begin(), tail.begin() + static_cast<std::ptrdiff_t>(n));
        RTDownloadRecord rec;
        EXPECT_EQ(ReadDownloadRecord(prefix.data(), int32_t(n), &rec), kDownloadRecordErr) << n;
    }
}

TEST(RTDownloadRecordTest, LyingBlockLengthsAreRefused) {
    struct Case {
        char const* what;
        int32_t block;  // which of the six
        int32_t length;
    } const cases[] = {
        {"image longer than the tail", 0, 1 << 20},
        {"negative image", 0, -1},
        {"skipped block past the end", 1, 100000},
        {"path of the smallest negative length", 3, INT32_MIN},
        {"debug data one byte too long", 5, 5},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        DownloadTail t;
        t.debugData = Bytes(4, 1);
        t.lengthOverride[c.block] = c.length;
        Bytes const tail = t.Build();
        RTDownloadRecord rec;
        EXPECT_EQ(ReadDownloadRecord(tail.data(), int32_t(tail.size()), &rec), kDownloadRecordErr);
    }
}

TEST(RTDownloadRecordTest, LengthBlocksMoveAlong) {
    Bytes const buf = {0, 0, 0, 2, 'a', 'b', 0, 0, 0, 0, 0, 0, 0, 9};
    int32_t at = 0;
    RTBlock b;
    ASSERT_EQ(ReadLengthBlock(buf.data(), int32_t(buf.size()), &at, &b), mgNoErr);
    EXPECT_EQ(b.size, 2);
    EXPECT_EQ(at, 6);
    ASSERT_EQ(ReadLengthBlock(buf.data(), int32_t(buf.size()), &at, &b), mgNoErr);
    EXPECT_EQ(b.size, 0);
    EXPECT_EQ(ReadLengthBlock(buf.data(), int32_t(buf.size()), &at, &b), kDownloadRecordErr)
        << "9 bytes announced, none there";
    at = 12;
    EXPECT_EQ(ReadLengthBlock(buf.data(), int32_t(buf.size()), &at, &b), kDownloadRecordErr) << "a length cut short";
}

}  // namespace ZB_FILE_LOCAL
