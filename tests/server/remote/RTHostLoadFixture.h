// A target context served by the host-target protocol, with the linker and
// the VI loader installed and the generator's VI files at hand: the
// context's real-time behaviour has a live connection (no socket: what it
// sends stays queued) on which the tests run the download, attach, run and
// close handlers and read back the queued messages.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "FixGen.h"
#include "context/app/ZBContext.h"
#include "context/execbehavior/ExecBehaviorServices.h"
#include "context/execbehavior/RTExecBehavior.h"
#include "context/execbehavior/RTOpCodes.h"
#include "context/execbehavior/RTProtocol.h"
#include "context/support/ContextChain.h"
#include "context/support/ContextTestSupport.h"
#include "editor/base/MainEventServices.h"
#include "editor/vistate/VIExecStates.h"
#include "exec/ExecLayerServices.h"
#include "linker/LinkerServices.h"
#include "linker/base/LinkBuckets.h"
#include "linker/linkclass/VILinkObj.h"
#include "linker/linkobj/LinkObj.h"
#include "linker/refs/LinkerRefTypes.h"
#include "linker/registry/LinkRefTypes.h"
#include "linker/vihooks/VILifeHooks.h"
#include "linker/vihooks/VITestSet.h"
#include "linker/vilife/VIPurge.h"
#include "manager/app/EventQueue.h"
#include "manager/app/WindowManager.h"
#include "manager/net/TCPConnections.h"
#include "manager/numeric/ByteOrder.h"
#include "manager/threads/OccurrenceManager.h"
#include "manager/threads/ThreadManager.h"
#include "objmgr/core/ObjMgrServices.h"
#include "panel/load/PanelLoadServices.h"
#include "project/library/ZBLibrary.h"
#include "server/net/RTConnWriteQueElm.h"
#include "server/panel/FPObserverList.h"
#include "server/remote/RTDownloadTestSupport.h"
#include "server/remote/RTLoopbackSupport.h"
#include "server/remote/RemoteServices.h"
#include "server/remote/connections/RTChannels.h"
#include "server/remote/connections/RTConnection.h"
#include "server/remote/connections/RTConnectionIO.h"
#include "server/remote/connections/RTProtocolPart.h"
#include "server/remote/download/RTAttachRun.h"
#include "server/remote/download/RTChannelBind.h"
#include "server/remote/download/RTDownload.h"
#include "server/remote/packets/HTPPacket.h"
#include "support/SavedTables.h"
#include "typedesc/core/descriptor/TDServices.h"
#include "typedesc/support/BuiltInTableScope.h"
#include "vi/LinkIdentity.h"
#include "vi/VIExecServices.h"
#include "vi/VILookup.h"
#include "vi/VirtualInstrument.h"

namespace rtdown {

inline constexpr uint32_t kLoopback = 0x7F000001;
inline constexpr uint32_t kHost = 0x51;

#ifdef ZB_RT_BLOBS_BUILT
inline constexpr bool kBlobsBuilt = true;
#else
inline constexpr bool kBlobsBuilt = false;
#endif

// The generated VIs run only where the generator compiles their code.
#define ZB_SKIP_WITHOUT_CODE()                                            \
    do {                                                                  \
        if (!rtdown::kBlobsBuilt)                                         \
            GTEST_SKIP() << "the generator builds no compiled code here"; \
    } while (0)

// A queued message as the builder would get it.
struct Sent {
    uint32_t opCode;
    int32_t error;
    uint32_t result;
    uint32_t channelID;
    uint32_t hostChannelID;
    uint32_t ansSeqNo;
    void* linkObj;
};

// For failure messages: op-code and error of each.
inline std::string Describe(std::vector<Sent> const& sent) {
    std::string out;
    for (Sent const& s : sent)
        out += std::to_string(s.opCode) + "/" + std::to_string(s.error) + " ";
    return out;
}

inline Bytes Fixture(std::string const& name) {
    std::ifstream in(std::filesystem::path(ZB_RT_FIXTURE_DIR) / name, std::ios::binary);
    return Bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class RTHostLoadTest : public ContextTest {
protected:
    void SetUp() override {
        ContextTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(m_services.Start(nullptr));
        ASSERT_EQ(FixGenStart(), mgNoErr);
        // No listener: the tests make the connection themselves.
        GetExecBehaviorServices().initFPProtoServer = nullptr;
        InstallLinkerServices();
        ASSERT_TRUE(CreateLinkBuckets());
        RegisterLinkerCoreRefTypes();
        RegisterLinkerRefTypes();
        // VI execution states for the execution system, as the engine's
        // start-up installs them.
        InstallExecLayerServices();
        InstallVIExecServices();
        InstallVIExecStateServices();
        InstallPanelLoadServices();
        // A closed VI's observers go with it, as the VI server installs.
        GetVILifeHooks().removeAllFPObservers.store(RemoveAllFPObservers);
        m_config.SetPath("RTTarget.VIPath", "/c/vis");
        MakeFolder("/c/vis");
        m_chain = std::make_unique<ContextChain>(NewTarget("RT", "localhost"));
        TargetExecBehavior* behavior = new RTEmbExecBehavior();
        behavior->AddRef();
        ASSERT_EQ(Context()->SetTargetExecBehavior(&behavior, 0), mgNoErr);
        behavior->Release();
        m_protocol = Context()->GetRTProtocol();
        ASSERT_NE(m_protocol, nullptr);
        ASSERT_EQ(RTAllocateConnection(m_protocol, kLoopback, 0), mgNoErr);
        m_conn = m_protocol->GetConnection();
        ASSERT_NE(m_conn, nullptr);
        m_conn->state = kConnIdle;
        ProtocolPart(m_protocol)->state = kRTProtoEstablished;
    }

    void TearDown() override {
        Drain();
        if (m_chain)
            CleanUpTestSet(0, 0, Context());
        // Closed here: a live connection would make the behaviour's end wait
        // for the host's disconnect.
        if (m_protocol)
            RTCloseConnection(m_protocol);
        TargetExecBehavior* none = nullptr;
        if (m_chain)
            Context()->SetTargetExecBehavior(&none, 0);
        m_chain.reset();
        for (int32_t b = 0; gBuckets && b < kLinkBucketCount; ++b)
            for (LinkObj* obj : gBuckets[b].objects)
                ADD_FAILURE() << "left: " << std::hex << obj->GetType();
        DestroyLinkBuckets();
        GetVILifeHooks().removeAllFPObservers.store(nullptr);
        m_services.Stop();
        ContextTest::TearDown();
    }

    ZBContext* Context() const { return m_chain->context; }
    // The reports so far, one a line.
    std::string Reports() const {
        std::string out;
        for (CapturedReport const& r : m_reports.all())
            out += r.text + "\n";
        return out;
    }

    // The received header of a request.
    void Header(uint32_t opCode, uint32_t hostChannel, uint32_t channel = 0, int32_t tailSz = 0) {
        std::memset(m_conn->receivedHeader, 0, sizeof m_conn->receivedHeader);
        SetALong(m_conn->receivedHeader + kHTPSeq, static_cast<int32_t>(++m_seq));
        SetALong(m_conn->receivedHeader + kHTPOpCode, static_cast<int32_t>(opCode));
        SetALong(m_conn->receivedHeader + kHTPHostChannelID, static_cast<int32_t>(hostChannel));
        SetALong(m_conn->receivedHeader + kHTPChannelID, static_cast<int32_t>(channel));
        SetALong(m_conn->receivedHeader + kHTPTailSize, tailSz);
    }

    // What the connection queued since the last call, in order.
    std::vector<Sent> Drain() {
        std::vector<Sent> out;
        if (!IsValidRTConnection(m_conn))
            return out;
        while (ConnWriteQueElm* const elm = m_conn->writeQueue.Dequeue()) {
            MsgInfo const& m = static_cast<RTConnWriteQueElm*>(elm)->Msg();
            out.push_back({m.opCode, m.error, m.result, m.channelID, m.hostChannelID, m.ansSeqNo, m.linkObj});
            elm->DeleteSelf();
        }
        return out;
    }

    // A VI download of the fixture through host channel host.
    DownloadTail TailOf(std::string const& fixture, std::string const& name = "") {
        DownloadTail t;
        t.name = name.empty() ? std::filesystem::path(fixture).filename().string() : name;
        t.image = Fixture(fixture);
        EXPECT_FALSE(t.image.empty()) << fixture;
        return t;
    }

    VirtualInstrument* InMemory(std::string const& name) {
        Bytes const p = NameBytes(name);
        return FindVIByIdentity(LinkIdentity(p.data(), Context(), nullptr, LinkIdentity::kArchiveUnknown));
    }

    // The request run by its handler; what it queued.
    std::vector<Sent> Download(DownloadTail const& t, uint32_t host = kHost) {
        Bytes const tail = t.Build();
        Header(kOpDownLoad, host, 0, int32_t(tail.size()));
        EXPECT_EQ(FinishDownLoad(m_conn, tail.data(), int32_t(tail.size())), 1);
        return Drain();
    }
    std::vector<Sent> Attach(std::string const& name, uint32_t host) {
        Bytes tail(4, 0);
        Bytes const p = NameBytes(name);
        tail.insert(tail.end(), p.begin(), p.end());
        Header(kOpAttach, host, 0, int32_t(tail.size()));
        EXPECT_EQ(FinishAttach(m_conn, tail.data(), int32_t(tail.size())), 1);
        return Drain();
    }
    // A VI downloaded through the host channel; null when that failed.
    VirtualInstrument* Downloaded(std::string const& fixture, uint32_t host = kHost) {
        std::vector<Sent> const sent = Download(TailOf(fixture), host);
        EXPECT_FALSE(sent.empty());
        if (sent.empty() || sent[0].error != 0)
            return nullptr;
        return InMemory(std::filesystem::path(fixture).filename().string());
    }

    int32_t ChannelCount() {
        RTProtocolPart* const part = FindProtocolPart(m_protocol);
        CookieArray cookies;
        if (!part || !part->channels.IsValid() || part->channels.GetCookies(cookies) != mgNoErr)
            return 0;
        return cookies.Size();
    }

    std::unique_ptr<ContextChain> m_chain;
    RTProtocol* m_protocol = nullptr;
    RTEmbConnection* m_conn = nullptr;
    uint32_t m_seq = 0;

private:
    // The services the generator's start installs, and the table it builds,
    // go with the test.
    saved_tables::SavedTables<GetTDServices, GetObjMgrServices> m_tables;
    BuiltInTableScope m_table;
    RTTestServices m_services;
};

}  // namespace rtdown
