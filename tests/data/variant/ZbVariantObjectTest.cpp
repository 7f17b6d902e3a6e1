// The variant object: storing and reading contents, the sorted attribute
// list, comparison, consistency, and the tracker of live variants.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "data/core/DataBuiltInTDs.h"
#include "data/core/DefaultData.h"
#include "data/support/DataServicesScope.h"
#include "data/support/DataTestSupport.h"
#include "data/variant/ZbVariant.h"
#include "manager/diag/DumpLeakInfo.h"
#include "manager/memory/AllocTracker.h"
#include "manager/report/NativeBytes.h"
#include "manager/text/SubStringRec.h"
#include "platform/HostRootSandbox.h"
#include "support/CapturedReports.h"
#include "support/LStrTestSupport.h"

// Gives tests direct references to a variant's m_data and m_type, so that a state can be built by
// hand which pairs data with no type. A test that overwrites a field through it has to put the old
// value back before the variant is destroyed.
class ZbVariantTestAccess {
public:
    static void*& Data(ZbVariant& v) { return v.m_data; }
    static TDR& Type(ZbVariant& v) { return v.m_type; }
};

namespace ZB_FILE_LOCAL {

using namespace flat;

ZBSubString Name(char const* s) {
    return ZBSubString(s);
}

// Reads the names in index order without sorting them, so a comparison with the result also checks
// the order in which the list is stored.
std::vector<std::string> NamesOf(ZbVariant const& v) {
    std::vector<std::string> names;
    for (int32_t i = 0; i < v.AttributeCount(); ++i)
        names.push_back(LStrText(v.AttributeAt(i)->name));
    return names;
}

// Takes a copy of the whole block of the list, not just of its count or names. Two equal snapshots
// therefore mean that no record moved and that the block has the same size. A variant without a
// list gives an empty vector.
std::vector<uint8_t> ListBytes(ZbVariant const& v) {
    UHandle const h = v.GetAttributeList();
    return h ? std::vector<uint8_t>(*h, *h + DSGetHandleSize(h)) : std::vector<uint8_t>();
}

class ZbVariantObjectTest : public ::testing::Test {
protected:
    // A failed ASSERT in SetUp keeps the test body from running, so no test works on variants that
    // were not initialised.
    void SetUp() override { ASSERT_EQ(InitZbVariants(), mgNoErr); }

    // Declared before the descriptors on purpose: members are built in this order and destroyed in
    // reverse, so the scope is open when DataBuiltInTD is called and still open when the TDR
    // members go away.
    DataServicesScope m_services;
    TDR const i32 = DataBuiltInTD(kBuiltInInt32);
    TDR const f64 = DataBuiltInTD(kBuiltInFloat64);
    TDR const text = DataBuiltInTD(kBuiltInString);
    TDR const variantTD = DataBuiltInTD(kBuiltInVariant);
};

// Attribute records are handled both as C++ structs and as data of a type descriptor. The two
// layouts must agree in record size and in the offset of the first record, so a change to
// ZbVariantAttrRec needs the matching change in the descriptor.
TEST_F(ZbVariantObjectTest, TheAttributeListIsTheDatumOfItsDescriptor) {
    TDRArrayBase const list(ZbVariantAttrListTD().GetTDImpPtr(), 1);
    ASSERT_FALSE(list.IsEmpty());
    EXPECT_EQ(list.GetNumDims(), 1);
    TDR const rec(TDImpPtr(list.GetTDImpPtr()->GetEltTDImp()), 1);
    EXPECT_EQ(rec.DataSizeCore(0), static_cast<int32_t>(sizeof(ZbVariantAttrRec)));
    // Offset 4 rounded up to the alignment of the record is where the first record starts. With
    // records aligned to 8 that is 8, and the header function must return the same number.
    EXPECT_EQ(rec.AlignDatumCore(4, 0), ZbVariantAttrListHeader());
}

// Runs small independent cases from a table. Each case creates its variants inside its own lambda,
// so they are gone when the handle count is read after it.
TEST_F(ZbVariantObjectTest, Edges) {
    struct Case {
        char const* what;
        // Must return void, because a failed ASSERT returns from the function it stands in. Here
        // it ends just the one case, and the loop goes on with the next.
        std::function<void()> run;
    };
    Case const cases[] = {
        {"a new variant is empty",
         [&] {
             ZbVariant v;
             // A new variant has the void type, which is not the same as having no type:
             // FreeContents leaves an empty TDR instead.
             EXPECT_TRUE(v.GetType().IsVoid());
             EXPECT_EQ(v.GetData(), nullptr);
             EXPECT_EQ(v.GetAttributeList(), nullptr);
             EXPECT_EQ(v.RefCount(), 1);
             EXPECT_EQ(v.KeepAttributesFlag(), 1);
             EXPECT_TRUE(ZbVariantIsEmpty(&v));
             EXPECT_TRUE(ZbVariantIsEmpty(nullptr));
         }},
        {"the block is reused for a second Int32",
         [&] {
             ZbVariant v;
             // A null data pointer together with a type stores the default value of that type,
             // which is 0 for an Int32.
             ASSERT_EQ(v.SetContents(nullptr, i32, 0, 0, 0), mgNoErr);
             void const* const block = v.GetData();
             EXPECT_EQ(zb::LoadNative<int32_t>(block), 0);
             int32_t seven = 7;
             ASSERT_EQ(v.SetContents(&seven, i32, 0, 0, 0), mgNoErr);
             // Storing the same type again writes into the existing block, so a pointer taken from
             // GetData before the call now shows the 7.
             EXPECT_EQ(v.GetData(), block);
             EXPECT_EQ(zb::LoadNative<int32_t>(block), 7);
         }},
        {"a sub-string is held as a String, named when the view is",
         [&] {
             char bytes[] = "hello";
             SubStringRec rec{reinterpret_cast<unsigned char*>(bytes), 5, 1};
             for (bool named : {false, true}) {
                 // The view is built with and without a name. The stored type changes to String in
                 // both cases, but the label has to be carried over to it.
                 TDR const view = named ? TD(Named(Desc(0x3F, U32(0)), "label")) : TD(Desc(0x3F, U32(0)));
                 ZbVariant v;
                 ASSERT_EQ(v.SetContents(&rec, view, 0, 0, 0), mgNoErr) << named;
                 EXPECT_TRUE(v.GetType().IsString()) << named;
                 ConstPStr const name = v.GetType().GetName();
                 // The name is a Pascal string: the first byte is the length and the characters
                 // follow. A type without a name returns null, which is compared as an empty
                 // string.
                 EXPECT_EQ(name ? std::string(reinterpret_cast<char const*>(name + 1), name[0]) : "",
                           named ? "label" : "");
                 EXPECT_EQ(LStrText(zb::LoadNative<LStrHandle>(v.GetData())), "hello");
             }
         }},
        {"void keeps the attributes only with keep",
         [&] {
             for (int32_t keep : {0, 1}) {
                 ZbVariant v;
                 int32_t one = 1;
                 ASSERT_EQ(v.SetContents(&one, i32, 0, 0, 0), mgNoErr);
                 ASSERT_EQ(v.SetAttribute(Name("a"), &one, i32, nullptr, 0), mgNoErr);
                 // The third argument decides about the attributes. The data goes away either way.
                 ASSERT_EQ(v.SetContents(nullptr, DataBuiltInTD(kBuiltInVoid), keep, 0, 0), mgNoErr);
                 EXPECT_EQ(v.GetData(), nullptr);
                 // One attribute was set, so the count that remains equals the flag: 0 when it was
                 // dropped, 1 when it was kept.
                 EXPECT_EQ(v.AttributeCount(), keep);
             }
         }},
        {"data for a type of size 0 is reported with its code",
         [&] {
             CapturedReports reports;
             ZbVariant v;
             int32_t x = 1;
             // An empty cluster has size 0, so there is nothing to store the passed data in. The
             // call still succeeds, leaves the data pointer null and reports the type code in
             // hexadecimal, 50 for a cluster.
             ASSERT_EQ(v.SetContents(&x, TD(Cluster({})), 0, 0, 0), mgNoErr);
             EXPECT_TRUE(reports.contains("What data is associated with Typecode 50"));
             EXPECT_EQ(v.GetData(), nullptr);
         }},
        {"names are kept in unsigned byte order",
         [&] {
             ZbVariant v;
             int32_t x = 0;
             for (char const* n : {"b", "a", "B", "ab"})
                 ASSERT_EQ(v.SetAttribute(Name(n), &x, i32, nullptr, 0), mgNoErr);
             // The order goes by byte value: B is 0x42, a is 0x61 and b is 0x62. A name that is
             // the start of a longer one comes first, so a stands before ab.
             EXPECT_EQ(NamesOf(v), (std::vector<std::string>{"B", "a", "ab", "b"}));
             EXPECT_EQ(v.GetAttributeIndex(Name("a")), 1);
             // A missing name returns the complement of the index where it would be inserted. The
             // name aa belongs behind B and a, at index 2, so the result is ~2, which is -3.
             EXPECT_EQ(v.GetAttributeIndex(Name("aa")), ~2);
             // Without a list the insertion index is 0, and ~0 is -1. A caller has to test for a
             // negative result, since -1 is just one of the possible misses.
             EXPECT_EQ(ZbVariant().GetAttributeIndex(Name("a")), -1);
         }},
        {"replacing keeps the count and says so",
         [&] {
             ZbVariant v;
             int32_t x = 1;
             int32_t replaced = -1;
             ASSERT_EQ(v.SetAttribute(Name("k"), &x, i32, &replaced, 0), mgNoErr);
             // The variable started at -1, so a 0 proves that the flag is written for a new name
             // as well, not just for a replaced one.
             EXPECT_EQ(replaced, 0);
             double d = 2.5;
             // A replacement may change the type: the attribute was an Int32 and is a Float64
             // afterwards, in the same single entry.
             ASSERT_EQ(v.SetAttribute(Name("k"), &d, f64, &replaced, 0), mgNoErr);
             EXPECT_EQ(replaced, 1);
             EXPECT_EQ(v.AttributeCount(), 1);
             double out = 0;
             ASSERT_EQ(v.GetAttribute(Name("k"), &out, f64, 0), mgNoErr);
             EXPECT_EQ(out, 2.5);
         }},
        {"bad arguments, missing and incompatible attributes",
         [&] {
             CapturedReports reports;
             ZbVariant v;
             int32_t x = 1;
             // An empty name, a null pointer for a type that needs data, and an empty type are
             // each refused as bad arguments.
             EXPECT_EQ(v.SetAttribute(Name(""), &x, i32, nullptr, 0), mgArgErr);
             EXPECT_EQ(v.SetAttribute(Name("n"), nullptr, i32, nullptr, 0), mgArgErr);
             EXPECT_EQ(v.SetAttribute(Name("n"), &x, TDR(), nullptr, 0), mgArgErr);
             EXPECT_TRUE(reports.contains("ZbVariant::SetAttribute - invalid data pointer"));
             // Also shows that none of the refused calls above left an entry named n behind.
             EXPECT_EQ(v.GetAttribute(Name("n"), &x, i32, 0), kVariantAttrMissingErr);
             ASSERT_EQ(v.SetAttribute(Name("n"), &x, i32, nullptr, 0), mgNoErr);
             LStrHandle s = nullptr;
             EXPECT_EQ(v.GetAttribute(Name("n"), &s, text, 0), kVariantTypeMismatchErr);
             // With a null destination nothing is copied and the call still succeeds for an
             // attribute of a matching type.
             EXPECT_EQ(v.GetAttribute(Name("n"), nullptr, i32, 0), mgNoErr);
         }},
        {"deleting the last attribute disposes the list",
         [&] {
             ZbVariant v;
             int32_t x = 1;
             ASSERT_EQ(v.SetAttribute(Name("a"), &x, i32, nullptr, 0), mgNoErr);
             ASSERT_EQ(v.SetAttribute(Name("b"), &x, i32, nullptr, 0), mgNoErr);
             EXPECT_EQ(v.DeleteAttribute(Name("a"), 0), mgNoErr);
             EXPECT_EQ(NamesOf(v), (std::vector<std::string>{"b"}));
             EXPECT_EQ(v.DeleteAttribute(Name("a"), 0), kVariantAttrMissingErr);
             EXPECT_EQ(v.DeleteAttribute(Name("b"), 0), mgNoErr);
             // Removing the last entry leaves no empty list behind. The handle is null again, as
             // in a new variant.
             EXPECT_EQ(v.GetAttributeList(), nullptr);
         }},
        {"a variant value is stored as that variant",
         [&] {
             ZbVariant inner;
             int32_t x = 9;
             ASSERT_EQ(inner.SetContents(&x, i32, 0, 0, 0), mgNoErr);
             // The datum of a variant type is a pointer to a variant, so the setter is given the
             // address of this pointer and not the address of inner.
             ZbVariant* held = &inner;
             ZbVariant v;
             ASSERT_EQ(v.SetAttribute(Name("v"), &held, variantTD, nullptr, 0), mgNoErr);
             // The attribute takes over the Int32 itself and does not wrap a variant in another
             // one, which is why it can be read directly as an Int32 below.
             EXPECT_TRUE(v.AttributeAt(0)->value->GetType() == i32);
             int32_t out = 0;
             ASSERT_EQ(v.GetAttribute(Name("v"), &out, i32, 0), mgNoErr);
             EXPECT_EQ(out, 9);
             ZbVariant* copy = nullptr;
             ASSERT_EQ(v.GetAttribute(Name("v"), &copy, variantTD, 0), mgNoErr);
             EXPECT_EQ(ZbVariantCompare(copy, &inner), 0);
             // The variant handed out through copy is the caller's to destroy. Without this line
             // the handle count after the case would not return to 0.
             ZbVariantDestroy(copy);
         }},
        {"compare: 5 < 7, a datum against none, two empty ones",
         [&] {
             ZbVariant five, seven, empty, other;
             int32_t a = 5, b = 7;
             ASSERT_EQ(five.SetContents(&a, i32, 0, 0, 0), mgNoErr);
             ASSERT_EQ(seven.SetContents(&b, i32, 0, 0, 0), mgNoErr);
             EXPECT_LT(ZbVariantCompare(&five, &seven), 0);
             EXPECT_GT(ZbVariantCompare(&seven, &five), 0);
             ZbVariant none;
             // Leaves the variant with neither type nor data, unlike empty and other, which still
             // have the void type.
             none.FreeContents();
             EXPECT_EQ(ZbVariantCompare(&five, &none), -1);
             EXPECT_EQ(ZbVariantCompare(&empty, &other), 0);
             // A null pointer compares equal to an empty variant, in line with ZbVariantIsEmpty,
             // which accepts null as empty.
             EXPECT_EQ(ZbVariantCompare(nullptr, &empty), 0);
         }},
        {"reading: 1 without type, 91 incompatible, through a nested variant",
         [&] {
             CapturedReports reports;
             ZbVariant v;
             int32_t x = 3;
             EXPECT_EQ(v.GetContents(&x, TDR(), 0, 0), mgArgErr);
             // The variant still has the void type, so it is the stored type that does not fit,
             // not an argument that is wrong.
             EXPECT_EQ(v.GetContents(&x, i32, 0, 0), kVariantTypeMismatchErr);
             ZbVariant* inner = NewZbVariant();
             ASSERT_EQ(inner->SetContents(&x, i32, 0, 0, 0), mgNoErr);
             ASSERT_EQ(v.SetContents(&inner, variantTD, 0, 0, 0), mgNoErr);
             // The caller's variant is given up before the read, so the outer one must not depend
             // on it. The Int32 read that follows reaches through the outer variant to the value
             // 3.
             ZbVariantDestroy(inner);
             int32_t out = 0;
             ASSERT_EQ(v.GetContents(&out, i32, 0, 0), mgNoErr);
             EXPECT_EQ(out, 3);
         }},
        {"data without a type fails the check",
         [&] {
             CapturedReports reports;
             ZbVariant v;
             int32_t x = 1;
             ASSERT_EQ(v.SetContents(&x, i32, 0, 0, 0), mgNoErr);
             TDR const saved = ZbVariantTestAccess::Type(v);
             ZbVariantTestAccess::Type(v) = TDR();
             EXPECT_EQ(v.CheckSanity(0), 0);
             EXPECT_TRUE(reports.contains("Insane ZbVariant"));
             // A variant in this state also refuses new contents, so SetContents does not simply
             // overwrite the mismatch.
             EXPECT_EQ(v.SetContents(&x, i32, 0, 0, 0), mgArgErr);
             // The type has to return before v is destroyed, so that its destructor again sees a
             // type and data that belong together.
             ZbVariantTestAccess::Type(v) = saved;
             EXPECT_EQ(v.CheckSanity(0), 1);
         }},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        LiveHandles live;
        c.run();
        // The variants of the case are destroyed by now, so a handle still alive is a leak, and
        // the trace names the case it came from.
        EXPECT_EQ(live.Live(), 0);
    }
}

TEST_F(ZbVariantObjectTest, SwapHandsTheBytesOverAndCopiesAreIndependent) {
    LiveHandles live;
    {
        LStrHandle mine = HeldLStr("mine").release();
        ZbVariant v;
        // The last argument asks for a swap: the variant takes the caller's handle itself and
        // gives back what its block held before.
        ASSERT_EQ(v.SetContents(&mine, text, 0, 0, 1), mgNoErr);
        EXPECT_EQ(mine, nullptr);  // the default of a new block lands in the caller's
        LStrHandle other = HeldLStr("other").release();
        // Kept aside because the swap overwrites other, and the check below needs to know which
        // handle went in.
        LStrHandle const given = other;
        ASSERT_EQ(v.SetContents(&other, text, 0, 0, 1), mgNoErr);
        EXPECT_EQ(LStrText(other), "mine");  // the reused block's former bytes
        EXPECT_EQ(zb::LoadNative<LStrHandle>(v.GetData()), given);
        // After the swap the caller owns the former contents and has to dispose them. The handle
        // that went in now belongs to v.
        LStrDisposer()(other);
        int32_t x = 4;
        ASSERT_EQ(v.SetAttribute(Name("n"), &x, i32, nullptr, 0), mgNoErr);
        ZbVariant copy(v);
        EXPECT_EQ(ZbVariantCompare(&copy, &v), 0);
        // Equal contents but different handles for the list, the name and the string: a shared one
        // would be disposed twice, once by each variant.
        EXPECT_NE(copy.GetAttributeList(), v.GetAttributeList());
        EXPECT_NE(copy.AttributeAt(0)->name, v.AttributeAt(0)->name);
        EXPECT_NE(zb::LoadNative<LStrHandle>(copy.GetData()), given);
        // The returned size is larger than the object alone, as this variant holds a string and an
        // attribute besides.
        EXPECT_GT(copy.FreeContents(), static_cast<int32_t>(sizeof(ZbVariant)));
        EXPECT_TRUE(copy.GetType().IsEmpty());
        EXPECT_EQ(copy.GetAttributeList(), nullptr);
    }
    // Read after the inner block, when v and copy have released everything they held.
    EXPECT_EQ(live.Live(), 0);
}

// Once armed, injects one allocation failure after the first block move it
// sees.
bool s_failArmed = false;
// Installed as the memory check function, so it runs from inside the memory manager while
// SetAttribute is at work.
void FailAfterFirstMove() {
    if (s_failArmed) {
        // Disarmed before the injection, since the hook can run again for later moves and would
        // then cause further failures.
        s_failArmed = false;
        MemInjectAllocFailures(1);
    }
}

TEST_F(ZbVariantObjectTest, AFailedNameStoreLeavesTheListAsItWas) {
    ZbVariant v;
    int32_t x = 1;
    // The list needs an entry that sorts behind the new one. Inserting a in front of b forces the
    // record of b to move, and that move triggers the hook.
    ASSERT_EQ(v.SetAttribute(Name("b"), &x, i32, nullptr, 0), mgNoErr);
    std::vector<uint8_t> const before = ListBytes(v);
    char dummy = 0;
    // A void value needs no block; the record moves, then the name fails.
    s_failArmed = true;
    SetMemoryCheckFunc(FailAfterFirstMove);
    MgErr const err = v.SetAttribute(Name("a"), &dummy, DataBuiltInTD(kBuiltInVoid), nullptr, 0);
    // The hook, the flag and any failure not yet used up are global, so they are cleared before
    // the checks and before v is destroyed.
    SetMemoryCheckFunc(nullptr);
    s_failArmed = false;
    MemInjectAllocFailures(0);
    EXPECT_EQ(err, mFullErr);
    // The bytes must match, not just the count: the record of b has to be moved back to its old
    // place after the failure.
    EXPECT_EQ(ListBytes(v), before);
    EXPECT_EQ(NamesOf(v), (std::vector<std::string>{"b"}));
}

TEST_F(ZbVariantObjectTest, ATrackerListsTheUnreleasedVariants) {
    HostRootSandbox box;
    std::string const file = LeakLogFolder() + "/zbvariantleaks.txt";
    // No tracker is installed yet, so shutting down writes no report. This makes sure that the
    // file read later comes from the second shutdown.
    UnInitZbVariants();
    EXPECT_FALSE(std::filesystem::exists(box.Host(file)));
    // Must come before the variants are made, as the tracker has to see their creation.
    InstallZbVariantTracker(NewAllocTracker());
    ZbVariant* a = NewZbVariant();
    ZbVariant* b = NewZbVariant();
    // Created and released at once, so of three tracked variants two remain.
    delete NewZbVariant();
    EXPECT_EQ(ZbVariantTracker()->GetNumUnreleasedObjs(), 2);
    // Writes the report and then drops the tracker, so the number of unreleased variants has to be
    // asked for before this call.
    UnInitZbVariants();
    EXPECT_EQ(ZbVariantTracker(), nullptr);
    std::string const report = box.Read(file);
    EXPECT_NE(report.find("Variant Leaks"), std::string::npos) << report;
    EXPECT_NE(report.find("Number of unfreed items: 2\n"), std::string::npos) << report;
    // Deleted when no tracker is left, which a variant that outlives the shutdown has to survive.
    delete a;
    delete b;
}

}  // namespace ZB_FILE_LOCAL
