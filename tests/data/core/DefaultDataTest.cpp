// Default data, freeing of inner handles and the default-value test; every
// case is checked leak-free by the memory manager's live-handle count.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "data/core/DefaultData.h"
#include "data/core/DefaultDataBuffer.h"
#include "data/core/FlatTDForms.h"
#include "data/support/DataServicesScope.h"
#include "data/support/DataTestSupport.h"
#include "manager/path/PathManager.h"
#include "manager/report/NativeBytes.h"
#include "support/CapturedReports.h"
#include "typedesc/core/dstm/DSTM.h"

namespace ZB_FILE_LOCAL {

using namespace flat;

LStrHandle Text(char const* text) {
    return reinterpret_cast<LStrHandle>(NewText(text));
}

class DefaultDataTest : public ::testing::Test {
protected:
    DataServicesScope m_services;
};

TEST_F(DefaultDataTest, InflateAndDeflateEdges) {
    TDR const string = TD(String());
    TDR const path = TD(Desc(0x32, U32(0xFFFFFFFF)));
    TDR const cluster = TD(Cluster({String(), Desc(0x32, U32(0xFFFFFFFF)), String()}));
    TDR const bounded = TD(Cluster({String(20), Array({-1}, I32())}));
    struct Case {
        char const* what;
        std::function<void()> run;
    };
    Case const cases[] = {
        {"old-data inflate of a 10-byte string ends null",
         [&] {
             DSTM map;
             ASSERT_EQ(map.AppendEntry(DSTMEntry(string, 0)), mgNoErr);
             LStrHandle s = Text("0123456789");
             EXPECT_EQ(InflateDefData_Old(&map, 0, &s), mgNoErr);
             EXPECT_EQ(s, nullptr);
         }},
        {"complete-mode inflate keeps a present string, fills the rest",
         [&] {
             DSTM map;
             ASSERT_EQ(map.AppendEntry(DSTMEntry(cluster, 0)), mgNoErr);
             struct {
                 LStrHandle s;
                 Path_t** p;
                 LStrHandle t;
             } data{Text("kept"), nullptr, nullptr};
             LStrHandle const kept = data.s;
             ASSERT_EQ(InflateDefDataForCINDSTM(&map, 0, &data), mgNoErr);
             EXPECT_EQ(data.s, kept);
             EXPECT_EQ((*data.s)->cnt, 4);
             ASSERT_NE(data.p, nullptr);
             EXPECT_TRUE(FIsEmptyPath(data.p));
             ASSERT_NE(data.t, nullptr);
             EXPECT_EQ(DSGetHandleSize(reinterpret_cast<UHandle>(data.t)), 4);
             EXPECT_EQ((*data.t)->cnt, 0);
             DeflateDataTDR(cluster, &data);
         }},
        {"sub-data deflate keeps the bounded string and the array block",
         [&] {
             Bytes const flat = Cluster({String(20), Array({-1}, I32())});
             struct {
                 LStrHandle s;
                 DSHandle a;
             } data{nullptr, nullptr};
             ASSERT_EQ(InflateDefDataTDR(bounded, &data), mgNoErr);
             ASSERT_NE(data.s, nullptr);
             std::memcpy((*data.s)->str, "seven!!", 7);
             (*data.s)->cnt = 7;
             data.a = NewArray<int32_t>({3}, {1, 2, 3}, 4);
             LStrHandle const s = data.s;
             DSHandle const a = data.a;
             DeflateSubData(flat.data(), &data, &data + 1);
             EXPECT_EQ(data.s, s);
             EXPECT_EQ((*data.s)->cnt, 0);
             EXPECT_EQ(DSGetHandleSize(reinterpret_cast<UHandle>(s)), 24);
             EXPECT_EQ(data.a, a);
             EXPECT_EQ(DSGetHandleSize(a), 4);
             EXPECT_EQ(Word(a, 0), 0);
             DeflateData(flat.data(), &data, &data + 1);
             EXPECT_EQ(data.s, nullptr);
             EXPECT_EQ(data.a, nullptr);
         }},
        {"a bounded array visits its bound, never past the slots held",
         [&] {
             TDR const strings = TD(Array({8}, String()));
             TDRArrayBase const array(strings.GetTDImpPtr(), 1);
             TDR const elt(TDImpPtr(strings.GetTDImpPtr()->GetEltTDImp()), 1);
             int32_t const header = elt.AlignDatumCore(4, 0);
             int32_t const slot = elt.DataSizeCore(0);
             int32_t released[2] = {0, 0};
             for (int32_t slots : {8, 3}) {
                 DSHandle h = DSNewHClr(static_cast<uint32_t>(header + slots * slot));
                 zb::StoreNative<int32_t>(*h, 3);
                 for (int32_t i = 0; i < slots; ++i)
                     zb::StoreNative(*h + header + i * slot, Text("x"));
                 // Every slot held is freed, none beyond: no leak, no overrun.
                 released[slots == 3] = DeflateArrayElts(elt, 1, h, array);
                 DSDisposeHandle(h);
             }
             EXPECT_GT(released[1], 0);
             EXPECT_EQ(released[0] * 3, released[1] * 8);
         }},
        {"elements of no bytes release nothing, whatever the bound",
         [&] {
             // A bound of 2^31 - 1 empty clusters: the walk would take seconds.
             TDR const empties = TD(Array({0x7FFFFFFF}, Cluster({})));
             TDRArrayBase const array(empties.GetTDImpPtr(), 1);
             TDR const elt(TDImpPtr(empties.GetTDImpPtr()->GetEltTDImp()), 1);
             ASSERT_EQ(elt.DataSizeCore(0), 0);
             DSHandle h = NewArray<int32_t>({0}, {}, 4);
             EXPECT_EQ(DeflateArrayElts(elt, 1, h, array), 0);
             EXPECT_EQ(DeflateArrayEltsByDims(elt, 1, h), 0);
             DSDisposeHandle(h);
         }},
        {"a count past 30 bits is reported and releases nothing",
         [&] {
             CapturedReports reports;
             DSHandle h = NewArray<int32_t>({65536, 65536}, {}, 8);
             EXPECT_EQ(DeflateArrayEltsByDims(string, 2, h), 0);
             EXPECT_TRUE(reports.contains("allocated array too large, ne="));
             DSDisposeHandle(h);
         }},
        {"an empty descriptor inflates to 1 and releases nothing",
         [&] {
             int32_t x = 5;
             EXPECT_EQ(InflateDefDataTDR(TDR(), &x), mgArgErr);
             EXPECT_EQ(DeflateDataTDR(TDR(), &x, &x + 1), 0);
             EXPECT_EQ(x, 5);
         }},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        LiveHandles live;
        c.run();
        EXPECT_EQ(live.Live(), 0);
    }
    (void)path;
}

TEST_F(DefaultDataTest, TheOwnerOfAFlatBlockIsNamedByIdAndAStaleIdIsRefused) {
    Bytes const flat = Cluster({String()});
    int owner = 0;
    uint32_t const id = RegisterFlatTDOwner(&owner);
    ASSERT_NE(id, 0u);
    // Block: two words, the owner's id, then the flat descriptor.
    DSHandle block = DSNewHClr(static_cast<uint32_t>(12 + flat.size()));
    zb::StoreNative<uint32_t>(*block + 8, id);
    std::memcpy(*block + 12, flat.data(), flat.size());
    LStrHandle s = nullptr;
    EXPECT_EQ(InflateDefDataForCIN(block, 12, &s), mgNoErr);
    ASSERT_NE(s, nullptr);
    DeflateSubData_Old(block, 12, &s, &s + 1);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ((*s)->cnt, 0);
    EXPECT_GT(DeflateData(flat.data(), &s, &s + 1), 0);
    EXPECT_EQ(s, nullptr);
    UnregisterFlatTDOwner(id);
    EXPECT_EQ(InflateDefDataForCIN(block, 12, &s), mgArgErr);
    EXPECT_EQ(s, nullptr);
    zb::StoreNative<uint32_t>(*block + 8, 0xDEADBEEF);
    EXPECT_EQ(InflateDefDataForCIN(block, 12, &s), mgArgErr);
    DSDisposeHandle(block);
}

TEST_F(DefaultDataTest, DefaultValuesByKind) {
    TDR const f64 = TD(Num(0x0A));
    TDR const padded = TD(Cluster({Num(0x01), Num(0x0A)}));
    TDR const array2 = TD(Array({-1, -1}, I32()));
    TDR const path = TD(Desc(0x32, U32(0xFFFFFFFF)));
    TDR const string = TD(String());
    TDR const variant = TD(Desc(0x53));
    double const negativeZero = -0.0;
    double const zero = 0.0;
    // Zero elements, other bytes in the gap before the Float64.
    uint8_t gaps[16];
    std::memset(gaps, 0xAB, sizeof gaps);
    gaps[0] = 0;
    int32_t const at = TD(Num(0x0A)).AlignDatumCore(1, 0);
    std::memset(gaps + at, 0, 8);
    DSHandle const shape05 = NewArray<int32_t>({0, 5}, {}, 8);
    DSHandle const shape00 = NewArray<int32_t>({0, 0}, {}, 8);
    Path_t** const absolute = FEmptyPath(nullptr);
    Path_t** const relative = FMakePath(nullptr, fRelPath, nullptr);
    LStrHandle const empty = Text("");
    LStrHandle const full = Text("a");
    void* const none = nullptr;
    struct Case {
        char const* what;
        TDR td;
        void const* data;
        int32_t expected;
    };
    Case const cases[] = {
        {"Float64 0", f64, &zero, 1},
        {"Float64 -0", f64, &negativeZero, 0},
        {"cluster with bytes in its gaps", padded, gaps, 1},
        {"array null", array2, &none, 1},
        {"array 0 x 0", array2, &shape00, 1},
        {"array 0 x 5", array2, &shape05, 0},
        {"empty absolute path", path, &absolute, 1},
        {"empty relative path", path, &relative, 0},
        {"null string", string, &none, 1},
        {"empty string", string, &empty, 1},
        {"string", string, &full, 0},
        {"null variant", variant, &none, 1},
        {"no descriptor", TDR(), &full, 1},
    };
    for (Case const& c : cases)
        EXPECT_EQ(IsDefaultDefaultValue(c.td, c.data), c.expected) << c.what;
    DSDisposeHandle(shape05);
    DSDisposeHandle(shape00);
    FDisposePath(absolute);
    FDisposePath(relative);
    DSDisposeHandle(reinterpret_cast<UHandle>(empty));
    DSDisposeHandle(reinterpret_cast<UHandle>(full));
}

TEST_F(DefaultDataTest, ABufferHolds256BytesInlineAndMoreInABlock) {
    LiveHandles live;
    for (int32_t doubles : {32, 37}) {
        std::vector<Bytes> elts(static_cast<size_t>(doubles), Num(0x0A));
        TDR const cluster = TD(Cluster(elts));
        DefaultDataBuffer buffer(cluster, 0);
        ASSERT_NE(buffer.GetData(), nullptr);
        EXPECT_EQ(buffer.IsInline(), doubles * 8 <= 256) << doubles;
        EXPECT_EQ(IsDefaultDefaultValue(cluster, buffer.GetData()), 1);
        EXPECT_EQ(buffer.Release(1), 0);
        EXPECT_EQ(buffer.GetData(), nullptr);
        EXPECT_EQ(buffer.Release(1), 1);
    }
    {
        DefaultDataBuffer bounded(TD(String(10)), 0);
        auto* const s = static_cast<LStrHandle*>(bounded.GetData());
        ASSERT_NE(*s, nullptr);
        EXPECT_EQ((**s)->cnt, 0);
    }
    DefaultDataBuffer none(TDR(), 0);
    EXPECT_EQ(none.GetData(), nullptr);
    EXPECT_EQ(none.Release(1), 1);
    EXPECT_EQ(live.Live(), 0);
}

}  // namespace ZB_FILE_LOCAL
