// What a context answers about a VI: the context of its identity, the
// target's indicator constants and the flag a clone takes from its source.
#include <gtest/gtest.h>

#include "context/app/ContextStartup.h"
#include "context/app/ContextVIQueries.h"
#include "context/app/HierarchyOpen.h"
#include "context/app/ZBContext.h"
#include "context/support/StartupTestSupport.h"
#include "context/target/ZBTarget.h"
#include "support/VITestSupport.h"
#include "vi/VirtualInstrument.h"

namespace ZB_FILE_LOCAL {

// A Pascal string: the first byte is the length, 7 for "Main.vi".
constexpr unsigned char kName[] = "\x07" "Main.vi";

class ContextVIQueriesTest : public StartupTest {};

TEST_F(ContextVIQueriesTest, TheFlagOfAVIOrOfTheVIAClonesCameFrom) {
    // One setup of flag words, with or without a clone source, and the answer it must give.
    struct Case {
        char const* what;
        uint32_t flags2;
        uint32_t flags3;
        int source;  // -1 none, else the source's flag word 2
        bool expected;
    };
    // Bit 0x40000 of flag word 3 marks a clone. For a clone only its source's bit 0x4 counts: own
    // word 0 and source 0x4 give true, own word 0x4 and source 0 give false. A clone without a
    // source gives false too.
    Case const cases[] = {
        {"bit 0x4 set", 0x4, 0, -1, true},
        {"other bits only", ~0x4u, 0, -1, false},
        {"a clone reads its source's bit", 0, 0x40000, 0x4, true},
        {"a clone ignores its own bit", 0x4, 0x40000, 0, false},
        {"a clone without its source", 0x4, 0x40000, -1, false},
        {"a source of a VI that is no clone is not read", 0, ~0x40000u, 0x4, false},
    };
    for (Case const& c : cases) {
        // The source is declared before the VI that points to it, so it is destroyed after it.
        std::unique_ptr<VirtualInstrument> sourceOwned = NewTestVI(kName);
        VirtualInstrument& source = *sourceOwned;
        std::unique_ptr<VirtualInstrument> viOwned = NewTestVI(kName);
        VirtualInstrument& vi = *viOwned;
        vi.SetVIFlags2(c.flags2);
        vi.SetVIFlags3(c.flags3);
        // Zero is a real flag word here, a source with the bit clear; only -1 leaves the VI
        // without a source.
        if (c.source >= 0) {
            source.SetVIFlags2(static_cast<uint32_t>(c.source));
            vi.SetCloneSource(&source);
        }
        EXPECT_EQ(VIOrCloneSourceTestFlag4(&vi), c.expected) << c.what;
    }
    EXPECT_FALSE(VIOrCloneSourceTestFlag4(nullptr));
}

TEST_F(ContextVIQueriesTest, TheContextAndTargetOfAVIsIdentity) {
    for (bool enabled : {false, true}) {
        // Set before start-up in each pass, so the hierarchy is built anew for either value and
        // taken down again at the end of the pass.
        m_config.SetBoolean("indicatorConstantsEnabled", enabled);
        ASSERT_EQ(InitZBContexts(), mgNoErr);
        std::unique_ptr<VirtualInstrument> viOwned = NewTestVI(kName, gMyComputerZBContext);
        VirtualInstrument& vi = *viOwned;
        // Made without a context, so it stands for a VI whose identity leads nowhere. Its answers
        // are null and 0 even when the setting is on.
        std::unique_ptr<VirtualInstrument> orphanOwned = NewTestVI(kName);
        VirtualInstrument& orphan = *orphanOwned;
        EXPECT_EQ(GetLinkIdentityZBContext(&vi), gMyComputerZBContext);
        EXPECT_EQ(GetLinkIdentityZBContext(&orphan), nullptr);
        EXPECT_EQ(GetLinkIdentityZBContext(nullptr), nullptr);
        EXPECT_EQ(VIIndicatorConstantsEnabled(&vi), enabled ? 1 : 0) << enabled;
        EXPECT_EQ(VIIndicatorConstantsEnabled(&orphan), 0);
        EXPECT_EQ(VIIndicatorConstantsEnabled(nullptr), 0);
        UnInitZBContexts();
    }
}

TEST_F(ContextVIQueriesTest, WithoutTheVILayerNothingIsKnown) {
    ContextServices& s = GetContextServices();
    // Without these hooks a VI's identity and flag words can't be reached, and the queries fall
    // back to null, 0 and false.
    s.viIdentity = nullptr;
    s.viFlags2 = nullptr;
    s.viFlags3 = nullptr;
    std::unique_ptr<VirtualInstrument> viOwned = NewTestVI(kName);
    VirtualInstrument& vi = *viOwned;
    // This bit would give true if the flag hooks were there, so the false below is due to their
    // absence.
    vi.SetVIFlags2(0x4);
    EXPECT_EQ(GetLinkIdentityZBContext(&vi), nullptr);
    EXPECT_EQ(VIIndicatorConstantsEnabled(&vi), 0);
    EXPECT_FALSE(VIOrCloneSourceTestFlag4(&vi));
}

}  // namespace ZB_FILE_LOCAL
