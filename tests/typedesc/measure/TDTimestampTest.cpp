// The timestamp: its flat form and handles, its 16-byte values read in
// either byte order and at old versions, and the carried clusters of other
// layouts, over which the carried cluster's own operations run and every
// operation stays inside the datum.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "manager/time/TimeManager.h"
#include "support/CapturedReports.h"
#include "typedesc/measure/TDMeasureHandles.h"
#include "typedesc/support/MeasureTestSupport.h"

namespace ZB_FILE_LOCAL {

using namespace flat;

class TDTimestampTest : public LayersInstalled {};

unsigned char const* U(char const* s) {
    return reinterpret_cast<unsigned char const*>(s);
}

// Copies the bytes out because a byte buffer need not be aligned for ATime128. The caller must
// have sizeof(ATime128) bytes, 16 here, at p.
ATime128 TimeAt(uint8_t const* p) {
    ATime128 t;
    std::memcpy(&t, p, sizeof t);
    return t;
}

// One 128-bit number, big-endian: the upper eight bytes hold the whole seconds, 0xD5000000, and
// the lower eight the fraction, whose top bit alone is 2^63 / 2^64, half a second.
Bytes const kHalfPastD5 = {0, 0, 0, 0, 0xD5, 0, 0, 0, 0x80, 0, 0, 0, 0, 0, 0, 0};

TEST_F(TDTimestampTest, FlatFormAndHandles) {
    // The sizes nest: each Int32 takes 4 bytes, the cluster 4 + 2 + 4 * 4 = 22 (0x16), and the
    // timestamp 4 + 2 + 22 = 28 (0x1C). The flavor 6 stands between the two headers.
    Bytes const flat = {0x00, 0x1C, 0x00, 0x54, 0x00, 0x06, 0x00, 0x16, 0x00, 0x50, 0x00, 0x04, 0x00, 0x04,
                        0x00, 0x03, 0x00, 0x04, 0x00, 0x03, 0x00, 0x04, 0x00, 0x03, 0x00, 0x04, 0x00, 0x03};
    TDRTimestamp const timestamp;
    EXPECT_EQ(FlatOf(timestamp), flat);
    EXPECT_EQ(flat, Timestamp());
    EXPECT_EQ(timestamp.DataSizeCore(0), 16);
    EXPECT_EQ(timestamp.GetTDImpPtr()->GetAlignment(0), 4);
    EXPECT_EQ(TDRTimestamp(), timestamp);
    EXPECT_EQ(FromFlat(flat), timestamp);
    EXPECT_TRUE(timestamp.IsTimestamp());
    EXPECT_TRUE(timestamp.IsMDT());
    EXPECT_FALSE(timestamp.IsAnalogWaveform());
    EXPECT_EQ(timestamp.DoesWaveformHaveTimestamp(), 0);
    // The two-character name adds four bytes to the 28 of the unnamed form.
    EXPECT_EQ(FlatOf(TDRTimestamp(U("t0"))).size(), 32u);
    // An empty name: an empty name attribute read-only, none writable.
    TDRTimestamp const empty(U(""));
    ASSERT_TRUE(empty.HasName());
    ASSERT_NE(empty.GetName(), nullptr);
    EXPECT_EQ(empty.GetName()[0], 0);
    EXPECT_NE(empty, timestamp);
    EXPECT_FALSE(TDWTimestamp(U("")).HasName());
    EXPECT_EQ(TDRTimestamp(static_cast<unsigned char const*>(nullptr)), timestamp);
    EXPECT_FALSE(TDWTimestamp().GetTDImpPtr()->IsCheckedIn());
    // Other flavors and kinds give a handle holding nothing.
    for (Bytes other : {MeasureData(7, TimestampCluster()), I32()}) {
        TDIter const it(other.data(), uint32_t(other.size()));
        EXPECT_TRUE(TDRTimestamp(it, 0).IsEmpty());
        EXPECT_TRUE(TDWTimestamp(it, 0).IsEmpty());
    }
    Bytes wrapped = Typedef(flat, 0, "t.ctl");
    EXPECT_TRUE(TDWTimestamp(TDIter(wrapped.data(), uint32_t(wrapped.size())), 0).HasTypedef());
}

TEST_F(TDTimestampTest, ReadsOneBigEndianValueADatum) {
    uint8_t data[48] = {};
    DataRead const r = ReadData(TDRTimestamp(), kHalfPastD5, kFlatTDCurrentVersion, 1, data);
    EXPECT_EQ(r.consumed, 16);
    EXPECT_EQ(r.err, mgNoErr);
    EXPECT_EQ(TimeAt(data).WholeSeconds(), 0xD5000000);
    EXPECT_EQ(TimeAt(data).FractionBits(), uint64_t{1} << 63);
    // A little-endian stream holds the same number reversed.
    Bytes reversed(kHalfPastD5.rbegin(), kHalfPastD5.rend());
    // Cleared first, since the buffer already holds the expected value from the read above. The
    // little-endian reader must reverse all 16 bytes as one number, not each Int32 by itself.
    std::memset(data, 0, sizeof data);
    ReadData(TDRTimestamp(), reversed, kFlatTDCurrentVersion, 1, data, kLittleEndianizer);
    EXPECT_EQ(TimeAt(data), ATime128(0xD5000000, uint64_t{1} << 63));
    // Old streams hold one value whatever the count.
    Bytes const three = Cat({kHalfPastD5, kHalfPastD5, kHalfPastD5});
    // The behaviour changes between these two versions: for a count of 3, 0x07004034 consumes one
    // value of 16 bytes and 0x07004035 consumes 3 * 16 = 48.
    EXPECT_EQ(ReadData(TDRTimestamp(), three, 0x07004034, 3, data).consumed, 16);
    EXPECT_EQ(ReadData(TDRTimestamp(), three, 0x07004035, 3, data).consumed, 48);
    EXPECT_EQ(TimeAt(data + 32).WholeSeconds(), 0xD5000000);
    // With no destination the values are still consumed, so the stream stays in step for whatever
    // follows.
    EXPECT_EQ(ReadData(TDRTimestamp(), three, 0x07004035, 3, nullptr).consumed, 48);
    EXPECT_EQ(ReadData(TDRTimestamp(), three, 0x07004035, 0, data).consumed, 0);
    // An old stream's value with no room for it is consumed, not stored.
    uint8_t none[1] = {0xEE};
    // Even a count of 0 consumes the one value of an old stream. The single byte given as
    // destination would be overrun by any store.
    EXPECT_EQ(ReadData(TDRTimestamp(), three, 0x07004034, 0, none).consumed, 16);
    EXPECT_EQ(none[0], 0xEE);
    // A short stream: the error, nothing stored.
    std::memset(data, 0x11, sizeof data);
    // Ten bytes of the sixteen needed. The 0xFF in the stream differs from the 0x11 in the buffer,
    // so a partial store would show.
    DataRead const shortRead = ReadData(TDRTimestamp(), Bytes(10, 0xFF), kFlatTDCurrentVersion, 1, data);
    EXPECT_NE(shortRead.err, mgNoErr);
    EXPECT_EQ(data[0], 0x11);
}

TEST_F(TDTimestampTest, DataOperationsOfTheBuiltLayout) {
    TDRTimestamp const timestamp;
    uint8_t src[16];
    ATime128 const t(0x12345678, 99);
    std::memcpy(src, &t, sizeof t);
    // The buffer is carried from step to step, so the order matters: inflating clears it before
    // the conversion, and the conversion fills it again before the reset. Each step thus has
    // something visible to change.
    uint8_t copy[16] = {};
    EXPECT_EQ(timestamp.CopyData(src, copy, nullptr, 0), mgNoErr);
    EXPECT_EQ(TimeAt(copy), t);
    EXPECT_EQ(timestamp.DeflateData(copy, copy + 16, 0), 0);
    EXPECT_EQ(TimeAt(copy), t);
    EXPECT_EQ(timestamp.InflateDefData(copy, 0), mgNoErr);
    EXPECT_EQ(TimeAt(copy), ATime128());
    EXPECT_EQ(timestamp.CopyDataConvert(TDRTimestamp(U("t0")), src, copy, 0), mgNoErr);
    EXPECT_EQ(TimeAt(copy), t);
    EXPECT_EQ(timestamp.ResetToDefaultData(copy), mgNoErr);
    EXPECT_EQ(TimeAt(copy), ATime128());
}

TEST_F(TDTimestampTest, OtherCarriedLayoutsStayInsideTheDatum) {
    Bytes const flattened = Cat({kHalfPastD5, kHalfPastD5});
    // The layouts vary in number, type and size of elements, and one includes a string. Three
    // Int32 and an Int16 occupy 16 bytes like the built layout, so the size alone cannot tell them
    // apart.
    for (Bytes const& carried : {Cluster({Num(0x01)}), Cluster({I32(), I32(), I32()}), Cluster({Num(0x04), Num(0x04)}),
                                 Cluster({I32(), I32(), I32(), Num(0x02)}), Cluster({Num(0x0A), Num(0x0A), Num(0x0A)}),
                                 Cluster({Bool(), String()})}) {
        CapturedReports reports;
        TDR const td = FromFlat(MeasureData(6, carried));
        ASSERT_TRUE(td.IsTimestamp());
        TDR const cluster = FromFlat(carried);
        // Size and alignment come from the carried cluster, not from the fixed 16 and 4 of the
        // built timestamp.
        EXPECT_EQ(td.DataSizeCore(0), cluster.DataSizeCore(0));
        EXPECT_EQ(td.GetTDImpPtr()->GetAlignment(0), cluster.GetTDImpPtr()->GetAlignment(0));
        // The cast to size_t turns a negative result into a huge one, so it fails the comparison
        // instead of passing as small.
        EXPECT_LE(static_cast<size_t>(EveryOperationWithin(td, flattened)), static_cast<size_t>(td.DataSizeCore(0)));
    }
}

TEST_F(TDTimestampTest, NamedElementsKeepTheBuiltLayout) {
    TDR const named =
        FromFlat(MeasureData(6, Cluster({Named(I32(), "a"), Named(I32(), "b"), Named(I32(), "c"), I32()})));
    ASSERT_TRUE(named.IsTimestamp());
    // The names make it another descriptor but do not move its elements, so a value is still read
    // as one 128-bit time.
    EXPECT_NE(named, TDRTimestamp());
    EXPECT_EQ(named.DataSizeCore(0), 16);
    uint8_t data[16] = {};
    EXPECT_EQ(ReadData(named, kHalfPastD5, kFlatTDCurrentVersion, 1, data).consumed, 16);
    EXPECT_EQ(TimeAt(data), ATime128(0xD5000000, uint64_t{1} << 63));
    // Three Int32 and an Int16 do not: their cluster reads its elements'
    // flattened bytes, without the padding of its layout.
    TDR const foreign = FromFlat(MeasureData(6, Cluster({I32(), I32(), I32(), Num(0x02)})));
    std::vector<uint8_t> small(static_cast<size_t>(foreign.DataSizeCore(0)), 0);
    // The stream gives 4 + 4 + 4 + 2 = 14 bytes, while the datum in memory takes 16, the last two
    // being padding.
    EXPECT_EQ(ReadData(foreign, kHalfPastD5, kFlatTDCurrentVersion, 1, small.data()).consumed, 14);
    EXPECT_EQ(foreign.DataSizeCore(0), 16);
}

}  // namespace ZB_FILE_LOCAL
