// VI methods: the answers by selector, the refusal of an empty control name
// and the tag methods of a VI without a tag table.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

#include "context/app/TargetRefRequests.h"
#include "data/variant/ZbVariant.h"
#include "objmgr/core/ObjMgrServices.h"
#include "server/base/ZBObjClassIDMap.h"
#include "server/base/ZBObjClassTable.h"
#include "server/vis/VisTestSupport.h"
#include "server/vis/vi/VIMethods.h"
#include "support/LStrTestSupport.h"
#include "typedesc/builtin/TDTable.h"
#include "typedesc/core/descriptor/TDServices.h"
#include "typedesc/support/EngineTDServices.h"

namespace ZB_FILE_LOCAL {

// Selectors go to VIDoMethod with a null reference, so the tests cover answers that need no VI.
// The fixture installs the class services and the type table, and TearDown puts the process-wide
// services back from copies. Call fills the parameter records in the order given and passes their
// number on, so an empty list tests the selector alone.
class VIMethodsTest : public VisTest {
protected:
    void SetUp() override {
        VisTest::SetUp();
        InstallClassIDMapServices();
        InstallZBObjClassServices();
        ASSERT_EQ(InitTDTable(), mgNoErr);
    }
    void TearDown() override {
        // The table goes first, while the services it was made with are still in place.
        DisposeTDTable();
        SetTDTableClassIDMap(nullptr, nullptr);
        GetObjMgrServices() = m_om;
        GetTDServices() = m_td;
        VisTest::TearDown();
    }

    // Members are initialised in the order of their declaration, so both copies are taken before
    // m_services is constructed.
    ObjMgrServices const m_om = GetObjMgrServices();
    TDServices const m_td = GetTDServices();
    EngineTDServices m_services;
};

MgErr Call(int32_t selector, std::initializer_list<void*> data, unsigned char* errText = nullptr) {
    // Room for eight arguments; a longer list would write past the end.
    ZBObjParamRec recs[8];
    int32_t n = 0;
    for (void* d : data)
        recs[n++].data = d;
    return VIDoMethod(nullptr, selector, n, recs, PropMethOptions(), errText, nullptr, nullptr);
}

TEST_F(VIMethodsTest, SelectorsAnswerByTheirRow) {
    struct Row {
        MgErr answer;
        std::initializer_list<int32_t> selectors;
    };
    const Row rows[] = {
        {1036, {999, 1013, 1030, 1078, 1104, 1106}},
        {1043, {1000, 1001, 1002, 1011, 1018, 1069, 1080, 1103, 1105}},
        {53, {1005, 1019, 1086, 1102}},
        {1000, {1016, 1059, 1062, 1068}},
        {0, {1042, 1083, 1084}},
    };
    for (Row const& r : rows)
        for (int32_t s : r.selectors)
            EXPECT_EQ(Call(s, {}), r.answer) << s;
}

TEST_F(VIMethodsTest, ControlValuesNeedAName) {
    LStrHolder empty = HeldLStr("");
    LStrHandle e = empty.get();
    // A return value record, without which GetCtrlVal does nothing.
    void* result = nullptr;
    for (int32_t sel : {1009, 1010, 1051, 1052}) {
        SCOPED_TRACE(sel);
        unsigned char text[256] = {};
        EXPECT_EQ(Call(sel, {&result, &e}, text), mgArgErr);
        EXPECT_EQ(std::string(reinterpret_cast<char*>(text + 1), text[0]), "no name provided");
        // A missing name argument is refused just like an empty string.
        EXPECT_EQ(Call(sel, {&result, nullptr}), mgArgErr);
    }
    EXPECT_EQ(Call(1010, {nullptr, &e}), mgNoErr) << "neither the return value nor the type asked for";
}

TEST_F(VIMethodsTest, TagsOfAVIWithoutATable) {
    LStrHolder name = HeldLStr("t");
    LStrHandle nameH = name.get();
    ZbVariant value;
    ZbVariant* out = &value;
    for (int32_t sel : {1033, 1034, 1035, 1036, 1038, 1039}) {
        SCOPED_TRACE(sel);
        // Starts as 1, so the 0 below shows that each method wrote its answer even with no table
        // to search.
        uint8_t found = 1;
        // All the selectors get the same three arguments.
        EXPECT_EQ(Call(sel, {&found, &nameH, &out}), mgNoErr);
        EXPECT_EQ(found, 0);
    }
    EXPECT_TRUE(value.IsEmpty());
}

TEST_F(VIMethodsTest, LockStateIsAlwaysTwo) {
    int32_t state = 0;
    // Both outputs start with values other than those expected, so the method must write them.
    uint8_t locked = 1;
    EXPECT_EQ(Call(1021, {&state, &locked}), mgNoErr);
    EXPECT_EQ(state, 2);
    EXPECT_EQ(locked, 0);
    EXPECT_EQ(Call(1032, {}), mgArgErr);
}

}  // namespace ZB_FILE_LOCAL
