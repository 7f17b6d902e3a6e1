/*
 * Pins down how the TDR, TDRConst and TDW handles behave around one descriptor: what an empty
 * handle answers, which descriptors a handle agrees to hold, and when a private descriptor becomes
 * an interned one. A TDW edits a private descriptor, and turning it into a TDR checks that
 * descriptor in, so that equal types end up in equal handles. The tests use this as their main
 * tool: they edit through a TDW, convert, and compare the result with an interned type.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "support/CapturedReports.h"
#include "typedesc/support/TestKinds.h"

namespace ZB_FILE_LOCAL {

TDImp* Imp(TDR const& td) {
    return td.GetTDImpPtr().get();
}

TEST(TDRTest, EmptyHandleGivesNeutralValues) {
    TDR empty;
    uint8_t a[4] = {}, b[4] = {};
    EXPECT_EQ(empty.GetTypeCode(), 255);
    EXPECT_EQ(gNullTD.GetTypeCode(), 255);
    EXPECT_EQ(empty.DataSizeCore(0), 0);
    // Without a descriptor there is no alignment to apply, so offset 13 comes back as it went in.
    EXPECT_EQ(empty.AlignDatumCore(13, 0), 13);
    EXPECT_EQ(empty.DefinedType(0), 0);
    EXPECT_EQ(empty.InflateDefData(a, 0), 1);
    EXPECT_EQ(empty.DeflateData(a, b, 0), 0);
    EXPECT_EQ(empty.DeflateData(a, 0), 0);
    EXPECT_EQ(empty.DataShape0(), 0);
    EXPECT_EQ(empty.DataShape1(), 0);
    EXPECT_EQ(empty.ShrinkData(4, a, a + 4, 0), 0);
    EXPECT_EQ(empty.CopyData(a, b, nullptr, 0), 42);
    // A null first pointer gives 1 even on an empty handle, so the pointer is checked before the
    // missing descriptor gives 42.
    EXPECT_EQ(empty.CopyData(nullptr, b, nullptr, 0), 1);
    EXPECT_EQ(empty.ResetToDefaultData(a), 42);
    EXPECT_EQ(empty.ResetToDefaultData(nullptr), 1);
    EXPECT_FALSE(empty.HasName());
    EXPECT_FALSE(empty.HasTypedef());
    EXPECT_EQ(empty.GetName(), nullptr);
    EXPECT_FALSE(empty.HasEnum());
    EXPECT_FALSE(empty.HasUnits());
    EXPECT_FALSE(empty.IsEphemeral());
    EXPECT_EQ(empty.GetFlag8(), 0);
    EXPECT_EQ(empty.GetFlatTDSize(0), 0u);
    EXPECT_FALSE(empty.IsVoid());
    EXPECT_FALSE(empty.IsFunction());
    EXPECT_FALSE(empty.IsErrorCluster(0));
    EXPECT_EQ(empty.DoesWaveformHaveTimestamp(), 0);
    EXPECT_TRUE(empty.GetNameAttribute().IsNull());
    EXPECT_TRUE(empty.GetTypedefAttribute().IsNull());
}

TEST(TDRTest, HandlesForwardToTheDescriptor) {
    TDR i32(NewInt32("n"));
    EXPECT_EQ(i32.GetTypeCode(), 3);
    EXPECT_EQ(i32.DataSizeCore(0), 4);
    EXPECT_TRUE(i32.IsNumeric());
    EXPECT_FALSE(i32.IsClust());
    EXPECT_TRUE(i32.HasName());
    // Names are Pascal strings: comparing two bytes covers the length byte 1 and the letter, with
    // no terminator involved.
    EXPECT_EQ(std::memcmp(i32.GetName(), "\1n", 2), 0);
    TDR fn(NewFunction({}));
    EXPECT_TRUE(fn.IsFunction());
    uint8_t data[8] = {};
    EXPECT_EQ(i32.ShrinkData(3, data, data + 4, 0), 0);
    EXPECT_EQ(i32.ShrinkData(4, data + 4, data, 0), 0);
}

TEST(TDRTest, CmpTDOfEmptyAndSameHandles) {
    TDR empty, other;
    TDR i32(NewInt32());
    TDR block(NewBlock(4));
    EXPECT_EQ(empty.CmpTD(other, 0), 0);
    // 0x100 is the answer when exactly one side is empty, in either order, and also for two
    // different kinds below.
    EXPECT_EQ(empty.CmpTD(i32, 0), 0x100);
    EXPECT_EQ(i32.CmpTD(empty, 0), 0x100);
    EXPECT_EQ(i32.CmpTD(i32, 0), 0);
    EXPECT_EQ(i32.CmpTD(block, 0), 0x100);
}

TEST(TDRTest, KeepDecidesWhatTheHandleHolds) {
    TDImpPtr priv(new TestInt32Imp);
    // With keep at 0 a private descriptor is dropped; with 1 the handle holds that very object
    // without checking it in.
    EXPECT_TRUE(TDR(priv, 0).IsEmpty());
    EXPECT_EQ(TDR(priv, 1).GetTDImpPtr(), priv);
    // Checking in leaves priv private and yields another object, which is why TDW still accepts
    // priv further down.
    TDImpPtr interned = CheckInTD(priv.get());

    // TDRConst takes a descriptor only when it is checked in and keep is nonzero; either condition
    // alone leaves it empty.
    EXPECT_TRUE(TDRConst(priv, 1).IsEmpty());
    EXPECT_EQ(TDRConst(interned, 1).GetTDImpPtr(), interned);
    EXPECT_TRUE(TDRConst(interned, 0).IsEmpty());
    EXPECT_TRUE(TDRConst(TDImpPtr(), 1).IsEmpty());
    EXPECT_EQ(TDRConst(interned, 1, 7).GetTDImpPtr(), interned);

    // The reverse of TDRConst: an interned descriptor is shared, so a writable handle does not
    // take it.
    EXPECT_TRUE(TDW(interned, 1).IsEmpty());
    EXPECT_EQ(TDW(priv, 1).GetTDImpPtr(), priv);
    EXPECT_TRUE(TDW(TDImpPtr(), 1).IsEmpty());
    EXPECT_TRUE(TDWAny().IsEmpty());
}

TEST(TDRTest, CheckingInEqualWritableHandlesGivesEqualHandles) {
    TDW a = NewCluster({NewInt32("x")});
    TDW b = NewCluster({NewInt32("x")});
    // Both conversions, by initialization and by explicit construction, check the private cluster
    // in, and the second finds the object the first one interned.
    TDR ra = a;
    TDR rb(b);
    EXPECT_EQ(ra, rb);
    // Keeping the private descriptor skips the check-in, so this handle differs from ra although
    // the contents are equal.
    EXPECT_FALSE(ra == TDR(a.GetTDImpPtr(), 1));
    EXPECT_TRUE(TDR(TDW()).IsEmpty());
}

TEST(TDWTest, AWritableCopyIsPrivateAndAnotherObject) {
    TDR interned(NewInt32("w"));
    // Building a TDW from an interned handle clones the descriptor; editing the original would
    // change the type for each holder of it.
    TDW w(interned);
    ASSERT_FALSE(w.IsEmpty());
    EXPECT_NE(Imp(w), Imp(interned));
    EXPECT_FALSE(Imp(w)->IsCheckedIn());
    EXPECT_TRUE(TDW(TDR()).IsEmpty());
    // Copies of a writable handle share the descriptor.
    TDW copy = w;
    // The edit through copy shows in w, while the interned original keeps its name.
    copy.SetName("changed");
    EXPECT_EQ(std::memcmp(w.GetName(), "\7changed", 8), 0);
    EXPECT_EQ(std::memcmp(interned.GetName(), "\1w", 2), 0);
}

TEST(TDWTest, EmptyWritableHandleRefusesWith42) {
    TDW empty;
    EXPECT_EQ(empty.SetName("x"), 42);
    EXPECT_EQ(empty.SetNamePStr(reinterpret_cast<ConstPStr>("\1x")), 42);
    EXPECT_EQ(empty.SetName(TDRName("x")), 42);
    EXPECT_EQ(empty.RemoveName(), 42);
    EXPECT_EQ(empty.SetTypedef(TDRTypedef()), 42);
    EXPECT_EQ(empty.RemoveTypedef(), 42);
    EXPECT_EQ(empty.SetFlag8(1), 42);
    // These two give 0 on an empty handle, unlike the setters above with their 42.
    EXPECT_EQ(empty.EphemeralizeTD(), 0);
    EXPECT_EQ(empty.UnephemeralizeTD(), 0);
    EXPECT_TRUE(empty.GetNameAttribute().IsNull());
    EXPECT_TRUE(empty.GetTypedefAttribute().IsNull());
}

TEST(TDWTest, AttributesAndFlagChangeTheInternedType) {
    TDR plain(NewInt32());
    TDW w = NewInt32();
    ASSERT_EQ(w.SetFlag8(1), mgNoErr);
    EXPECT_EQ(w.GetFlag8(), 1);
    TDR flagged(w);
    // Flag 8 is part of a type's identity, so the flagged int32 is interned apart from the plain
    // one.
    EXPECT_FALSE(flagged == plain);
    EXPECT_EQ(flagged.GetFlag8(), 1);

    TDRName name("attr");
    TDW named = NewInt32();
    ASSERT_EQ(named.SetName(name), mgNoErr);
    // The private descriptor holds its own copy of the name; checking the descriptor in brings
    // back the interned name.
    EXPECT_NE(named.GetNameAttribute().GetImp(), name.GetImp());
    EXPECT_EQ(TDR(named).GetNameAttribute(), name);
    ASSERT_EQ(named.RemoveName(), mgNoErr);
    // Once the name is removed nothing tells the type from a plain int32, so check-in finds the
    // existing object.
    EXPECT_EQ(TDR(named), plain);

    TDW typed = NewInt32();
    TDRTypedef typedefAttr;
    ASSERT_EQ(typed.SetTypedef(typedefAttr), mgNoErr);
    // A default-constructed typedef attribute is not a null one: setting it gives the type a
    // typedef.
    EXPECT_TRUE(typed.HasTypedef());
    EXPECT_EQ(TDR(typed).GetTypedefAttribute(), typedefAttr);
    ASSERT_EQ(typed.RemoveTypedef(), mgNoErr);
    EXPECT_EQ(TDR(typed), plain);
}

TEST(TDWTest, WritableAttributeHandlesAreCopies) {
    TDW w = NewInt32("orig");
    TDWName name = w.GetNameAttribute();
    ASSERT_FALSE(name.IsNull());
    name.SetName("edited");
    // The attribute was handed out as a copy, so the edit reaches the descriptor only when it is
    // set back.
    EXPECT_EQ(std::memcmp(w.GetName(), "\4orig", 5), 0);
    w.SetName(TDRName(name));
    EXPECT_EQ(std::memcmp(w.GetName(), "\6edited", 7), 0);
}

TEST(TDRTest, DebugStreamForm) {
    CapturedReports reports;
    DebugStream("test", 1, "", kDPrintf) << TDR(NewInt32("abc"));
    DebugStream("test", 2, "", kDPrintf) << TDR();
    ASSERT_EQ(reports.count(), 2u);
    EXPECT_EQ(reports.all()[0].text, "[TD \"abc\"]");
    EXPECT_EQ(reports.all()[1].text, "[TD \"\"]");
}

}  // namespace ZB_FILE_LOCAL
