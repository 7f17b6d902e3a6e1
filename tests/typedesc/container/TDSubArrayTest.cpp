// The view and array-data-pointer kinds: their datums, predicates, flat
// forms and handles, the descriptor conversions between the array kinds, the
// data operations of a view, and the counts of (size, stride) pairs.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "manager/memory/InputBuf.h"
#include "support/CapturedReports.h"
#include "typedesc/container/TDArrayCounts.h"
#include "typedesc/core/descriptor/TDCompare.h"
#include "typedesc/core/descriptor/TDDataReader.h"
#include "typedesc/support/ArrayTestSupport.h"

namespace ZB_FILE_LOCAL {

using namespace flat;

// The datum of a two-dimensional view as a program lays it out.
struct TwoDimView {
    void* data;
    int32_t pairs[4];
};

TEST(TDSubArrayTest, DatumsAndPredicates) {
    TDRSubArray const view(2, TDRFloat64());
    TDImp const* const v = view.GetTDImpPtr().get();
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->GetTypeCode(), 0x4F);
    EXPECT_EQ(v->DataSizeCore(0), static_cast<int32_t>(sizeof(TwoDimView)));
    EXPECT_EQ(v->DataSizeCore(0), static_cast<int32_t>(sizeof(void*) + 4 * sizeof(int32_t)));
    EXPECT_EQ(v->GetAlignment(0), static_cast<int32_t>(alignof(TwoDimView)));
    EXPECT_EQ(v->DataShape(0), 1);
    EXPECT_TRUE(v->IsArray() && v->IsSubArrayOnly() && v->IsSubType() && v->IsArrayBase());
    EXPECT_FALSE(v->IsArrayOnly() || v->IsArrayDataPtr());

    TDRArrayDataPtr const ptr(1, TDRInt32());
    TDImp const* const p = ptr.GetTDImpPtr().get();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->GetTypeCode(), 0x41);
    EXPECT_EQ(p->DataSizeCore(0), static_cast<int32_t>(sizeof(void*)));
    EXPECT_EQ(p->GetAlignment(0), static_cast<int32_t>(alignof(void*)));
    EXPECT_EQ(p->DataShape(1), 0);
    EXPECT_TRUE(p->IsArrayDataPtr() && p->IsArrayBase());
    EXPECT_FALSE(p->IsArray() || p->IsSubArrayOnly());

    // Fresh instances: one variable dimension, no element.
    for (TDImp const* proto : {v, p}) {
        TDImpPtr const fresh = proto->NewInstance();
        auto const* a = dynamic_cast<TDArrayBaseImp const*>(fresh.get());
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->GetTypeCode(), proto->GetTypeCode());
        EXPECT_EQ(a->GetDims(), std::vector<int32_t>{-1});
        EXPECT_EQ(a->GetEltTDImp(), nullptr);
        EXPECT_FALSE(a->HasName());
    }
    // Each handle holds only its own kind, in its own state.
    EXPECT_TRUE(TDRSubArray(ptr.GetTDImpPtr(), 1).IsEmpty());
    EXPECT_TRUE(TDRArrayDataPtr(view.GetTDImpPtr(), 1).IsEmpty());
    EXPECT_TRUE(TDRArray(view.GetTDImpPtr(), 1).IsEmpty());
    EXPECT_TRUE(TDWSubArray(view.GetTDImpPtr(), 1).IsEmpty());
    EXPECT_FALSE(TDWSubArray(view).IsEmpty());
    EXPECT_TRUE(TDWSubArray(TDRArray(1, TDRInt32())).IsEmpty());
    EXPECT_TRUE(TDRSubArray(U("v")).HasName());
}

TEST(TDSubArrayTest, FlatFormsAreThoseOfArrays) {
    for (uint8_t code : {0x4F, 0x41}) {
        Bytes bytes = Array({Fixed(3), -1}, Cluster({I32(), Bool()}));
        bytes[3] = code;
        TDR const td = FromFlat(bytes);
        ASSERT_FALSE(td.IsEmpty()) << int(code);
        EXPECT_EQ(td.GetTypeCode(), code);
        EXPECT_EQ(FlatOf(td), bytes) << int(code);
        // The kinds differ in their code, 8 in the comparison.
        EXPECT_EQ(CmpTDs(td.GetTDImpPtr().get(), FromFlat(Array({Fixed(3), -1}, Cluster({I32(), Bool()})))
                                                      .GetTDImpPtr()
                                                      .get(),
                         0),
                  8);
    }
    Bytes named = Named(Array({-1}, I32()), "v");
    named[3] = 0x4F;
    EXPECT_FALSE(TDRSubArray(TDIter(named.data(), static_cast<uint32_t>(named.size())), 0, kFlatTDCurrentVersion)
                     .IsEmpty());
    EXPECT_TRUE(TDRSubArray(TDIter(named.data(), static_cast<uint32_t>(named.size())), 0, kFlatTDCurrentVersion)
                    .HasName());
    Bytes const array = Array({-1}, I32());
    EXPECT_TRUE(
        TDRSubArray(TDIter(const_cast<uint8_t*>(array.data()), static_cast<uint32_t>(array.size())), 0,
                    kFlatTDCurrentVersion)
            .IsEmpty());
}

TEST(TDSubArrayTest, ArrayAndViewTypesFromEachOther) {
    TDWArray w = PrivateArray({Fixed(3), 5}, TDRInt16());
    w.SetName("m");
    TDRArray const array(w);
    TDRSubArray const view = array.AsSubArray();
    ASSERT_FALSE(view.IsEmpty());
    TDImp const* const v = view.GetTDImpPtr().get();
    EXPECT_EQ(v->GetTypeCode(), 0x4F);
    EXPECT_EQ(view.GetNumDims(), 2);
    EXPECT_EQ(view.GetDimSize(0), Fixed(3));
    EXPECT_EQ(view.GetDimSize(1), 5);
    EXPECT_EQ(v->GetEltTDImp(), array.GetTDImpPtr()->GetEltTDImp());
    EXPECT_TRUE(v->HasName());
    // The whole flags word, and no dictionary: interning gives another object.
    EXPECT_EQ(v->GetFlags(), array.GetTDImpPtr()->GetFlags());
    EXPECT_NE(CheckInTD(v).get(), v);
    TDRArray const back = view.AsArray();
    ASSERT_FALSE(back.IsEmpty());
    EXPECT_NE(back.GetTDImpPtr(), array.GetTDImpPtr());
    EXPECT_EQ(CmpTDs(back.GetTDImpPtr().get(), array.GetTDImpPtr().get(), kCmpNames), 0);

    // Private types give private views and arrays.
    TDWSubArray const privateView = w.AsSubArray();
    ASSERT_FALSE(privateView.IsEmpty());
    EXPECT_FALSE(privateView.GetTDImpPtr()->IsCheckedIn());
    EXPECT_FALSE(privateView.AsArray().IsEmpty());
    EXPECT_TRUE(TDRArray().AsSubArray().IsEmpty());
    EXPECT_TRUE(TDRSubArray().AsArray().IsEmpty());
    EXPECT_EQ(SubArrayTDFromArrayTD(TDRInt32().GetTDImpPtr().get()), nullptr);
}

TEST(TDSubArrayTest, ViewsOwnNothing) {
    TDRSubArray const type(2, TDRInt32());
    TDImp const* const t = type.GetTDImpPtr().get();
    int32_t elements[4] = {1, 2, 3, 4};
    ViewDatum src(2);
    src.view().SetData(elements);
    src.view().SetPair(0, 2, 8);
    src.view().SetPair(1, 2, 4);
    ViewDatum copy(2, 0xAA);
    EXPECT_EQ(t->CopyData(src.get(), copy.get(), 0, nullptr), mgNoErr);
    EXPECT_EQ(copy.view().Data(), reinterpret_cast<uint8_t*>(elements));
    EXPECT_EQ(copy.Pairs(), (std::vector<int32_t>{2, 8, 2, 4}));
    // Shrinking and resetting empty the view; the elements stay.
    EXPECT_EQ(t->ShrinkData(copy.get(), nullptr, 0), 0);
    EXPECT_EQ(copy.words, ViewDatum(2).words);
    EXPECT_EQ(t->ResetToDefaultData(src.get()), mgNoErr);
    EXPECT_EQ(src.words, ViewDatum(2).words);
    ViewDatum fresh(2, 0xAA);
    EXPECT_EQ(t->InflateDefData(fresh.get(), 0), mgNoErr);
    EXPECT_EQ(fresh.words, ViewDatum(2).words);
    EXPECT_EQ(t->DeflateData(fresh.get(), fresh.words.data() + fresh.words.size(), 1), 0);
    EXPECT_EQ(elements[3], 4);
}

TEST(TDSubArrayTest, NeitherKindReadsFlattenedData) {
    Bytes const in = Cat({U32(2), U32(1), U32(2)});
    struct Case {
        TDR type;
        char const* report;
    } const cases[] = {
        {TDRSubArray(1, TDRInt32()), "ReadData does not handle subArrays!"},
        {TDRArrayDataPtr(1, TDRInt32()), nullptr},
    };
    for (Case const& c : cases) {
        CapturedReports reports;
        MemInputBuf buf(in.data(), static_cast<uint32_t>(in.size()));
        TDDataReader reader(&buf, 0, kBigEndianizer);
        ViewDatum datum(1, 0xAA);
        int32_t err = 0;
        EXPECT_EQ(c.type.ReadData(&reader, datum.get(), 1, &err), 0);
        EXPECT_EQ(err, mgArgErr);
        EXPECT_EQ(buf.GetBytesRead(), 0u);
        EXPECT_EQ(datum.words, ViewDatum(1, 0xAA).words);
        if (c.report) {
            EXPECT_EQ(reports.last().text, c.report);
            EXPECT_EQ(reports.last().level, kDWarn);
        }
    }
    // The data pointer has no copy of its own.
    CapturedReports reports;
    void* a = nullptr;
    void* b = nullptr;
    EXPECT_EQ(TDRArrayDataPtr(1, TDRInt32()).GetTDImpPtr()->CopyData(&a, &b, 0, nullptr), mgArgErr);
    EXPECT_EQ(reports.last().text, "CopyData bad type=0x41");
}

TEST(TDSubArrayTest, CountsOfPairs) {
    struct Case {
        std::vector<int32_t> pairs;
        int32_t eltSize;
        int32_t count;
        bool packed;
    } const cases[] = {
        {{3, 8, 2, 4}, 4, 6, true},
        {{3, 12, 2, 4}, 4, 6, false},
        {{3, 8, 2, 4}, 8, 6, false},
        {{0, 8, -2, 4}, 4, 0, false},
        {{-3, 8}, 8, -1, true},
        {{0x8000, 0, 0x8000, 4}, 4, -1, false},
        {{5, -4}, 4, 5, false},
        {{}, 4, 1, true},
    };
    for (Case const& c : cases) {
        auto const n = static_cast<int32_t>(c.pairs.size() / 2);
        EXPECT_EQ(NSubArrayElts(n, c.pairs.data()), c.count) << ::testing::PrintToString(c.pairs);
        EXPECT_EQ(IsSubArrayContiguous(c.pairs.data(), n, c.eltSize), c.packed) << ::testing::PrintToString(c.pairs);
    }
}

}  // namespace ZB_FILE_LOCAL
