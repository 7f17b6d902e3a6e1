// Edges of the variant's exported functions not shown elsewhere: reads of
// another type, copies onto themselves, in-house strings, the attribute
// core, resizing variant arrays and the data-space conversions.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>

#include "data/core/DataBuiltInTDs.h"
#include "data/support/DataServicesScope.h"
#include "data/variant/ZbVariantArrayResize.h"
#include "data/variant/ZbVariantAttributeAPI.h"
#include "data/variant/ZbVariantAttributeAccess.h"
#include "data/variant/ZbVariantContentsAPI.h"
#include "data/variant/ZbVariantGDataAPI.h"
#include "data/variant/ZbVariantStringAPI.h"
#include "data/viflex/CQLLStr.h"
#include "manager/report/NativeBytes.h"
#include "support/LStrTestSupport.h"
#include "typedesc/core/dstm/DSTM.h"
#include "typedesc/numeric/TDIntegerHandles.h"
#include "typedesc/string/TDStringHandles.h"

namespace ZB_FILE_LOCAL {

// An in-house string reporting size bytes of the text, which may hold NULs
// or go on past the size.
class Text : public IQLStr {
public:
    // Borrows the pointer and copies nothing, so the text must outlive the object; the cases pass
    // string literals.
    Text(char const* text, int32_t size) : m_text(text), m_size(size) {}
    HRESULT QueryInterface(GUID const&, void**) override { return E_FAIL; }
    // Counting is inert because the instances live on the stack, where Release must not delete
    // them.
    uint32_t AddRef() override { return 0; }
    uint32_t Release() override { return 0; }
    char const* GetReadPtr() const override { return m_text; }
    int32_t GetSize() const override { return m_size; }
    // There is no write access and SetSize fails, so the code under test has to manage with
    // GetReadPtr and GetSize.
    char* GetWritePtr() override { return nullptr; }
    HRESULT SetSize(int32_t, bool) override { return E_FAIL; }

private:
    char const* m_text;
    int32_t m_size;
};

// Shares a three-entry type map, the matching descriptors and a maker of Int32 variants among the
// cases, which differ in everything else they set up.
class ZbVariantCInterfaceEdgesTest : public ::testing::Test {
protected:
    // The append order has to match the enum below: Int32 at 0, String at 1, variant at 2.
    // Changing one without the other would make the cases convert with the wrong type.
    void SetUp() override {
        for (TDR const& td : {TDR(i32), TDR(text), variantTD})
            ASSERT_EQ(map.AppendEntry(DSTMEntry(td, 0)), mgNoErr);
    }

    // Returns a new variant that the caller must destroy. It checks with EXPECT because a fatal
    // ASSERT needs a function returning void.
    ZbVariant* Int32Variant(int32_t value) const {
        ZbVariant* v = nullptr;
        EXPECT_EQ(ZbVariantSetContents(&v, &value, &i32), mgNoErr);
        return v;
    }

    DataServicesScope m_services;
    TDRInt32 const i32;
    TDRString const text{nullptr, kTDUnboundedSize};
    TDR const variantTD = DataBuiltInTD(kBuiltInVariant);
    DSTM map;
    enum : int { kInt32Entry, kStringEntry, kVariantEntry };
};

// Runs each case as a lambda. A failed ASSERT returns from that lambda alone, so the cases after
// it still run.
TEST_F(ZbVariantCInterfaceEdgesTest, Edges) {
    struct Case {
        char const* what;
        std::function<void()> run;
    };
    Case const cases[] = {
        {"a String read into an Int32 gives 91 and leaves 0",
         [&] {
             LStrHolder s = HeldLStr("12");
             ZbVariant* v = nullptr;
             // The datum of a String is its handle, so the store takes the address of a handle
             // variable. s keeps its own handle.
             LStrHandle raw = s.get();
             ASSERT_EQ(ZbVariantSetContents(&v, &raw, &text), mgNoErr);
             // Starting at 5 makes the reset to 0 visible. The text "12" looks numeric, yet it is
             // not parsed into 12.
             int32_t out = 5;
             EXPECT_EQ(ZbVariantGetContents(v, &out, &i32), kVariantTypeMismatchErr);
             EXPECT_EQ(out, 0);
             ZbVariantDestroy(v);
         }},
        {"a copy onto itself does nothing, a null source frees the destination",
         [&] {
             ZbVariant* v = Int32Variant(4);
             ZbVariant* const before = v;
             EXPECT_EQ(ZbVariantCopy(v, &v), mgNoErr);
             // The same pointer and the value 4 must both survive; clearing the destination first
             // would destroy the source, since they are one variant.
             EXPECT_EQ(v, before);
             int32_t out = 0;
             EXPECT_EQ(ZbVariantGetContents(v, &out, &i32), mgNoErr);
             EXPECT_EQ(out, 4);
             // v is freed and nulled by this call, so the case ends without a destroy.
             EXPECT_EQ(ZbVariantCopy(nullptr, &v), mgNoErr);
             EXPECT_EQ(v, nullptr);
         }},
        {"an in-house string becomes a long string up to its NUL in a zero-filled handle of size + 4",
         [&] {
             Text s("ab\0cd", 5);
             LStrHandle h = nullptr;
             ASSERT_EQ(IQLStrToLStr(&s, &h), mgNoErr);
             ASSERT_NE(h, nullptr);
             // The size comes from the 5 reported bytes plus 4 for the length field, giving 9,
             // while the stored length covers just "ab". Bytes 2 to 4 are left over.
             EXPECT_EQ(DSGetHandleSize(reinterpret_cast<UHandle>(h)), 9);
             EXPECT_EQ(LStrText(h), "ab");
             // The "cd" behind the NUL must not be carried into the leftover bytes.
             for (int32_t i = 2; i < 5; ++i)
                 EXPECT_EQ((*h)->str[i], 0) << i;
             DSDisposeHandle(reinterpret_cast<UHandle>(h));
             // The reverse situation: no NUL falls within the 3 reported bytes, so the size ends
             // the text. The handle takes 3 + 4 = 7 bytes and "def" stays out.
             Text prefix("abcdef", 3);
             ASSERT_EQ(IQLStrToLStr(&prefix, &h), mgNoErr);
             EXPECT_EQ(DSGetHandleSize(reinterpret_cast<UHandle>(h)), 7);
             EXPECT_EQ(LStrText(h), "abc");
             DSDisposeHandle(reinterpret_cast<UHandle>(h));
             // Even with no text a real handle comes back, holding the 4 length bytes alone.
             Text empty("", 0);
             ASSERT_EQ(IQLStrToLStr(&empty, &h), mgNoErr);
             EXPECT_EQ(DSGetHandleSize(reinterpret_cast<UHandle>(h)), 4);
             EXPECT_EQ(LStrText(h), "");
             DSDisposeHandle(reinterpret_cast<UHandle>(h));
             EXPECT_EQ(IQLStrToLStr(&s, nullptr), mgArgErr);
         }},
        {"an in-house string replaces the contents as a String, the attributes kept",
         [&] {
             ZbVariant* v = Int32Variant(1);
             ASSERT_EQ(ZbVariantPStrSetUI32Attr(&v, reinterpret_cast<unsigned char const*>("\x01k"), 3u), mgNoErr);
             // The first round replaces an Int32 and the second a String, so both a change of type
             // and a same-type store are covered.
             for (char const* word : {"first", "second"}) {
                 CQLLStr s(word);
                 // Takes the variant itself, not its address, so it cannot create one; v has to
                 // exist beforehand.
                 ASSERT_EQ(ZbVariantSetIQLStr(v, &s), mgNoErr);
                 LStrHandle out = nullptr;
                 ASSERT_EQ(ZbVariantGetContents(v, &out, &text), mgNoErr);
                 EXPECT_EQ(LStrText(out), word);
                 DSDisposeHandle(reinterpret_cast<UHandle>(out));
             }
             uint32_t k = 0;
             EXPECT_EQ(ZbVariantPStrGetUI32Attr(&v, reinterpret_cast<unsigned char const*>("\x01k"), &k), mgNoErr);
             EXPECT_EQ(k, 3u);
             EXPECT_EQ(ZbVariantSetIQLStr(v, nullptr), mgArgErr);
             ZbVariantDestroy(v);
         }},
        {"UInt32 and Float64 attributes are named up to the NUL; an empty name leaves no variant",
         [&] {
             ZbVariant* v = nullptr;
             // The 9 bytes are "gain", a NUL and "junk". The name stops at the NUL, which is why
             // the Pascal key of length 4 finds it.
             Text gain("gain\0junk", 9);
             ASSERT_EQ(ZbVariantSetUI32Attr(&v, &gain, 6u), mgNoErr);
             CQLLStr scale("scale");
             ASSERT_EQ(ZbVariantSetDBLAttr(&v, &scale, 0.5), mgNoErr);
             uint32_t out = 0;
             EXPECT_EQ(ZbVariantPStrGetUI32Attr(&v, reinterpret_cast<unsigned char const*>("\x04gain"), &out), mgNoErr);
             EXPECT_EQ(out, 6u);
             double d = 0;
             EXPECT_EQ(GetZbVariantAttributeNamed(&v, ZBSubString("scale"), &d, DataBuiltInTD(kBuiltInFloat64)),
                       mgNoErr);
             EXPECT_EQ(d, 0.5);
             ZbVariantDestroy(v);
             ZbVariant* none = nullptr;
             // The first byte is a NUL, so the name is empty although the size is 2. The set is
             // refused and none stays null.
             Text blank("\0x", 2);
             EXPECT_EQ(ZbVariantSetUI32Attr(&none, &blank, 1u), mgArgErr);
             EXPECT_EQ(none, nullptr);
         }},
        {"the attribute core refuses a handle without a variant",
         [&] {
             LStrHolder name = HeldLStr("a");
             ZbVariant* none = nullptr;
             int32_t value = 1;
             unsigned char replaced = 9;
             // Unlike the exported ZbVariantSetAttribute, this one does not create a variant on
             // demand. It still clears replaced, from 9 to 0, when it refuses.
             EXPECT_EQ(SetZbVariantAttribute(&none, name.get(), &value, i32, &replaced), mgArgErr);
             EXPECT_EQ(none, nullptr);
             EXPECT_EQ(replaced, 0);
             EXPECT_EQ(GetZbVariantAttribute(&none, name.get(), &value, i32), kVariantAttrMissingErr);
         }},
        {"a variant-typed value: its null handle is made on demand and left null, an empty one read back null",
         [&] {
             LStrHolder name = HeldLStr("v");
             ZbVariant* v = Int32Variant(2);
             ZbVariant* value = nullptr;
             // A null data pointer is refused, whereas the next call passes the address of a null
             // variant, which counts as an empty value.
             EXPECT_EQ(SetZbVariantAttribute(&v, name.get(), nullptr, variantTD, nullptr), mgArgErr);
             ASSERT_EQ(SetZbVariantAttribute(&v, name.get(), &value, variantTD, nullptr), mgNoErr);
             EXPECT_EQ(value, nullptr);
             EXPECT_TRUE(v->HasAttribute(ZBSubString("v")));
             // Filled beforehand, so that the null after the read shows the old value was
             // replaced.
             ZbVariant* read = Int32Variant(8);
             ASSERT_EQ(GetZbVariantAttribute(&v, name.get(), &read, variantTD), mgNoErr);
             EXPECT_EQ(read, nullptr);
             EXPECT_EQ(GetZbVariantAttribute(&v, name.get(), nullptr, variantTD), mgArgErr);

             ZbVariant* held = Int32Variant(9);
             unsigned char replaced = 0;
             // The attribute already exists with an empty value, and that is enough for replaced
             // to be 1.
             ASSERT_EQ(SetZbVariantAttribute(&v, name.get(), &held, variantTD, &replaced), mgNoErr);
             EXPECT_EQ(replaced, 1);
             ASSERT_EQ(GetZbVariantAttribute(&v, name.get(), &read, variantTD), mgNoErr);
             ASSERT_NE(read, nullptr);
             // The read gives a copy, so v, read and held are three separate variants and each is
             // destroyed.
             EXPECT_NE(read, held);
             int32_t out = 0;
             EXPECT_EQ(ZbVariantGetContents(read, &out, &i32), mgNoErr);
             EXPECT_EQ(out, 9);
             for (ZbVariant* p : {v, read, held})
                 ZbVariantDestroy(p);
         }},
        {"a variant array grows zero-filled, shrinks destroying its tail and is disposed at 0",
         [&] {
             ZbVariant** array = nullptr;
             ASSERT_EQ(ResizeZbVariantArray(&array, 3), mgNoErr);
             ASSERT_NE(array, nullptr);
             EXPECT_EQ(zb::LoadNative<int32_t>(*array), 3);
             for (int32_t i = 0; i < 3; ++i) {
                 ZbVariant** const slot = ZbVariant::AttributeValueSlot(array, i);
                 EXPECT_EQ(*slot, nullptr) << i;
                 *slot = Int32Variant(i);
             }
             ZbVariant* const first = *ZbVariant::AttributeValueSlot(array, 0);
             // Variants 1 and 2 are destroyed with the tail, so the test does not free them. Slot
             // 0 keeps the very same pointer.
             ASSERT_EQ(ResizeZbVariantArray(&array, 1), mgNoErr);
             EXPECT_EQ(zb::LoadNative<int32_t>(*array), 1);
             EXPECT_EQ(*ZbVariant::AttributeValueSlot(array, 0), first);
             // Slot 1 held a variant before the shrink. Null here means that growing clears the
             // slot and does not bring a stale pointer back.
             ASSERT_EQ(ResizeZbVariantArray(&array, 2), mgNoErr);
             EXPECT_EQ(*ZbVariant::AttributeValueSlot(array, 1), nullptr);
             // A negative count is refused with the array unchanged, so its count is still 2.
             EXPECT_EQ(ResizeZbVariantArray(&array, -1), mgArgErr);
             EXPECT_EQ(zb::LoadNative<int32_t>(*array), 2);
             // This also ends the variant left in slot 0, so no cleanup follows.
             ASSERT_EQ(ResizeZbVariantArray(&array, 0), mgNoErr);
             EXPECT_EQ(array, nullptr);
         }},
        {"a null map or an index outside it gives 1 before the datum is read",
         [&] {
             // Any read of this address would fault.
             void* const unreadable = reinterpret_cast<void*>(alignof(int32_t));
             ZbVariant* v = nullptr;
             // The map's indexes run from 0 to 2, so 3 is the first one past the end; -1 below
             // tests the other side.
             EXPECT_EQ(ConvertGDataToZbVariantExec(unreadable, &map, 3, &v), mgArgErr);
             EXPECT_EQ(SwapGDataWithZbVariant(unreadable, nullptr, 0, &v), mgArgErr);
             EXPECT_EQ(v, nullptr);
             ZbVariant* const held = Int32Variant(1);
             EXPECT_EQ(ConvertZbVariantToGDataExec(held, unreadable, &map, -1), mgArgErr);
             EXPECT_EQ(SwapZbVariantWithGData(held, unreadable, &map, 3), mgArgErr);
             ZbVariantDestroy(held);
         }},
        {"a datum into a variant drops its attributes; a read of another type resets the datum",
         [&] {
             ZbVariant* v = Int32Variant(0);
             // Added so that the drop can be seen: the count is 0 after the conversion, where
             // ZbVariantSetIQLStr would have kept the attribute.
             ASSERT_EQ(ZbVariantPStrSetUI32Attr(&v, reinterpret_cast<unsigned char const*>("\x01k"), 3u), mgNoErr);
             int32_t value = 5;
             ASSERT_EQ(ConvertGDataToZbVariantExec(&value, &map, kInt32Entry, &v), mgNoErr);
             EXPECT_EQ(v->AttributeCount(), 0);
             int32_t out = 0;
             EXPECT_EQ(ConvertZbVariantToGDataExec(v, &out, &map, kInt32Entry), mgNoErr);
             EXPECT_EQ(out, 5);
             LStrHandle s = HeldLStr("x").release();
             // The variant holds an Int32, so the String datum does not keep "x" but reads as
             // empty.
             EXPECT_EQ(ConvertZbVariantToGDataExec(v, &s, &map, kStringEntry), kVariantTypeMismatchErr);
             EXPECT_EQ(LStrText(s), "");
             DSDisposeHandle(reinterpret_cast<UHandle>(s));
             out = 7;
             // A null variant gives the same mismatch for an Int32 datum, and out falls from 7 to
             // 0.
             EXPECT_EQ(ConvertZbVariantToGDataExec(nullptr, &out, &map, kInt32Entry), kVariantTypeMismatchErr);
             EXPECT_EQ(out, 0);
             ZbVariantDestroy(v);
         }},
        {"the swaps hand the datum's own bytes over both ways",
         [&] {
             // Released from its holder because the swap moves this handle into the variant; a
             // holder would still try to free it.
             LStrHandle s = HeldLStr("mine").release();
             LStrHandle const mine = s;
             ZbVariant* v = nullptr;
             ASSERT_EQ(SwapGDataWithZbVariant(&s, &map, kStringEntry, &v), mgNoErr);
             ASSERT_NE(v, nullptr);
             // s no longer refers to the handle put in, which the variant now has, and it reads as
             // an empty string.
             EXPECT_NE(s, mine);
             EXPECT_EQ(LStrText(s), "");
             LStrHandle back = HeldLStr("left").release();
             LStrHandle const left = back;
             ASSERT_EQ(SwapZbVariantWithGData(v, &back, &map, kStringEntry), mgNoErr);
             // The original handle returns by pointer, so its text was never copied, and "left"
             // has taken its place in the variant.
             EXPECT_EQ(back, mine);
             EXPECT_EQ(LStrText(back), "mine");
             LStrHandle held = nullptr;
             ASSERT_EQ(ZbVariantGetContents(v, &held, &text), mgNoErr);
             EXPECT_NE(held, left);
             EXPECT_EQ(LStrText(held), "left");
             // held is a copy made by the get, so these three are the test's own. left stays in
             // the variant and goes with it.
             for (LStrHandle h : {s, back, held})
                 DSDisposeHandle(reinterpret_cast<UHandle>(h));
             ZbVariantDestroy(v);
         }},
        {"an empty variant read into a variant-typed datum leaves it null",
         [&] {
             ZbVariant* nested = nullptr;
             ZbVariant* outer = nullptr;
             // outer is not empty itself: its contents are of variant type and hold an empty
             // variant.
             ASSERT_EQ(ZbVariantSetContents(&outer, &nested, &variantTD), mgNoErr);
             ZbVariant* datum = Int32Variant(3);
             EXPECT_EQ(ConvertZbVariantToGDataExec(outer, &datum, &map, kVariantEntry), mgNoErr);
             EXPECT_EQ(datum, nullptr);
             ZbVariantDestroy(datum);
             ZbVariantDestroy(outer);
         }},
        {"the variant helper reads an empty variant into a variant datum as null",
         [&] {
             // Here the variant read from has no contents at all, whereas the case above wrapped
             // an empty one in another.
             ZbVariant const empty;
             ZbVariant* datum = Int32Variant(3);
             EXPECT_EQ(GetZbVariantData(&empty, &datum, variantTD), mgNoErr);
             EXPECT_EQ(datum, nullptr);
             ZbVariantDestroy(datum);
         }},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        c.run();
    }
}

}  // namespace ZB_FILE_LOCAL
