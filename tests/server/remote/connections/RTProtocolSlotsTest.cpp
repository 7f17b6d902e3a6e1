// What a protocol holds for a later request: the pending typed value (its
// checks, its default data, its release) and the path slot.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "context/support/ContextTestSupport.h"
#include "manager/path/PathManager.h"
#include "manager/path/PathText.h"
#include "server/remote/connections/RTProtocolSlots.h"
#include "typedesc/TypeDescFamilies.h"
#include "typedesc/support/FlatTestSupport.h"

namespace ZB_FILE_LOCAL {

// The engine's managers, as the context tests have them, and the kinds of
// type descriptors.
class RTProtocolSlotsTest : public ContextTest {
protected:
    void SetUp() override {
        ContextTest::SetUp();
        RegisterTypeDescFamilies();
    }
};

struct Held {
    int32_t index = 0, count = 0, flag = 0, flag2 = 0;
};

Held ReadBack(RTPendingValue const& value) {
    Held h;
    value.ReadBack(&h.index, &h.count, &h.flag, &h.flag2);
    return h;
}

TEST_F(RTProtocolSlotsTest, ThePendingValueRefusesWhatCannotBeHeld) {
    struct Case {
        char const* name;
        bool typed;
        int32_t index, count, flag;
    };
    Case const cases[] = {
        {"no type", false, 0, 1, 1},
        {"no count", true, 0, 0, 1},
        {"a negative index", true, -1, 1, 1},
        {"no flag", true, 0, 1, 0},
    };
    TDR const type = FromFlat(flat::I32());
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        RTPendingValue value;
        EXPECT_EQ(value.Set(c.typed ? type : gNullTD, c.index, c.count, c.flag, 0), mgArgErr);
        EXPECT_EQ(value.Get(), nullptr);
        EXPECT_EQ(ReadBack(value).index, -1);
    }
}

TEST_F(RTProtocolSlotsTest, ThePendingValueHoldsTheTypesDefaultUntilCleared) {
    RTPendingValue value;
    ASSERT_EQ(value.Set(FromFlat(flat::I32()), 2, 5, 1, 7), mgNoErr);
    ASSERT_NE(value.Get(), nullptr);
    int32_t datum = -1;
    std::memcpy(&datum, value.Get(), sizeof datum);
    EXPECT_EQ(datum, 0);
    Held const h = ReadBack(value);
    EXPECT_EQ(h.index, 2);
    EXPECT_EQ(h.count, 5);
    EXPECT_EQ(h.flag, 1);
    EXPECT_EQ(h.flag2, 7);
    value.Clear();
    EXPECT_EQ(value.Get(), nullptr);
    EXPECT_EQ(ReadBack(value).index, -1);
}

// A string's data goes through its type, by a new Set and at the end (the
// sanitizer run finds what stays).
TEST_F(RTProtocolSlotsTest, ThePendingValueReleasesTheDataThroughItsType) {
    RTPendingValue value;
    ASSERT_EQ(value.Set(FromFlat(flat::String()), 0, 1, 1, 0), mgNoErr);
    EXPECT_NE(value.Get(), nullptr);
    ASSERT_EQ(value.Set(FromFlat(flat::String()), 1, 1, 1, 0), mgNoErr);
    EXPECT_EQ(ReadBack(value).index, 1);
}

TEST_F(RTProtocolSlotsTest, ThePathSlotKeepsACopyUntilCleared) {
    Path_t** path = nullptr;
    std::string const text = "/c/ql-rt/startup";
    ASSERT_EQ(FTextToPath(text.c_str(), static_cast<int32_t>(text.size()), &path), mgNoErr);
    RTPathSlot slot;
    ASSERT_EQ(slot.Set(path), mgNoErr);
    ASSERT_NE(slot.Get(), nullptr);
    EXPECT_NE(slot.Get(), path);
    EXPECT_EQ(FPathCmp(slot.Get(), path), 0);
    FDestroyPath(&path);
    EXPECT_EQ(slot.Set(nullptr), mgNoErr);
    EXPECT_EQ(slot.Get(), nullptr);
}

}  // namespace ZB_FILE_LOCAL
