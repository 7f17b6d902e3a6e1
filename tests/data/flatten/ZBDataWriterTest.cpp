// The binary flattened form as the writer lays it out, byte for byte, with
// its sizes; and the version words chosen from compatibility flags.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "data/core/DefaultData.h"
#include "data/flatten/ZBDataWriter.h"
#include "data/support/DataTestSupport.h"
#include "data/support/FlattenGoldenVectors.h"
#include "data/support/KeptHandlesTest.h"
#include "manager/memory/OutputBuf.h"
#include "support/CapturedReports.h"
#include "typedesc/container/TDArrayHandles.h"
#include "typedesc/core/saved/TDSavedTypeList.h"

namespace ZB_FILE_LOCAL {

using namespace flat;

// One flattening seen from three sides. A test can then compare the bytes, the size counted
// separately and the error without keeping the buffer or the writer.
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
    // Value-initialised, so bytes stays empty if the buffer has no handle to give.
    Flattened out{};
    {
        // The inner block ends the writer before Flatten returns, so a report it makes on going is
        // already captured when the caller looks.
        ZBDataWriter writer(&buffer, version, 0, order);
        writer.WriteData(td, data, count);
        out.flatSize = writer.FlatSize(td, data);
        // Read after both WriteData and FlatSize, so an error from either one ends up here.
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

// When several flags are set, a fixed precedence decides, and neither the lowest bit nor the
// lowest version does. 0x820 gives the version of 0x20, and 0x802 gives that of 0x800 although 0x2
// is the lower bit. No flags, or only flags without a version such as 0x80 and the sign bit, fall
// back to 0x08208002.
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
    for (GoldenBoolean const& c : BooleanGoldenVectors()) {
        HandleOutputBuf buffer(0);
        ZBDataWriter writer(&buffer, c.version, 0, kBigEndianizer);
        // WriteBool returns the number of bytes it wrote, so the return value is held against the
        // length of the expected bytes before the bytes themselves are compared.
        EXPECT_EQ(writer.WriteBool(c.value), c.bytes.size());
        DSHandle h = buffer.GetHandle(false);
        ASSERT_NE(h, nullptr);
        EXPECT_EQ(Bytes(*h, *h + DSGetHandleSize(h)), c.bytes) << std::hex << c.version;
    }
}

TEST_F(ZBDataWriterTest, GoldenLayouts) {
    // The vectors need live handles for their data. The callback passes each one to the fixture's
    // Keep, so the data outlasts the loop that flattens it.
    for (GoldenVector const& c : FlattenGoldenVectors([this](DSHandle h) { return Keep(h); })) {
        TDR const td = TD(c.td);
        Flattened const f = Flatten(td, c.datum.Data(), c.version, *c.order);
        Bytes const& expected = c.bytes;
        EXPECT_EQ(f.err, mgNoErr) << c.what;
        EXPECT_EQ(f.bytes, expected) << c.what;
        // The size is compared with the golden bytes and not with the writer's output, so a
        // mistake shared by writing and counting still shows.
        EXPECT_EQ(f.flatSize, static_cast<int32_t>(expected.size())) << c.what;
    }
}

Bytes HandleBytes(DSHandle h) {
    return h ? Bytes(*h, *h + DSGetHandleSize(h)) : Bytes();
}

TEST_F(ZBDataWriterTest, DescriptorFormOfTheVersion) {
    TDR const td = TD(Cluster({I32(), String(), Array({-1}, Num(0x0A))}));
    {
        HandleOutputBuf buffer(0);
        // The writer is little-endian on purpose. The old form must match FlatOf all the same,
        // because its bytes do not follow the writer's order.
        ZBDataWriter writer(&buffer, 0x08002183, 0, kLittleEndianizer);
        uint32_t const n = writer.WriteTD(td);
        Bytes const old = FlatOf(td, 0x08002183);
        EXPECT_EQ(n, old.size());
        // The old form never passes through the converter.
        EXPECT_EQ(HandleBytes(buffer.GetHandle(false)), old);
    }
    // The newer form does follow the order, so the expected list is built with the same
    // endianizer. The casts give the braced list a single element type.
    for (Endianizer const* order : {static_cast<Endianizer const*>(&kBigEndianizer),
                                    static_cast<Endianizer const*>(&kLittleEndianizer)}) {
        HandleOutputBuf buffer(0);
        ZBDataWriter writer(&buffer, 0x08002184, 0, *order);
        uint32_t const n = writer.WriteTD(td);
        DSHandle list = nullptr;
        ASSERT_EQ(FlattenOneType(td, 0x08002184, &list, order), mgNoErr);
        Bytes const expected = HandleBytes(list);
        // FlattenOneType hands the list over to the caller, so it is disposed here once its bytes
        // have been copied.
        DSDisposeHandle(list);
        EXPECT_EQ(n, expected.size());
        EXPECT_EQ(HandleBytes(buffer.GetHandle(false)), expected);
    }
    HandleOutputBuf big(0);
    ZBDataWriter(&big, 0x08002184, 0, kBigEndianizer).WriteTD(td);
    Bytes const list = HandleBytes(big.GetHandle(false));
    ASSERT_GE(list.size(), 4u);
    // The inner types count too: Int32, String, the array's element, the array and the cluster
    // itself make five.
    EXPECT_EQ(Bytes(list.begin(), list.begin() + 4), Hex("00000005"));  // five records

    // The same WriteTD goes to a buffer used only for its count, and both its return value and
    // that count must agree with the size the descriptor gives for itself.
    PreflightOutputBuf measure;
    ZBDataWriter measuring(&measure, 0x08002183, 0, kBigEndianizer);
    EXPECT_EQ(measuring.WriteTD(td), td.GetFlatTDSize(0x08002183));
    EXPECT_EQ(measure.GetBytesWritten(), td.GetFlatTDSize(0x08002183));

    // One version for each descriptor form, as each has to honour an error already held: nothing
    // is written and 0 is returned.
    for (uint32_t version : {0x08002183u, 0x08208002u}) {
        HandleOutputBuf buffer(0);
        ZBDataWriter failed(&buffer, version, 0, kBigEndianizer);
        failed.SetError(mFullErr);
        EXPECT_EQ(failed.WriteTD(td), 0u);
        EXPECT_EQ(buffer.GetBytesWritten(), 0u);
    }
}

// Writing and sizing refuse different things, hence two error columns. A null datum stops
// WriteData but not FlatSize, which can size a type without data. A function is passed over
// silently on writing with no datum, yet is an error when sized. The IDispatch kind fails both
// ways with 74. Where a column is mgNoErr its report is not looked for.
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
        // Eight zero bytes, enough to stand as a null pointer at either pointer width.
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
            // Looked for after the block above has closed, since the writer gives this line as it
            // is destroyed.
            std::string const done = "ZBDataWriter finished with " + std::to_string(c.writeErr) + " error";
            EXPECT_TRUE(m_reports.contains(done)) << c.what;
        }
        PreflightOutputBuf measure;
        // A fresh writer, because the first one may still hold its error and the size has to be
        // judged without it.
        ZBDataWriter sizer(&measure, gZBVersion, 0, kBigEndianizer);
        m_reports.clear();
        int32_t const size = sizer.FlatSize(td, nullptr);
        EXPECT_EQ(sizer.GetError(), c.sizeErr) << c.what;
        if (c.sizeErr) {
            // A refused type still counts as 4 bytes, so a caller has to look at the error and not
            // at the size to notice the refusal.
            EXPECT_EQ(size, 4) << c.what;
            EXPECT_TRUE(m_reports.contains(c.report)) << c.what;
        }
    }
}

// Each value becomes a two-byte word with only the top bit in use, so 5 and 1 both give 80 00. The
// count of 3 has to match the array, as it is all that tells the writer where to stop. The report
// comes along with the bytes and does not replace them.
TEST_F(ZBDataWriterTest, OldBooleansTakeAWordEach) {
    uint8_t const values[3] = {1, 0, 5};
    Flattened const f = Flatten(TD(Bool()), values, 0x04502003, kBigEndianizer, 3);
    EXPECT_EQ(f.bytes, Hex("8000 0000 8000"));
    EXPECT_TRUE(m_reports.contains("Packed bool arrays should not come here"));
}

// Elements that hold nothing write nothing, however many a fixed array
// declares: only the dimension word is written, and a function inside is
// visited (and reported) once, not once for every element.
TEST_F(ZBDataWriterTest, FixedArraysOfElementsOfNoBytes) {
    // Three elements that hold no data: an empty cluster, a nested empty one and one with a
    // function inside. The dimension 0x80010000 is fixed at 0x10000, or 65536, elements, so a
    // writer that visited each would give that many reports for the function.
    for (Bytes const& elt : {Cluster({}), Cluster({Desc(0x00), Cluster({})}), Cluster({Function({}), Desc(0x00)})}) {
        SCOPED_TRACE(elt.size());
        TDR const td = TD(Array({int32_t(0x80010000u)}, elt));
        DSHandle array = nullptr;
        ASSERT_EQ(InflateDefDataTDR(td, &array), mgNoErr);
        ASSERT_NE(array, nullptr);
        // Cleared after the array is inflated, so that the limit of 16 below counts only what
        // flattening reports.
        m_reports.clear();
        Flattened const f = Flatten(td, &array);
        EXPECT_EQ(f.bytes, Hex("0001 0000"));
        EXPECT_LE(m_reports.count(), 16u);
        // Releases the array that InflateDefDataTDR allocated; the fixture was never given it.
        DeflateDataTDR(td, &array);
    }
}

// Measurement data whose descriptor carries other than a cluster write what
// the descriptor reads its data as: here a block of three bytes.
TEST_F(ZBDataWriterTest, MeasurementDataCarryingABlock) {
    TDR const td = TD(MeasureData(8, Desc(0x64, Cat({U16(3), Num(0x05)}))));
    ASSERT_FALSE(td.IsEmpty());
    // Checked before Flatten runs, because the datum below has exactly three bytes and a larger
    // data size would have the writer read past it.
    ASSERT_EQ(td.DataSizeCore(0), 3);
    uint8_t const datum[3] = {1, 2, 3};
    Flattened const f = Flatten(td, datum);
    EXPECT_EQ(f.err, mgNoErr);
    EXPECT_EQ(f.bytes, Hex("0102 03"));
    EXPECT_EQ(f.flatSize, 3);
}

// Without a datum the size is the least the type can take. A fixed string of 16 is 4 for the
// length plus 16, and three Int32 are 4 + 12 = 16. A variable string or array counts only its
// length word. The cluster is 1 + 4 + 16 = 21, as the flattened form has no padding.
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
        // The least of a variant's forms: its word and its attribute count.
        {"variant", Desc(0x53), gZBVersion, 8},
        {"old variant", Desc(0x53), 0x06002054, 16},
        {"cluster", Cluster({Num(0x05), I32(), Num(0x0B)}), gZBVersion, 21},
        {"C string pointer", Desc(0x34), gZBVersion, 4},
    };
    for (Case const& c : cases) {
        // Built anew for each case, since the version is given to the writer when it is
        // constructed.
        PreflightOutputBuf measure;
        ZBDataWriter sizer(&measure, c.version, 0, kBigEndianizer);
        EXPECT_EQ(sizer.FlatSize(TD(c.td), nullptr), c.size) << c.what;
    }
}

// A view over a 3 x 4 Int32 matrix: the sizes, then the elements in row
// order, whether the view is one packed run or strided.
TEST_F(ZBDataWriterTest, SubArrayViews) {
    TDRArray const matrix(TD(Array({-1, -1}, I32())).GetTDImpPtr(), 1);
    TDR const view = matrix.AsSubArray();
    ASSERT_FALSE(view.IsEmpty());
    // Each element's value is its index in row order, so the expected bytes show directly which
    // elements a view picked.
    std::vector<int32_t> values(12);
    for (int32_t i = 0; i < 12; ++i)
        values[static_cast<size_t>(i)] = i;
    struct Case {
        char const* what;
        // Size and stride in bytes for each dimension, rows first. {2, 16, 2, 8} takes two rows 16
        // bytes apart and two columns 8 bytes apart, so elements 0, 2, 4 and 6. With zero rows the
        // two sizes are still written and no element follows.
        std::vector<int32_t> pairs;
        Bytes bytes;
    } const cases[] = {
        {"packed rows", {2, 16, 4, 4}, Hex("00000002 00000004 00000000 00000001 00000002 00000003 00000004 00000005 "
                                           "00000006 00000007")},
        {"every other column", {2, 16, 2, 8}, Hex("00000002 00000002 00000000 00000002 00000004 00000006")},
        {"empty", {0, 16, 4, 4}, Hex("00000000 00000004")},
    };
    for (Case const& c : cases) {
        // The view's datum is a pointer to the first element followed by the four Int32 of the
        // pairs, 16 bytes in all. It does not hold the elements, so values has to outlive it.
        Datum datum(sizeof(void*) + 16);
        datum.At<void const*>(0, values.data());
        for (size_t i = 0; i < 4; ++i)
            datum.At<int32_t>(sizeof(void*) + 4 * i, c.pairs[i]);
        for (Endianizer const* order : {static_cast<Endianizer const*>(&kBigEndianizer),
                                        static_cast<Endianizer const*>(&kLittleEndianizer)}) {
            Flattened const f = Flatten(view, datum.Data(), gZBVersion, *order);
            Bytes expected = c.bytes;
            // Reversing every group of four bytes turns the big-endian bytes into the
            // little-endian ones. That works only because the sizes and the elements are all
            // four-byte words; a view over another element width would need its own expected
            // bytes.
            if (order == &kLittleEndianizer)
                for (size_t i = 0; i + 4 <= expected.size(); i += 4)
                    std::reverse(expected.begin() + static_cast<long>(i), expected.begin() + static_cast<long>(i) + 4);
            EXPECT_EQ(f.err, mgNoErr) << c.what;
            EXPECT_EQ(f.bytes, expected) << c.what;
            EXPECT_EQ(f.flatSize, static_cast<int32_t>(expected.size())) << c.what;
        }
    }
}

}  // namespace ZB_FILE_LOCAL
