// The reading of waveforms: values flattened before 0x07004034 converted
// from the old layout, the same bytes at 0x07004034 taken as the current
// layout, reading into nothing, the layout of the old digital waveforms,
// and carried clusters of other layouts, on which every operation stays
// inside the datum.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "data/variant/ZbVariant.h"
#include "manager/memory/InputBuf.h"
#include "manager/memory/MemoryManager.h"
#include "manager/time/TimeManager.h"
#include "support/CapturedReports.h"
#include "typedesc/core/descriptor/TDDataReader.h"
#include "typedesc/measure/TDOldWaveformLayouts.h"
#include "typedesc/measure/TDWaveformHandles.h"
#include "typedesc/support/MeasureTestSupport.h"

namespace ZB_FILE_LOCAL {

using namespace flat;

// Each test feeds flattened bytes through a reader that carries a version number, then looks at
// the raw datum the descriptor filled. ReadThenInt32 does the reading and follows the datum with a
// marker Int32, so a datum that takes too many or too few bytes shows up in the next value. Offset
// and At find and copy single fields, and Release gives back what the datum holds before its
// buffer goes away or is used again. The fixture installs FakeUnflatten beforehand, because the
// attributes of a waveform are read as a variant.
constexpr uint32_t kOldVersion = 0x07004033;
// One above kOldVersion, so the two constants sit directly on either side of the layout change and
// an off-by-one in the version comparison is noticed.
constexpr uint32_t kFirstCurrentVersion = 0x07004034;

class TDWaveformReaderTest : public LayersInstalled {
protected:
    void SetUp() override {
        LayersInstalled::SetUp();
        // Set after the base SetUp, so that nothing installed there can replace it.
        GetTDServices().unflattenVariant = FakeUnflatten;
    }
};

Bytes F64(double v) {
    // The high word goes first, to match the big-endian reader. 1.5 has the bits
    // 0x3FF8000000000000 and gives the words 0x3FF80000 and 0.
    uint64_t bits = 0;
    std::memcpy(&bits, &v, sizeof bits);
    return Cat({U32(uint32_t(bits >> 32)), U32(uint32_t(bits))});
}

// The offset of element i of the descriptor's carried cluster in a datum.
int32_t Offset(TDR const& td, uint32_t i) {
    // The offset within the cluster is also the offset within the measure datum, since the datum
    // adds nothing around its cluster; the last test checks that size and alignment agree.
    return TDRMeasureData(td.GetTDImpPtr(), 1).GetClusterTD().GetEltOffset(i, 0);
}

template <class T>
T At(std::vector<uint8_t> const& datum, int32_t offset) {
    // Copied with memcpy, so the place in the byte buffer need not be aligned for T. The caller
    // must keep offset + sizeof(T) within the datum.
    T v{};
    std::memcpy(&v, datum.data() + offset, sizeof v);
    return v;
}

// The error cluster: true, 7, "ab".
Bytes const kError = Cat({{1}, U32(7), U32(2), {'a', 'b'}});
// An old Float64 waveform: t0 1.5, dt 0.25, Y [1, 2], the error, a "hi res
// t0" pair, attributes of one variant; then an Int32 of the next datum.
Bytes const kOldFloat64Stream = Cat({F64(1.5), F64(0.25), U32(2), F64(1.0), F64(2.0), kError, F64(9.0), F64(9.0),
                                     U32(1), U32(0x11223344)});

struct StreamRead {
    // Bytes taken by the datum alone. The marker Int32 is left out, which is why the tests compare
    // this with the stream size minus 4.
    int32_t consumed = 0;
    // Shared by both reads, so mgNoErr here means that the datum and the marker were both read.
    int32_t err = 0;
    uint32_t next = 0;
};

// Reads one datum of td from the bytes at the version, then an Int32.
StreamRead ReadThenInt32(TDR const& td, Bytes const& in, uint32_t version, void* data) {
    MemInputBuf buf(in.data(), static_cast<uint32_t>(in.size()));
    TDDataReader reader(&buf, version, kBigEndianizer);
    StreamRead r;
    r.consumed = td.GetTDImpPtr()->ReadData(&reader, data, 1, &r.err);
    uint32_t next = 0;
    FromFlat(I32()).GetTDImpPtr()->ReadData(&reader, &next, 1, &r.err);
    r.next = next;
    return r;
}

void Release(TDR const& td, std::vector<uint8_t>& datum) {
    // The second pointer is the end of the range, so exactly one datum is released. The vector
    // owns only the bytes of the datum; the arrays, text and variant they point to must be
    // released through the descriptor.
    td.GetTDImpPtr()->DeflateData(datum.data(), datum.data() + datum.size(), 0);
}

TEST_F(TDWaveformReaderTest, OldAnalogLayoutIsConverted) {
    TDRFloat64Waveform const td;
    // Zeroed, so the handle and variant slots are null before the read.
    std::vector<uint8_t> datum(static_cast<size_t>(td.DataSizeCore(0)), 0);
    StreamRead const r = ReadThenInt32(td, kOldFloat64Stream, kOldVersion, datum.data());
    EXPECT_EQ(r.err, mgNoErr);
    // The stream has 71 bytes: 16 for t0 and dt, 20 for Y, 11 for the error, 16 for the extra
    // pair, 4 for the attributes and 4 for the marker. The datum must take 67, including the pair
    // that has no place in the current layout.
    EXPECT_EQ(r.consumed, int32_t(kOldFloat64Stream.size()) - 4);
    EXPECT_EQ(r.next, 0x11223344u);
    // The old t0 is a Float64 of seconds and becomes whole seconds plus a fraction in units of
    // 2^-64: 1.5 gives 1 and 2^63.
    EXPECT_EQ(At<ATime128>(datum, Offset(td, 0)), ATime128(1, uint64_t{1} << 63));
    EXPECT_EQ(At<double>(datum, Offset(td, 1)), 0.25);
    auto const y = At<UHandle>(datum, Offset(td, 2));
    ASSERT_NE(y, nullptr);
    // The block starts with the element count, copied out here through its first four bytes.
    EXPECT_EQ(At<int32_t>(std::vector<uint8_t>(*y, *y + 4), 0), 2);
    double samples[2] = {};
    // The samples start at the first aligned place after the 4-byte count. Float64 has alignment
    // 8, so offset 4 moves up to 8.
    std::memcpy(samples, *y + FromFlat(Num(0x0A)).GetTDImpPtr()->AlignDatumCore(4, 0), sizeof samples);
    EXPECT_EQ(samples[0], 1.0);
    EXPECT_EQ(samples[1], 2.0);
    // The error is element 3 of the waveform's cluster. Its own descriptor is needed to find the
    // fields inside it, because the stream packs 7 right behind the one-byte Boolean while the
    // datum in memory aligns it.
    TDR const error(TDImpPtr(TDRMeasureData(td.GetTDImpPtr(), 1).GetClusterTD().GetTDImpPtr()->GetEltTDImpAt(3)), 1);
    TDRCluster const errorCluster(error.GetTDImpPtr(), 1);
    EXPECT_EQ(datum[size_t(Offset(td, 3))], 1);
    EXPECT_EQ(At<int32_t>(datum, Offset(td, 3) + errorCluster.GetEltOffset(1, 0)), 7);
    EXPECT_NE(At<ZbVariant*>(datum, Offset(td, 4)), nullptr);
    Release(td, datum);
    // Into nothing: the same bytes are consumed.
    StreamRead const skipped = ReadThenInt32(td, kOldFloat64Stream, kOldVersion, nullptr);
    EXPECT_EQ(skipped.consumed, r.consumed);
    EXPECT_EQ(skipped.next, 0x11223344u);
    // Arrays of them read each one after the other.
    TDR const array = FromFlat(Array({-1}, FlatOf(td)));
    // Each copy drops its last 4 bytes, the marker, which is put back once after both. The array
    // therefore takes 4 + 2 * 67 = 138 bytes.
    Bytes const two = Cat({U32(2), Bytes(kOldFloat64Stream.begin(), kOldFloat64Stream.end() - 4),
                           Bytes(kOldFloat64Stream.begin(), kOldFloat64Stream.end() - 4), U32(0x11223344)});
    UHandle waves = nullptr;
    StreamRead const both = ReadThenInt32(array, two, kOldVersion, &waves);
    EXPECT_EQ(both.err, mgNoErr);
    EXPECT_EQ(both.next, 0x11223344u);
    EXPECT_EQ(ReadThenInt32(array, two, kOldVersion, nullptr).consumed, both.consumed);
    // Waveforms hold storage: their arrays release each one.
    EXPECT_EQ(td.GetTDImpPtr()->DataShape(1), 1);
    // A timestamp holds no storage of its own, so its shape differs from that of a waveform.
    EXPECT_EQ(TDRTimestamp().GetTDImpPtr()->DataShape(1), 0);
    array.GetTDImpPtr()->DeflateData(&waves, &waves + 1, 1);
}

TEST_F(TDWaveformReaderTest, FromTheFirstCurrentVersionTheLayoutIsCurrent) {
    TDRFloat64Waveform const td;
    std::vector<uint8_t> datum(static_cast<size_t>(td.DataSizeCore(0)), 0);
    // No error is asserted, because these bytes are no meaningful waveform in the current layout.
    // What counts is that the boundary version reads them just as the newest version does.
    StreamRead const atBoundary = ReadThenInt32(td, kOldFloat64Stream, kFirstCurrentVersion, datum.data());
    ATime128 const t0 = At<ATime128>(datum, Offset(td, 0));
    Release(td, datum);
    std::vector<uint8_t> current(datum.size(), 0);
    StreamRead const now = ReadThenInt32(td, kOldFloat64Stream, kFlatTDCurrentVersion, current.data());
    EXPECT_EQ(atBoundary.consumed, now.consumed);
    EXPECT_EQ(At<ATime128>(current, Offset(td, 0)), t0);
    // Read as current, t0 takes the 16 bytes of the old t0 and dt together: 0x3FF8000000000000
    // becomes the seconds and 0x3FD0000000000000 the fraction, far from the converted 1.5.
    EXPECT_NE(t0, ATime128(1, uint64_t{1} << 63));
    // Gives back what this read left in the datum before the same buffer takes the next one.
    Release(td, current);
    // A current stream read at the current version.
    Bytes const stream = Cat({U32(0), U32(5), U32(0), U32(0), F64(0.5), U32(0), kError, U32(0), U32(0x11223344)});
    StreamRead const r = ReadThenInt32(td, stream, kFlatTDCurrentVersion, current.data());
    EXPECT_EQ(r.err, mgNoErr);
    EXPECT_EQ(r.next, 0x11223344u);
    // The first two words form the 64-bit seconds, 0 and 5, and the next two the fraction.
    EXPECT_EQ(At<ATime128>(current, Offset(td, 0)), ATime128(5, 0));
    EXPECT_EQ(At<double>(current, Offset(td, 1)), 0.5);
    Release(td, current);
}

TEST_F(TDWaveformReaderTest, OldDigitalLayout) {
    TDImpPtr const old = measure::NewOldDigitalWaveformArrayTD();
    ASSERT_TRUE(old);
    Bytes const expected = Array(
        {-1}, MeasureData(8, Cluster({Named(Num(0x0A), "t0"), Named(Num(0x0A), "dt"),
                                      Named(MeasureData(7, DigitalTableCluster("x")), "Y"), ErrorCluster(), HiResT0(),
                                      Attributes()})));
    // The length is pinned apart from the contents, so a slip in the expected bytes is not taken
    // for a change in the descriptor.
    ASSERT_EQ(expected.size(), 182u);
    EXPECT_EQ(FlatOf(TDR(old, 1)), expected);
    // An old digital waveform: t0 2.0, dt, transitions [5], data [[AA BB]],
    // the error, a "hi res t0" pair, no attributes.
    Bytes const stream = Cat({F64(2.0), F64(0.5), U32(1), U32(5), U32(1), U32(2), {0xAA, 0xBB}, kError, F64(0), F64(0),
                              U32(0), U32(0x11223344)});
    TDRDigitalWaveform const td;
    std::vector<uint8_t> datum(static_cast<size_t>(td.DataSizeCore(0)), 0);
    StreamRead const r = ReadThenInt32(td, stream, kOldVersion, datum.data());
    EXPECT_EQ(r.err, mgNoErr);
    EXPECT_EQ(r.next, 0x11223344u);
    EXPECT_EQ(r.consumed, int32_t(stream.size()) - 4);
    EXPECT_EQ(At<ATime128>(datum, Offset(td, 0)), ATime128(2, 0));
    EXPECT_EQ(At<double>(datum, Offset(td, 1)), 0.5);
    // Y of a digital waveform is itself a measure datum around a table cluster, so the sample
    // bytes are reached in two steps: element 2 of the waveform, then element 1 of the table. The
    // two offsets add up.
    TDR const table(TDImpPtr(TDRMeasureData(td.GetTDImpPtr(), 1).GetClusterTD().GetTDImpPtr()->GetEltTDImpAt(2)), 1);
    int32_t const data = Offset(td, 2) + TDRMeasureData(table.GetTDImpPtr(), 1).GetClusterTD().GetEltOffset(1, 0);
    auto const bytes = At<UHandle>(datum, data);
    ASSERT_NE(bytes, nullptr);
    // A two-dimensional array begins with two 4-byte sizes, here 1 and 2, followed by 1 * 2 bytes.
    // Bytes need no padding, so the first sample is at index 8.
    EXPECT_EQ(DSGetHandleSize(bytes), 8 + 2);
    EXPECT_EQ((*bytes)[8], 0xAA);
    EXPECT_EQ((*bytes)[9], 0xBB);
    Release(td, datum);
    EXPECT_EQ(ReadThenInt32(td, stream, kOldVersion, nullptr).consumed, r.consumed);
}

// Every flavor over clusters of other layouts than its builder's.
TEST_F(TDWaveformReaderTest, OtherCarriedLayoutsStayInsideTheDatum) {
    Bytes const y = Named(Array({-1}, Num(0x0A)), "Y");
    std::vector<Bytes> const carried = {
        Cluster({I32()}),
        Cluster({Num(0x0A), Num(0x0A)}),
        Cluster({I32(), I32(), I32()}),
        OldWaveformCluster(Array({-1}, Num(0x0A))),
        DigitalTableCluster(),
        Cluster({Named(Num(0x0A), "t0"), Named(Num(0x0A), "dt"), y, ErrorCluster(), Attributes()}),
        Cluster({Named(Timestamp(), "t0"), Named(Num(0x0A), "dt"), y, ErrorCluster(), I32()}),
        Cluster({Named(MeasureData(6, Cluster({I32()})), "t0"), Named(Num(0x0A), "dt"), y, ErrorCluster(),
                 Attributes()}),
        Cluster({Named(Timestamp(), "t0"), Named(Num(0x0A), "dt"), y, ErrorCluster(), Attributes(), I32()}),
        Cluster({Named(Timestamp(), "t0"), Num(0x01), Named(MeasureData(7, DigitalTableCluster()), "Y"),
                 ErrorCluster(), Attributes()}),
    };
    // One input serves all layouts, so most of them meet bytes that were not written for them and
    // must cope with whatever counts and lengths these yield.
    Bytes const flattened = Cat({F64(1.5), U32(1), U32(0), U32(0), U32(0), U32(0), U32(0), U32(0), U32(0), U32(0),
                                 U32(0), U32(0), U32(0), U32(0), U32(0)});
    for (int16_t flavor = 1; flavor <= 20; ++flavor) {
        if (flavor == 4)
            continue;
        for (Bytes const& c : carried) {
            CapturedReports reports;
            TDR const td = FromFlat(MeasureData(flavor, c));
            ASSERT_FALSE(td.IsEmpty()) << flavor;
            EXPECT_EQ(td.GetTDImpPtr()->GetFlavor(), flavor);
            TDR const cluster = FromFlat(c);
            // The flavor changes neither size nor alignment; both come from the carried cluster,
            // even where it does not suit the flavor.
            EXPECT_EQ(td.DataSizeCore(0), cluster.DataSizeCore(0)) << flavor;
            EXPECT_EQ(td.GetTDImpPtr()->GetAlignment(0), cluster.GetTDImpPtr()->GetAlignment(0)) << flavor;
            EveryOperationWithin(td, flattened);
            // Repeats the run on a clone, so that the copy is shown to handle an unusual cluster
            // as the first descriptor does.
            EveryOperationWithin(TDR(CloneTD(td.GetTDImpPtr().get()), 1), flattened);
            // The results are dropped. A cluster such as a lone Int32 has no waveform elements to
            // offer, and these calls only have to return.
            TDRMeasureData(td.GetTDImpPtr(), 1).GetWaveformWave();
            TDRAnalogWaveform(td.GetTDImpPtr(), 1).GetWaveformEltTD();
            TDWAnalogWaveform(CloneTD(td.GetTDImpPtr().get()), 1).GetWaveformEltTD();
        }
    }
}

}  // namespace ZB_FILE_LOCAL
