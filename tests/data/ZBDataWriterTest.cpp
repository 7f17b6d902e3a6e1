// The binary flattened form as the writer lays it out, byte for byte, with
// its sizes; and the version words chosen from compatibility flags.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "data/ZBDataWriter.h"
#include "manager/memory/OutputBuf.h"
#include "support/CapturedReports.h"
#include "support/DataTestSupport.h"
#include "support/KeptHandlesTest.h"
#include "typedesc/container/TDArrayHandles.h"
#include "typedesc/core/TDSavedTypeList.h"

namespace {

using namespace flat;

NativeEndianizer const kNative;

Bytes Hex(std::string const& text) {
    Bytes out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == ' ')
            continue;
        out.push_back(static_cast<uint8_t>(std::stoul(text.substr(i, 2), nullptr, 16)));
        ++i;
    }
    return out;
}

// The value's bytes in this machine's memory.
template <class T>
Bytes NativeOf(T v) {
    Bytes b(sizeof v);
    std::memcpy(b.data(), &v, sizeof v);
    return b;
}

Bytes Reversed(Bytes b) {
    return Bytes(b.rbegin(), b.rend());
}

struct Flattened {
    Bytes bytes;
    int32_t flatSize;
    MgErr err;
};

// The bytes WriteData gives for count data, with the size FlatSize counts
// for the first datum.
Flattened Flatten(TDR const& td, void const* data, uint32_t version = gZBVersion,
                  Endianizer const& order = kBigEndianizer, int32_t count = 1) {
    HandleOutputBuf buffer(0);
    Flattened out{};
    {
        ZBDataWriter writer(&buffer, version, 0, order);
        writer.WriteData(td, data, count);
        out.flatSize = writer.FlatSize(td, data);
        out.err = writer.GetError();
        DSHandle h = buffer.GetHandle(false);
        if (h)
            out.bytes.assign(*h, *h + DSGetHandleSize(h));
    }
    return out;
}

class ZBDataWriterTest : public KeptHandlesTest {
protected:
    CapturedReports m_reports;
};

TEST(FlattenVersionTest, FlagsInTheirFixedOrder) {
    struct Case {
        int32_t flags;
        uint32_t version;
    } const cases[] = {
        {0x1, 0x04502003},   {0x20, 0x08008005},  {0x800, 0x07108000}, {0x40, 0x06001fff},
        {0x4, 0x06002054},   {0x8, 0x07004033},   {0x100, 0x08002087}, {0x200, 0x08002126},
        {0x2, 0x07008000},   {0, 0x08208002},     {0x21, 0x04502003},  {0x820, 0x08008005},
        {0x80, 0x08208002},  {0x802, 0x07108000}, {int32_t(0x80000000), 0x08208002},
    };
    for (Case const& c : cases)
        EXPECT_EQ(FlattenVersionFromFlags(c.flags), c.version) << std::hex << c.flags;
}

TEST_F(ZBDataWriterTest, BooleanInTheFormOfTheVersion) {
    struct Case {
        uint32_t version;
        uint8_t value;
        Bytes bytes;
    } const cases[] = {
        {0x04502003, 1, Hex("80 00")}, {0x04502003, 0, Hex("00 00")}, {0x04502003, 0x7F, Hex("80 00")},
        {0x04502004, 1, Hex("01")},    {0x08208002, 0x7F, Hex("7F")}, {0x08208002, 0, Hex("00")},
    };
    for (Case const& c : cases) {
        HandleOutputBuf buffer(0);
        ZBDataWriter writer(&buffer, c.version, 0, kBigEndianizer);
        EXPECT_EQ(writer.WriteBool(c.value), c.bytes.size());
        DSHandle h = buffer.GetHandle(false);
        ASSERT_NE(h, nullptr);
        EXPECT_EQ(Bytes(*h, *h + DSGetHandleSize(h)), c.bytes) << std::hex << c.version;
    }
}

TEST_F(ZBDataWriterTest, GoldenLayouts) {
    DSHandle const ints = Keep(NewArray<int32_t>({3}, {1, 2, 3}, 4));
    std::vector<uint8_t> bools(40, 1);
    DSHandle const boolRows = Keep(NewArray<uint8_t>({2, 20}, bools, 8));
    DSHandle const text = Keep(NewText("ab"));
    uint64_t const half = 0x8000000000000000ull;
    Bytes const stamp = Hex("00 00 00 00 00 00 00 01 80 00 00 00 00 00 00 00");
    Bytes const quadOne = Hex("3F FF 00 00 00 00 00 00 00 00 00 00 00 00 00 00");
    Bytes const stampTD = MeasureData(6, Cluster({I32(), I32(), I32(), I32()}));
    struct Case {
        char const* what;
        Bytes td;
        Datum datum;
        uint32_t version;
        Endianizer const* order;
        Bytes bytes;
    } const cases[] = {
        {"Int32 array", Array({-1}, I32()), Scalar(ints), gZBVersion, &kBigEndianizer,
         Hex("00000003 00000001 00000002 00000003")},
        {"little-endian array", Array({-1}, I32()), Scalar(ints), gZBVersion, &kLittleEndianizer,
         Hex("03000000 01000000 02000000 03000000")},
        {"null 2-D array", Array({-1, -1}, I32()), Scalar<DSHandle>(nullptr), gZBVersion, &kBigEndianizer,
         Hex("00000000 00000000")},
        {"{UInt8, Int32}", Cluster({Num(0x05), I32()}), Datum(8).At<uint8_t>(0, 9).At<int32_t>(4, 0x01020304),
         gZBVersion, &kBigEndianizer, Hex("09 01020304")},
        {"{Int32, Int32}", Cluster({I32(), I32()}), Datum(8).At<int32_t>(0, 1).At<int32_t>(4, 2), gZBVersion,
         &kBigEndianizer, Hex("00000001 00000002")},
        {"one-Float64 cluster", Cluster({Num(0x0A)}), Scalar(1.0), gZBVersion, &kBigEndianizer,
         Hex("3FF0000000000000")},
        {"Booleans 2 x 20, old", Array({-1, -1}, Bool()), Scalar(boolRows), 0x04502003, &kBigEndianizer,
         Hex("00000002 00000014 FFFF F000 FFFF F000")},
        {"Booleans 2 x 20", Array({-1, -1}, Bool()), Scalar(boolRows), 0x04502004, &kBigEndianizer,
         Cat({Hex("00000002 00000014"), Bytes(40, 1)})},
        {"null string", String(), Scalar<DSHandle>(nullptr), gZBVersion, &kBigEndianizer, Hex("00000000")},
        {"string", String(), Scalar(text), gZBVersion, &kBigEndianizer, Hex("00000002 6162")},
        {"FloatExt big", Num(0x0B), Scalar(1.0), gZBVersion, &kBigEndianizer, quadOne},
        {"FloatExt little", Num(0x0B), Scalar(1.0), gZBVersion, &kLittleEndianizer, Reversed(quadOne)},
        {"FloatExt native", Num(0x0B), Scalar(1.0), gZBVersion, &kNative, NativeOf(1.0)},
        {"old variant", Desc(0x53), Scalar<void*>(nullptr), 0x06002054, &kBigEndianizer, Bytes(16, 0)},
        {"time stamp big", stampTD, Datum(16).At<int64_t>(0, 1).At<uint64_t>(8, half), gZBVersion,
         &kBigEndianizer, stamp},
        {"time stamp little", stampTD, Datum(16).At<int64_t>(0, 1).At<uint64_t>(8, half), gZBVersion,
         &kLittleEndianizer, Reversed(stamp)},
        {"{Int32, C string}", Cluster({I32(), Desc(0x34)}),
         Datum(2 * sizeof(void*)).At<int32_t>(0, 7).At<void const*>(sizeof(void*), "x"), gZBVersion,
         &kBigEndianizer, Hex("00000007 00000000")},
        {"16-bit Boolean", Desc(0x20), Scalar<uint16_t>(0x8000), gZBVersion, &kBigEndianizer, Hex("8000")},
        {"Complex64", Num(0x0C), Datum(8).At<float>(0, 1.0f).At<float>(4, -2.0f), gZBVersion, &kBigEndianizer,
         Hex("3F800000 C0000000")},
    };
    for (Case const& c : cases) {
        TDR const td = TD(c.td);
        Flattened const f = Flatten(td, c.datum.Data(), c.version, *c.order);
        Bytes const& expected = c.bytes;
        EXPECT_EQ(f.err, mgNoErr) << c.what;
        EXPECT_EQ(f.bytes, expected) << c.what;
        EXPECT_EQ(f.flatSize, static_cast<int32_t>(expected.size())) << c.what;
    }
}

}  // namespace

namespace {

Bytes HandleBytes(DSHandle h) {
    return h ? Bytes(*h, *h + DSGetHandleSize(h)) : Bytes();
}

TEST_F(ZBDataWriterTest, DescriptorFormOfTheVersion) {
    TDR const td = TD(Cluster({I32(), String(), Array({-1}, Num(0x0A))}));
    {
        HandleOutputBuf buffer(0);
        ZBDataWriter writer(&buffer, 0x08002183, 0, kLittleEndianizer);
        uint32_t const n = writer.WriteTD(td);
        Bytes const old = FlatOf(td, 0x08002183);
        EXPECT_EQ(n, old.size());
        // The old form never passes through the converter.
        EXPECT_EQ(HandleBytes(buffer.GetHandle(false)), old);
    }
    for (Endianizer const* order : {static_cast<Endianizer const*>(&kBigEndianizer),
                                    static_cast<Endianizer const*>(&kLittleEndianizer)}) {
        HandleOutputBuf buffer(0);
        ZBDataWriter writer(&buffer, 0x08002184, 0, *order);
        uint32_t const n = writer.WriteTD(td);
        DSHandle list = nullptr;
        ASSERT_EQ(FlattenOneType(td, 0x08002184, &list, order), mgNoErr);
        Bytes const expected = HandleBytes(list);
        DSDisposeHandle(list);
        EXPECT_EQ(n, expected.size());
        EXPECT_EQ(HandleBytes(buffer.GetHandle(false)), expected);
    }
    HandleOutputBuf big(0);
    ZBDataWriter(&big, 0x08002184, 0, kBigEndianizer).WriteTD(td);
    Bytes const list = HandleBytes(big.GetHandle(false));
    ASSERT_GE(list.size(), 4u);
    EXPECT_EQ(Bytes(list.begin(), list.begin() + 4), Hex("00000005"));  // five records

    PreflightOutputBuf measure;
    ZBDataWriter measuring(&measure, 0x08002183, 0, kBigEndianizer);
    EXPECT_EQ(measuring.WriteTD(td), td.GetFlatTDSize(0x08002183));
    EXPECT_EQ(measure.GetBytesWritten(), td.GetFlatTDSize(0x08002183));

    for (uint32_t version : {0x08002183u, 0x08208002u}) {
        HandleOutputBuf buffer(0);
        ZBDataWriter failed(&buffer, version, 0, kBigEndianizer);
        failed.SetError(mFullErr);
        EXPECT_EQ(failed.WriteTD(td), 0u);
        EXPECT_EQ(buffer.GetBytesWritten(), 0u);
    }
}

TEST_F(ZBDataWriterTest, RefusalsReportAndStick) {
    struct Case {
        char const* what;
        Bytes td;
        bool withDatum;
        MgErr writeErr;
        MgErr sizeErr;
        char const* report;
    } const cases[] = {
        {"null datum", I32(), false, mgArgErr, mgNoErr, "invalid call to ZBDataWriter::WriteData"},
        {"function, null datum", Function({}), false, mgNoErr, mgArgErr, "why are we flattening a f0?"},
        {"IDispatch", Desc(0x84, U16(2)), true, 74, 74, "Unknown ExtDataTypeKind(2)"},
    };
    for (Case const& c : cases) {
        m_reports.clear();
        TDR const td = TD(c.td);
        uint64_t const datum = 0;
        HandleOutputBuf buffer(0);
        {
            ZBDataWriter writer(&buffer, gZBVersion, 0, kBigEndianizer);
            writer.WriteData(td, c.withDatum ? &datum : nullptr, 1);
            EXPECT_EQ(writer.GetError(), c.writeErr) << c.what;
            EXPECT_EQ(buffer.GetBytesWritten(), 0u) << c.what;
            if (c.writeErr) {
                EXPECT_TRUE(m_reports.contains(c.report)) << c.what;
                // Later writes do nothing once an error is held.
                writer.WriteI32(5);
                EXPECT_EQ(buffer.GetBytesWritten(), 0u) << c.what;
            }
        }
        if (c.writeErr) {
            std::string const done = "ZBDataWriter finished with " + std::to_string(c.writeErr) + " error";
            EXPECT_TRUE(m_reports.contains(done)) << c.what;
        }
        PreflightOutputBuf measure;
        ZBDataWriter sizer(&measure, gZBVersion, 0, kBigEndianizer);
        m_reports.clear();
        int32_t const size = sizer.FlatSize(td, nullptr);
        EXPECT_EQ(sizer.GetError(), c.sizeErr) << c.what;
        if (c.sizeErr) {
            EXPECT_EQ(size, 4) << c.what;
            EXPECT_TRUE(m_reports.contains(c.report)) << c.what;
        }
    }
}

TEST_F(ZBDataWriterTest, OldBooleansTakeAWordEach) {
    uint8_t const values[3] = {1, 0, 5};
    Flattened const f = Flatten(TD(Bool()), values, 0x04502003, kBigEndianizer, 3);
    EXPECT_EQ(f.bytes, Hex("8000 0000 8000"));
    EXPECT_TRUE(m_reports.contains("Packed bool arrays should not come here"));
}

TEST_F(ZBDataWriterTest, SizesWithoutADatum) {
    struct Case {
        char const* what;
        Bytes td;
        uint32_t version;
        int32_t size;
    } const cases[] = {
        {"fixed string 16", String(int32_t(0x80000010)), gZBVersion, 20},
        {"variable string", String(), gZBVersion, 4},
        {"Boolean", Bool(), gZBVersion, 1},
        {"old Boolean", Bool(), 0x04502003, 2},
        {"fixed 3 x Int32", Array({int32_t(0x80000003)}, I32()), gZBVersion, 16},
        {"variable array", Array({-1}, I32()), gZBVersion, 4},
        {"variant (the empty one)", Desc(0x53), gZBVersion, 20},
        {"old variant", Desc(0x53), 0x06002054, 16},
        {"cluster", Cluster({Num(0x05), I32(), Num(0x0B)}), gZBVersion, 21},
        {"C string pointer", Desc(0x34), gZBVersion, 4},
    };
    for (Case const& c : cases) {
        PreflightOutputBuf measure;
        ZBDataWriter sizer(&measure, c.version, 0, kBigEndianizer);
        EXPECT_EQ(sizer.FlatSize(TD(c.td), nullptr), c.size) << c.what;
    }
}

}  // namespace

namespace {

// A view over a 3 x 4 Int32 matrix: the sizes, then the elements in row
// order, whether the view is one packed run or strided.
TEST_F(ZBDataWriterTest, SubArrayViews) {
    TDRArray const matrix(TD(Array({-1, -1}, I32())).GetTDImpPtr(), 1);
    TDR const view = matrix.AsSubArray();
    ASSERT_FALSE(view.IsEmpty());
    std::vector<int32_t> values(12);
    for (int32_t i = 0; i < 12; ++i)
        values[static_cast<size_t>(i)] = i;
    struct Case {
        char const* what;
        std::vector<int32_t> pairs;
        Bytes bytes;
    } const cases[] = {
        {"packed rows", {2, 16, 4, 4}, Hex("00000002 00000004 00000000 00000001 00000002 00000003 00000004 00000005 "
                                           "00000006 00000007")},
        {"every other column", {2, 16, 2, 8}, Hex("00000002 00000002 00000000 00000002 00000004 00000006")},
        {"empty", {0, 16, 4, 4}, Hex("00000000 00000004")},
    };
    for (Case const& c : cases) {
        Datum datum(sizeof(void*) + 16);
        datum.At<void const*>(0, values.data());
        for (size_t i = 0; i < 4; ++i)
            datum.At<int32_t>(sizeof(void*) + 4 * i, c.pairs[i]);
        for (Endianizer const* order : {static_cast<Endianizer const*>(&kBigEndianizer),
                                        static_cast<Endianizer const*>(&kLittleEndianizer)}) {
            Flattened const f = Flatten(view, datum.Data(), gZBVersion, *order);
            Bytes expected = c.bytes;
            if (order == &kLittleEndianizer)
                for (size_t i = 0; i + 4 <= expected.size(); i += 4)
                    std::reverse(expected.begin() + static_cast<long>(i), expected.begin() + static_cast<long>(i) + 4);
            EXPECT_EQ(f.err, mgNoErr) << c.what;
            EXPECT_EQ(f.bytes, expected) << c.what;
            EXPECT_EQ(f.flatSize, static_cast<int32_t>(expected.size())) << c.what;
        }
    }
}

}  // namespace
