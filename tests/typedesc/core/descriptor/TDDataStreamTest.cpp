/*
 * Checks the reader and writer that carry descriptor fields over a byte buffer: integers in a
 * chosen byte order, length-prefixed strings with padding, and indices that stand for descriptors.
 * Both keep the first error they meet, after which reads give zeros and writes store nothing. Both
 * also keep a list of descriptors: the reader resolves an index to a record appended earlier, and
 * the writer gives equal descriptors the same index.
 */
#include <gtest/gtest.h>

#include "typedesc/core/descriptor/TDDataReader.h"
#include "typedesc/core/descriptor/TDDataWriter.h"
#include "typedesc/support/FlatTestSupport.h"

namespace ZB_FILE_LOCAL {

TEST(TDDataWriterTest, ValuesInTheConverterOrder) {
    HandleOutputBuf buf(0);
    TDDataWriter writer(&buf, 0, kBigEndianizer);
    EXPECT_EQ(writer.WriteI16(-2), 2);
    EXPECT_EQ(writer.WriteI32(0x01020304), 4);
    EXPECT_EQ(writer.WriteI8(-1), 1);
    // The second argument is the alignment of the whole string. The length byte and two letters
    // make 3 bytes, padded to 4 for alignment 2 and left at 3 for alignment 1. A null string
    // writes nothing and is no error.
    EXPECT_EQ(writer.WritePStr(P("\2ab"), 2), 4);
    EXPECT_EQ(writer.WritePStr(P("\2ab"), 1), 3);
    EXPECT_EQ(writer.WritePStr(nullptr, 1), 0);
    EXPECT_EQ(writer.GetError(), mgNoErr);
    EXPECT_EQ(HandleBytes(buf),
              (Bytes{0xFF, 0xFE, 0x01, 0x02, 0x03, 0x04, 0xFF, 0x02, 'a', 'b', 0x00, 0x02, 'a', 'b'}));

    HandleOutputBuf little(0);
    TDDataWriter lw(&little, 0, kLittleEndianizer);
    lw.WriteI16(-2);
    lw.WriteI32(0x01020304);
    EXPECT_EQ(HandleBytes(little), (Bytes{0xFE, 0xFF, 0x04, 0x03, 0x02, 0x01}));
}

TEST(TDDataWriterTest, PreflightCountsWhatAWriteStores) {
    PreflightOutputBuf count;
    TDDataWriter writer(&count, 0, kBigEndianizer);
    EXPECT_EQ(writer.WriteU16(7), 2);
    // The length byte and three letters are already even, so no pad byte is counted: 2 + 4 = 6 in
    // total.
    EXPECT_EQ(writer.WritePStr(P("\3abc"), 2), 4);
    EXPECT_EQ(writer.GetError(), mgNoErr);
    EXPECT_EQ(count.GetBytesWritten(), 6u);
}

TEST(TDDataWriterTest, ErrorsStick) {
    uint8_t block[3];
    StaticOutputBuf buf(block, sizeof block);
    TDDataWriter writer(&buf, 0, kBigEndianizer);
    EXPECT_EQ(writer.WriteU16(1), 2);
    // One byte is left in the block of three, so the int32 does not fit. The single byte after it
    // would fit, but the sticky error stops that as well.
    EXPECT_EQ(writer.WriteI32(1), 0);
    EXPECT_EQ(writer.WriteI8(1), 0);
    EXPECT_EQ(writer.GetError(), 74);
    TDDataWriter none(nullptr, 0, kBigEndianizer);
    EXPECT_EQ(none.WriteI8(1), 0);
    // A writer without a buffer can be constructed and reports the error on use.
    EXPECT_EQ(none.GetError(), mgArgErr);
}

TEST(TDDataReaderTest, ValuesAndPaddedStrings) {
    Bytes const in = {0xFF, 0xFE, 0x01, 0x02, 0x03, 0x04, 0x80, 0x02, 'a', 'b', 0x00, 0x02, 'c', 'd'};
    MemInputBuf buf(in.data(), static_cast<uint32_t>(in.size()));
    TDDataReader reader(&buf, 0x1234, kBigEndianizer);
    EXPECT_EQ(reader.GetVersion(), 0x1234u);
    EXPECT_EQ(reader.ReadI16(), -2);
    EXPECT_EQ(reader.ReadI32(), 0x01020304);
    EXPECT_EQ(reader.ReadI8(), -128);
    // Room for the length byte and the longest text it can announce, 255 bytes.
    unsigned char s[256];
    reader.ReadPStr(s, 2);
    EXPECT_EQ(Text(s), "ab");
    // 2 + 4 + 1 bytes come before the string, which takes 3 bytes and one pad byte: 11. The pad
    // has to be skipped, or the next string would start on a zero length.
    EXPECT_EQ(buf.GetBytesRead(), 11u);
    reader.ReadPStr(s, 1);
    EXPECT_EQ(Text(s), "cd");
    EXPECT_EQ(reader.GetError(), mgNoErr);
}

TEST(TDDataReaderTest, ReadingPastTheEndSticksAndGivesZeros) {
    Bytes const in = {0x05, 'a', 'b'};
    MemInputBuf buf(in.data(), static_cast<uint32_t>(in.size()));
    TDDataReader reader(&buf, 0, kBigEndianizer);
    unsigned char s[256];
    // The length byte claims 5 but only two letters follow. The string is left zeroed, not half
    // filled.
    reader.ReadPStr(s, 1);
    EXPECT_EQ(reader.GetError(), 74);
    EXPECT_EQ(s[1], 0);
    EXPECT_EQ(reader.ReadI32(), 0);
    EXPECT_EQ(reader.ReadU16(), 0);
    TDDataReader none(nullptr, 0, kBigEndianizer);
    EXPECT_EQ(none.ReadI32(), 0);
    EXPECT_EQ(none.GetError(), mgArgErr);
}

TEST(TDDataReaderTest, ContextFlagsAndAStickyError) {
    Bytes const in = {0x00, 0x05, 0x00, 0x00};
    MemInputBuf buf(in.data(), static_cast<uint32_t>(in.size()));
    int anchor = 0;
    // The test only compares this pointer, so any distinct address will do and no real context is
    // needed.
    auto* context = reinterpret_cast<ZBContext*>(&anchor);
    TDDataReader reader(&buf, 7, context, 3, kBigEndianizer);
    EXPECT_EQ(reader.GetVersion(), 7u);
    EXPECT_EQ(reader.GetContext(), context);
    EXPECT_EQ(reader.GetFlags(), 3u);
    reader.SetError(bogusError);
    // The first error wins. The read below then gives 0 although all four bytes are still unread.
    reader.SetError(mgArgErr);
    EXPECT_EQ(reader.GetError(), bogusError);
    EXPECT_EQ(reader.ReadI16(), 0);
}

TEST(TDDataReaderTest, IndicesNameTheRecordsReadSoFar) {
    // The indices 0, 1 and 0x10000.
    Bytes const in = {0x00, 0x00, 0x00, 0x01, 0x80, 0x01, 0x00, 0x00};
    // A small index takes two bytes. The set top bit in 0x80010000 marks the four-byte form, and
    // without it the value is 0x10000.
    MemInputBuf buf(in.data(), static_cast<uint32_t>(in.size()));
    TDDataReader reader(&buf, kFlatTDCurrentVersion, kBigEndianizer);
    TDImpPtr const a = TDRFromFlatTD(flat::I32().data(), 4, 0, 0).GetTDImpPtr();
    reader.BeginRecord();
    EXPECT_EQ(reader.AppendTD(a), a);
    EXPECT_EQ(reader.GetNumTDs(), 1);
    EXPECT_EQ(reader.ReadTD().GetTDImpPtr(), a);
    // Indices 1 and 0x10000 name records that have not been appended. They give empty results
    // without setting an error, so the caller has to test the result itself.
    EXPECT_FALSE(reader.ReadTDRef());
    EXPECT_FALSE(reader.ReadTDImpPtr());
    EXPECT_EQ(reader.GetError(), mgNoErr);
    EXPECT_FALSE(reader.GetTDImpPtr(1));
}

TEST(TDDataWriterTest, EqualDescriptorsShareOneIndex) {
    PreflightOutputBuf count;
    TDDataWriter writer(&count, kFlatTDCurrentVersion, kBigEndianizer, 5);
    EXPECT_EQ(writer.GetFlags(), 5u);
    TDImpPtr const a = TDRFromFlatTD(flat::I32().data(), 4, 0, 0).GetTDImpPtr();
    TDImpPtr const b = TDRFromFlatTD(flat::Bool().data(), 4, 0, 0).GetTDImpPtr();
    // Equal to a but built apart from it, so finding it at index 0 shows that the lookup goes by
    // content.
    TDW const a2 = Private(flat::I32());
    int32_t index = -1;
    EXPECT_EQ(writer.RegisterTD(a, &index), mgNoErr);
    EXPECT_EQ(index, 0);
    EXPECT_EQ(writer.RegisterTD(b, &index), mgNoErr);
    EXPECT_EQ(index, 1);
    EXPECT_EQ(writer.FindTDIndex(a2.GetTDImpPtr().get()), 0);
    EXPECT_EQ(writer.RegisterTD(a2.GetTDImpPtr(), &index), mgNoErr);
    EXPECT_EQ(index, 0);
    // Registering the equal descriptor returned the index already in use and added no entry.
    EXPECT_EQ(writer.GetNumTDs(), 2);
    EXPECT_EQ(writer.FindTDIndex(nullptr), -1);
}

}  // namespace ZB_FILE_LOCAL
