// Event records: ordering, compatibility, hashing, the flat and saved forms,
// interning through the handles and the reports of a handle without record.
#include <gtest/gtest.h>

#include <string>

#include "manager/memory/OutputBuf.h"
#include "support/CapturedReports.h"
#include "typedesc/core/descriptor/TDDataWriter.h"
#include "typedesc/refnum/TDEventRegRIDoInfo.h"
#include "typedesc/support/AttributeTestSupport.h"
#include "typedesc/support/FlatTestSupport.h"

namespace ZB_FILE_LOCAL {

using namespace flat;

// A private record holding the type as it is (a writable handle's type stays
// private).
TDEventRegRIDoInfoImpPtr Record(int16_t kind, uint32_t code, TDImpPtr const& type = TDImpPtr()) {
    return TDEventRegRIDoInfoImpPtr(new TDEventRegRIDoInfoImp(kind, code, type));
}
TDEventRegRIDoInfoImpPtr Record(int16_t kind, uint32_t code, TDR const& type) {
    return Record(kind, code, type.GetTDImpPtr());
}

TEST(TDEventRegRIDoInfoTest, RecordsSortByKindThenUnsignedCodeThenType) {
    TDR const i32 = FromFlat(I32());
    struct Case {
        char const* what;
        TDEventRegRIDoInfoImpPtr a;
        TDEventRegRIDoInfoImpPtr b;
        int32_t order;
    } const cases[] = {
        {"kinds -1 and 1", Record(-1, 7, i32), Record(1, 7, i32), -2},
        {"codes 0xFFFFFFFF and 1", Record(3, 0xFFFFFFFF, i32), Record(3, 1, i32), 1},
        {"codes 1 and 0xFFFFFFFF", Record(3, 1, i32), Record(3, 0xFFFFFFFF, i32), -1},
        {"the same values", Record(3, 1, i32), Record(3, 1, i32), 0},
        {"no type first", Record(3, 1), Record(3, 1, i32), -1},
        {"neither has a type", Record(3, 1), Record(3, 1), 0},
    };
    for (Case const& c : cases)
        EXPECT_EQ(c.a->CompareForSorting(c.b.get()), c.order) << c.what;
    EXPECT_LT(Record(0, 0, i32)->CompareForSorting(Record(0, 0, FromFlat(String())).get()) *
                  Record(0, 0, FromFlat(String()))->CompareForSorting(Record(0, 0, i32).get()),
              0)
        << "the types decide last, both ways";
}

TEST(TDEventRegRIDoInfoTest, TheCompatibilityComparisonIgnoresTheKind) {
    TDR const i32 = FromFlat(I32());
    TDEventRegRIDoInfoImpPtr const a = Record(1, 9, i32);
    TDEventRegRIDoInfoImpPtr const b = Record(2, 9, i32);
    EXPECT_EQ(EventInfoCmp(a.get(), b.get(), 0), 0);
    EXPECT_FALSE(a->IsSameAs(*b));
    EXPECT_NE(a->CheckIn().get(), b->CheckIn().get());
    EXPECT_EQ(a->CheckIn().get(), Record(1, 9, i32)->CheckIn().get());
    EXPECT_EQ(EventInfoCmp(a.get(), Record(1, 9).get(), 0), 0x40) << "one type missing";
    EXPECT_EQ(EventInfoCmp(Record(1, 9).get(), Record(1, 9).get(), 0), 0x40);
    EXPECT_EQ(EventInfoCmp(a.get(), Record(1, 8, i32).get(), 0), 0x40) << "another code";
    EXPECT_NE(EventInfoCmp(a.get(), Record(1, 9, FromFlat(String())).get(), 0), 0) << "another type";
    // Typeless records of one kind and code are the same.
    EXPECT_TRUE(Record(1, 9)->IsSameAs(*Record(1, 9)));
    EXPECT_FALSE(Record(1, 9)->IsSameAs(*a));
}

TEST(TDEventRegRIDoInfoTest, TheHashCoversKindCodeAndTypeAndFollowsTheSetters) {
    EXPECT_EQ(Record(1, 2)->GetHashValue(), 0x102u);
    EXPECT_EQ(Record(-1, 0)->GetHashValue(), 0xFFFFFFFFu);
    TDR const i32 = FromFlat(I32());
    EXPECT_EQ(Record(1, 2, i32)->GetHashValue(), 0x102u + i32.GetTDImpPtr()->GetHashValue());
    TDEventRegRIDoInfoImpPtr const r = Record(1, 2);
    ASSERT_EQ(r->GetHashValue(), 0x102u);
    r->SetCode(5);
    EXPECT_EQ(r->GetHashValue(), 0x105u);
    r->SetKind(2);
    EXPECT_EQ(r->GetHashValue(), 0x205u);
    r->SetTD(i32.GetTDImpPtr());
    EXPECT_EQ(r->GetHashValue(), 0x205u + i32.GetTDImpPtr()->GetHashValue());
}

TEST(TDEventRegRIDoInfoTest, FlatAndSavedFormsOfARecord) {
    // Without type: the header alone, and the two saved words with 42.
    TDEventRegRIDoInfoImpPtr const bare = Record(0x0102, 0x03040506);
    EXPECT_EQ(bare->GetFlatTDSize(0), 8u);
    Bytes flat(8, 0xEE);
    EXPECT_EQ(bare->MakeFlatTD(TDIter(flat.data(), 8), 0).Ptr(), flat.data() + 8);
    EXPECT_EQ(flat, Bytes({0x00, 0x08, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06}));
    HandleOutputBuf buf(0);
    TDDataWriter writer(&buf, kFlatTDCurrentVersion, kBigEndianizer);
    EXPECT_EQ(bare->FlattenRIDoPartsForSaving(&writer), bogusError);
    EXPECT_EQ(HandleBytes(buf), Bytes({0x01, 0x02, 0x03, 0x04, 0x05, 0x06}));
    // With a type: the type's flat descriptor after the header, read back.
    TDR const i32 = FromFlat(I32());
    TDEventRegRIDoInfoImpPtr const typed = Record(-2, 7, i32);
    Bytes const expected = Cat({{0x00, 0x08, 0xFF, 0xFE, 0x00, 0x00, 0x00, 0x07}, I32()});
    Bytes out(expected.size());
    typed->MakeFlatTD(TDIter(out.data(), static_cast<uint32_t>(out.size())), 0);
    EXPECT_EQ(out, expected);
    TDEventRegRIDoInfoImp const back(out.data(), out.data() + out.size(), nullptr, kFlatTDCurrentVersion);
    EXPECT_TRUE(back.IsSameAs(*typed));
    TDEventRegRIDoInfoImp const cut(out.data(), out.data() + out.size() - 1, nullptr, kFlatTDCurrentVersion);
    EXPECT_EQ(cut.Type(), nullptr) << "a type that does not lie whole within the record";
}

TEST(TDEventRegRIDoInfoTest, TheSavedSizeCountsTheIndexWidth) {
    TDR const i32 = FromFlat(I32());
    struct Case {
        int32_t before;
        int32_t size;
    } const cases[] = {{5, 8}, {40000, 10}};
    for (Case const& c : cases) {
        HandleOutputBuf buf(0);
        TDDataWriter writer(&buf, kFlatTDCurrentVersion, kBigEndianizer);
        for (int32_t i = 0; i < c.before; ++i)
            ASSERT_EQ(writer.RegisterTD(FromFlat(Named(String(), "n" + std::to_string(i))).GetTDImpPtr()), mgNoErr);
        int32_t index = -1;
        ASSERT_EQ(writer.RegisterTD(i32.GetTDImpPtr(), &index), mgNoErr);
        ASSERT_EQ(index, c.before);
        int32_t size = 0;
        EXPECT_EQ(Record(1, 2, i32)->GetFlatSizeForSaving(&size, &writer), mgNoErr);
        EXPECT_EQ(size, c.size) << c.before;
    }
    // A type the writer lacks is registered by sizing, its record counted.
    HandleOutputBuf buf(0);
    TDDataWriter writer(&buf, kFlatTDCurrentVersion, kBigEndianizer);
    int32_t size = 0;
    EXPECT_EQ(Record(1, 2, i32)->GetFlatSizeForSaving(&size, &writer), mgNoErr);
    EXPECT_EQ(writer.FindTDIndex(i32.GetTDImpPtr().get()), 0);
    EXPECT_GT(size, 8);
}

TEST(TDEventRegRIDoInfoTest, ReadOnlyHandlesShareRecordsAndWritableOnesDoNot) {
    TDR const i32 = FromFlat(I32());
    TDREventRegRIDoInfoConst const r1(4, 5, i32);
    TDREventRegRIDoInfoConst const r2(4, 5, i32);
    EXPECT_EQ(r1.GetImpPtr().get(), r2.GetImpPtr().get());
    EXPECT_EQ(r1.GetType(), i32);
    TDWEventRegRIDoInfo const w1(4, 5, i32);
    TDWEventRegRIDoInfo const w2(4, 5, i32);
    EXPECT_NE(w1.GetImpPtr().get(), w2.GetImpPtr().get());
    EXPECT_NE(w1.GetImpPtr().get(), r1.GetImpPtr().get());
    EXPECT_TRUE(w1.GetType().IsEmpty()) << "the writable handle gives no interned type";
    TDW const priv = Private(I32());
    TDREventRegRIDoInfoConst const withPrivate(Record(1, 1, priv.GetTDImpPtr()));
    EXPECT_TRUE(withPrivate.GetType().IsEmpty()) << "the read-only handle gives no private type";
    EXPECT_EQ(TDWEventRegRIDoInfo(Record(1, 1, priv.GetTDImpPtr())).GetType().GetTDImpPtr(), priv.GetTDImpPtr());
    // The setters of the writable handle change its record in place.
    EXPECT_EQ(w1.SetCode(6), mgNoErr);
    EXPECT_EQ(w1.SetKind(-3), mgNoErr);
    EXPECT_EQ(w1.SetType(TDR()), mgNoErr);
    EXPECT_EQ(w1.GetCode(), 6u);
    EXPECT_EQ(w1.GetKind(), -3);
    EXPECT_EQ(w1.GetImpPtr()->Type(), nullptr);
}

TEST(TDEventRegRIDoInfoTest, AHandleWithoutRecordReports) {
    CapturedReports reports;
    TDWEventRegRIDoInfo const w;
    EXPECT_EQ(w.GetKind(), 0);
    EXPECT_EQ(w.GetCode(), 0u);
    EXPECT_EQ(w.SetCode(1), bogusError);
    EXPECT_EQ(w.SetKind(1), bogusError);
    EXPECT_EQ(w.SetType(FromFlat(I32())), bogusError);
    EXPECT_TRUE(w.GetType().IsEmpty());
    EXPECT_TRUE(TDREventRegRIDoInfoConst().GetType().IsEmpty());
    EXPECT_EQ(reports.count(), 7u);
    EXPECT_TRUE(reports.contains("This type descriptor has no internals!"));
}

}  // namespace ZB_FILE_LOCAL
