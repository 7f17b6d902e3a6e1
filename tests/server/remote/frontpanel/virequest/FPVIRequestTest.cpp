// A client's request for a VI's panel over loopback: names that name no
// VI, names the VI access list refuses and references that no longer
// resolve are answered with kFPServerVIError and the refusal code.
#include <string>
#include <vector>

#include "server/remote/frontpanel/FPLoopbackSupport.h"
#include "server/remote/frontpanel/virequest/FPVIRequest.h"
#include "server/panel/PanelHooks.h"
#include "support/HookSlotsRestored.h"

namespace ZB_FILE_LOCAL {

constexpr uint32_t kClientVIRequest = 2;
constexpr uint32_t kServerVIError = 24;

class FPVIRequestTest : public FPLoopbackTest {
protected:
    void SetUp() override {
        FPLoopbackTest::SetUp();
        GetPanelHooks().resolveVIRef.store([](VIReference_t) -> VirtualInstrument* { return nullptr; });
    }
    void SetVIAccess(std::vector<std::string> const& entries) {
        gWeb.settings.viAccessText = entries;
        ASSERT_EQ(WebServerCompileViAccess(), mgNoErr);
    }
    // The error of the answer to a request, -1 without one.
    int32_t Request(wire::FPPClient& client, std::string const& name, uint32_t viRef = 0) {
        int32_t error = -1;
        Step(client, [&](wire::FPPClient& c) {
            uint32_t const seqNo = c.nextSeqNo;
            wire::Writer tail;
            tail.PStr(name);
            if (!c.Send(kClientVIRequest, {}, tail.bytes(), 0, viRef))
                return;
            wire::FPPFrame const* f = c.Await(
                [&](wire::FPPFrame const& g) { return g.OpCode() == kServerVIError && g.RefSeqNo() == seqNo; },
                kFPWaitMs);
            if (f)
                error = f->Error();
        });
        return error;
    }

    HookSlotsRestored const m_hooks;
};

TEST_F(FPVIRequestTest, NamesThatNameNoVIAreRefusedWith1352) {
    SetVIAccess({"+*"});
    wire::FPPClient client;
    ASSERT_NE(ConnectOpened(client), nullptr);
    for (char const* name : {"missing.vi", "host/missing.vi", "a/b/c/missing.vi", "host/app/missing.vi", ""})
        EXPECT_EQ(Request(client, name), kFPErrVINotFound) << name;
}

TEST_F(FPVIRequestTest, ANameTheVIAccessListRefusesIsRefusedWith1349) {
    SetVIAccess({"-*"});
    wire::FPPClient client;
    ASSERT_NE(ConnectOpened(client), nullptr);
    EXPECT_EQ(Request(client, "secret.vi"), kFPErrVIAccessRefused);
}

TEST_F(FPVIRequestTest, AReferenceThatNoLongerResolvesIsRefusedWith1352) {
    SetVIAccess({"+*"});
    wire::FPPClient client;
    ASSERT_NE(ConnectOpened(client), nullptr);
    EXPECT_EQ(Request(client, "gone.vi", 0x777), kFPErrVINotFound);
}

}  // namespace ZB_FILE_LOCAL
