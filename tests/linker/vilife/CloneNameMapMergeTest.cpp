// A clone name map from the development host merged into the VI's: the host
// is the truth for call sites not in use here, and a call site in use that
// the host dropped or renumbered stops the merge with 42.
#include <gtest/gtest.h>

#include <vector>

#include "linker/vilife/CloneFixture.h"
#include "linker/vilife/CloneNameMapMerge.h"
#include "linker/vilife/CloneNames.h"
#include "linker/vilife/VIClones.h"

namespace ZB_FILE_LOCAL {

// Merges a host's map into that of m_source and checks which side wins for each call site. HostMap
// builds the incoming map, Here makes the local entries, and Sites lists the outcome as pairs of
// objId and cNum in map order. The entries share one caller, so objId alone tells the call sites
// apart. Unpatched entries follow the host, while a patched one that the host lacks or numbers
// differently makes the merge fail.
struct Site {
    int32_t objId;
    int32_t cNum;
};

class CloneNameMapMergeTest : public CloneTest {
protected:
    // The tests hand the returned map to MergeCloneNameMap and do not delete it afterwards, not
    // even when the merge fails.
    CloneNameMap* HostMap(std::vector<Site> const& sites) {
        auto* map = new CloneNameMap;
        for (Site const& s : sites) {
            CloneNameMap::Entry e(new VINameMap);
            e->callerIdentity = m_caller;
            e->objId = s.objId;
            e->cNum = s.cNum;
            // An EXPECT, since the ASSERT macros work only in functions that return void.
            EXPECT_EQ(map->InsertSorted(std::move(e)), mgNoErr);
        }
        return map;
    }
    // Entries of the call sites here, patched or not.
    void Here(std::vector<Site> const& sites, bool patched) {
        for (Site const& s : sites) {
            LinkIdentity id;
            int32_t n = 0;
            ASSERT_EQ(NewCloneName(m_source, &id, &n, m_caller, 0, s.objId, patched), mgNoErr);
            // NewCloneName picks the number itself, so the wanted one is written in afterwards.
            // The number is not part of the lookup key, so the entry is still found and the map
            // stays sorted.
            EntryOf(m_caller, 0, s.objId)->cNum = s.cNum;
        }
    }
    std::vector<std::pair<int32_t, int32_t>> Sites() const {
        std::vector<std::pair<int32_t, int32_t>> sites;
        for (int32_t i = 0; Map() && i < Map()->Size(); ++i)
            sites.emplace_back(Map()->At(i)->objId, Map()->At(i)->cNum);
        return sites;
    }
};

TEST_F(CloneNameMapMergeTest, WithoutAMapTheHostsBecomesTheVIs) {
    CloneNameMap* host = HostMap({{10, 1}, {20, 2}});
    EXPECT_EQ(MergeCloneNameMap(host, m_source), mgNoErr);
    // The same pointer is expected: the VI takes over the host's map itself, not a copy.
    EXPECT_EQ(Map(), host);
    EXPECT_EQ(MergeCloneNameMap(nullptr, m_source), mgArgErr);
}

TEST_F(CloneNameMapMergeTest, TheHostDecidesForCallSitesNotInUse) {
    Here({{10, 1}, {20, 2}, {30, 3}}, false);
    // 10 stays, 20 is gone on the host, 30 is renumbered, 40 is new.
    EXPECT_EQ(MergeCloneNameMap(HostMap({{10, 1}, {30, 5}, {40, 2}}), m_source), mgNoErr);
    EXPECT_EQ(Sites(), (std::vector<std::pair<int32_t, int32_t>>{{10, 1}, {30, 5}, {40, 2}}));
    EXPECT_TRUE(m_reports.contains(" vinamemap!"));
    LinkIdentity id;
    int32_t n = 0;
    ASSERT_EQ(NewCloneName(m_source, &id, &n, m_caller, 0, 50, 1), mgNoErr);
    // After the merge 1, 5 and 2 are held, so 3 is the smallest free number, given up when site 30
    // was renumbered to 5.
    EXPECT_EQ(n, 3);
}

TEST_F(CloneNameMapMergeTest, ACallSiteInUseThatTheHostDroppedOrRenumberedGives42) {
    struct Case {
        char const* what;
        std::vector<Site> host;
        char const* report;
    } const cases[] = {
        {"dropped", {{10, 1}}, "Clone in use on target went away on host!"},
        {"renumbered", {{10, 1}, {20, 7}}, "Clone in use on target changed name on host!"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        // The refused merge of the case before leaves site 20 patched, so each case starts by
        // clearing the entries.
        DisposeAllCloneMapEntries(m_source);
        Here({{10, 1}}, false);
        Here({{20, 2}}, true);
        m_reports.clear();
        EXPECT_EQ(MergeCloneNameMap(HostMap(c.host), m_source), bogusError);
        EXPECT_TRUE(m_reports.contains(c.report));
        ASSERT_NE(EntryOf(m_caller, 0, 20), nullptr);
        // A refused merge must leave the entry in use with its number and its mark, as its clone
        // still runs under them.
        EXPECT_EQ(EntryOf(m_caller, 0, 20)->cNum, 2);
        EXPECT_EQ(EntryOf(m_caller, 0, 20)->patched, 1);
    }
}

TEST_F(CloneNameMapMergeTest, AParkedCloneOfARenumberedOrDroppedCallSiteIsReleased) {
    VirtualInstrument* renumbered = NewCloneVI(m_source, m_caller, 0, 10, nullptr);
    VirtualInstrument* dropped = NewCloneVI(m_source, m_caller, 0, 20, nullptr);
    ASSERT_NE(renumbered, nullptr);
    ASSERT_NE(dropped, nullptr);
    // The clones got 1 and 2 in the order they were made, hence the literal numbers. Parking them
    // takes the patched mark off, which lets the host decide.
    ASSERT_EQ(UnpatchCloneName(m_source, 1, m_caller, 0, 10, renumbered, 0), mgNoErr);
    ASSERT_EQ(UnpatchCloneName(m_source, 2, m_caller, 0, 20, dropped, 0), mgNoErr);
    EXPECT_EQ(MergeCloneNameMap(HostMap({{10, 4}}), m_source), mgNoErr);
    EXPECT_EQ(Sites(), (std::vector<std::pair<int32_t, int32_t>>{{10, 4}}));
    EXPECT_EQ(EntryOf(m_caller, 0, 10)->cachedClone, nullptr);
    EXPECT_EQ(m_source->Clones(), nullptr) << "neither clone is kept under a number it does not have";
    VirtualInstrument* again = NewCloneVI(m_source, m_caller, 0, 10, nullptr);
    ASSERT_NE(again, nullptr);
    // The entry kept from the host decides the number: 4, although 1 is free.
    EXPECT_EQ(again->GetCNum(), 4);
    EXPECT_EQ(NameOf(again->Identity()), "R.vi:4");
}

}  // namespace ZB_FILE_LOCAL
