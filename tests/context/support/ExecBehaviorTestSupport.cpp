#include "context/support/ExecBehaviorTestSupport.h"

#include <algorithm>
#include <cstring>

#include "context/execbehavior/RTProtocol.h"
#include "context/execbehavior/TargetExecBehavior.h"
#include "context/target/ContextLink.h"
#include "manager/text/MD5.h"

// ProtocolDouble ---------------------------------------------------------------------------

ProtocolDouble::ProtocolDouble() {
    ExecBehaviorServices& s = GetExecBehaviorServices();
    s.protocolInit = [](RTProtocol*) { ++s_current->inits; };
    s.protocolUnInit = [](RTProtocol*) { ++s_current->unInits; };
    s.initFPProtoServer = [](RTProtocol* p) {
        ZBContext* context = p->GetZBContext();
        s_current->listens.push_back({p, p->GetPort(), context ? TextOf(ZBContextName(context)) : "<none>"});
        return s_current->listenAnswer;
    };
    s.rtProtocolDisconnect = [](RTProtocol* p, int32_t a, int32_t b) {
        EXPECT_EQ(a, 0);
        EXPECT_EQ(b, 0);
        s_current->disconnects.push_back(p);
        return MgErr{mgNoErr};
    };
    s.isValidRTConnection = [](RTEmbConnection const* c) {
        auto const& live = s_current->liveConnections;
        return std::find(live.begin(), live.end(), c) != live.end();
    };
    s.newLocalFPObserver = []() {
        ++s_current->localObservers;
        return static_cast<FPObserver*>(nullptr);
    };
    s.newEmbeddedFPObserver = [](RTEmbConnection* c, VirtualInstrument* vi) {
        s_current->embeddedObservers.emplace_back(c, vi);
        return static_cast<FPObserver*>(nullptr);
    };
    s.deleteServiceName = [](char const* name) {
        s_current->withdrawn.emplace_back(name);
        return MgErr{mgNoErr};
    };
}

// ExecSystemDouble -------------------------------------------------------------------------

class LocalBehaviorDouble : public TargetExecBehavior {
public:
    ~LocalBehaviorDouble() override { ++ExecSystemDouble::s_current->destroyed; }

    MgErr Initialize(ZBContext*, int32_t, int32_t) override { return Call("Initialize"); }
    MgErr Uninitialize() override { return Call("Uninitialize"); }
    MgErr DownloadApp(DownLoadableLinkObj*, unsigned char, IzbContextDownloadNotify*) override {
        return Call("DownloadApp");
    }
    MgErr CanDoRunCommand(VirtualInstrument*) override { return Call("CanDoRunCommand"); }
    MgErr DoRunCommand(VirtualInstrument*, int32_t a, int32_t b) override {
        return Call("DoRunCommand " + std::to_string(a) + " " + std::to_string(b));
    }
    void DoFreeRunCommand(VirtualInstrument*, unsigned char) override { Call("DoFreeRunCommand"); }
    MgErr DoResetCommand(VirtualInstrument*, unsigned char) override { return Call("DoResetCommand"); }
    void DoPauseCommand(VirtualInstrument*) override { Call("DoPauseCommand"); }
    MgErr ForceCompile(VirtualInstrument*, unsigned char) override { return Call("ForceCompile"); }
    MgErr DoFPCloseCommand(VirtualInstrument*) override { return Call("DoFPCloseCommand"); }
    MgErr Go(DataSpace*) override { return Call("Go"); }
    void Resume(VirtualInstrument*) override { Call("Resume"); }
    void Reset(DataSpace*, int32_t) override { Call("Reset"); }
    void Retry(VirtualInstrument*) override { Call("Retry"); }
    MgErr AcquireGoRights(VirtualInstrument*, DataSpace*) override { return Call("AcquireGoRights"); }
    void CallGoProcSelect(DataSpace*, int32_t) override { Call("CallGoProcSelect"); }
    MgErr ResetVI(DataSpace*, int32_t) override { return Call("ResetVI"); }
    FPObserver* GenerateLocalFPObserver(VirtualInstrument*) override { return nullptr; }
    int32_t SupportsZIdavozos() override { return Call("SupportsZIdavozos"); }

private:
    static MgErr Call(std::string const& name) {
        ExecSystemDouble::s_current->calls.push_back(name);
        return 7;
    }
};

ExecSystemDouble::ExecSystemDouble() {
    GetExecBehaviorServices().newDefaultExecBehavior = []() -> TargetExecBehavior* {
        ++s_current->made;
        return new LocalBehaviorDouble;
    };
}

// VIGraph ----------------------------------------------------------------------------------

VIGraph::VIGraph() {
    ExecBehaviorServices& s = GetExecBehaviorServices();
    s.viDigestValue = [](VirtualInstrument const* vi, int32_t selector, unsigned char* out) {
        Node const* node = reinterpret_cast<Node const*>(vi);
        Value const& v = selector == 0 ? node->signature : node->identifier;
        std::memcpy(out, v.data(), v.size());
    };
    s.viCallees = [](VirtualInstrument* vi, int32_t flag, std::vector<VirtualInstrument*>* out) {
        EXPECT_EQ(flag, 1);
        Node* node = reinterpret_cast<Node*>(vi);
        ++node->lookUps;
        *out = node->callees;
    };
}

VirtualInstrument* VIGraph::Add(Value signature, Value identifier) {
    m_nodes.push_back(std::make_unique<Node>(Node{signature, identifier, {}, 0}));
    return reinterpret_cast<VirtualInstrument*>(m_nodes.back().get());
}

void VIGraph::Calls(VirtualInstrument* caller, VirtualInstrument* callee) {
    reinterpret_cast<Node*>(caller)->callees.push_back(callee);
}

int VIGraph::CalleeLookUps(VirtualInstrument* vi) const {
    return reinterpret_cast<Node const*>(vi)->lookUps;
}

int VIGraph::TotalCalleeLookUps() const {
    int total = 0;
    for (auto const& node : m_nodes)
        total += node->lookUps;
    return total;
}

VIGraph::Value Filled(unsigned char byte) {
    VIGraph::Value v;
    v.fill(byte);
    return v;
}

std::string MD5Of(std::vector<VIGraph::Value> const& values) {
    std::vector<unsigned char> bytes;
    for (auto const& v : values)
        bytes.insert(bytes.end(), v.begin(), v.end());
    unsigned char digest[16];
    ComputeMD5(bytes.data(), static_cast<uint32_t>(bytes.size()), digest);
    return std::string(reinterpret_cast<char const*>(digest), 16);
}
