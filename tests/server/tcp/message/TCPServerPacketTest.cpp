// The packet writer: the two passes and the byte layout of every primitive,
// against bytes given by the wire format.
#include <gtest/gtest.h>

#include "server/tcp/PacketTestSupport.h"
#include "data/core/DataBuiltInTDs.h"
#include "support/CapturedReports.h"
#include "support/LStrTestSupport.h"

namespace ZB_FILE_LOCAL {

using wire::Bytes;

// WriteBody and WriteMessage run their function twice, first to count and then to write, so a
// function here may keep state from one pass to the next. WriteBody gives the bytes behind the
// 16-byte header.
class TCPServerPacketTest : public testing::Test {
protected:
    PacketServicesScope m_services;
};

TEST_F(TCPServerPacketTest, HeaderLongAndNullStringCount24Bytes) {
    Bytes const bytes = WriteMessage(3, [](TCPServerPacket& p) {
        p.PutLong(11);
        p.PutLStrHandle(nullptr);
    });
    // The null handle is written as a count of zero, four bytes. The length field holds 8, the
    // body alone, out of the 24 bytes in all.
    Bytes const expected = {0, 0, 0, 0, 0, 0, 0, 3, 0, 0, 0, 7, 0, 0, 0, 8, 0, 0, 0, 11, 0, 0, 0, 0};
    EXPECT_EQ(bytes, expected);
}

TEST_F(TCPServerPacketTest, Primitives) {
    Point const point{-2, 3};
    ZBPoint const zbPoint{0x1234, -1};
    ZBBounds const bounds{0x01020304, -2};
    LStrHolder const text = HeldLStr("ab");
    // PutData takes the address of the datum, and a string's datum is its handle, so the handle
    // needs a variable of its own.
    LStrHandle const textDatum = text.get();
    unsigned char const pstr[] = {3, 'x', 'y', 'z'};
    unsigned char const empty[] = {0};
    struct Case {
        char const* what;
        std::function<int32_t(TCPServerPacket&)> put;
        // Bytes the put takes, the same in both passes. A null Pascal string takes 0 and an empty
        // one 1, while a null LStr still takes 4 for its count.
        int32_t result;
        // In the new form of the int32 descriptor the leading 0x0C counts the 12 bytes behind it,
        // 16 in all, and the old form's four bytes appear unchanged at offset 8.
        Bytes bytes;
    } const cases[] = {
        {"long", [](TCPServerPacket& p) { return p.PutLong(0xA1B2C3D4); }, 4, {0xA1, 0xB2, 0xC3, 0xD4}},
        {"word", [](TCPServerPacket& p) { return p.PutWord(0xBEEF); }, 2, {0xBE, 0xEF}},
        {"point", [&](TCPServerPacket& p) { return p.PutPoint(&point); }, 4, {0xFF, 0xFE, 0, 3}},
        {"ZBPoint", [&](TCPServerPacket& p) { return p.PutZBPoint(&zbPoint); }, 4, {0x12, 0x34, 0xFF, 0xFF}},
        {"ZBBounds", [&](TCPServerPacket& p) { return p.PutZBBounds(&bounds); }, 8,
         {1, 2, 3, 4, 0xFF, 0xFF, 0xFF, 0xFE}},
        {"PStr", [&](TCPServerPacket& p) { return p.PutPStr(pstr); }, 4, {3, 'x', 'y', 'z'}},
        {"empty PStr", [&](TCPServerPacket& p) { return p.PutPStr(empty); }, 1, {0}},
        {"null PStr", [](TCPServerPacket& p) { return p.PutPStr(nullptr); }, 0, {}},
        {"LStr handle", [&](TCPServerPacket& p) { return p.PutLStrHandle(text.get()); }, 6, {0, 0, 0, 2, 'a', 'b'}},
        {"LStr pointer", [&](TCPServerPacket& p) { return p.PutLStrPtr(*text); }, 6, {0, 0, 0, 2, 'a', 'b'}},
        {"null LStr", [](TCPServerPacket& p) { return p.PutLStrPtr(nullptr); }, 4, {0, 0, 0, 0}},
        {"int32 old form", [](TCPServerPacket& p) { return p.PutTypeDescriptor(DataBuiltInTD(kBuiltInInt32), 1); },
         4, {0x00, 0x04, 0x00, 0x03}},
        {"int32 new form", [](TCPServerPacket& p) { return p.PutTypeDescriptor(DataBuiltInTD(kBuiltInInt32), 0); },
         16, {0, 0, 0, 0x0C, 0, 0, 0, 1, 0, 4, 0, 3, 0, 1, 0, 0}},
        {"string datum", [&](TCPServerPacket& p) { return p.PutData(&textDatum, DataBuiltInTD(kBuiltInString)); },
         6, {0, 0, 0, 2, 'a', 'b'}},
    };
    for (Case const& c : cases) {
        int32_t counted = -9;
        int32_t written = -9;
        bool counting = true;
        // The flag falls after the first call, so the counting pass fills one variable and the
        // writing pass the other. The start value -9 is no expected result and would expose a pass
        // that did not run.
        Bytes const body = WriteBody([&](TCPServerPacket& p) { (counting ? counted : written) = c.put(p), counting = false; });
        EXPECT_EQ(counted, c.result) << c.what;
        EXPECT_EQ(written, c.result) << c.what;
        EXPECT_EQ(body, c.bytes) << c.what;
    }
}

// The writing pass may take the descriptors the counting pass flattened: the
// bytes are those of each descriptor written alone, in each form, also when
// the writing pass puts them in another order than the counting pass did.
TEST_F(TCPServerPacketTest, DescriptorsWrittenTogetherGiveTheBytesOfEachWrittenAlone) {
    TDR const int32 = DataBuiltInTD(kBuiltInInt32);
    TDR const text = DataBuiltInTD(kBuiltInString);
    for (int32_t oldForm : {0, 1}) {
        SCOPED_TRACE(oldForm);
        auto alone = [&](TDR const& td) { return WriteBody([&](TCPServerPacket& p) { p.PutTypeDescriptor(td, oldForm); }); };
        Bytes const a = alone(int32), b = alone(text);
        Bytes expected = a;
        expected.insert(expected.end(), b.begin(), b.end());
        expected.insert(expected.end(), a.begin(), a.end());
        Bytes const together = WriteBody([&](TCPServerPacket& p) {
            p.PutTypeDescriptor(int32, oldForm);
            p.PutTypeDescriptor(text, oldForm);
            p.PutTypeDescriptor(int32, oldForm);
        });
        EXPECT_EQ(together, expected);
        // The descriptors swapped in the writing pass.
        bool counting = true;
        // The packet is sized for text and int32 and then filled with int32 and text. The sums
        // agree, so it fits, and the bytes must follow the order of the writing pass.
        Bytes const swapped = WriteBody([&](TCPServerPacket& p) {
            p.PutTypeDescriptor(counting ? text : int32, oldForm);
            p.PutTypeDescriptor(counting ? int32 : text, oldForm);
            counting = false;
        });
        Bytes inOrder = a;
        inOrder.insert(inOrder.end(), b.begin(), b.end());
        EXPECT_EQ(swapped, inOrder);
    }
}

TEST_F(TCPServerPacketTest, Align2PadsOnlyAnOddOffset) {
    for (int32_t at : {17, 18}) {
        int32_t results[2] = {-9, -9};
        int pass = 0;
        Bytes const body = WriteBody([&](TCPServerPacket& p) {
            // The literal is an empty Pascal string, one count byte, which takes the offset from
            // 16 to the odd 17; a word takes it to 18.
            if (at == 17)
                p.PutPStr(reinterpret_cast<unsigned char const*>("\0"));
            else
                p.PutWord(0xFFFF);
            EXPECT_EQ(p.Offset(), at);
            results[pass++] = p.Align2();
        });
        int32_t const pad = at == 17 ? 1 : 0;
        EXPECT_EQ(results[0], pad);
        EXPECT_EQ(results[1], pad);
        EXPECT_EQ(body.size(), static_cast<size_t>(at - 16 + pad));
        if (pad) {
            EXPECT_EQ(body.back(), 0);
        }
    }
}

TEST_F(TCPServerPacketTest, APutThatDoesNotFitWritesNothing) {
    // Driven by hand: puts before AllocatePacket count, and puts after it write, from offset 0
    // again. The room is two bytes.
    TCPServerPacket p;
    p.PutWord(1);
    ASSERT_EQ(p.AllocatePacket(), mgNoErr);
    EXPECT_EQ(p.PutLong(5), -1);
    EXPECT_EQ(p.Offset(), 0);
    LStrHolder const text = HeldLStr("a");
    EXPECT_EQ(p.PutLStrHandle(text.get()), -1);
    // The refused puts left the offset at 0, so the word still fits exactly. At offset 2 Align2
    // then has nothing to pad, and a further word is refused.
    EXPECT_EQ(p.PutWord(0x0102), 2);
    EXPECT_EQ(p.Align2(), 0);
    EXPECT_EQ(p.PutWord(1), -1);
    EXPECT_EQ(p.GetSize(), 2);
    unsigned char* const data = p.ReleasePacket();
    EXPECT_EQ(data[0], 1);
    EXPECT_EQ(data[1], 2);
    DSDisposePtr(data);
}

TEST_F(TCPServerPacketTest, ReleaseOfAShortPacketIsReported) {
    CapturedReports reports;
    TCPServerPacket p;
    p.PutLong(1);
    ASSERT_EQ(p.AllocatePacket(), mgNoErr);
    // Four bytes were counted and none written. The mismatch is reported, but the buffer is handed
    // over all the same and the caller must dispose of it.
    unsigned char* const data = p.ReleasePacket();
    EXPECT_NE(data, nullptr);
    EXPECT_EQ(reports.last().text, "TCPServerPacket::ReleasePacket: offset (0) != size (4)");
    EXPECT_EQ(reports.last().level, kDWarnInternal);
    EXPECT_EQ(reports.last().file, "server/TCPServerPacket");
    DSDisposePtr(data);
}

TEST_F(TCPServerPacketTest, ParamSizes) {
    TCPServerParamPacket p;
    EXPECT_EQ(p.GetParamSize(0), 0);
    p.SetParamSize(0, 5);
    ASSERT_EQ(p.SetNParams(3), mgNoErr);
    EXPECT_EQ(p.GetParamSize(2), 0);
    p.SetParamSize(2, 12);
    // With three parameters the indexes are 0 to 2. A size set at 3 is dropped and reads back as
    // 0.
    p.SetParamSize(3, 13);
    EXPECT_EQ(p.GetParamSize(2), 12);
    EXPECT_EQ(p.GetParamSize(3), 0);
}

}  // namespace ZB_FILE_LOCAL
