// VI methods on a real reference: the tag table that _SetTag makes and the
// other tag methods then use, and the save of a VI into a buffer.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "context/app/ContextServices.h"
#include "context/app/TargetRefRequests.h"
#include "data/variant/ZbVariant.h"
#include "manager/text/StringSupport.h"
#include "server/vis/ProxyCallTestSupport.h"
#include "server/vis/vi/VIMethods.h"
#include "server/vis/vi/VITagTables.h"
#include "support/LStrTestSupport.h"
#include "typedesc/builtin/TDTable.h"

namespace ZB_FILE_LOCAL {

// The tag methods and the save method run through VIDoMethod on a reference from NewRef, and the
// tests read the outputs they fill in. The tag table goes with the VI and not with the reference,
// so it is checked with VIHasTagTable and dropped in TearDown while m_vi still exists. SetTag and
// GetTag wrap int32 values in variants, so the tests can compare plain numbers. The save test puts
// a stub in the context services, which notes its arguments through gSave.
class VIMethodHandlersTest : public ProxyCallTest {
protected:
    void SetUp() override {
        ProxyCallTest::SetUp();
        m_ref = NewRef(m_vi);
    }
    void TearDown() override {
        ForgetVITags(m_vi);
        ProxyCallTest::TearDown();
    }
    MgErr Call(int32_t selector, std::initializer_list<void*> data) {
        // Room for six arguments; a longer list would write past the end.
        ZBObjParamRec recs[6];
        int32_t n = 0;
        for (void* d : data)
            recs[n++].data = d;
        return VIDoMethod(m_ref, selector, n, recs, PropMethOptions(), nullptr, nullptr, nullptr);
    }
    // _SetTag of an int32 value.
    MgErr SetTag(LStrHandle name, int32_t value, int32_t tag, uint8_t* changed) {
        // This variant is gone when SetTag returns, yet later calls of GetTag still find the
        // value, so the table must not depend on it.
        ZbVariant v;
        EXPECT_EQ(v.SetContents(&value, Int32Type(), 0, 0, 0), mgNoErr);
        ZbVariant* pv = &v;
        uint8_t persistent = 1;
        return Call(1037, {changed, &name, &pv, &tag, &persistent});
    }
    // _GetTag: found, the int32 value and the tag.
    bool GetTag(LStrHandle name, int32_t* value, int32_t* tag) {
        ZbVariant v;
        ZbVariant* pv = &v;
        // Neither 0 nor 1, so GetTag answers true only if the method itself wrote a 1.
        uint8_t found = 0xEE;
        EXPECT_EQ(Call(1038, {&found, &name, &pv, tag}), mgNoErr);
        *value = 0;
        // A name that isn't found leaves the variant empty; the value then stays 0 and no
        // conversion is tried.
        if (!v.IsEmpty()) {
            EXPECT_EQ(v.GetContents(value, Int32Type(), 0, 0), mgNoErr);
        }
        return found == 1;
    }
    static TDR Int32Type() { return FromFlat(flat::I32()); }

    VIRef* m_ref = nullptr;
};

TEST_F(VIMethodHandlersTest, SetTagMakesTheTableTheOtherTagMethodsUse) {
    LStrHolder a = HeldLStr("alpha");
    LStrHolder b = HeldLStr("beta");
    int32_t value = 0, tag = 0;
    EXPECT_FALSE(GetTag(a.get(), &value, &tag));
    // Looking for a tag must not make the table.
    EXPECT_FALSE(VIHasTagTable(m_vi));

    uint8_t changed = 0;
    EXPECT_EQ(SetTag(a.get(), 41, 7, &changed), mgNoErr);
    EXPECT_EQ(changed, 1);
    EXPECT_TRUE(VIHasTagTable(m_vi));
    EXPECT_EQ(SetTag(b.get(), 5, 0, &changed), mgNoErr);
    EXPECT_EQ(SetTag(a.get(), 42, 9, &changed), mgNoErr) << "a name held is replaced";
    EXPECT_TRUE(GetTag(a.get(), &value, &tag));
    EXPECT_EQ(value, 42);
    EXPECT_EQ(tag, 9);

    LStrHandle bh = b.get();
    uint8_t found = 0;
    // 1039 removes one name: the first call finds "beta", the same call again finds nothing.
    EXPECT_EQ(Call(1039, {&found, &bh}), mgNoErr);
    EXPECT_EQ(found, 1);
    EXPECT_FALSE(GetTag(b.get(), &value, &tag));
    EXPECT_EQ(Call(1039, {&found, &bh}), mgNoErr);
    EXPECT_EQ(found, 0);

    // 1036 takes no name. "alpha" is still held, so the first call answers 1 and the second, with
    // nothing left, 0.
    EXPECT_EQ(Call(1036, {&found}), mgNoErr);
    EXPECT_EQ(found, 1);
    EXPECT_FALSE(GetTag(a.get(), &value, &tag));
    EXPECT_EQ(Call(1036, {&found}), mgNoErr);
    EXPECT_EQ(found, 0);
}

TEST_F(VIMethodHandlersTest, TagMethodsOverListsOfNames) {
    LStrHolder a = HeldLStr("a");
    LStrHolder b = HeldLStr("b");
    LStrHolder missing = HeldLStr("missing");
    uint8_t changed = 0;
    ASSERT_EQ(SetTag(a.get(), 1, 0, &changed), mgNoErr);
    ASSERT_EQ(SetTag(b.get(), 2, 0, &changed), mgNoErr);
    // Names in one handle: the count, then the string handles.
    LStrArrayHandle names = nullptr;
    ASSERT_EQ(LStrArraySetSize(&names, 2), mgNoErr);
    (*names)->elt[0] = missing.get();
    (*names)->elt[1] = a.get();

    // _SetTags: new values for the names held, in order.
    ZbVariant v0, v1;
    int32_t const x = 10, y = 11;
    ASSERT_EQ(v0.SetContents(&x, Int32Type(), 0, 0, 0), mgNoErr);
    ASSERT_EQ(v1.SetContents(&y, Int32Type(), 0, 0, 0), mgNoErr);
    // Laid out like an array of variants: the count, then the pointers.
    struct {
        int32_t dimSize;
        ZbVariant* elt[2];
    } values = {2, {&v0, &v1}};
    // The two pointers stand in for a handle over a struct on the stack, so it may be read through
    // but not resized or freed.
    void* valuesPtr = &values;
    void** valuesHandle = &valuesPtr;
    uint8_t found = 0;
    // Names and values pair by position: "missing" would take 10 and is passed over, "a" takes 11.
    // One match is enough for found to be 1.
    EXPECT_EQ(Call(1034, {&found, &names, &valuesHandle}), mgNoErr);
    EXPECT_EQ(found, 1);
    int32_t value = 0, tag = 0;
    EXPECT_TRUE(GetTag(a.get(), &value, &tag));
    EXPECT_EQ(value, 11);

    uint8_t persistent = 0;
    EXPECT_EQ(Call(1035, {&found, &names, &persistent}), mgNoErr);
    EXPECT_EQ(found, 1) << "one of the names is held";

    // _RemoveTags: the names held go, the others are ignored.
    EXPECT_EQ(Call(1033, {&found, &names}), mgNoErr);
    EXPECT_EQ(found, 1);
    EXPECT_FALSE(GetTag(a.get(), &value, &tag));
    // "b" was not in the list, so it stays.
    EXPECT_TRUE(GetTag(b.get(), &value, &tag));
    EXPECT_EQ(Call(1033, {&found, &names}), mgNoErr);
    EXPECT_EQ(found, 0);
    (*names)->elt[0] = nullptr;
    (*names)->elt[1] = nullptr;
    // Its slots were set to null first, because the holders own those strings.
    DSDisposeHandle(reinterpret_cast<UHandle>(names));
}

TEST_F(VIMethodHandlersTest, SetTagNeedsAName) {
    LStrHolder empty = HeldLStr("");
    uint8_t changed = 1;
    EXPECT_EQ(SetTag(empty.get(), 1, 0, &changed), mgArgErr);
    // It started as 1, so the refused call must have cleared it.
    EXPECT_EQ(changed, 0);
    EXPECT_FALSE(VIHasTagTable(m_vi));
}

// The flags start at -1, so a 0 found later was really passed to the stub.
struct SaveCall {
    int calls = 0;
    int32_t flags = -1;
    uint32_t code = 0;
};
// The stub captures nothing and reaches the test's record through this pointer, which is only set
// while the save test runs.
SaveCall* gSave = nullptr;

TEST_F(VIMethodHandlersTest, SaveVIToBufferForThePlatformOfTheCodes) {
    SaveCall save;
    gSave = &save;
    GetContextServices().flattenVIForCodeID = [](VirtualInstrument*, int32_t flags, int32_t* size, UHandle* bytes,
                                                 bool* copy, uint32_t code, ContextDeploymentRecord*) {
        ++gSave->calls;
        gSave->flags = flags;
        gSave->code = code;
        *bytes = DSNewHandle(3);
        std::memcpy(**bytes, "abc", 3);
        *size = 3;
        *copy = true;
        return MgErr{mgNoErr};
    };
    LStrHandle out = nullptr;
    EXPECT_EQ(Call(1050, {nullptr, nullptr}), mgNoErr) << "nothing without P1";
    // Without a place for the result, the VI isn't flattened at all.
    EXPECT_EQ(save.calls, 0);
    EXPECT_EQ(Call(1050, {nullptr, &out}), mgNoErr);
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<char const*>((*out)->str), (*out)->cnt), "abc");
    EXPECT_EQ(save.code, 0x504F5745u) << "POWE for the default codes";
    EXPECT_EQ(save.flags, 0);
    uint32_t options = 5, os = 3, cpu = 3;
    // out still holds the first result here, and the call puts the new one in its place. The
    // options reach the stub unchanged as its flags.
    EXPECT_EQ(Call(1050, {nullptr, &out, &options, &os, &cpu}), mgNoErr);
    EXPECT_EQ(save.code, 0x69333836u) << "i386";
    EXPECT_EQ(save.flags, 5);
    uint32_t unknown = 99;
    EXPECT_EQ(Call(1050, {nullptr, &out, &options, &unknown, &cpu}), mgArgErr);
    // Still 2: the unknown code is refused before the stub is called.
    EXPECT_EQ(save.calls, 2);
    DSDisposeHandle(reinterpret_cast<UHandle>(out));
    gSave = nullptr;
}

}  // namespace ZB_FILE_LOCAL
