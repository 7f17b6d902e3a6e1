// Doubles of the layers that execution behaviours and the VI hierarchy
// digest use: the host-target and front-panel protocols, the service locator,
// the execution system and VIs.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "context/execbehavior/ExecBehaviorServices.h"
#include "context/support/ContextTestSupport.h"

class RTEmbConnection;
class RTProtocol;
class VirtualInstrument;

template <typename Double>
using ExecBehaviorServicesDouble = ServicesDouble<Double, ExecBehaviorServices, GetExecBehaviorServices>;

// The host-target protocol, front-panel protocol and service locator,
// recording what they are asked; nothing is opened.
class ProtocolDouble : public ExecBehaviorServicesDouble<ProtocolDouble> {
public:
    struct Listen {
        RTProtocol* protocol;
        uint32_t port;
        std::string context;
    };
    ProtocolDouble();

    MgErr listenAnswer = mgNoErr;
    std::vector<Listen> listens;
    std::vector<RTProtocol*> disconnects;
    std::vector<std::string> withdrawn;
    int inits = 0;
    int unInits = 0;
    std::vector<RTEmbConnection const*> liveConnections;
    int localObservers = 0;
    std::vector<std::pair<RTEmbConnection*, VirtualInstrument*>> embeddedObservers;
};

// The execution system: local behaviours that record the operations passed
// to them.
class ExecSystemDouble : public ExecBehaviorServicesDouble<ExecSystemDouble> {
public:
    ExecSystemDouble();

    std::vector<std::string> calls;
    int made = 0;
    int destroyed = 0;

private:
    friend class LocalBehaviorDouble;
};

// A graph of VIs with their two 16-byte values; the digest walks it through
// the VI services, which count each VI's callee look-ups.
class VIGraph : public ExecBehaviorServicesDouble<VIGraph> {
public:
    using Value = std::array<unsigned char, 16>;

    VIGraph();

    VirtualInstrument* Add(Value signature, Value identifier);
    void Calls(VirtualInstrument* caller, VirtualInstrument* callee);
    int CalleeLookUps(VirtualInstrument* vi) const;
    int TotalCalleeLookUps() const;

private:
    struct Node {
        Value signature;
        Value identifier;
        std::vector<VirtualInstrument*> callees;
        int lookUps = 0;
    };
    std::vector<std::unique_ptr<Node>> m_nodes;
};

// 16 bytes of one value.
VIGraph::Value Filled(unsigned char byte);
// The MD5 of the values, concatenated in the given order, as text of 16 bytes.
std::string MD5Of(std::vector<VIGraph::Value> const& values);
