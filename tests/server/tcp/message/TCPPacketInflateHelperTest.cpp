// The body reader: reads of every primitive, and reads past the end or with
// counts the body cannot hold, which log and leave the offset.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "server/tcp/PacketTestSupport.h"
#include "data/core/DataBuiltInTDs.h"
#include "support/CapturedReports.h"
#include "support/LStrTestSupport.h"
#include "wire/WireTypes.h"

namespace ZB_FILE_LOCAL {

using wire::Bytes;

// The reader's destructor reports a body that was not read to its end, so tests that do not
// consume their whole body finish by setting the offset to the size.
class TCPPacketInflateHelperTest : public testing::Test {
protected:
    PacketServicesScope m_services;
    CapturedReports m_reports;
};

TEST_F(TCPPacketInflateHelperTest, ReadsPrimitives) {
    // The body is 33 bytes: 4 for the long, 2 for the word, 4 for the point, 8 for the bounds, 3
    // for the Pascal string, 8 for the text and 4 for the empty string.
    Bytes const body = wire::Writer()
                           .U32(0xFFFFFFFE)
                           .U16(0xABCD)
                           .U16(0xFFFF)
                           .U16(2)
                           .U32(0x01020304)
                           .U32(5)
                           .PStr("pq")
                           .LStr("text")
                           .U32(0)
                           .bytes();
    BodyHandle h(body);
    TCPPacketInflateHelper r(nullptr, h.get());
    // The argument says whether the read moves the offset: 0 looks without moving, so the next
    // call sees the same four bytes. 0xFFFFFFFE comes back as the signed -2.
    EXPECT_EQ(r.ReadLong(0), -2);
    EXPECT_EQ(r.ReadLong(1), -2);
    EXPECT_EQ(r.ReadWord(1), 0xABCD);
    Point p{};
    r.ReadPoint(&p, 0);
    EXPECT_EQ(r.Offset(), 6);
    r.ReadPoint(&p, 1);
    EXPECT_EQ(p.v, -1);
    EXPECT_EQ(p.h, 2);
    ZBBounds b{};
    r.ReadZBBounds(&b, 1);
    EXPECT_EQ(b.width, 0x01020304);
    EXPECT_EQ(b.height, 5);
    unsigned char* const s = r.ReadPStr(1);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(s + 1), s[0]), "pq");
    // ReadPStr allocates its result, with the length in the first byte; the caller has to dispose
    // of it.
    DSDisposePtr(s);
    LStrHolder const text(r.ReadLStrHandle(1));
    EXPECT_EQ(LStrText(text.get()), "text");
    // A count of zero gives a null handle but still uses up its four bytes, which brings the
    // offset from 29 to 33, the size checked next.
    EXPECT_EQ(r.ReadLStrHandle(1), nullptr);
    EXPECT_EQ(r.Offset(), r.Size());
    EXPECT_FALSE(m_reports.contains("TCPPacketInflateHelper"));
}

TEST_F(TCPPacketInflateHelperTest, ReadLongPastTheEndLogsAndStays) {
    // At offset 4 two of the six bytes are left, and 4 + 4 = 8 exceeds 6. The bytes are ones, so a
    // result of 0 shows that no part of them was used.
    BodyHandle h(Bytes(6, 1));
    TCPPacketInflateHelper r(nullptr, h.get());
    r.SetOffset(4);
    EXPECT_EQ(r.ReadLong(1), 0);
    EXPECT_EQ(r.Offset(), 4);
    EXPECT_EQ(m_reports.last().text, "TCPPacketInflateHelper::ReadLong: ofst(4)+4 > size(6)");
    EXPECT_EQ(m_reports.last().level, kDWarnInternal);
    r.SetOffset(6);
}

// Each read at an offset the body cannot serve: its text, and no move.
TEST_F(TCPPacketInflateHelperTest, ReadsPastTheEnd) {
    struct Case {
        char const* what;
        Bytes body;
        int32_t offset;
        std::function<bool(TCPPacketInflateHelper&)> read;  // true: the neutral result
        // The expected report quotes the offset where the read began, even if the count found
        // there was the problem. For {0, 5, 'a'} at offset 1 the count 5 has one character behind
        // it, yet the text says ofst(1) >= size(3).
        std::string text;
    } const cases[] = {
        {"word", Bytes(3, 0), 2, [](TCPPacketInflateHelper& r) { return r.ReadWord(1) == 0; },
         "TCPPacketInflateHelper::ReadWord: ofst(2)+2 > size(3)"},
        {"PStr at the end", Bytes(2, 0), 2, [](TCPPacketInflateHelper& r) { return r.ReadPStr(1) == nullptr; },
         "TCPPacketInflateHelper::ReadPStr: ofst(2) >= size(2)"},
        {"PStr too long", {0, 5, 'a'}, 1, [](TCPPacketInflateHelper& r) { return r.ReadPStr(1) == nullptr; },
         "TCPPacketInflateHelper::ReadPStr: ofst(1) >= size(3)"},
        {"LStr count", Bytes(5, 0), 2, [](TCPPacketInflateHelper& r) { return r.ReadLStrHandle(1) == nullptr; },
         "TCPPacketInflateHelper::ReadLStrHandle: ofst(2)+4 > size(5)"},
        {"LStr too long", {0, 0, 0, 9, 'a'}, 0,
         [](TCPPacketInflateHelper& r) { return r.ReadLStrHandle(1) == nullptr; },
         "TCPPacketInflateHelper::ReadLStrHandle: ofst(0)+4 > size(5)"},
        {"LStr negative", {0x80, 0, 0, 0, 'a'}, 0,
         [](TCPPacketInflateHelper& r) { return r.ReadLStrHandle(1) == nullptr; },
         "TCPPacketInflateHelper::ReadLStrHandle: ofst(0)+4 > size(5)"},
        {"path", Bytes(8, 0), 4, [](TCPPacketInflateHelper& r) { return r.ReadPath(5, 1) == nullptr; },
         "TCPPacketInflateHelper::ReadPath: ofst(4)+5 >= size(8)"},
        {"old form header", Bytes(3, 0), 0,
         [](TCPPacketInflateHelper& r) { return r.ReadTypeDescriptor(1, 1, nullptr).IsEmpty(); },
         "TCPPacketInflateHelper::ReadTypeDescriptorFromTDP: ofst(0)+4 > size(3)"},
        {"old form size", {0, 8, 0, 3, 0, 0}, 0,
         [](TCPPacketInflateHelper& r) { return r.ReadTypeDescriptor(1, 1, nullptr).IsEmpty(); },
         "TCPPacketInflateHelper::ReadTypeDescriptorFromTDP: ofst(0)+tdSz(8) >= size(6)"},
        {"old form size below its header", {0, 2, 0, 3, 0, 0}, 0,
         [](TCPPacketInflateHelper& r) { return r.ReadTypeDescriptor(1, 1, nullptr).IsEmpty(); },
         "TCPPacketInflateHelper::ReadTypeDescriptorFromTDP: ofst(0)+tdSz(2) >= size(6)"},
        {"new form header", Bytes(3, 0), 0,
         [](TCPPacketInflateHelper& r) { return r.ReadTypeDescriptor(1, 0, nullptr).IsEmpty(); },
         "TCPPacketInflateHelper::ReadTypeDescriptorFromFlatTDR: ofst(0)+4 > size(3)"},
        {"new form size", {0, 0, 0, 9, 0, 0, 0, 1}, 0,
         [](TCPPacketInflateHelper& r) { return r.ReadTypeDescriptor(1, 0, nullptr).IsEmpty(); },
         "TCPPacketInflateHelper::ReadTypeDescriptorFromFlatTDR: ofst(0)+tdSz(9) >= size(8)"},
        {"new form negative size", {0xFF, 0xFF, 0xFF, 0xFC, 0, 0, 0, 1}, 0,
         [](TCPPacketInflateHelper& r) { return r.ReadTypeDescriptor(1, 0, nullptr).IsEmpty(); },
         "TCPPacketInflateHelper::ReadTypeDescriptorFromFlatTDR: ofst(0)+tdSz(-4) >= size(8)"},
        {"data past the body", Bytes(4, 0), 2,
         [](TCPPacketInflateHelper& r) {
             int32_t v = 0;
             // UnFlattenData returns an error code, so the result looked for is 42 and not a null.
             // Here 2 + 3 = 5 lies past the 4 bytes of the body.
             return r.UnFlattenData(DataBuiltInTD(kBuiltInInt32), &v, 3, 4, nullptr) == 42;
         },
         "TCPPacketInflateHelper::UnFlattenData: (ofst(2)+extra(3)) >= size(4)"},
        {"data count past the body", Bytes(8, 0), 2,
         [](TCPPacketInflateHelper& r) {
             int32_t v = 0;
             return r.UnFlattenData(DataBuiltInTD(kBuiltInInt32), &v, 1, 6, nullptr) == 42;
         },
         "TCPPacketInflateHelper::UnFlattenData: n(6) > size(8)-ofst(2)-extra(1)"},
        {"data before the body", Bytes(8, 0), 2,
         [](TCPPacketInflateHelper& r) {
             // 2 - 3 = -1 points before the first byte. It is refused with the same text as a
             // start past the end, although -1 is less than 8.
             int32_t v = 0;
             return r.UnFlattenData(DataBuiltInTD(kBuiltInInt32), &v, -3, 4, nullptr) == 42;
         },
         "TCPPacketInflateHelper::UnFlattenData: (ofst(2)+extra(-3)) >= size(8)"},
    };
    for (Case const& c : cases) {
        // Neighbouring cases can expect the same text, as the too long and the negative LStr do,
        // so a report left over from one could hide that the next reported nothing.
        m_reports.clear();
        BodyHandle h(c.body);
        TCPPacketInflateHelper r(nullptr, h.get());
        r.SetOffset(c.offset);
        EXPECT_TRUE(c.read(r)) << c.what;
        EXPECT_EQ(r.Offset(), c.offset) << c.what;
        EXPECT_EQ(m_reports.last().text, c.text) << c.what;
        r.SetOffset(r.Size());
    }
}

// A null result stands for an empty string as well as for a failed read. What tells them apart is
// the report and the offset, which here moves by 4 when asked to.
TEST_F(TCPPacketInflateHelperTest, EmptyLStrMovesByItsCount) {
    BodyHandle h(Bytes(4, 0));
    TCPPacketInflateHelper r(nullptr, h.get());
    EXPECT_EQ(r.ReadLStrHandle(0), nullptr);
    EXPECT_EQ(r.Offset(), 0);
    EXPECT_EQ(r.ReadLStrHandle(1), nullptr);
    EXPECT_EQ(r.Offset(), 4);
}

TEST_F(TCPPacketInflateHelperTest, ABodyNotReadToTheEndIsReported) {
    BodyHandle h(Bytes(10, 0));
    {
        // The inner scope ends the reader's life while the body and the captured reports still
        // exist. Two longs take 8 of the 10 bytes, and the destructor reports the difference under
        // a name that is not the reader's own.
        TCPPacketInflateHelper r(nullptr, h.get());
        r.ReadLong(1);
        r.ReadLong(1);
    }
    EXPECT_EQ(m_reports.last().text, "~TCPServerParamPacket : didn't read correct amount. offset=8, size=10");
}

TEST_F(TCPPacketInflateHelperTest, SizeIsNeverMoreThanTheHandleHolds) {
    BodyHandle h(Bytes(6, 0));
    // A size of -1 takes the size from the handle, a smaller one narrows the reader to it, and a
    // larger one such as 100 is cut to the 6 bytes held.
    TCPPacketInflateHelper whole(nullptr, h.get(), -1);
    EXPECT_EQ(whole.Size(), 6);
    whole.SetOffset(6);
    TCPPacketInflateHelper part(nullptr, h.get(), 4);
    EXPECT_EQ(part.Size(), 4);
    part.SetOffset(4);
    TCPPacketInflateHelper more(nullptr, h.get(), 100);
    EXPECT_EQ(more.Size(), 6);
    more.SetOffset(6);
    TCPPacketInflateHelper none(nullptr, nullptr);
    EXPECT_EQ(none.Size(), 0);
    EXPECT_EQ(none.ReadLong(1), 0);
    EXPECT_TRUE(m_reports.contains("TCPPacketInflateHelper(data) : no data given"));
    TCPPacketInflateHelper noneSized(nullptr, nullptr, -1);
    EXPECT_TRUE(m_reports.contains("TCPPacketInflateHelper(data, size) : no data given"));
}

TEST_F(TCPPacketInflateHelperTest, DataOfItsCountOrOneLess) {
    // The integer 77 sits at bytes 4 to 7 with one spare byte behind it, so the calls below can
    // offer the same datum as 4 or as 5 bytes.
    BodyHandle h(wire::Writer().U32(0).U32(77).U8(0).bytes());
    TCPPacketInflateHelper r(nullptr, h.get());
    int32_t v = 0;
    EXPECT_EQ(r.UnFlattenData(DataBuiltInTD(kBuiltInInt32), &v, 4, 4, nullptr), mgNoErr);
    EXPECT_EQ(v, 77);
    v = 0;
    EXPECT_EQ(r.UnFlattenData(DataBuiltInTD(kBuiltInInt32), &v, 4, 5, nullptr), mgNoErr);
    EXPECT_EQ(v, 77);
    // A successful UnFlattenData leaves the offset alone; moving past the datum is up to the
    // caller.
    EXPECT_EQ(r.Offset(), 0);
    EXPECT_EQ(r.UnFlattenData(DataBuiltInTD(kBuiltInInt32), &v, 0, 0, nullptr), mgNoErr);
    r.SetOffset(r.Size());
}

TEST_F(TCPPacketInflateHelperTest, DataThatDoesNotReadMovesToTheEnd) {
    // A string whose count claims more than the bytes given.
    BodyHandle h(wire::Writer().U32(50).U8('a').U8('b').bytes());
    TCPPacketInflateHelper r(nullptr, h.get());
    LStrHandle s = nullptr;
    MgErr const err = r.UnFlattenData(DataBuiltInTD(kBuiltInString), &s, 0, 6, nullptr);
    EXPECT_NE(err, mgNoErr);
    // The count of 50 has two characters behind it. Unlike a range refused up front, data that
    // fail while being read send the offset to the end, 6 here.
    EXPECT_EQ(r.Offset(), r.Size());
    EXPECT_TRUE(m_reports.contains("TCPPacketInflateHelper::UnFlattenData: flatAmt="));
    EXPECT_TRUE(m_reports.contains("; expected 6; TypeCode=0x0030"));
    DSDisposeHandle(reinterpret_cast<UHandle>(s));
}

// A peer's type whose datum would take far more memory than the body holds
// (a string bounded at 2 GiB, sent with four bytes of data) is refused.
TEST_F(TCPPacketInflateHelperTest, DataOutOfProportionToTheBodyAreRefused) {
    Bytes const body = wire::Writer().U16(8).U8(0).U8(0x30).U32(0x7FFFFFFF).U32(0).bytes();
    BodyHandle h(body);
    TCPPacketInflateHelper r(nullptr, h.get());
    TDR const td = r.ReadTypeDescriptor(1, 1, nullptr);
    ASSERT_FALSE(td.IsEmpty());
    // Storage for the datum in 8-byte words, for alignment. The + 1 rounds up, so 4 bytes give one
    // word and 12 give two.
    std::vector<uint64_t> datum(static_cast<size_t>(td.DataSizeCore(0)) / 8 + 1, 0);
    EXPECT_EQ(r.UnFlattenData(td, datum.data(), 0, 4, nullptr), 42);
    // Still just behind the 8-byte descriptor: this refusal moves nothing, unlike the failed read
    // in the test above.
    EXPECT_EQ(r.Offset(), 8);
    EXPECT_TRUE(m_reports.contains("TCPPacketInflateHelper::UnFlattenData: datum of 4 bytes too large"));
    r.SetOffset(r.Size());
}

TEST_F(TCPPacketInflateHelperTest, OldFormIsConvertedInPlaceAndSized) {
    BodyHandle h(wire::OldFormTD(wire::Int32()));
    TCPPacketInflateHelper r(nullptr, h.get());
    int32_t size = -1;
    TDR const td = r.ReadTypeDescriptor(1, 1, &size);
    EXPECT_EQ(td.GetTypeCode(), 3);
    EXPECT_EQ(size, 4);
    EXPECT_EQ(r.Offset(), 4);
}

}  // namespace ZB_FILE_LOCAL
