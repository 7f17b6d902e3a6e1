// The map of compile clocks: names, aliases and the freeing of the table.
#include <gtest/gtest.h>

#include <string>

#include "data/core/ArraySizing.h"
#include "data/flatten/VCompClockMap.h"
#include "data/support/DataServicesScope.h"
#include "data/support/DataTestSupport.h"

namespace ZB_FILE_LOCAL {

// Exercises a map that keeps clocks by name, gives them internal names by position and lets
// aliases lead to them. The tests pass names through Name, which frees its handle at the end of
// its scope. LiveHandles is declared before the map so that it can still count once map and names
// are gone, which is how the tests show that the table and its strings are freed.
class VCompClockMapTest : public ::testing::Test {
protected:
    DataServicesScope m_scope;
};

struct Name {
    explicit Name(char const* text) : handle(reinterpret_cast<LStrHandle>(NewText(text))) {}
    ~Name() { DSDisposeHandle(reinterpret_cast<UHandle>(handle)); }
    LStr const* operator*() const { return *handle; }
    LStrHandle handle;
};

// A null or emptied handle reads as an empty string, so a missing name fails a comparison and does
// not crash.
std::string Text(LStrHandle h) {
    return h && *h ? std::string(reinterpret_cast<char const*>((*h)->str), static_cast<size_t>((*h)->cnt)) : "";
}

TEST_F(VCompClockMapTest, ClocksGetInternalNamesByIndex) {
    LiveHandles live;
    {
        VCompClockMap map;
        EXPECT_EQ(map.GetNumClocks(), 0);
        EXPECT_EQ(map.GetClock(0), nullptr);
        Name const a("Onboard"), b("Top"), c("Derived");
        ASSERT_NE(map.AddClock(*a), nullptr);
        ASSERT_NE(map.AddClock(*b), nullptr);
        ASSERT_NE(map.AddClock(*c), nullptr);
        EXPECT_EQ(map.GetNumClocks(), 3);
        // The first clock gets the bare name and later ones their index after it.
        char const* const internal[] = {"Clk", "Clk1", "Clk2"};
        for (int32_t i = 0; i < 3; ++i)
            EXPECT_EQ(Text(map.GetClock(i)->internalName), internal[i]);
        EXPECT_EQ(map.GetClock(3), nullptr);
        EXPECT_EQ(map.FindClock(*b), map.GetClock(1));
        // The trailing space makes a different name, so the lookup has to compare whole names and
        // not prefixes.
        Name const missing("Top ");
        EXPECT_EQ(map.FindClock(*missing), nullptr);
        // Setting an internal name does not create a clock, unlike the alias calls in the next
        // test.
        EXPECT_EQ(map.SetInternalName(*missing, "X"), mgArgErr);
        EXPECT_EQ(map.SetInternalName(*c, "Fast"), mgNoErr);
        EXPECT_EQ(Text(map.GetClock(2)->internalName), "Fast");
    }
    EXPECT_EQ(live.Live(), 0);
}

TEST_F(VCompClockMapTest, AliasesMoveBetweenClocks) {
    LiveHandles live;
    {
        VCompClockMap map;
        Name const a("A"), b("B");
        // No clock exists yet; adding an alias creates it, and the next two calls find the same
        // one.
        EXPECT_EQ(map.AddAlias(*a, "one"), mgNoErr);
        EXPECT_EQ(map.AddAlias(*a, "two"), mgNoErr);
        EXPECT_EQ(map.AddAlias(*a, "three"), mgNoErr);
        EXPECT_EQ(map.GetNumClocks(), 1);
        int32_t index = -1;
        EXPECT_EQ(map.FindClockByAlias("two", &index), map.GetClock(0));
        EXPECT_EQ(index, 1);
        // The alias already belongs to this clock, so nothing is added and the length stays 3.
        EXPECT_EQ(map.SetAlias(*a, "two"), mgNoErr);
        EXPECT_EQ(ArrayLengthWord(map.GetClock(0)->aliases), 3);

        // Takes the alias from A and creates B to hold it. A's list goes from one, two, three to
        // three, two.
        EXPECT_EQ(map.SetAlias(*b, "one"), mgNoErr);
        EXPECT_EQ(map.GetNumClocks(), 2);
        EXPECT_EQ(map.FindClockByAlias("one", &index), map.GetClock(1));
        // The last alias took the place of the one removed.
        EXPECT_EQ(map.FindClockByAlias("three", &index), map.GetClock(0));
        EXPECT_EQ(index, 0);
        EXPECT_EQ(ArrayLengthWord(map.GetClock(0)->aliases), 2);
        EXPECT_EQ(map.FindClockByAlias("four", &index), nullptr);
        // An index past the end is ignored, and the length below shows that nothing was removed.
        map.RemoveAlias(map.GetClock(0), 5);
        EXPECT_EQ(ArrayLengthWord(map.GetClock(0)->aliases), 2);
    }
    EXPECT_EQ(live.Live(), 0);
}

TEST_F(VCompClockMapTest, NewTableFreesTheOld) {
    LiveHandles live;
    VCompClockMap map;
    Name const a("A");
    map.AddAlias(*a, "x");
    // Null is a valid new table and leaves the map empty but usable.
    map.SetTable(nullptr);
    EXPECT_EQ(map.GetNumClocks(), 0);
    EXPECT_EQ(live.Live(), 1);  // the name only
}

}  // namespace ZB_FILE_LOCAL
