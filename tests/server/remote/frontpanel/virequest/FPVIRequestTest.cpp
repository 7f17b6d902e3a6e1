// A client's request for a VI's panel over loopback: a VI named by its
// name, its qualified name or a text with two slashes before it is sent as
// its image; names that name no VI, names the VI access list refuses,
// references that no longer resolve and VIs that cannot be shown are
// answered with kFPServerVIError and the refusal code.
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "context/app/HierarchyOpen.h"
#include "context/support/ContextChain.h"
#include "data/support/DataServicesScope.h"
#include "linker/linkclass/VIPurgeProtection.h"
#include "linker/vihooks/VITestSet.h"
#include "manager/text/StringCPStr.h"
#include "manager/text/ZBSubString.h"
#include "server/remote/frontpanel/FPLoopbackSupport.h"
#include "server/remote/frontpanel/message/FPVIImage.h"
#include "server/remote/frontpanel/virequest/FPVIRequest.h"
#include "server/panel/PanelHooks.h"
#include "server/vis/VIServerStart.h"
#include "server/vis/refs/VIRef.h"
#include "server/vis/refs/VIRefOpen.h"
#include "support/HookSlotsRestored.h"
#include "support/PathTestSupport.h"
#include "typedesc/builtin/TDTable.h"
#include "typedesc/support/EngineTDServices.h"
#include "vi/LinkIdentity.h"
#include "vi/LinkNameSegments.h"
#include "vi/VILookup.h"
#include "vi/VirtualInstrument.h"

namespace ZB_FILE_LOCAL {

constexpr uint32_t kClientVIRequest = 2;
constexpr uint32_t kDownloadVI = 17;
constexpr uint32_t kServerVIError = 24;
// Where the descriptor holds the requested name.
constexpr size_t kRequestedNameAt = 272;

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
    // The answer to a request, image or refusal; null without one.
    wire::FPPFrame const* Answer(wire::FPPClient& client, std::string const& name, uint32_t viRef = 0) {
        wire::FPPFrame const* answer = nullptr;
        Step(client, [&](wire::FPPClient& c) {
            uint32_t const seqNo = c.nextSeqNo;
            wire::Writer tail;
            tail.PStr(name);
            if (!c.Send(kClientVIRequest, {}, tail.bytes(), 0, viRef))
                return;
            answer = c.Await(
                [&](wire::FPPFrame const& g) {
                    return (g.OpCode() == kServerVIError || g.OpCode() == kDownloadVI) && g.RefSeqNo() == seqNo;
                },
                kFPWaitMs);
        });
        return answer;
    }
    // The error of the refusal of a request, -1 without one.
    int32_t Request(wire::FPPClient& client, std::string const& name, uint32_t viRef = 0) {
        wire::FPPFrame const* const f = Answer(client, name, viRef);
        return f && f->OpCode() == kServerVIError ? f->Error() : -1;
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

// VIs of the main application instance that the panel lookup finds by
// their qualified names, each with a file for its image.
class FPVIRequestShownTest : public FPVIRequestTest {
protected:
    void SetUp() override {
        FPVIRequestTest::SetUp();
        ASSERT_EQ(InitTDTable(), mgNoErr);
        // Before the context, whose application reference it registers.
        ASSERT_EQ(VIServerRefsStart(), mgNoErr);
        InstallVIServerServices();
        m_chain = std::make_unique<ContextChain>(NewTarget("RT", "localhost"));
        m_savedMain = gMyComputerZBContext;
        gMyComputerZBContext = m_chain->context;
        s_vis = &m_vis;
        InstallFindVIByIdentity([](LinkIdentity const& id) -> VirtualInstrument* {
            for (auto const& vi : *s_vis)
                if (LStrEquals(vi->Identity().GetQualifiedName(), id.GetQualifiedName()))
                    return vi.get();
            return nullptr;
        });
        std::filesystem::create_directories(m_box.Host("/c/vis"));
        SetVIAccess({"+*"});
    }
    void TearDown() override {
        FPVIRequestTest::TearDown();
        for (auto const& vi : m_vis) {
            RemoveFromTestSet(vi.get());
            vi->SetVIPath(nullptr);
        }
        m_vis.clear();
        m_paths.clear();
        s_vis = nullptr;
        gMyComputerZBContext = m_savedMain;
        m_chain.reset();
        VIServerRefsStop();
        DisposeTDTable();
    }
    static bool LStrEquals(LStr const* a, LStr const* b) {
        return a && b && a->cnt == b->cnt && std::memcmp(a->str, b->str, static_cast<size_t>(a->cnt)) == 0;
    }

    // A runnable VI of the type under the qualified name; the test keeps it
    // open when the client's reference goes.
    VirtualInstrument* NewVI(std::string const& qualified, int16_t type = VirtualInstrument::kStandardVI) {
        CPStrList names;
        EXPECT_EQ(DelimitedNameToCPStrList(ZBSubString(qualified.data(), static_cast<int32_t>(qualified.size())),
                                           &names),
                  mgNoErr);
        m_vis.emplace_back(NewVIOfType(type, LinkIdentity(names, m_chain->context, nullptr,
                                                          LinkIdentity::kArchiveUnknown)));
        VirtualInstrument* const vi = m_vis.back().get();
        AddToTestSet(vi);
        SetPurgeability(vi, 0);
        vi->SetExecState(1);
        std::string const file = "vi" + std::to_string(m_vis.size());
        std::ofstream(m_box.Host("/c/vis/" + file), std::ios::binary) << "RSRC";
        m_paths.push_back(Owned(0, {"c", "vis", file}));
        vi->SetVIPath(m_paths.back().get());
        return vi;
    }
    static int32_t RefCount(VirtualInstrument* vi) { return static_cast<int32_t>(VIRefsOf(vi).size()); }

    DataServicesScope m_dataServices;
    EngineTDServices m_tdServices;
    std::unique_ptr<ContextChain> m_chain;
    ZBContext* m_savedMain = nullptr;
    std::vector<std::unique_ptr<VirtualInstrument>> m_vis;
    std::vector<OwnedPath> m_paths;
    static inline std::vector<std::unique_ptr<VirtualInstrument>>* s_vis = nullptr;
};

TEST_F(FPVIRequestShownTest, AVINamedByNameQualifiedNameOrAfterTwoSlashesIsSentAsItsImage) {
    VirtualInstrument* const plain = NewVI("shown.vi");
    VirtualInstrument* const member = NewVI("Lib.lvlib:inner.vi");
    wire::FPPClient client;
    FPServerConnection* const conn = ConnectOpened(client);
    ASSERT_NE(conn, nullptr);
    struct Case {
        char const* request;
        VirtualInstrument* vi;
    };
    for (Case const& c : {Case{"shown.vi", plain}, Case{"Lib.lvlib:inner.vi", member},
                          Case{"host/app/shown.vi", plain}, Case{"a/b/Lib.lvlib:inner.vi", member}}) {
        wire::FPPFrame const* const f = Answer(client, c.request);
        ASSERT_NE(f, nullptr) << c.request;
        ASSERT_EQ(f->OpCode(), kDownloadVI) << c.request << " refused with " << f->Error();
        EXPECT_NE(f->ViRef(), 0u) << c.request;
        EXPECT_EQ(PanelResolveVIRef(f->ViRef()), c.vi) << c.request;
        EXPECT_GE(conn->FindVIRefRecListEntryIdx(f->ViRef()), 0) << c.request;
        ASSERT_GE(f->tail.size(), size_t{kFPImageDescriptorSize}) << c.request;
        std::string const requested(reinterpret_cast<char const*>(f->tail.data() + kRequestedNameAt + 1),
                                    f->tail[kRequestedNameAt]);
        EXPECT_EQ(requested, c.request);
    }
}

TEST_F(FPVIRequestShownTest, AVIThatCannotBeShownIsRefusedWithItsCodeAndKeepsNoClientReference) {
    VirtualInstrument* const global = NewVI("global.vi", VirtualInstrument::kGlobalVI);
    VirtualInstrument* const broken = NewVI("broken.vi");
    broken->SetExecState(0);
    VirtualInstrument* const forbidden = NewVI("forbidden.vi");
    forbidden->SetVIFlags(forbidden->GetVIFlags() | 0x800);
    wire::FPPClient client;
    ASSERT_NE(ConnectOpened(client), nullptr);
    struct Case {
        char const* request;
        VirtualInstrument* vi;
        MgErr code;
    };
    for (Case const& c : {Case{"global.vi", global, kFPErrVINotPanelKind}, Case{"broken.vi", broken, kFPErrVINotRunnable},
                          Case{"forbidden.vi", forbidden, kFPErrVIForbiddenState}}) {
        EXPECT_EQ(Request(client, c.request), c.code) << c.request;
        EXPECT_EQ(RefCount(c.vi), 0) << c.request;
    }
}

// The VI access list decides on the VI a request finds, by the VI's own
// name: a text with two slashes before the name of a VI the list refuses
// matched no entry and got the VI's image.
TEST_F(FPVIRequestShownTest, AVIRefusedByItsNameIsRefusedWith1349HoweverTheRequestNamesIt) {
    SetVIAccess({"+*", "-secret.vi"});
    VirtualInstrument* const secret = NewVI("secret.vi");
    wire::FPPClient client;
    ASSERT_NE(ConnectOpened(client), nullptr);
    for (char const* name : {"secret.vi", "host/app/secret.vi", "a/b/secret.vi"}) {
        EXPECT_EQ(Request(client, name), kFPErrVIAccessRefused) << name;
        EXPECT_EQ(RefCount(secret), 0) << name;
    }
}

// A request by reference names a VI the client holds, which it is sent
// again; a reference it was not given, another holder's, got the image of
// that VI past the VI access list and every check of a request by name.
TEST_F(FPVIRequestShownTest, ARequestByAReferenceTheClientWasNotGivenIsRefusedWith1352) {
    SetVIAccess({"+*", "-secret.vi"});
    NewVI("shown.vi");
    VirtualInstrument* const secret = NewVI("secret.vi");
    VIReference_t other = 0;
    ASSERT_EQ(GetVIRefForVI(secret, &other, 4096, nullptr), mgNoErr);
    wire::FPPClient client;
    ASSERT_NE(ConnectOpened(client), nullptr);
    wire::FPPFrame const* const first = Answer(client, "shown.vi");
    ASSERT_NE(first, nullptr);
    ASSERT_EQ(first->OpCode(), kDownloadVI);
    uint32_t const held = first->ViRef();
    wire::FPPFrame const* const again = Answer(client, "shown.vi", held);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->OpCode(), kDownloadVI);
    EXPECT_EQ(again->ViRef(), held);
    EXPECT_EQ(Request(client, "shown.vi", other), kFPErrVINotFound);
    EXPECT_EQ(RefCount(secret), 1) << "the other holder's alone";
    VIRefRelease(other);
}

// A VI whose image cannot be made (here: no file to read it from) is
// refused with 1348 in answer to the request, and the reference opened for
// the image goes: it stayed until the connection closed, one more for each
// request, and the refusal answered no request.
TEST_F(FPVIRequestShownTest, AVIWhoseImageCannotBeMadeIsRefusedWith1348AndKeepsNoClientReference) {
    VirtualInstrument* const lost = NewVI("lost.vi");
    lost->SetVIPath(nullptr);
    wire::FPPClient client;
    FPServerConnection* const conn = ConnectOpened(client);
    ASSERT_NE(conn, nullptr);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(Request(client, "lost.vi"), kFPErrVIGeneral) << i;
        EXPECT_EQ(RefCount(lost), 0) << i;
        EXPECT_EQ(conn->GetOpenVIRefCount(), 0) << i;
    }
}

}  // namespace ZB_FILE_LOCAL
