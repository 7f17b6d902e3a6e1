// Typed data pointers: the typed accessors and their refusals, the editing of
// one-dimensional string arrays without a handle held twice, the numeric
// buffers, the iterator over clusters and arrays, and the owners.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <set>
#include <vector>

#include "data/dataptr/ZBDataPtrIterator.h"
#include "data/dataptr/ZBDataPtrOwners.h"
#include "data/support/DataServicesScope.h"
#include "data/support/DataTestSupport.h"
#include "manager/numeric/NumConvert.h"
#include "manager/numeric/NumTypes.h"
#include "manager/text/ZBSubString.h"
#include "support/CapturedReports.h"
#include "typedesc/container/TDClusterHandles.h"

namespace ZB_FILE_LOCAL {

using namespace flat;

class ZBDataPtrTest : public ::testing::Test {
protected:
    DataServicesScope m_services;
};

// A one-dimensional array of strings with the texts.
DSHandle NewStrings(std::vector<char const*> const& texts) {
    std::vector<DSHandle> handles;
    for (char const* t : texts)
        handles.push_back(NewText(t));
    return NewArray<DSHandle>({static_cast<int32_t>(texts.size())}, handles, sizeof(void*));
}

std::string TextAt(ZBDataPtr const& strings, int32_t i) {
    unsigned char buffer[64] = {};
    ZBSubString s(sizeof buffer, buffer, 0);
    EXPECT_EQ(strings.Elt(i).GetString(&s), mgNoErr);
    return std::string(reinterpret_cast<char const*>(s.Text()), static_cast<size_t>(s.Length()));
}

// The element handles, which must all differ.
std::set<uintptr_t> DistinctHandles(ZBDataPtr const& strings) {
    std::set<uintptr_t> seen;
    for (int32_t i = 0; i < strings.GetNumElts(); ++i)
        seen.insert(strings.Elt(i).GetHandle());
    return seen;
}

TEST_F(ZBDataPtrTest, AccessorsAndTheirRefusals) {
    TDR const i16 = TD(Num(0x02));
    TDR const i32 = TD(I32());
    TDR const path = TD(Desc(0x32, U32(0xFFFFFFFF)));
    int16_t minusThree = -3;
    int32_t word = 0;
    DSHandle none = nullptr;
    struct Case {
        char const* what;
        std::function<double()> run;
        double expected;
        char const* report;
    } const cases[] = {
        {"GetDBL of Int16", [&] { return ZBDataPtr(i16, &minusThree).GetDBL(); }, -3.0, nullptr},
        {"SetDBL rounds to even into Int32",
         [&] {
             ZBDataPtr(i32, &word).SetDBL(2.5);
             return double(word);
         },
         2.0, nullptr},
        {"GetI32 of Int16", [&] { return double(ZBDataPtr(i16, &minusThree).GetI32()); }, -3.0, nullptr},
        {"GetTimestamp without destination",
         [&] {
             ZBDataPtr(i16, &minusThree).GetTimestamp(nullptr);
             return 0.0;
         },
         0.0, "Bad Arg"},
        {"GetString of a path",
         [&] {
             unsigned char b[8];
             ZBSubString s(sizeof b, b, 0);
             return double(ZBDataPtr(path, &none).GetString(&s));
         },
         1.0, "Bad Call"},
        {"elements of a scalar", [&] { return double(ZBDataPtr(i16, &minusThree).GetNumElts()); }, 1.0, nullptr},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        CapturedReports reports;
        EXPECT_EQ(c.run(), c.expected);
        if (c.report) {
            EXPECT_EQ(reports.last().text, c.report);
            EXPECT_EQ(reports.last().level, kDWarnInternal);
        } else {
            EXPECT_EQ(reports.count(), 0u);
        }
    }
}

TEST_F(ZBDataPtrTest, StringArrayEditingNeverSharesAHandle) {
    LiveHandles live;
    TDR const strings = TD(Array({-1}, String()));
    {
        DSHandle h = NewStrings({"a", "b", "c"});
        ZBDataPtr p(strings, &h);
        EXPECT_EQ(p.DeleteElt(0), mgNoErr);
        ASSERT_EQ(p.GetNumElts(), 2);
        EXPECT_EQ(TextAt(p, 0), "b");
        EXPECT_EQ(TextAt(p, 1), "c");
        EXPECT_EQ(DistinctHandles(p).size(), 2u);
        EXPECT_EQ(p.DeleteElt(2), mgArgErr);
        EXPECT_EQ(p.DeleteElt(-1), mgArgErr);
        EXPECT_EQ(live.Live(), 3);  // the array and two strings

        DSHandle text = NewText("z");
        EXPECT_EQ(p.InsertElt(ZBDataPtr(TD(String()), &text), 0), mgNoErr);
        ASSERT_EQ(p.GetNumElts(), 3);
        EXPECT_EQ(TextAt(p, 0), "z");
        EXPECT_EQ(TextAt(p, 2), "c");
        EXPECT_EQ(DistinctHandles(p).size(), 3u);
        EXPECT_EQ(DistinctHandles(p).count(reinterpret_cast<uintptr_t>(text)), 0u);
        int32_t number = 1;
        EXPECT_EQ(p.InsertElt(ZBDataPtr(TD(I32()), &number), 0), mgArgErr);
        EXPECT_EQ(p.InsertElt(ZBDataPtr(TD(String()), &text), 4), mgArgErr);
        EXPECT_EQ(p.GetNumElts(), 3);
        EXPECT_EQ(p.InsertElt(ZBDataPtr(TD(String()), &text), -1), mgNoErr);
        EXPECT_EQ(TextAt(p, 3), "z");
        DSDisposeHandle(text);

        EXPECT_EQ(p.ResizeArray(0), mgNoErr);
        EXPECT_EQ(h, nullptr);
        EXPECT_EQ(p.GetNumElts(), 0);
        CapturedReports reports;
        p.SetArraySize2D(2, 3);
        EXPECT_EQ(reports.last().level, kDAbort);
    }
    EXPECT_EQ(live.Live(), 0);
}

TEST_F(ZBDataPtrTest, NumericBuffers) {
    LiveHandles live;
    TDR const doubles = TD(Array({-1}, Num(0x0A)));
    DSHandle h = nullptr;
    ZBDataPtr p(doubles, &h);
    int16_t const in[] = {1, -2, 7};
    ASSERT_EQ(p.SetNumericArray(kNumInt16, in, 3), mgNoErr);
    EXPECT_EQ(p.Elt(1).GetDBL(), -2.0);
    int32_t out[5];
    std::memset(out, 0x55, sizeof out);
    int32_t count = 0;
    p.GetNumericArray(kNumInt32, out, 5, &count);
    EXPECT_EQ(count, 3);
    EXPECT_EQ(std::vector<int32_t>(out, out + 5), (std::vector<int32_t>{1, -2, 7, 0, 0}));
    p.GetNumericArray(kNumInt32, nullptr, 5, &count);
    EXPECT_EQ(count, 3);
    int32_t two[2] = {};
    p.GetNumericArray(kNumInt32, two, 2, &count);
    EXPECT_EQ(two[1], -2);
    EXPECT_EQ(p.ArrayEltOffset(), 8);
    EXPECT_EQ(p.ArrayEltEnd().Data() - p.ArrayEltPtr().Data(), 24);
    p.DeflateData();
    EXPECT_EQ(live.Live(), 0);
}

// The buffers convert as ConvertNum does value by value, through arrays of
// numeric element types and buffers of every numeric code.
TEST_F(ZBDataPtrTest, NumericBuffersConvertAsConvertNum) {
    LiveHandles live;
    double const values[] = {0.5, 1.5, -2.5, 300.7, -1e10, 4e9, 1e300, -0.0};
    int32_t const n = static_cast<int32_t>(std::size(values));
    for (uint8_t eltCode : {0x01, 0x03, 0x04, 0x06, 0x08, 0x09, 0x0A, 0x0B, 0x0D}) {
        TDR const type = TD(Array({-1}, Desc(eltCode)));
        DSHandle h = nullptr;
        ZBDataPtr p(type, &h);
        ASSERT_EQ(p.SetNumericArray(kNumDouble, values, n), mgNoErr);
        size_t const eltSize = static_cast<size_t>(p.ArrayEltPtr().EltSize());
        std::vector<unsigned char> want(eltSize * static_cast<size_t>(n), 0);
        for (size_t i = 0; i < static_cast<size_t>(n); ++i)
            ConvertNum(kNumDouble, &values[i], eltCode, want.data() + i * eltSize);
        EXPECT_EQ(std::vector<unsigned char>(p.ArrayEltPtr().Data(), p.ArrayEltPtr().Data() + want.size()), want)
            << int(eltCode);
        for (int32_t code = kNumInt8; code <= kNumComplexExtended; ++code) {
            auto const size = static_cast<size_t>(GetNumSize(code));
            std::vector<unsigned char> out(size * (static_cast<size_t>(n) + 2), 0x55);
            std::vector<unsigned char> expected(out.size(), 0);
            for (size_t i = 0; i < static_cast<size_t>(n); ++i)
                ConvertNum(eltCode, p.ArrayEltPtr().Data() + i * eltSize, code, expected.data() + i * size);
            int32_t count = 0;
            p.GetNumericArray(code, out.data(), n + 2, &count);
            EXPECT_EQ(count, n);
            EXPECT_EQ(out, expected) << int(eltCode) << " into " << code;
        }
        p.DeflateData();
    }
    EXPECT_EQ(live.Live(), 0);
}

TEST_F(ZBDataPtrTest, IteratorVisitsEveryElementAddress) {
    TDR const cluster = TD(Cluster({Num(0x01), Num(0x0A), I32(), String()}));
    std::vector<unsigned char> datum(static_cast<size_t>(cluster.DataSizeCore(0)));
    ZBDataPtrIterator it(ZBDataPtr(cluster, datum.data()));
    EXPECT_EQ(it.GetKind(), ZBDataPtrIterator::kCluster);
    TDRCluster const c(cluster.GetTDImpPtr(), 1);
    for (int32_t i = 0; i < 4; ++i) {
        ZBDataPtr const elt = it.Advance(i).Current();
        EXPECT_EQ(elt.Data(), datum.data() + c.GetEltOffset(static_cast<uint32_t>(i), 0));
        EXPECT_EQ(elt.Type(), c.GetEltTD(static_cast<uint32_t>(i)));
    }
    EXPECT_EQ(ClusterIterator(ZBDataPtr(TD(I32()), datum.data())).Current().Data(), nullptr);

    std::vector<int16_t> const values = {4, 5, 6};
    DSHandle h = NewArray<int16_t>({3}, values, 4);
    ZBDataPtr const array(TD(Array({-1}, Num(0x02))), &h);
    ZBDataPtrIterator const first(array);
    EXPECT_EQ(first.GetKind(), ZBDataPtrIterator::kArray);
    for (int32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(first.Advance(i).Current().Data(), *h + 4 + 2 * i);
        EXPECT_EQ(array.Elt(i).GetI32(), values[static_cast<size_t>(i)]);
    }
    CapturedReports reports;
    first.Advance(-1);
    EXPECT_EQ(reports.last().level, kDAbort);
    DSDisposeHandle(h);
}

TEST_F(ZBDataPtrTest, IteratorStepsByTheElementSize) {
    // Step by step and by jumps, the walk meets every element where Elt has it.
    Bytes const elts[] = {Num(0x01), Num(0x0A), Cluster({Num(0x01), Num(0x0A)}), Cluster({Num(0x02), Num(0x01)}),
                          String(), Cluster({Cluster({Num(0x05), Num(0x09)}), String()})};
    constexpr int32_t kElts = 9;
    for (Bytes const& elt : elts) {
        TDR const type = TD(Array({-1}, elt));
        DSHandle h = nullptr;
        ZBDataPtr p(type, &h);
        ASSERT_EQ(p.SetArraySize(kElts), mgNoErr);
        ZBDataPtrIterator it(p);
        for (int32_t i = 0; i < kElts; ++i, it = it.Advance(1)) {
            EXPECT_EQ(it.Current().Data(), p.Elt(i).Data()) << "element " << i;
            EXPECT_EQ(it.Current().Type(), p.Elt(i).Type());
            EXPECT_EQ(ZBDataPtrIterator(p).Advance(i).Current().Data(), p.Elt(i).Data());
        }
        p.DeflateData();
    }
}

// The elements an iterator hands out borrow their descriptor: walking takes
// no count and gives none back; a data pointer made from one holds its own.
TEST_F(ZBDataPtrTest, IteratorElementsBorrowTheirDescriptor) {
    TDR const cluster = TD(Cluster({Num(0x0A), String(), Num(0x02)}));
    TDR const array = TD(Array({-1}, Num(0x0A)));
    std::vector<unsigned char> datum(static_cast<size_t>(cluster.DataSizeCore(0)));
    DSHandle h = nullptr;
    ZBDataPtr p(array, &h);
    ASSERT_EQ(p.SetArraySize(3), mgNoErr);
    struct Case {
        char const* what;
        ZBDataPtr walked;
        int32_t elts;
    } const cases[] = {{"cluster", ZBDataPtr(cluster, datum.data()), 3}, {"array", p, 3}};
    for (Case const& c : cases) {
        std::vector<TDImp const*> types;
        for (int32_t i = 0; i < c.elts; ++i)
            types.push_back(c.walked.Elt(i).Type().GetTDImpPtr().get());
        std::vector<uint32_t> before;
        for (TDImp const* type : types)
            before.push_back(type->GetRefCount());
        ZBDataPtrIterator it(c.walked);
        for (int32_t i = 0; i < c.elts; ++i, it = it.Advance(1)) {
            TDImp const* const type = it.Current().Type().GetTDImpPtr().get();
            ASSERT_NE(type, nullptr) << c.what << " " << i;
            EXPECT_EQ(type->GetRefCount(), before[static_cast<size_t>(i)]) << c.what << " " << i;
            ZBDataPtr const held = it.Current();
            EXPECT_EQ(type->GetRefCount(), before[static_cast<size_t>(i)] + 1) << c.what << " " << i;
            EXPECT_EQ(held.Type(), c.walked.Elt(i).Type()) << c.what << " " << i;
        }
        for (size_t i = 0; i < types.size(); ++i)
            EXPECT_EQ(types[i]->GetRefCount(), before[i]) << c.what;
    }
    // Past a cluster's last element there is nothing.
    ZBDataPtrIterator const past = ZBDataPtrIterator(ZBDataPtr(cluster, datum.data())).Advance(3);
    EXPECT_TRUE(past.Current().Type().IsEmpty());
    EXPECT_EQ(past.Current().Data(), nullptr);
    p.DeflateData();
}

TEST_F(ZBDataPtrTest, OwnersFreeTheirDatumAndRefuseAssignment) {
    LiveHandles live;
    {
        MgErr err = 1;
        ZBLocalDataPtr small(TD(Array({-1}, String())), &err);
        EXPECT_EQ(err, mgNoErr);
        EXPECT_EQ(small.GetHandle(), 0u);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(small.Data()) % alignof(std::max_align_t), 0u);
        EXPECT_EQ(small.SetArraySize(2), mgNoErr);
        std::vector<Bytes> fields(40, Num(0x0A));
        ZBLocalDataPtr large(TD(Cluster(fields)), &err);
        EXPECT_EQ(err, mgNoErr);
        auto const* const self = reinterpret_cast<unsigned char const*>(&large);
        EXPECT_TRUE(large.Data() < self || large.Data() >= self + sizeof large);
        EXPECT_EQ(large.Elt(39).GetDBL(), 0.0);
        auto const* const smallSelf = reinterpret_cast<unsigned char const*>(&small);
        EXPECT_TRUE(small.Data() >= smallSelf && small.Data() < smallSelf + sizeof small);
        ZBLocalArray words(kNumInt32);
        int32_t const in[] = {3, 4};
        EXPECT_EQ(words.SetNumericArray(kNumInt32, in, 2), mgNoErr);
        ZBHeapDataPtr heap(TD(String()));
        EXPECT_EQ(heap.Alloc(), mgNoErr);
        EXPECT_NE(heap.Data(), nullptr);
        ZBHeapDataPtr nothing(TD(Desc(0x00)));
        EXPECT_EQ(nothing.Alloc(), mgNoErr);
        EXPECT_EQ(nothing.Data(), nullptr);

        CapturedReports reports;
        ZBLocalDataPtr other(TD(I32()), &err);
        other = small;
        EXPECT_EQ(reports.last().text, "assign not yet supported");
        EXPECT_EQ(reports.last().level, kDAbort);
        ZBLocalArray more(kNumInt32);
        more = words;
        EXPECT_EQ(reports.count(), 2u);
        EXPECT_EQ(more.GetNumElts(), 0);
    }
    EXPECT_EQ(live.Live(), 0);
}

}  // namespace ZB_FILE_LOCAL
