// Reading the net-load report: the sum of the buckets of a sent or received
// cluster of an entry, and the bytes the report gives one connection beside
// those its test client counted.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <ostream>

#include "data/dataptr/ZBDataPtr.h"
#include "manager/memory/MemoryManager.h"
#include "server/remote/frontpanel/connection/FPNetLoadReport.h"
#include "server/remote/frontpanel/connection/FPNetTraffic.h"
#include "typedesc/builtin/TDTable.h"
#include "wire/FPPClient.h"

inline uint32_t FPNetLoadTotal(ZBDataPtr const& load) {
    auto const h = reinterpret_cast<int32_t**>(load.Elt(2).GetHandle());
    if (!h)
        return 0;
    int32_t const n = (*h)[0];
    uint32_t sum = 0;
    for (int32_t i = 1; i <= n; ++i)
        sum += static_cast<uint32_t>((*h)[i]);
    return sum;
}

// Bytes a server connection sent and received, seen from the server.
struct FPTrafficBytes {
    uint32_t sent = 0;
    uint32_t received = 0;
    bool operator==(FPTrafficBytes const&) const = default;
};
// A connection's traffic by the loggers that count it: its own and those of
// the panels it shows.
struct FPConnectionLoad {
    FPTrafficBytes connection;
    FPTrafficBytes panels;
    bool operator==(FPConnectionLoad const&) const = default;
};
inline std::ostream& operator<<(std::ostream& out, FPTrafficBytes const& t) {
    return out << "{sent " << t.sent << ", received " << t.received << "}";
}
inline std::ostream& operator<<(std::ostream& out, FPConnectionLoad const& l) {
    return out << "{connection " << l.connection << ", panels " << l.panels << "}";
}

// What the client read and sent from those indexes of its frames and sent
// messages on, by the class of each op-code.
inline FPConnectionLoad FPClientCountedLoad(wire::FPPClient const& client, size_t readFrom, size_t sentFrom) {
    FPConnectionLoad load;
    auto const side = [&load](uint32_t op) -> FPTrafficBytes* {
        switch (FPTrafficClassOf(op)) {
        case FPTrafficClass::kConnection:
            return &load.connection;
        case FPTrafficClass::kPanel:
            return &load.panels;
        default:
            return nullptr;
        }
    };
    std::vector<wire::FPPFrame> const& frames = client.frames();
    for (size_t i = readFrom; i < frames.size(); ++i)
        if (FPTrafficBytes* const t = side(frames[i].OpCode()))
            t->sent += static_cast<uint32_t>(wire::kFPPHeaderBytes + frames[i].tail.size());
    std::vector<wire::FPPSent> const& sent = client.sent();
    for (size_t i = sentFrom; i < sent.size(); ++i)
        if (FPTrafficBytes* const t = side(sent[i].opCode))
            t->received += sent[i].bytes;
    return load;
}

// What a net-load report (entry 341) gives the connection of the peer port:
// its element without a VI name and the sum of its panels' elements; the
// number of elements found into *elements when given.
inline FPConnectionLoad FPReportedLoad(UHandle* report, int32_t port, int32_t* elements = nullptr) {
    FPConnectionLoad load;
    int32_t n = 0;
    if (*report)
        std::memcpy(&n, **report, sizeof n);
    ZBDataPtr const entries(GetBuiltInTD(kFPNetLoadArrayEntry), report);
    int32_t found = 0;
    for (int32_t i = 0; i < n; ++i) {
        ZBDataPtr const elt = entries.Elt(i);
        if (elt.Elt(2).GetI32() != port)
            continue;
        ++found;
        auto const viName = reinterpret_cast<LStrHandle>(elt.Elt(0).GetHandle());
        FPTrafficBytes& t = viName && (*viName)->cnt > 0 ? load.panels : load.connection;
        t.sent += FPNetLoadTotal(elt.Elt(3));
        t.received += FPNetLoadTotal(elt.Elt(4));
    }
    if (elements)
        *elements = found;
    return load;
}
