// The table of instance VIs that a VI holds.
#include <gtest/gtest.h>

#include <string>

#include "support/ZoneTest.h"
#include "vi/InstanceVINames.h"
#include "vi/VirtualInstrument.h"

namespace ZB_FILE_LOCAL {

// Exercises the table of instance VIs: how numbers are handed out, how entries are found, replaced
// and removed, and what a copy for another context contains. An entry holds an identity and takes
// up a number, so adding, removing and clearing entries also changes which number NextNumber
// offers. The two contexts are just distinct addresses to compare.
int g_contexts[2];
ZBContext* const kHome = reinterpret_cast<ZBContext*>(&g_contexts[0]);
ZBContext* const kAway = reinterpret_cast<ZBContext*>(&g_contexts[1]);

// Makes the identity of instance number of the owner "own", letting MakeInstanceVIName write the
// name so that the table can read the number back from it.
LinkIdentity InstanceIdentity(int32_t number, ZBContext* context = kHome) {
    unsigned char name[256];
    MakeInstanceVIName(reinterpret_cast<unsigned char const*>("\x03" "own"), number, name);
    return LinkIdentity(name, context, nullptr, 1);
}

using VIInstancesTest = ZoneTest;

TEST_F(VIInstancesTest, NumbersFillTheSmallestGap) {
    VirtualInstrument::InstanceVIsLoaded table;
    EXPECT_EQ(table.NextNumber(), 1);
    for (int32_t n : {1, 2, 3})
        EXPECT_EQ(table.RegisterNumber(n), 0);
    // NextNumber gives the smallest free positive number without taking it. With 1, 2 and 3
    // registered it is 4; after 2 is released it is 2, and once 2 is registered again it is 4.
    EXPECT_EQ(table.NextNumber(), 4);
    EXPECT_EQ(table.ReleaseNumber(2), 1);
    EXPECT_EQ(table.NextNumber(), 2);
    EXPECT_EQ(table.ReleaseNumber(2), 0) << "released already";
    EXPECT_EQ(table.RegisterNumber(2), 0);
    EXPECT_EQ(table.NextNumber(), 4);
    // RegisterNumber answers nonzero for a number already taken and for 0 or below, while
    // ReleaseNumber answers 1 only if the number was registered.
    EXPECT_NE(table.RegisterNumber(2), 0) << "registered twice";
    EXPECT_NE(table.RegisterNumber(0), 0);
    EXPECT_NE(table.RegisterNumber(-3), 0);
}

TEST_F(VIInstancesTest, HeldEntriesAreFoundAndRemoved) {
    VirtualInstrument::InstanceVIsLoaded table;
    ASSERT_EQ(table.AddHeld(InstanceIdentity(7)), 0);
    ASSERT_EQ(table.AddHeld(LinkIdentity(reinterpret_cast<unsigned char const*>("\x05" "Plain"), kHome, nullptr, 1)),
              0);
    ASSERT_EQ(table.Count(), 2);
    EXPECT_EQ(table.NumberAt(0), 7);
    EXPECT_EQ(table.NumberAt(1), 1) << "no instance name: number 1";
    // Numbers 7 and 1 are now taken, so 2 is the smallest gap.
    EXPECT_EQ(table.NextNumber(), 2);
    // The searches answer an index, not a number: 7 is at index 0, and -1 means not found.
    EXPECT_EQ(table.FindByNumber(7), 0);
    EXPECT_EQ(table.FindByIdentity(InstanceIdentity(7)), 0);
    EXPECT_EQ(table.FindByName(reinterpret_cast<unsigned char const*>("\x05" "pLAIN")), 1) << "names ignore case";
    EXPECT_EQ(table.FindByNumber(9), -1);
    EXPECT_NE(table.AddHeld(InstanceIdentity(7)), 0) << "the number is taken";
    EXPECT_EQ(table.Count(), 2);

    EXPECT_EQ(table.ReplaceName(1, reinterpret_cast<unsigned char const*>("\x03" "New")), 0);
    EXPECT_EQ(table.FindByName(reinterpret_cast<unsigned char const*>("\x03" "new")), 1);
    // An index past the end is refused with 1, here and in RemoveAt below.
    EXPECT_EQ(table.ReplaceName(5, reinterpret_cast<unsigned char const*>("\x01" "x")), 1);
    EXPECT_EQ(table.RemoveAt(0), 0);
    EXPECT_EQ(table.Count(), 1);
    EXPECT_EQ(table.FindByNumber(7), -1);
    EXPECT_EQ(table.RegisterNumber(7), 0) << "released with its entry";
    EXPECT_EQ(table.RemoveAt(3), 1);
    table.Clear();
    EXPECT_EQ(table.Count(), 0);
    // Clear frees the numbers too, including the 7 registered without an entry.
    EXPECT_EQ(table.NextNumber(), 1);
}

TEST_F(VIInstancesTest, CopiedOnlyIntoAnotherContext) {
    VirtualInstrument::InstanceVIsLoaded table;
    ASSERT_EQ(table.AddHeld(InstanceIdentity(3)), 0);
    // A copy for the context the entries already have, or for no context, starts out empty.
    VirtualInstrument::InstanceVIsLoaded const same(table, kHome);
    EXPECT_EQ(same.Count(), 0);
    VirtualInstrument::InstanceVIsLoaded const none(table, nullptr);
    EXPECT_EQ(none.Count(), 0);
    VirtualInstrument::InstanceVIsLoaded const away(table, kAway);
    ASSERT_EQ(away.Count(), 1);
    // The copied identity is moved to the new context but keeps its name and number 3, so both
    // tables offer 1 next.
    EXPECT_EQ(away.IdentityAt(0).GetContext(), kAway);
    unsigned char const* const name = away.IdentityAt(0).GetSimpleName();
    EXPECT_EQ(std::string(reinterpret_cast<char const*>(name) + 1, name[0]),
              std::string(reinterpret_cast<char const*>(table.NameAt(0)) + 1, table.NameAt(0)[0]));
    EXPECT_EQ(away.NumberAt(0), 3);
    EXPECT_EQ(away.NextNumber(), table.NextNumber());
}

}  // namespace ZB_FILE_LOCAL
