// The VIs remote-panel requests name: a qualified name of the local machine's
// application, or the last part of a "host/application/name" form.
#include "server/panel/RemotePanelVIs.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "context/app/HierarchyOpen.h"
#include "context/support/ContextChain.h"
#include "context/support/ContextTestSupport.h"
#include "context/support/TargetTestSupport.h"
#include "linker/linkclass/VILinkObj.h"
#include "vi/VILookup.h"
#include "vi/VirtualInstrument.h"

namespace ZB_FILE_LOCAL {

// A made-up address standing for the one VI the stub lookup knows; the tests only compare it, as
// no object lives there.
VirtualInstrument* const kFound = reinterpret_cast<VirtualInstrument*>(0x4000);

class RemotePanelVIsTest : public ContextTest {
protected:
    void SetUp() override {
        ContextTest::SetUp();
        m_chain = std::make_unique<ContextChain>(NewTarget("RT", "localhost"));
        m_savedMain = gMyComputerZBContext;
        gMyComputerZBContext = m_chain->context;
        s_asked.clear();
        // The stub captures nothing and writes to the static s_asked, so a test can check what was
        // asked as well as what was returned.
        InstallFindVIByIdentity([](LinkIdentity const& id) -> VirtualInstrument* {
            std::string name;
            CPStrList const& segments = id.GetName();
            for (int i = 0; i < segments.Count(); ++i) {
                ConstPStr const s = segments.Get(i);
                // Segments are length-prefixed: s[0] is the length and the text starts at s + 1.
                // The segments lib.zbl and Main.vi are joined to lib.zbl:Main.vi.
                name += (i ? ":" : "") + std::string(reinterpret_cast<char const*>(s + 1), s[0]);
            }
            s_asked += name + "@" + (id.GetContext() == gMyComputerZBContext ? "local" : "other") + " ";
            return name == "lib.zbl:Main.vi" ? kFound : nullptr;
        });
    }
    void TearDown() override {
        // The lookup and the global context are put back before the chain is reset, so the global
        // never points into a chain that is gone.
        InstallFindVIByIdentity(FindVIByLinkIdentity);
        gMyComputerZBContext = m_savedMain;
        m_chain.reset();
        ContextTest::TearDown();
    }
    static VirtualInstrument* Find(std::string const& name) {
        // One byte holds the length, so a name may have at most 255 characters.
        std::string p(1, static_cast<char>(name.size()));
        p += name;
        return FindVIForRemotePanelName(reinterpret_cast<unsigned char const*>(p.data()));
    }

    static inline std::string s_asked;
    std::unique_ptr<ContextChain> m_chain;
    ZBContext* m_savedMain = nullptr;
};

TEST_F(RemotePanelVIsTest, NamesAndTheirSlashes) {
    struct Case {
        char const* name;
        VirtualInstrument* vi;
        char const* asked;
    };
    // A name with no slash is looked up whole, and one with two slashes by its last part. One or
    // three slashes, an empty last part or an empty name give null with asked empty, so the lookup
    // was not even tried.
    Case const cases[] = {
        {"lib.zbl:Main.vi", kFound, "lib.zbl:Main.vi@local "},
        {"host/app/lib.zbl:Main.vi", kFound, "lib.zbl:Main.vi@local "},
        {"Other.vi", nullptr, "Other.vi@local "},
        {"app/lib.zbl:Main.vi", nullptr, ""},
        {"a/b/c/lib.zbl:Main.vi", nullptr, ""},
        {"host/app/", nullptr, ""},
        {"", nullptr, ""},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        s_asked.clear();
        EXPECT_EQ(Find(c.name), c.vi);
        EXPECT_EQ(s_asked, c.asked);
    }
    EXPECT_EQ(FindVIForRemotePanelName(nullptr), nullptr);
    // Without a local application context, even the name the stub knows gives null.
    gMyComputerZBContext = nullptr;
    EXPECT_EQ(Find("lib.zbl:Main.vi"), nullptr);
}

}  // namespace ZB_FILE_LOCAL
