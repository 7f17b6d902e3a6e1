// .NET and automation refnums: how two such types compare under the
// options, their handles, names and flat and saved forms.
#include <gtest/gtest.h>

#include <string>

#include "typedesc/refnum/TDForeignObjectRefnums.h"
#include "typedesc/support/ForeignObjectTestSupport.h"

namespace ZB_FILE_LOCAL {

using namespace flat;

constexpr char kCoreAssembly[] = "mscorlib, Version=4.0.0.0, Culture=neutral, PublicKeyToken=b77a5c561934e089";

_TDGUID Guid(int32_t d1) {
    _TDGUID g;
    g.data1 = d1;
    return g;
}

TDRefnumImp const* Refnum(TDR const& td) {
    return AsRefnumImp(td.GetTDImpPtr().get());
}

using TDForeignObjectRefnumsTest = ForeignObjectTest;

TEST_F(TDForeignObjectRefnumsTest, DotNetComparisons) {
    TDRDotNetRefnum const object(kCoreAssembly, "System.Object");
    TDRDotNetRefnum const string(kCoreAssembly, "System.String");
    TDImpPtr const missing(new TDDotNetRefnumImp(TDOMIdImpPtr(), gNullNameImpPtr, gNullTypedefImpPtr));
    TDRAutoRefnum const automation;
    struct Case {
        char const* what;
        TDRefnumImp const* other;
        int32_t options;
        int32_t expected;
    } const cases[] = {
        {"another class under 0x8", Refnum(string), 0x8, 0},
        {"another class under 0x100", Refnum(string), 0x100, 0},
        {"another class", Refnum(string), 0, 0x40},
        {"another class, relaxed", Refnum(string), 0x2000, 0x10},
        {"another class under 0x40000", Refnum(string), 0x40000, 0x40},
        {"the same class", Refnum(TDRDotNetRefnum(kCoreAssembly, "System.Object")), 0, 0},
        {"no identity under 0x108", static_cast<TDRefnumImp const*>(AsRefnumImp(missing.get())), 0x108, 0x100},
        {"an automation refnum under 0x8", Refnum(automation), 0x8, 0x4000},
    };
    for (Case const& c : cases)
        EXPECT_EQ(Refnum(object)->RefnumCmpTD(c.other, c.options), c.expected) << c.what;
    EXPECT_EQ(AsRefnumImp(missing.get())->RefnumCmpTD(Refnum(object), 0x108), 0x100);
    EXPECT_EQ(object.CmpTD(string, 0x8), 0);
    EXPECT_NE(object.CmpTD(string, 0), 0);
}

TEST_F(TDForeignObjectRefnumsTest, AutomationComparesItsIdentitiesWhateverTheOptions) {
    TDRAutoRefnum const a(1, Guid(1), Guid(2), Guid(3), -1, -1, nullptr);
    TDRAutoRefnum const b(1, Guid(4), Guid(2), Guid(3), -1, -1, nullptr);
    TDRAutoRefnum const plain;
    TDImpPtr const missing(new TDAutoRefnumImp(TDOMIdImpPtr(), gNullNameImpPtr, gNullTypedefImpPtr));
    for (int32_t options : {0, 0x8, 0x100, 0x2000, 0x40000}) {
        EXPECT_EQ(Refnum(a)->RefnumCmpTD(Refnum(b), options), 0) << options;
        EXPECT_EQ(Refnum(a)->RefnumCmpTD(AsRefnumImp(missing.get()), options), 0x100) << options;
    }
    GetTDServices().autoRIDoKindCmp = nullptr;
    for (int32_t options : {0, 0x8, 0x2000}) {
        EXPECT_EQ(Refnum(a)->RefnumCmpTD(Refnum(b), options), 0x40) << options;
        EXPECT_EQ(Refnum(a)->RefnumCmpTD(Refnum(plain), options), 0x2) << options;
    }
    EXPECT_EQ(Refnum(a)->RefnumCmpTD(Refnum(a), 0), 0);
}

TEST_F(TDForeignObjectRefnumsTest, HandlesAndTheirQueries) {
    TDRDotNetRefnum const first(kCoreAssembly, "System.Object");
    TDRDotNetRefnum const second(reinterpret_cast<unsigned char const*>(kCoreAssembly),
                                 reinterpret_cast<unsigned char const*>("System.Object"));
    ASSERT_FALSE(first.IsEmpty());
    EXPECT_EQ(first.GetTDImpPtr(), second.GetTDImpPtr());
    EXPECT_TRUE(first.IsDotNetRef());
    EXPECT_EQ(first.GetRIDoKind(), 24);
    EXPECT_EQ(first.GetRIDoInfo(), 1);
    EXPECT_TRUE(first.GetRIDo().HasTypeInfo());
    EXPECT_EQ(TDRDotNetRefnum().GetRIDoInfo(), 0);
    EXPECT_TRUE(TDRDotNetRefnum().GetRIDo().HasRIDo());
    // An assembly name that does not parse leaves no type information.
    EXPECT_EQ(TDRDotNetRefnum("a,b", "T").GetRIDoInfo(), 0);
    EXPECT_EQ(TDRDotNetRefnum(static_cast<char const*>(nullptr), "T").GetRIDoInfo(), 0);

    struct Case {
        char const* what;
        TDRAutoRefnum td;
        int32_t info;
        bool named;
    } const cases[] = {
        {"default", TDRAutoRefnum(), 0, false},
        {"with GUIDs", TDRAutoRefnum(1, Guid(1), Guid(0), Guid(3), -1, -1, nullptr), 1, false},
        {"null handle", TDRAutoRefnum(TDImpPtr(), 1), 0, false},
        {"an empty name", TDRAutoRefnum(1, Guid(1), Guid(0), Guid(3), -1, -1, reinterpret_cast<unsigned char const*>("")),
         1, true},
    };
    for (Case const& c : cases) {
        EXPECT_EQ(c.td.GetRIDoInfo(), c.info) << c.what;
        EXPECT_EQ(!c.td.IsEmpty() && c.td.GetTDImpPtr()->HasName(), c.named) << c.what;
    }
    ASSERT_NE(cases[3].td.GetTDImpPtr()->GetName(), nullptr);
    EXPECT_EQ(cases[3].td.GetTDImpPtr()->GetName()[0], 0);
    EXPECT_FALSE(cases[2].td.GetRIDo().HasRIDo());
    EXPECT_EQ(cases[1].td.GetRIDo().GetHasGUIDs(), 1);

    TDWAutoRefnum const copy = cases[1].td.CloneTDW();
    ASSERT_FALSE(copy.IsEmpty());
    EXPECT_FALSE(copy.GetTDImpPtr()->IsCheckedIn());
    EXPECT_EQ(copy.GetRIDoInfo(), 1);
    EXPECT_TRUE(TDWAutoRefnum(TDRAutoRefnum(TDImpPtr(), 1)).IsEmpty());
    EXPECT_TRUE(TDRDotNetRefnum(cases[1].td.GetTDImpPtr(), 1).IsEmpty());
}

TEST_F(TDForeignObjectRefnumsTest, FlatAndSavedForms) {
    TDRDotNetRefnum const object(kCoreAssembly, "System.Object");
    TDRAutoRefnum const automation(1, Guid(1), Guid(2), Guid(3), 5, 6, nullptr);
    for (TDR const& td : {TDR(object), TDR(automation), TDR(TDRDotNetRefnum()), TDR(TDRAutoRefnum())}) {
        Bytes flat = FlatOf(td);
        ASSERT_FALSE(flat.empty());
        EXPECT_EQ(FromFlat(flat), td);
        std::vector<TDR> back;
        ASSERT_EQ(TypesOf(SavedOf({td}), &back), mgNoErr);
        EXPECT_EQ(back.at(0), td);
    }
    // The flat constructors of one kind refuse the other's descriptor.
    Bytes autoFlat = FlatOf(automation);
    Bytes dotNetFlat = FlatOf(object);
    EXPECT_TRUE(TDRDotNetRefnum(TDIter(autoFlat.data(), static_cast<uint32_t>(autoFlat.size())), 0).IsEmpty());
    EXPECT_TRUE(TDRAutoRefnum(TDIter(dotNetFlat.data(), static_cast<uint32_t>(dotNetFlat.size())), 0).IsEmpty());
    TDWDotNetRefnum const read(TDIter(dotNetFlat.data(), static_cast<uint32_t>(dotNetFlat.size())), 0);
    ASSERT_FALSE(read.IsEmpty());
    EXPECT_EQ(read.GetRIDoInfo(), 1);
    EXPECT_FALSE(read.GetTDImpPtr()->IsCheckedIn());
    // Only refnums whose identity names a class show properties and methods.
    EXPECT_TRUE(TDR(object).ContainsTypeThatShowsPropAndMethMenu());
    EXPECT_TRUE(TDR(automation).ContainsTypeThatShowsPropAndMethMenu());
    EXPECT_FALSE(TDR(TDRDotNetRefnum()).ContainsTypeThatShowsPropAndMethMenu());
    EXPECT_FALSE(TDR(TDRAutoRefnum()).ContainsTypeThatShowsPropAndMethMenu());
    // The blank instances carry an identity of their kind.
    EXPECT_EQ(object.GetTDImpPtr()->NewInstance()->GetRIDoKind(), 24);
    EXPECT_EQ(automation.GetTDImpPtr()->NewInstance()->GetRIDoKind(), 7);
}

}  // namespace ZB_FILE_LOCAL
