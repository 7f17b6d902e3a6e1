// The pair tables of a client connection: both lookups, removal, and the
// release of the local references left when the connection ends.
#include <gtest/gtest.h>

#include <vector>

#include "server/tcp/client/CRefPair.h"
#include "support/CapturedReports.h"

namespace ZB_FILE_LOCAL {

// The hook is a plain function pointer without a context argument, so the references it receives
// are kept in a global, in the order of release.
std::vector<uint32_t> gReleased;

// The reference 0x30 is recorded and then fails, which lets a test see whether the releases go on
// after an error.
MgErr RecordRelease(uint32_t ref) {
    gReleased.push_back(ref);
    return ref == 0x30 ? MgErr{mgArgErr} : MgErr{mgNoErr};
}

// The project kind's release goes through the hook, recorded here.
class CRefPairTest : public ::testing::Test {
protected:
    void SetUp() override {
        gReleased.clear();
        // The hook is shared by the whole process, so the earlier one is saved before it is
        // replaced and put back in TearDown.
        m_saved = GetTSRefReleaseHooks().projRefRelease.load();
        GetTSRefReleaseHooks().projRefRelease.store(RecordRelease);
    }
    void TearDown() override { GetTSRefReleaseHooks().projRefRelease.store(m_saved); }

    CapturedReports m_reports;

private:
    MgErr (*m_saved)(uint32_t) = nullptr;
};

TEST_F(CRefPairTest, AnEmptyTableFindsNothing) {
    CRefPair<kTSProjRefs> pairs;
    EXPECT_EQ(pairs.Count(), 0);
    // Zero is the answer for a reference that is not found, and asking for removal changes nothing
    // when there is no pair.
    EXPECT_EQ(pairs.FindRemote(7, false), 0u);
    EXPECT_EQ(pairs.FindRemote(7, true), 0u);
    EXPECT_EQ(pairs.FindLocal(7), 0u);
    EXPECT_FALSE(pairs.GetPair(0, nullptr, nullptr));
    EXPECT_EQ(pairs.ReleaseLocalRefs(), mgNoErr);
    EXPECT_TRUE(gReleased.empty());
}

TEST_F(CRefPairTest, LooksUpBothWaysAndRemovesOnlyWhenAsked) {
    CRefPair<kTSProjRefs> pairs;
    ASSERT_EQ(pairs.AddPair(0x10, 0xA0), mgNoErr);
    ASSERT_EQ(pairs.AddPair(0x20, 0xB0), mgNoErr);
    ASSERT_EQ(pairs.AddPair(0x21, 0xB0), mgNoErr);
    EXPECT_EQ(pairs.FindLocal(0xB0), 0x20u) << "the first pair added wins";
    EXPECT_EQ(pairs.FindRemote(0x10, false), 0xA0u);
    EXPECT_EQ(pairs.Count(), 3);
    // With true the pair is removed once its remote reference is found. The later pairs move down,
    // so index 1 now holds 0x21 and index 2 is out of range.
    EXPECT_EQ(pairs.FindRemote(0x10, true), 0xA0u);
    EXPECT_EQ(pairs.Count(), 2);
    EXPECT_EQ(pairs.FindRemote(0x10, false), 0u);
    uint32_t local = 0, remote = 0;
    ASSERT_TRUE(pairs.GetPair(1, &local, &remote));
    EXPECT_EQ(local, 0x21u);
    EXPECT_EQ(remote, 0xB0u);
    EXPECT_FALSE(pairs.GetPair(2, &local, &remote));
    EXPECT_FALSE(pairs.GetPair(-1, &local, &remote));
    // The first call drops 0x20. Index 5 is past the end and removes nothing, so 0xB0 now leads to
    // the remaining pair, 0x21.
    pairs.RemoveAt(0);
    pairs.RemoveAt(5);
    EXPECT_EQ(pairs.FindLocal(0xB0), 0x21u);
    pairs.RemoveAt(0);
    EXPECT_EQ(pairs.Count(), 0);
}

TEST_F(CRefPairTest, ReleasesLeftoversLastToFirstAndThenDestroysQuietly) {
    {
        // The inner block destroys the table before the reports are checked, because the message
        // would come from its destructor.
        CRefPair<kTSProjRefs> pairs;
        ASSERT_EQ(pairs.AddPair(0x10, 1), mgNoErr);
        ASSERT_EQ(pairs.AddPair(0x30, 2), mgNoErr);
        ASSERT_EQ(pairs.AddPair(0x20, 3), mgNoErr);
        // The middle release, 0x30, fails, but the last one, 0x10, succeeds, and its result is
        // what comes back.
        EXPECT_EQ(pairs.ReleaseLocalRefs(), mgNoErr) << "the last release's result";
        EXPECT_EQ(gReleased, (std::vector<uint32_t>{0x20, 0x30, 0x10}));
        EXPECT_EQ(pairs.Count(), 0);
    }
    EXPECT_FALSE(m_reports.contains("still has"));
}

TEST_F(CRefPairTest, ADestroyedTableWithPairsLeftSaysSo) {
    {
        CRefPair<kTSProjRefs> pairs;
        ASSERT_EQ(pairs.AddPair(0x10, 1), mgNoErr);
        ASSERT_EQ(pairs.AddPair(0x11, 2), mgNoErr);
    }
    // The destructor reports the leftover pairs but does not release them, so ReleaseLocalRefs has
    // to run before a table goes away.
    EXPECT_TRUE(m_reports.contains("~CRefPair client list still has 2 elts!"));
    EXPECT_TRUE(gReleased.empty());
}

TEST_F(CRefPairTest, TheTablesOfAConnectionAreKeptApartByKind) {
    CRefPairTables tables;
    ASSERT_EQ(tables.Of(kTSProjRefs).AddPair(0x10, 1), mgNoErr);
    EXPECT_EQ(tables.Of(kTSVIRefs).FindLocal(1), 0u);
    EXPECT_EQ(tables.Of(kTSObjRefs).FindLocal(1), 0u);
    EXPECT_EQ(tables.Of(kTSProjRefs).FindLocal(1), 0x10u);
    // Comparing addresses shows that Of hands out the member itself and not a copy, so pairs added
    // through it stay in the connection's tables.
    EXPECT_EQ(&tables.Of(kTSAppRefs), &tables.apps);
    EXPECT_EQ(&tables.Of(kTSTargetRefs), &tables.targets);
    EXPECT_EQ(tables.ReleaseLocalRefs(), mgNoErr);
    EXPECT_EQ(gReleased, (std::vector<uint32_t>{0x10}));
}

}  // namespace ZB_FILE_LOCAL
