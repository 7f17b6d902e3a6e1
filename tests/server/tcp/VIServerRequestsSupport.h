// The request kinds over loopback, driven by the wire kit's client against
// fixture VIs that add their two int32 inputs: the server with every
// request kind, references opened by name or typed for calls, the call and
// property bodies a peer of version 11 sends, and the fixtures' calls run
// by the engine's thread as the test's mode says; the same with the
// classes' descriptors.
#pragma once

#include <atomic>
#include <cstring>
#include <memory>
#include <optional>
#include <string>

#include "data/mutation/TypeMutation.h"
#include "exec/dataspace/CallParamTable.h"
#include "linker/linkclass/VILinkObj.h"
#include "manager/app/WindowManager.h"
#include "manager/config/ZBConfigSettings.h"
#include "objmgr/core/ObjMgrServices.h"
#include "server/base/ZBObjClassIDMap.h"
#include "server/base/ZBObjClassTable.h"
#include "server/tcp/message/TCPServerPacket.h"
#include "server/tcp/server/TSBodyRequest.h"
#include "server/tcp/server/TSCallRequests.h"
#include "server/tcp/message/TSMessage.h"
#include "server/tcp/message/TSRefBodies.h"
#include "server/tcp/VIServerTestSupport.h"
#include "server/vis/ProxyCallTestSupport.h"
#include "server/vis/VIAccessListSupport.h"
#include "server/vis/refs/ProxyCallerAsyncRef.h"
#include "server/vis/refs/PxCaller.h"
#include "server/vis/refs/VIRef.h"
#include "server/vis/refs/VIRefOpen.h"
#include "server/vis/refs/VIRefReservation.h"
#include "typedesc/builtin/TDTable.h"
#include "typedesc/core/descriptor/TDServices.h"
#include "typedesc/support/BuiltInTableScope.h"
#include "typedesc/support/EngineTDServices.h"
#include "vi/VILookup.h"
#include "wire/VIServerBodies.h"

using wire::Bytes;
using wire::Frame;
using wire::VIServerClient;

inline constexpr int kWait = kClientWaitMs;
inline constexpr int32_t kPeer = 11;
inline constexpr int32_t kStopError = 5001;
// The VI flag of reentrant execution.
inline constexpr uint32_t kReentrantVIFlag = 0x20;

// The fixture's connector pane: two int32 inputs, one int32 output.
inline TDR AdderPane() {
    Bytes parts = flat::U16(3);
    for (uint32_t word : {0u, 0u, 0u, uint32_t{kTSConnOutput}})
        flat::AppendU16(parts, word);
    for (int i = 0; i < 3; ++i) {
        Bytes const e = flat::I32();
        parts.insert(parts.end(), e.begin(), e.end());
    }
    return FromFlat(flat::Desc(kFunctionCode, parts));
}

// The type in the new form, as the server reads it.
inline Bytes EngineTD(TDR const& type) {
    TCPServerPacket p;
    p.PutTypeDescriptor(type, 0);
    EXPECT_EQ(p.AllocatePacket(), mgNoErr);
    p.PutTypeDescriptor(type, 0);
    int32_t const n = p.GetSize();
    unsigned char* const block = p.ReleasePacket();
    Bytes out(block, block + n);
    DSDisposePtr(block);
    return out;
}

inline void ExpectFrame(std::optional<Frame> const& f, int32_t error, uint32_t id, uint32_t uid, char const* what) {
    ASSERT_TRUE(f.has_value()) << what;
    EXPECT_EQ(f->header.error, error) << what;
    EXPECT_EQ(f->header.messageId, id) << what;
    EXPECT_EQ(f->header.uniqueId, uid) << what;
}

inline void Greeted(VIServerClient& c) {
    ExpectFrame(c.Handshake(kWait), 0, wire::kMsgGreetingReply, 11, "greeting");
}

class VIServerRequestsTest : public ProxyCallTestOn<VIServerTest> {
protected:
    void SetUp() override {
        ProxyCallTestOn::SetUp();
        s_current = this;
        InstallTSRequestKinds();
        // As the engine's start-up: the conversion of old peers' type
        // descriptors.
        InstallTypeMutationServices();
        ContextConfig& config = m_chain->context->Config();
        m_savedList = config.viAccessList;
        m_savedCalls = config.viCallsEnabled;
        m_savedProps = config.viPropertiesEnabled;
        m_anyVI = std::make_unique<AccessList>(std::vector<std::string>{"+*"});
        config.viAccessList = m_anyVI->get();
        config.viCallsEnabled = 1;
        config.viPropertiesEnabled = 1;
        InstallFindVIByIdentity([](LinkIdentity const& id) -> VirtualInstrument* {
            for (auto const& vi : s_current->m_vis)
                if (vi->Identity().CompareSimpleName(id) == 0)
                    return vi.get();
            // The proxy callees the engine's client makes.
            return FindVIByLinkIdentity(id);
        });
        m_adder = NewCallable("\x08" "adder.vi", AdderPane());
        m_readder = NewCallable("\x0A" "readder.vi", AdderPane());
        m_readder->SetVIFlags(m_readder->GetVIFlags() | kReentrantVIFlag);
        onPump = [this] {
            WMainLoop(0, 0);
            RunCalls();
        };
    }
    void TearDown() override {
        onPump = [] { WMainLoop(0, 0); };
        TSCloseAllServerConns(nullptr);
        EXPECT_TRUE(Pump([] { return TSRegistryCount() == 0; }));
        onPump = nullptr;
        EXPECT_EQ(TSStoppedCallCount(), 0);
        for (uint32_t id = 0; id <= kTSLastMessage; ++id)
            TSSetRequestFactory(id, nullptr);
        InstallFindVIByIdentity(FindVIByLinkIdentity);
        ContextConfig& config = m_chain->context->Config();
        config.viAccessList = m_savedList;
        config.viCallsEnabled = m_savedCalls;
        config.viPropertiesEnabled = m_savedProps;
        m_anyVI.reset();
        s_current = nullptr;
        ProxyCallTestOn::TearDown();
    }

    // The fixture's calls, run by the engine's thread: each started call
    // computes its sum and ends (or stops on an error, or runs on until it
    // is reset, as the mode says); a reset ends a running call aborted.
    void RunCalls() {
        auto& started = m_behavior->started;
        while (m_callsDone < started.size()) {
            DataSpace* const ds = started[m_callsDone];
            if (mode == kHold)
                break;
            ++m_callsDone;
            auto* const table = static_cast<ParamTable*>(ds->Header()->paramTable);
            int32_t const a = *static_cast<int32_t*>(TableTerminal(table, 0)->value);
            int32_t const b = *static_cast<int32_t*>(TableTerminal(table, 1)->value);
            *static_cast<int32_t*>(TableTerminal(table, 2)->value) = a + b;
            if (mode == kStop)
                CompletePxCallerAsyncRef(ds, kStopError, nullptr);
            else
                FinishPxCallerCall(ds, 0);
        }
        auto& resets = m_behavior->resets;
        while (m_resetsDone < resets.size()) {
            DataSpace* const ds = resets[m_resetsDone++].ds;
            ++m_callsDone;
            FinishPxCallerCall(ds, 1);
        }
    }

    // Opens adder.vi by name (typed: reserved for calls); the reference.
    static uint32_t Open(VIServerClient& c, uint32_t uid, bool typed) {
        return OpenNamed(c, uid, typed, "adder.vi").ref;
    }
    // Opens the VI by name with the options (typed: with the pane's type,
    // reserved for calls); the answer, whose reference is 0 on an error.
    static wire::GetVIRefReply OpenNamed(VIServerClient& c, uint32_t uid, bool typed, std::string const& name,
                                         uint32_t options = 0) {
        Bytes body;
        if (typed) {
            body = wire::Writer().U32(options).I32(0).LStr(name).Align2().Raw(EngineTD(AdderPane())).bytes();
        } else {
            wire::GetVIRefFields f;
            f.options = options;
            f.name = name;
            body = wire::EncodeGetVIRef(kPeer, f);
        }
        EXPECT_TRUE(c.Send(0, kTSGetVIRefSend, uid, body));
        std::optional<Frame> const f = c.AwaitUid(uid, kWait);
        ExpectFrame(f, 0, kTSGetVIRefReturn, uid, "open");
        if (!f)
            return {};
        wire::Reader r(f->body);
        std::optional<wire::GetVIRefReply> const reply = wire::DecodeGetVIRefReply(r);
        EXPECT_TRUE(reply.has_value());
        return reply.value_or(wire::GetVIRefReply{});
    }
    static Bytes CallBody(uint32_t ref, int32_t a, int32_t b) {
        std::vector<wire::CallEntry> entries(3);
        entries[0].type = wire::Int32();
        entries[0].value = wire::Num(a);
        entries[1].type = wire::Int32();
        entries[1].value = wire::Num(b);
        entries[2].output = true;
        entries[2].wanted = true;
        return wire::EncodeCall(kPeer, ref, entries);
    }
    // The sum a call answered; none when it did not answer 14.
    static std::optional<int32_t> Sum(std::optional<Frame> const& f) {
        if (!f || f->header.messageId != kTSCallReturn || f->header.error != 0)
            return std::nullopt;
        wire::Reader r(f->body);
        auto const outputs = wire::DecodeCallReply(r, kPeer, 3);
        if (!outputs || outputs->size() != 3 || !(*outputs)[2].value)
            return std::nullopt;
        return static_cast<int32_t>((*outputs)[2].value->number);
    }
    // A get of the VI's name (500) on the reference.
    static Bytes NameGet(uint32_t ref) {
        std::vector<wire::VectorEntry> vi(1);
        vi[0].flags = 1;
        vi[0].selector = 500;
        vi[0].type = wire::String();
        Bytes body = wire::EncodeVector(kPeer, kTSVIAttrVectorSend, false, vi, wire::Writer().U32(ref).I32(2).bytes());
        Bytes const options = wire::Writer().U32(0).bytes();
        body.insert(body.end(), options.begin(), options.end());
        return body;
    }
    // The name a get answered; none when it did not answer 12.
    static std::optional<std::string> Name(std::optional<Frame> const& f) {
        if (!f || f->header.messageId != kTSVIAttrVectorReturn || f->header.error != 0)
            return std::nullopt;
        wire::Reader r(f->body);
        auto const reply = wire::DecodeVectorReply(r, kPeer, false);
        if (!reply || reply->entries.size() != 1 || !reply->entries[0].value)
            return std::nullopt;
        return reply->entries[0].value->text;
    }
    int32_t Held(TSRefKind kind) {
        ServerConnection* const c = LastConnection();
        return c ? c->HeldCount(kind) : -1;
    }

    enum Mode { kFinish, kStop, kHold };
    std::atomic<Mode> mode{kFinish};
    VirtualInstrument* m_adder = nullptr;
    VirtualInstrument* m_readder = nullptr;
    // Those of the type table's entries, and the conversion of old peers'
    // descriptors, for the fixture's life.
    EngineTDServices m_tdServices;
    std::unique_ptr<AccessList> m_anyVI;
    UHandle m_savedList = nullptr;
    decltype(ContextConfig::viCallsEnabled) m_savedCalls{};
    decltype(ContextConfig::viPropertiesEnabled) m_savedProps{};
    size_t m_callsDone = 0;
    size_t m_resetsDone = 0;
    static inline VIServerRequestsTest* s_current = nullptr;
};

// With the classes' descriptors, as in the engine: declared types,
// parameter counts and flags.
class VIServerClassesTest : public VIServerRequestsTest {
protected:
    void SetUp() override {
        VIServerRequestsTest::SetUp();
        InstallClassIDMapServices();
        InstallZBObjClassServices();
        ASSERT_EQ(m_table.emplace().Make(), mgNoErr);
    }
    // The table, the class-id map and the class services go back as they
    // were: the tests after these dispatch without the classes' descriptors.
    void TearDown() override {
        // The table goes while the class-id map it was built with is there.
        m_table.reset();
        SetTDTableClassIDMap(nullptr, nullptr);
        GetObjMgrServices() = m_om;
        GetTDServices() = m_td;
        VIServerRequestsTest::TearDown();
    }

    std::optional<BuiltInTableScope> m_table;

private:
    ObjMgrServices const m_om = GetObjMgrServices();
    TDServices const m_td = GetTDServices();
};
