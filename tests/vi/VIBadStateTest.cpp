// The broken test, the bad-link state over the link graph's answers and the
// holder that keeps the state at good.
#include <gtest/gtest.h>

#include <memory>

#include "support/ZoneTest.h"
#include "vi/VILinkHooks.h"
#include "vi/VirtualInstrument.h"

namespace ZB_FILE_LOCAL {

unsigned char const kName[] = "\x04" "b.vi";

// What the fake link graph answers.
struct Graph {
    // These defaults describe a healthy VI: with them GetBadState answers 0. Each test changes
    // just the answers it is about.
    uint32_t status = 0;
    bool libraryRef = true;
    int32_t libraryState = 1;
    bool listed = true;
    int32_t memberState = 0;
    bool bad = false;
    int changes = 0;
    bool lastChange = false;
};
// Global because the hooks are plain functions without captures, so they have no other way to
// reach the answers.
Graph g_graph;

class VIBadStateTest : public ZoneTest {
protected:
    // Resets the answers, then installs the hooks before the VI is made, so that no call can meet
    // answers left by an earlier test.
    void SetUp() override {
        ZoneTest::SetUp();
        g_graph = Graph{};
        VILinkHooks& h = gVILinkHooks;
        h.linkObjStatus.store([](VILinkObj const*) { return g_graph.status; });
        h.findLibraryRef.store([](VILinkObj const*, LinkIdentity*) { return g_graph.libraryRef; });
        h.libraryState.store([](LinkIdentity const&) { return g_graph.libraryState; });
        h.libraryListsVI.store([](ZBLibrary*, LinkIdentity const&) { return g_graph.listed; });
        h.libraryMemberState.store(
            [](ZBLibrary*, VirtualInstrument const*, int32_t, int32_t) { return g_graph.memberState; });
        h.linkObjBad.store([](VILinkObj const*) { return g_graph.bad; });
        // Records how often the VI reported a change and the last value it passed. It leaves bad
        // alone, so a test has to update that answer itself.
        h.reevaluateLinkObj.store([](VILinkObj*, bool bad) {
            ++g_graph.changes;
            g_graph.lastChange = bad;
        });
        m_vi.reset(NewVIOfType(2, LinkIdentity(kName, nullptr, nullptr, 1)));
        // The address only has to be non-null; the fake hooks ignore the link object they are
        // given.
        m_vi->SetLinkObj(reinterpret_cast<VILinkObj*>(&g_graph));
    }
    // The hooks and the broken-flag switch are process-wide, so both are put back for the tests
    // that follow.
    void TearDown() override {
        VILinkHooks& h = gVILinkHooks;
        h.linkObjStatus.store(nullptr);
        h.findLibraryRef.store(nullptr);
        h.libraryState.store(nullptr);
        h.libraryListsVI.store(nullptr);
        h.libraryMemberState.store(nullptr);
        h.linkObjBad.store(nullptr);
        h.reevaluateLinkObj.store(nullptr);
        SetVIFlag4CountsAsBroken(false);
        ZoneTest::TearDown();
    }
    // A VI with an owning library that does not list it, which makes its bad state 7.
    void Unlisted() {
        m_vi->SetOwningLibrary(reinterpret_cast<ZBLibrary*>(&g_graph));
        g_graph.listed = false;
    }
    std::unique_ptr<VirtualInstrument> m_vi;
};

TEST_F(VIBadStateTest, BadStateCases) {
    struct Case {
        char const* name;
        void (*arrange)(VirtualInstrument& vi);
        int32_t state;
    };
    auto const lib = reinterpret_cast<ZBLibrary*>(&g_graph);
    // A lambda that becomes a plain function pointer cannot capture a local, but it can use a
    // static one.
    static ZBLibrary* s_lib;
    s_lib = lib;
    // The rows that expect 0 despite a library state of -1 show that the condition they arrange
    // wins, because -1 alone gives 6. In the unlisted rows the member state is 3 both times: it is
    // ignored in favour of 7 until bit 0x1 of flag word 5 is set.
    Case const cases[] = {
        {"good", [](VirtualInstrument&) {}, 0},
        {"remote VI", [](VirtualInstrument& vi) {
             vi.SetVIFlags3(VirtualInstrument::kRemoteVI);
             g_graph.libraryState = -1;
         }, 0},
        {"held", [](VirtualInstrument& vi) {
             vi.SetHoldBadState(1);
             g_graph.libraryState = -1;
         }, 0},
        {"no link object", [](VirtualInstrument& vi) {
             vi.SetLinkObj(nullptr);
             g_graph.libraryState = -1;
         }, 0},
        {"link object holds its state", [](VirtualInstrument&) {
             g_graph.status = 1;
             g_graph.libraryState = -1;
         }, 0},
        {"no library reference", [](VirtualInstrument&) {
             g_graph.libraryRef = false;
             g_graph.libraryState = -1;
         }, 0},
        {"no library", [](VirtualInstrument&) { g_graph.libraryState = -1; }, 6},
        {"library not loaded", [](VirtualInstrument&) { g_graph.libraryState = 2; }, 6},
        {"unlisted", [](VirtualInstrument& vi) {
             vi.SetOwningLibrary(s_lib);
             g_graph.listed = false;
             g_graph.memberState = 3;
         }, 7},
        {"unlisted, library asked", [](VirtualInstrument& vi) {
             vi.SetOwningLibrary(s_lib);
             vi.SetVIFlags5(0x1);
             g_graph.listed = false;
             g_graph.memberState = 3;
         }, 3},
        {"listed", [](VirtualInstrument& vi) {
             vi.SetOwningLibrary(s_lib);
             g_graph.memberState = 4;
         }, 4},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        g_graph = Graph{};
        std::unique_ptr<VirtualInstrument> vi(NewVIOfType(2, LinkIdentity(kName, nullptr, nullptr, 1)));
        vi->SetLinkObj(reinterpret_cast<VILinkObj*>(&g_graph));
        // Runs after the link object is set, so that a row can take it away again.
        c.arrange(*vi);
        // A first argument of 0 asks for the state without storing it; the bad-link bit must stay
        // clear even when the state is 6.
        EXPECT_EQ(vi->GetBadState(0, 0, 0), c.state);
        EXPECT_EQ(vi->GetVIFlags() & VirtualInstrument::kBadLink, 0u) << "no update asked for";
    }
}

TEST_F(VIBadStateTest, UpdateSetsTheBadLinkBitAndTellsTheLinkObject) {
    g_graph.libraryState = -1;
    EXPECT_EQ(m_vi->GetBadState(1, 0, 0), 6);
    EXPECT_EQ(m_vi->GetVIFlags() & VirtualInstrument::kBadLink, VirtualInstrument::kBadLink);
    EXPECT_EQ(g_graph.changes, 1);
    EXPECT_TRUE(g_graph.lastChange);
    // Plays the link object having taken over the bad state. The VI is now good, the two differ,
    // and the hook has to be called a second time with false.
    g_graph.bad = true;
    g_graph.libraryState = 1;
    EXPECT_EQ(m_vi->GetBadState(1, 0, 0), 0);
    EXPECT_EQ(m_vi->GetVIFlags() & VirtualInstrument::kBadLink, 0u);
    EXPECT_EQ(g_graph.changes, 2);
    EXPECT_FALSE(g_graph.lastChange);
    // Now the link object agrees with the good state, so the same request makes no call and the
    // count stays at 2.
    g_graph.bad = false;
    EXPECT_EQ(m_vi->GetBadState(1, 0, 0), 0);
    EXPECT_EQ(g_graph.changes, 2) << "no change, no call";
}

TEST_F(VIBadStateTest, IsBrokenByModeAndBadState) {
    struct Case {
        uint32_t viFlags;
        bool unlisted;
        bool broken[3];  // modes 0, 1, 2
    };
    // The bad state itself breaks nothing: an unlisted VI without flags is whole in all modes. Bit
    // 0x8 counts in mode 0 only, and bit 0x20 in none.
    Case const cases[] = {
        {0, false, {false, false, false}},
        {0, true, {false, false, false}},
        {0x2000000, false, {true, true, true}},
        {0x2000000, true, {true, true, false}},  // mode 2 ignores the bad link of an unlisted VI
        {0x8, false, {true, false, false}},
        {0x8, true, {true, false, false}},
        {0x1, true, {true, true, true}},
        {0x10000, false, {true, true, true}},
        {0x400000, false, {true, true, true}},
        {0x80000000, true, {true, true, true}},
        {0x20, false, {false, false, false}},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.viFlags << (c.unlisted ? " unlisted" : " listed"));
        g_graph = Graph{};
        // One VI serves all rows, so the library and flag word 5 of the previous row have to be
        // cleared first.
        m_vi->SetOwningLibrary(nullptr);
        m_vi->SetVIFlags5(0);
        if (c.unlisted)
            Unlisted();
        // Confirms the arranged state before the flags are set, so a wrong answer below comes from
        // IsBroken and not from the setup.
        ASSERT_EQ(m_vi->GetBadState(0, 0, 0), c.unlisted ? 7 : 0);
        m_vi->SetVIFlags(c.viFlags);
        for (int32_t mode = 0; mode < 3; ++mode)
            EXPECT_EQ(m_vi->IsBroken(mode), c.broken[mode]) << "mode " << mode;
    }
}

TEST_F(VIBadStateTest, FlagWord4) {
    m_vi->SetVIFlags4(VirtualInstrument::kBrokenFlag4);
    EXPECT_TRUE(m_vi->IsBroken(0));
    // This bit counts only after the process-wide switch is turned on; TearDown turns it off
    // again.
    m_vi->SetVIFlags4(VirtualInstrument::kSwitchBrokenFlag4);
    EXPECT_FALSE(m_vi->IsBroken(0));
    SetVIFlag4CountsAsBroken(true);
    EXPECT_TRUE(m_vi->IsBroken(1));
}

TEST_F(VIBadStateTest, AutoBadStateHold) {
    g_graph.libraryState = -1;
    {
        // The library state of -1 would give 6, so the 0 read inside the block comes from the hold
        // alone. When the block ends, the state is worked out again and the bad-link bit appears.
        AutoBadStateHold hold(m_vi.get());
        EXPECT_EQ(m_vi->GetHoldBadState(), 1);
        EXPECT_EQ(m_vi->GetBadState(0, 0, 0), 0) << "held at good";
    }
    EXPECT_EQ(m_vi->GetHoldBadState(), 0);
    EXPECT_EQ(m_vi->GetVIFlags() & VirtualInstrument::kBadLink, VirtualInstrument::kBadLink) << "recomputed";
    {
        AutoBadStateHold hold(m_vi.get());
        // Clears the bad-link bit, so that an unwanted update would show by setting it again.
        m_vi->SetVIFlags(0);
        hold.Release(1);
        EXPECT_EQ(m_vi->GetHoldBadState(), 0);
        // Set by hand after the release: if the destructor released a second time, it would clear
        // this byte.
        m_vi->SetHoldBadState(1);
    }
    EXPECT_EQ(m_vi->GetHoldBadState(), 1) << "released once only";
    EXPECT_EQ(m_vi->GetVIFlags(), 0u) << "no update asked for";
    {
        // The byte is already 1 here, so this holder changes nothing on the way in and must
        // neither clear it nor update the state on the way out.
        AutoBadStateHold nested(m_vi.get());
    }
    EXPECT_EQ(m_vi->GetVIFlags(), 0u) << "the byte did not change: nothing to do";
    // A holder without a VI has to get through construction, an explicit release and destruction.
    AutoBadStateHold none(nullptr);
    none.Release(0);
}

}  // namespace ZB_FILE_LOCAL
