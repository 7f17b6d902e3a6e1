// Data flattened by the writer and read back by the descriptors' read
// operations at the same version and byte order, on both sides of every
// version that changes the layout.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "data/core/CompareData.h"
#include "data/core/DefaultData.h"
#include "data/core/TDParts.h"
#include "data/flatten/ZBDataWriter.h"
#include "data/support/DataTestSupport.h"
#include "data/support/KeptHandlesTest.h"
#include "manager/memory/InputBuf.h"
#include "manager/memory/OutputBuf.h"
#include "manager/report/NativeBytes.h"
#include "typedesc/core/descriptor/TDDataReader.h"

namespace ZB_FILE_LOCAL {

using namespace flat;

NativeEndianizer const kNative;

// Flattens one datum and also holds FlatSize against the bytes really written, so every round trip
// checks the counting of sizes along with the layout.
Bytes Written(TDR const& td, void const* datum, uint32_t version, Endianizer const& order) {
    HandleOutputBuf buffer(0);
    ZBDataWriter writer(&buffer, version, 0, order);
    writer.WriteData(td, datum, 1);
    EXPECT_EQ(writer.GetError(), mgNoErr);
    EXPECT_EQ(writer.FlatSize(td, datum), static_cast<int32_t>(buffer.GetBytesWritten()));
    DSHandle h = buffer.GetHandle(false);
    return h ? Bytes(*h, *h + DSGetHandleSize(h)) : Bytes();
}

using ZBDataRoundTripTest = KeptHandlesTest;

// Nine kinds of data, seven versions and three byte orders make 189 round trips, each with its own
// writer and reader.
TEST_F(ZBDataRoundTripTest, EveryLayoutBoundary) {
    // With 20 to a row and a 1 at every third index, the rows differ: the first starts 1, 0, 0 and
    // the second, from index 20, starts 0, 1, 0. Rows that are swapped or shifted cannot compare
    // equal.
    std::vector<uint8_t> bools(2 * 20);
    for (size_t i = 0; i < bools.size(); ++i)
        bools[i] = i % 3 == 0 ? 1 : 0;
    DSHandle const boolRows = Keep(NewArray<uint8_t>({2, 20}, bools, 8));
    DSHandle const ints = Keep(NewArray<int32_t>({3}, {1, -2, 3}, 4));
    DSHandle const text = Keep(NewText("flat"));
    // The null handle beside the text stands for an empty string, which has to come back as
    // something CompareData holds equal to it.
    DSHandle const texts = Keep(NewArray<DSHandle>({2}, {text, nullptr}, static_cast<int32_t>(sizeof(void*))));
    // The string handle follows a four-byte Int32, so it sits at 8 where pointers take eight bytes
    // and at 4 where they take four.
    size_t const at = sizeof(void*) == 8 ? 8 : 4;
    // The values are picked to expose losses. -0.375 is exact in binary, so going through the
    // wider FloatExt form changes nothing. The time stamp has a negative first half and a second
    // half with both its highest and lowest bits set, so swapped halves or a lost sign would show.
    struct Case {
        char const* what;
        Bytes td;
        Datum datum;
    } const cases[] = {
        {"Int32 array", Array({-1}, I32()), Scalar(ints)},
        {"Booleans 2 x 20", Array({-1, -1}, Bool()), Scalar(boolRows)},
        {"strings", Array({-1}, String()), Scalar(texts)},
        {"Boolean", Bool(), Scalar<uint8_t>(1)},
        {"{UInt8, Int16, Float64}", Cluster({Num(0x05), Num(0x02), Num(0x0A)}),
         Datum(16).At<uint8_t>(0, 7).At<int16_t>(2, -3).At<double>(8, 2.5)},
        {"{Int32, string}", Cluster({I32(), String()}), Datum(2 * at).At<int32_t>(0, 9).At<DSHandle>(at, text)},
        {"FloatExt", Num(0x0B), Scalar(-0.375)},
        {"Complex128", Num(0x0D), Datum(16).At<double>(0, 1.5).At<double>(8, -4.0)},
        {"time stamp", MeasureData(6, Cluster({I32(), I32(), I32(), I32()})),
         Datum(16).At<int64_t>(0, -5).At<uint64_t>(8, 0x8000000000000001ull)},
    };
    // The first six form three neighbouring pairs, the last version before a layout change and the
    // first one after it. The current version closes the list.
    uint32_t const versions[] = {0x04502003, 0x04502004, 0x06002054, 0x06002055, 0x08002183, 0x08002184, gZBVersion};
    Endianizer const* const orders[] = {&kBigEndianizer, &kLittleEndianizer, &kNative};
    for (Case const& c : cases) {
        TDR const td = TD(c.td);
        for (uint32_t version : versions) {
            for (Endianizer const* order : orders) {
                Bytes const bytes = Written(td, c.datum.Data(), version, *order);
                MemInputBuf input(bytes.data(), static_cast<uint32_t>(bytes.size()));
                TDDataReader reader(&input, version, *order);
                // Zeroed so that handle slots start out null; reading would otherwise take stray
                // bytes for an existing handle.
                std::vector<uint8_t> back(static_cast<size_t>(td.DataSizeCore(0)) + 8, 0);
                int32_t err = 0;
                int32_t const read = td.ReadData(&reader, back.data(), 1, &err);
                EXPECT_EQ(err, 0) << c.what << std::hex << " " << version;
                EXPECT_EQ(reader.GetError(), mgNoErr) << c.what;
                // The count returned must cover the whole input, since leftover bytes would mean
                // that reader and writer disagree on the layout even where the values match.
                EXPECT_EQ(read, static_cast<int32_t>(bytes.size())) << c.what << std::hex << " " << version;
                // CompareData goes by the descriptor, where comparing raw memory would not do:
                // handles differ in address, and the cluster with a UInt8 at 0 and an Int16 at 2
                // has padding bytes between its fields.
                EXPECT_EQ(CompareData(td, c.datum.Data(), back.data()), 0) << c.what << std::hex << " " << version;
                // Disposes what the read allocated in back, so it comes after the comparison. The
                // source handles belong to the fixture and are not touched.
                DeflateDataTDR(td, back.data());
            }
        }
    }
}

// A pointer means nothing outside this process: it travels as a null one
// of the controller's width and reads back as null.
TEST_F(ZBDataRoundTripTest, PointersTravelAsNull) {
    for (uint8_t code : {0x34, 0x35, 0x41, 0x80, 0x83}) {
        TDR const td = FromFlat(Cluster({I32(), Desc(code)}));
        if (td.IsEmpty())
            continue;  // a kind that needs more than its header
        // Rounds the offset 4, just past the Int32, up to the pointer's alignment, so the test
        // works at either pointer width.
        auto const at = static_cast<size_t>(EltAt(td, 1).AlignDatumCore(4, 0));
        // The pointer is deliberately not null, or a zero in the output would prove nothing.
        Datum const datum = Datum(2 * sizeof(void*)).At<int32_t>(0, 7).At<void const*>(at, "x");
        Bytes const bytes = Written(td, datum.Data(), gZBVersion, kBigEndianizer);
        // Seven and a four-byte zero: the flattened pointer takes four bytes even where a pointer
        // in memory takes eight.
        EXPECT_EQ(bytes, Cat({U32(7), U32(0)})) << std::hex << int(code);
        MemInputBuf input(bytes.data(), static_cast<uint32_t>(bytes.size()));
        TDDataReader reader(&input, gZBVersion, kBigEndianizer);
        // Filled with 0xEE, not zero, so the null checked below must have been written by the read
        // over the pointer's full width.
        std::vector<uint8_t> back(at + sizeof(void*), 0xEE);
        int32_t err = 0;
        EXPECT_EQ(td.ReadData(&reader, back.data(), 1, &err), 8) << std::hex << int(code);
        EXPECT_EQ(err, 0);
        EXPECT_EQ(zb::LoadNative<int32_t>(back.data()), 7);
        EXPECT_EQ(zb::LoadNative<void*>(back.data() + at), nullptr) << std::hex << int(code);
    }
}

}  // namespace ZB_FILE_LOCAL
