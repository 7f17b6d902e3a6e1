// Application methods: the answers by selector, the global data store and
// the class names by id.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

#include "context/app/TargetRefRequests.h"
#include "context/app/ThisApp.h"
#include "data/core/DataBuiltInTDs.h"
#include "data/variant/ZbVariant.h"
#include "objmgr/core/ObjMgrServices.h"
#include "server/base/ZBObjClassIDMap.h"
#include "server/base/ZBObjClassTable.h"
#include "server/vis/VisTestSupport.h"
#include "server/vis/app/AppGlobalData.h"
#include "server/vis/app/AppMethods.h"
#include "support/LStrTestSupport.h"
#include "typedesc/builtin/TDTable.h"
#include "typedesc/core/descriptor/TDHandles.h"
#include "typedesc/core/descriptor/TDServices.h"
#include <cstring>
#include <vector>
#include "typedesc/support/EngineTDServices.h"

namespace ZB_FILE_LOCAL {

// Calls the application method implementation directly and checks its answers, results and stored
// data. The free functions carry int32 values into and out of a variant and turn a type descriptor
// into the array that the type comparison takes. The fixture installs the class and type services
// over saved copies; its TearDown empties the global data store before it disposes of the type
// table, and then puts the copies back.
MgErr SetI32(ZbVariant& v, int32_t value) {
    return v.SetContents(&value, DataBuiltInTD(kBuiltInInt32), 0, 0, 0);
}

int32_t GetI32(ZbVariant const& v) {
    // If the read fails, the caller gets -1 in addition to the failed expectation, so a later
    // comparison does not use an uninitialised value.
    int32_t value = -1;
    EXPECT_EQ(v.GetContents(&value, DataBuiltInTD(kBuiltInInt32), 0, 0), mgNoErr);
    return value;
}

// A type in the array form of the methods: the flat descriptor as 16-bit
// integers, its first element the size. A size given overrides that element.
UHandle ArrayForm(TDR const& td, int32_t size = -1) {
    uint32_t const n = td.GetFlatTDSize(0);
    std::vector<uint8_t> flat(n);
    EXPECT_NE(td.MakeFlatTD(flat.data(), 0), nullptr);
    // Counts 16-bit elements, not bytes. A flat size of 4 gives a count of 2 and a handle of 8
    // bytes: 4 for the count and 4 for the elements.
    int32_t const count = static_cast<int32_t>(n / 2);
    UHandle h = DSNewHClr(static_cast<uint32_t>(sizeof(int32_t) + n));
    std::memcpy(*h, &count, sizeof count);
    for (int32_t i = 0; i < count; ++i) {
        // The flat form stores the high byte first, so the bytes 0x01 0x02 become 0x0102 whatever
        // the byte order of the host.
        int16_t v = static_cast<int16_t>(flat[2 * i] << 8 | flat[2 * i + 1]);
        // Only the number in the first element changes. The count and the allocated size stay
        // true, so the array disagrees with itself without being too short.
        if (i == 0 && size >= 0)
            v = static_cast<int16_t>(size);
        // Copied bytewise because the handle's data is a byte buffer; this needs no assumption
        // about alignment.
        std::memcpy(*h + sizeof count + 2 * i, &v, sizeof v);
    }
    return h;
}

class AppMethodsTest : public VisTest {
protected:
    void SetUp() override {
        VisTest::SetUp();
        InstallClassIDMapServices();
        InstallZBObjClassServices();
        ASSERT_EQ(InitTDTable(), mgNoErr);
    }
    void TearDown() override {
        GlobalDataFreeAll();
        DisposeTDTable();
        SetTDTableClassIDMap(nullptr, nullptr);
        GetObjMgrServices() = m_om;
        GetTDServices() = m_td;
        VisTest::TearDown();
    }
    // Runs the method with the data of records 0.. in order (null: absent).
    MgErr Call(int32_t selector, std::initializer_list<void*> data) {
        ZBObjParamRec recs[8];
        int32_t n = 0;
        for (void* d : data)
            recs[n++].data = d;
        return AppDoMethodImplementation(&m_chain->context->App(), selector, n, recs, PropMethOptions(), nullptr,
                                         nullptr, nullptr);
    }

    // Members are initialised in the order they are declared, so both copies are taken before
    // m_services is constructed. SetUp runs later still.
    ObjMgrServices const m_om = GetObjMgrServices();
    TDServices const m_td = GetTDServices();
    EngineTDServices m_services;
};

TEST_F(AppMethodsTest, SelectorsAnswerByTheirRow) {
    struct Row {
        MgErr answer;
        std::initializer_list<int32_t> selectors;
    };
    const Row rows[] = {
        {1036, {1999, 2000, 2004, 2010, 2023, 2125, 2153, 2161, 2193, 2194, 2195}},
        {0, {2014, 2027, 2039, 2067, 2101, 2131, 2132}},
        {53, {2097, 2100, 2163, 2178, 2191}},
        {1043, {2005, 2016, 2048, 2087, 2121, 2162, 2192}},
    };
    // The calls pass no records at all, so the answers in the table come from the selector alone.
    for (Row const& r : rows)
        for (int32_t s : r.selectors)
            EXPECT_EQ(Call(s, {}), r.answer) << s;
}

TEST_F(AppMethodsTest, GlobalDataSetGetAndFree) {
    LStrHolder name = HeldLStr("counter");
    LStrHandle nameH = name.get();
    ZbVariant value;
    ASSERT_EQ(SetI32(value, 41), mgNoErr);
    // The record takes the address of a variable that holds the pointer, the same form in which
    // the name's handle is passed.
    ZbVariant* in = &value;
    ASSERT_EQ(Call(2111, {nullptr, &nameH, &in}), mgNoErr);
    // A second set replaces the entry.
    ASSERT_EQ(SetI32(value, 42), mgNoErr);
    ASSERT_EQ(Call(2111, {nullptr, &nameH, &in}), mgNoErr);

    uint8_t found = 0;
    // Starts null, and the first get supplies the variant. The same pointer goes into the second
    // get, and the test deletes it once at the end.
    ZbVariant* out = nullptr;
    ASSERT_EQ(Call(2112, {&found, &nameH, &out}), mgNoErr);
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(found, 1);
    EXPECT_EQ(GetI32(*out), 42);

    EXPECT_EQ(Call(2113, {nullptr, &nameH}), mgNoErr);
    // Preset to 1, so the 0 expected below must have been written by the call.
    found = 1;
    ASSERT_EQ(Call(2112, {&found, &nameH, &out}), mgNoErr);
    EXPECT_EQ(found, 0);
    EXPECT_TRUE(out->IsEmpty());
    // The name is already gone, so freeing it again is an error, although getting it was not.
    EXPECT_EQ(Call(2113, {nullptr, &nameH}), mgArgErr);
    delete out;
}

TEST_F(AppMethodsTest, GlobalDataNamesMatchExactly) {
    LStrHolder a = HeldLStr("Name");
    LStrHolder b = HeldLStr("name");
    ZbVariant value;
    ASSERT_EQ(SetI32(value, 1), mgNoErr);
    ASSERT_EQ(GlobalDataSet(a.get(), &value), mgNoErr);
    bool found = true;
    // A get needs no output value to tell whether a name exists. The name differs only in case,
    // and the miss is reported through found while the call itself succeeds.
    EXPECT_EQ(GlobalDataGet(b.get(), nullptr, &found), mgNoErr);
    EXPECT_FALSE(found);
    EXPECT_EQ(GlobalDataFree(b.get()), mgArgErr);
    EXPECT_EQ(GlobalDataFree(a.get()), mgNoErr);
}

TEST_F(AppMethodsTest, GlobalDataNeedsItsParameters) {
    LStrHolder name = HeldLStr("x");
    LStrHandle nameH = name.get();
    EXPECT_EQ(Call(2111, {nullptr, &nameH}), mgArgErr);
    EXPECT_EQ(Call(2112, {}), mgArgErr);
    EXPECT_EQ(Call(2113, {}), mgArgErr);
}

TEST_F(AppMethodsTest, ClassNameFromId) {
    struct Case {
        int32_t id;
        MgErr err;
        // Null where the case fixes no text; on success the name must then only be non-empty.
        char const* name;
    };
    // The ids probe the edges of two ranges: 123 passes and 124 fails, 16383 fails and 16384
    // passes, 16505 passes and 16506 fails.
    const Case cases[] = {
        {1, mgNoErr, "Application"}, {2, mgNoErr, "VI"}, {123, mgNoErr, nullptr}, {124, mgArgErr, nullptr},
        {0, mgArgErr, nullptr},      {16383, mgArgErr, nullptr}, {16384, mgNoErr, nullptr},
        {16505, mgNoErr, nullptr},   {16506, mgArgErr, nullptr},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.id);
        LStrHandle out = nullptr;
        int32_t id = c.id;
        EXPECT_EQ(Call(2156, {&out, &id}), c.err);
        if (c.err == mgNoErr) {
            EXPECT_FALSE(LStrText(out).empty());
        }
        if (c.name) {
            EXPECT_EQ(LStrText(out), c.name);
        }
        DSDisposeHandle(reinterpret_cast<UHandle>(out));
    }
}

TEST_F(AppMethodsTest, CompareTypesOfTheArrayForm) {
    UHandle const i32 = ArrayForm(GetBuiltInTD(3));
    UHandle const i32b = ArrayForm(GetBuiltInTD(3));
    UHandle const str = ArrayForm(GetBuiltInTD(15));
    // The first element claims a size of 2, which is not twice the element count.
    UHandle const badSize = ArrayForm(GetBuiltInTD(3), 2);
    // Has room for the count alone, so it is an array without elements.
    UHandle const empty = DSNewHClr(sizeof(int32_t));
    struct Case {
        char const* what;
        UHandle a;
        UHandle b;
        MgErr err;
        int32_t result;  // -1: any non-zero
    };
    const Case cases[] = {
        {"both absent", nullptr, nullptr, mgNoErr, 0},
        {"empty arrays are absent", empty, nullptr, mgNoErr, 0},
        {"only one", i32, nullptr, mgNoErr, 256},
        {"only the other", empty, str, mgNoErr, 256},
        {"the same type", i32, i32b, mgNoErr, 0},
        {"different types", i32, str, mgNoErr, -1},
        {"size not twice the count", badSize, i32, mgArgErr, 0},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        // A value that is neither 0 nor 256, so a call that succeeds without storing a result
        // fails those comparisons.
        int32_t result = 12345;
        UHandle a = c.a;
        UHandle b = c.b;
        // A null handle in the table becomes an absent record, not a record that holds null.
        EXPECT_EQ(Call(2028, {&result, a ? &a : nullptr, b ? &b : nullptr}), c.err);
        if (c.err == mgNoErr && c.result >= 0) {
            EXPECT_EQ(result, c.result);
        } else if (c.err == mgNoErr) {
            EXPECT_NE(result, 0);
        }
    }
    // Without a return value record nothing is compared.
    UHandle bad = badSize;
    // The same array gave mgArgErr above when a result was asked for, so success here shows that
    // it was not examined.
    EXPECT_EQ(Call(2028, {nullptr, &bad}), mgNoErr);
    for (UHandle h : {i32, i32b, str, badSize, empty})
        DSDisposeHandle(h);
}

TEST_F(AppMethodsTest, LaunchMessageNeedsText) {
    LStrHolder text = HeldLStr("starting");
    LStrHolder empty = HeldLStr("");
    LStrHandle t = text.get();
    LStrHandle e = empty.get();
    EXPECT_EQ(Call(2186, {nullptr, &t}), mgNoErr);
    EXPECT_EQ(Call(2186, {nullptr, &e}), mgArgErr);
    // An absent text gets the same answer as an empty one.
    EXPECT_EQ(Call(2186, {}), mgArgErr);
}

}  // namespace ZB_FILE_LOCAL
