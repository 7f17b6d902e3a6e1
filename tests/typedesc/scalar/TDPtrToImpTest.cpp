// The pointer to a type: its element through the single-container handles,
// interning and comparison, its flat and saved forms with and without an
// element, and the flat forms the factory refuses.
#include <gtest/gtest.h>

#include "support/CapturedReports.h"
#include "typedesc/core/flat/TDNesting.h"
#include "typedesc/core/saved/TDSavedTypeList.h"
#include "typedesc/scalar/TDOther.h"
#include "typedesc/support/FlatTestSupport.h"
#include "typedesc/support/NumericTestSupport.h"

namespace ZB_FILE_LOCAL {

using namespace flat;

Bytes PtrTo(Bytes const& elt = {}) {
    return Desc(0x83, elt);
}

TEST(TDPtrToImpTest, ElementThroughTheHandles) {
    TDRPtrTo const none;
    ASSERT_FALSE(none.IsEmpty());
    EXPECT_TRUE(none.IsPtrTo());
    EXPECT_EQ(none.GetEltTD(), gNullTD);
    EXPECT_EQ(TDRPtrTo(TDR(), U("p")).GetEltTD(), gNullTD);
    EXPECT_EQ(TDRPtrTo(TDR(), nullptr), none);

    TDRPtrTo const toInt(TDRInt32(), U("p"));
    EXPECT_EQ(toInt.GetEltTD(), TDR(TDRInt32()));
    EXPECT_EQ(Text(toInt.GetName()), "p");
    // A private element is cloned in and checked in with the descriptor.
    TDWInt32 mine(U("e"));
    TDWPtrTo w(mine, nullptr);
    ASSERT_FALSE(w.IsEmpty());
    mine.SetName("f");
    EXPECT_EQ(Text(w.GetEltTDW().GetName()), "e");
    EXPECT_EQ(w.SetEltTD(TDRInt16()), mgNoErr);
    TDRPtrTo const back = w.CheckIn();
    EXPECT_EQ(back.GetEltTD(), TDR(TDRInt16()));
    EXPECT_EQ(back, TDRPtrTo(TDRInt16(), nullptr));
    EXPECT_FALSE(w.GetEltTDW().IsEmpty());
    EXPECT_EQ(w.ClearEltTD(), mgNoErr);
    EXPECT_EQ(w.CheckIn(), none);
}

TEST(TDPtrToImpTest, InterningAndComparison) {
    TDRPtrTo const toInt(TDRInt32(), nullptr);
    TDRPtrTo const toString(FromFlat(String()), nullptr);
    TDImp const* const a = toInt.GetTDImpPtr().get();
    TDImp const* const b = toString.GetTDImpPtr().get();
    EXPECT_FALSE(a->IsSameAs(*b));
    EXPECT_NE(toInt, toString);
    EXPECT_EQ(a->CmpTD(b, 0), 0);
    EXPECT_EQ(a->CmpTD(TDRPtr().GetTDImpPtr().get(), 0), 0x100);
    EXPECT_NE(a->CompareForSorting(b), 0);
    EXPECT_EQ(a->GetHashValue(), TDRPtrTo().GetTDImpPtr()->GetHashValue() + TDRInt32().GetTDImpPtr()->GetHashValue());
    EXPECT_EQ(TDRPtrTo(TDRInt32(), nullptr), toInt);
}

TEST(TDPtrToImpTest, NarrowingAndWrappedFlatForms) {
    Bytes wrappedTo = Typedef(PtrTo(I32()), 1, "t");
    Bytes wrappedPtr = Typedef(Desc(0x80), 1, "t");
    TDRPtrTo const fromWrapped(TDIter(wrappedTo.data(), static_cast<uint32_t>(wrappedTo.size())), 0);
    ASSERT_FALSE(fromWrapped.IsEmpty());
    EXPECT_TRUE(fromWrapped.HasTypedef());
    EXPECT_EQ(fromWrapped.GetEltTD(), TDR(TDRInt32()));
    EXPECT_TRUE(TDRPtr(TDIter(wrappedPtr.data(), static_cast<uint32_t>(wrappedPtr.size())), 0).IsEmpty());
    TDWPtrTo const privateOne(TDIter(wrappedTo.data(), static_cast<uint32_t>(wrappedTo.size())), 0, 0);
    ASSERT_FALSE(privateOne.IsEmpty());
    EXPECT_FALSE(privateOne.GetTDImpPtr()->IsCheckedIn());
    // Casts: a pointer-to is no pointer, a pointer no pointer-to.
    EXPECT_TRUE(TDRPtr(TDRPtrTo().GetTDImpPtr(), 1).IsEmpty());
    EXPECT_TRUE(TDRPtrTo(TDRPtr().GetTDImpPtr(), 1).IsEmpty());
    EXPECT_FALSE(TDRSingleContainer(TDRPtrTo().GetTDImpPtr(), 1).IsEmpty());
    EXPECT_TRUE(TDRPtrTo(privateOne.GetTDImpPtr(), 1).IsEmpty());
    EXPECT_TRUE(TDWPtrTo(TDRPtrTo().GetTDImpPtr(), 1).IsEmpty());
}

TEST(TDPtrToImpTest, FlatForms) {
    // Without an element: the header and the name, read back without one.
    EXPECT_EQ(FlatOf(TDRPtrTo()), PtrTo());
    EXPECT_EQ(FlatOf(TDRPtrTo(U("p"))), Named(PtrTo(), "p"));
    for (Bytes const& flat : {PtrTo(), Named(PtrTo(), "p"), Named(PtrTo(), "\xFF"), PtrTo(I32()),
                              Named(PtrTo(Named(Cluster({I32(), Bool()}), "c")), "p"),
                              Named(Typedef(PtrTo(PtrTo(I32())), 2, "pp.ctl"), "pp")}) {
        TDR const td = FromFlat(flat);
        ASSERT_TRUE(td.IsPtrTo()) << flat.size();
        EXPECT_EQ(FlatOf(td), flat);
        EXPECT_EQ(td.GetFlatTDSize(0), flat.size());
    }
    EXPECT_EQ(TDRPtrTo(FromFlat(Named(PtrTo(), "p")).GetTDImpPtr(), 1).GetEltTD(), gNullTD);
    // Bytes after the header that hold no whole descriptor are no element.
    EXPECT_EQ(TDRPtrTo(FromFlat(Desc(0x83, {0x00, 0x03})).GetTDImpPtr(), 1).GetEltTD(), gNullTD);
}

TEST(TDPtrToImpTest, FlatFormsTheFactoryRefuses) {
    Bytes past = PtrTo(I32());
    PutU16(past, 4, 6);  // the element's size word, past the descriptor's end
    Bytes deep = I32();
    for (uint32_t i = 0; i < kMaxNestingDepth; ++i)
        deep = PtrTo(deep);
    EXPECT_FALSE(FromFlat(deep).IsEmpty());
    CapturedReports reports;
    for (Bytes flat : {PtrTo(Desc(0xEE)), PtrTo(Cluster({Desc(0xEE)})), PtrTo(deep)}) {
        EXPECT_TRUE(FromFlat(flat).IsEmpty()) << flat.size();
        // The handles read through the factory, the limit included.
        EXPECT_TRUE(TDRPtrTo(TDIter(flat.data(), static_cast<uint32_t>(flat.size())), 0).IsEmpty()) << flat.size();
    }
    EXPECT_FALSE(TDWPtrTo(TDIter(deep.data(), static_cast<uint32_t>(deep.size())), 0).IsEmpty());
    // An element running past the end is no element.
    EXPECT_EQ(TDRPtrTo(FromFlat(past).GetTDImpPtr(), 1).GetEltTD(), gNullTD);
}

TEST(TDPtrToImpTest, SavedForms) {
    TDR const withElt = TDRPtrTo(FromFlat(Named(Cluster({I32(), Bool()}), "c")), U("p"));
    Bytes const saved = SavedOf({withElt});
    ASSERT_FALSE(saved.empty());
    std::vector<TDR> back;
    ASSERT_EQ(TypesOf(saved, &back), mgNoErr);
    ASSERT_EQ(back.size(), 1u);
    EXPECT_EQ(back[0], withElt);
    // Without an element there is no saved form.
    MgErr err = mgNoErr;
    SavedOf({TDRPtrTo()}, {}, 0, &err);
    EXPECT_EQ(err, bogusError);
}

}  // namespace ZB_FILE_LOCAL
