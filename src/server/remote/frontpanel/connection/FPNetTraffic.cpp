/*
 * Charges a message's byte count to a sent or received load logger chosen by its op code.
 * LogNetTraffic stops early unless the globals that govern the connection have logging switched
 * on, then looks the op code up in a table built at compile time. Connection traffic goes straight
 * to the connection's loggers, while panel traffic first needs the VI reference resolved and that
 * VI's observer for this connection found. That last lookup runs under the observer-list lock.
 */
#include "server/remote/frontpanel/connection/FPNetTraffic.h"

#include <array>
#include <mutex>

#include "manager/report/DebugStream.h"
#include "server/panel/FPObserver.h"
#include "server/panel/FPObserverList.h"
#include "server/panel/PanelHooks.h"
#include "server/remote/frontpanel/connection/FPConnection.h"
#include "server/remote/frontpanel/connection/FPConnectionHooks.h"
#include "server/remote/frontpanel/connection/FPProtocolGlobals.h"

static const char _rcsid_[] = "";

namespace {

constexpr char kSource[] = "server/FPProtocol";

constexpr uint32_t kOpCodes = 120;

struct OpRange {
    uint32_t first;
    uint32_t last;
    FPTrafficClass kind;
};

// Both ends of a range are inclusive. Codes below kOpCodes that no range names, such as 32, 36 or
// 89 to 93, stay kUnrecognized and are reported when they turn up.
constexpr OpRange kRanges[] = {
    {0, 3, FPTrafficClass::kConnection},     {4, 11, FPTrafficClass::kPanel},
    {12, 12, FPTrafficClass::kConnection},   {13, 14, FPTrafficClass::kPanel},
    {15, 17, FPTrafficClass::kConnection},   {18, 23, FPTrafficClass::kPanel},
    {24, 24, FPTrafficClass::kConnection},   {25, 28, FPTrafficClass::kPanel},
    {29, 29, FPTrafficClass::kConnection},   {30, 30, FPTrafficClass::kPanel},
    {31, 31, FPTrafficClass::kConnection},   {33, 35, FPTrafficClass::kPanel},
    {37, 39, FPTrafficClass::kPanel},        {40, 44, FPTrafficClass::kConnection},
    {45, 55, FPTrafficClass::kPanel},        {56, 56, FPTrafficClass::kConnection},
    {57, 58, FPTrafficClass::kPanel},        {59, 63, FPTrafficClass::kConnection},
    {64, 64, FPTrafficClass::kPanel},        {65, 65, FPTrafficClass::kConnection},
    {66, 76, FPTrafficClass::kPanel},        {77, 77, FPTrafficClass::kConnection},
    {78, 80, FPTrafficClass::kPanel},        {81, 82, FPTrafficClass::kConnection},
    {83, 88, FPTrafficClass::kPanel},        {94, 104, FPTrafficClass::kPanel},
    {105, 105, FPTrafficClass::kConnection}, {106, 110, FPTrafficClass::kPanel},
    {115, 115, FPTrafficClass::kPanel},      {116, 117, FPTrafficClass::kUncounted},
};

// The braces zero every element, and zero is kUnrecognized, so that enumerator must stay first.
// Should ranges overlap, the later one wins. A range reaching 120 or more fails to compile,
// because kClasses is evaluated as a constant.
constexpr std::array<FPTrafficClass, kOpCodes> MakeClasses() {
    std::array<FPTrafficClass, kOpCodes> classes{};
    for (OpRange const& r : kRanges)
        for (uint32_t op = r.first; op <= r.last; ++op)
            classes[op] = r.kind;
    return classes;
}

constexpr std::array<FPTrafficClass, kOpCodes> kClasses = MakeClasses();

// A remote-debug connection is governed by the globals its hook returns for rdContext, not by gFP.
// Without an installed hook the result is null and LogNetTraffic counts nothing.
ProtocolGlobals const* GlobalsOf(FPConnection const* conn) {
    if (!conn->remoteDebug)
        return &gFP;
    auto const serverOf = GetFPConnectionHooks().debugServerOf.load(std::memory_order_acquire);
    return serverOf ? serverOf(conn->rdContext) : nullptr;
}

void LogPanelTraffic(FPConnection* conn, VIReference_t ref, uint32_t n, bool received) {
    VirtualInstrument* const vi = PanelResolveVIRef(ref);
    if (!vi) {
        DebugStream(kSource, __LINE__, _rcsid_, kDWarnInternal) << "LogNetTraffic, vs invalid!";
        return;
    }
    // Held from the lookup until the bytes are logged, so no other thread holding this lock can
    // change the list while the observer is in use.
    std::lock_guard<std::recursive_mutex> const hold(ObserversListRights());
    auto* const obs = static_cast<RemoteFPObserver*>(FindRemoteFPObserver(vi, conn));
    if (!obs) {
        DebugStream(kSource, __LINE__, _rcsid_, kDWarnInternal) << "LogNetTraffic, can't find Remote Observer!";
        return;
    }
    (received ? obs->receivedLoad : obs->sentLoad).LogBytes(n);
}

}  // namespace

// The bound check matters because a received op code comes off the wire and may be any 32-bit
// value; 120 and above never index the table.
FPTrafficClass FPTrafficClassOf(uint32_t opCode) {
    return opCode < kOpCodes ? kClasses[opCode] : FPTrafficClass::kUnrecognized;
}

void LogNetTraffic(FPConnection* conn, uint32_t n, bool received) {
    ProtocolGlobals const* const globals = conn ? GlobalsOf(conn) : nullptr;
    if (!globals || !globals->netLoadLogging.load(std::memory_order_relaxed))
        return;
    // A received message carries its op code in its own words, an outgoing one in currentMsg, so
    // this must run while that message is still the current one.
    uint32_t const op = received ? conn->received.OpCode() : conn->currentMsg.opCode;
    switch (FPTrafficClassOf(op)) {
    case FPTrafficClass::kConnection:
        (received ? conn->receivedLoad : conn->sentLoad).LogBytes(n);
        return;
    case FPTrafficClass::kPanel: {
        VIReference_t const ref = received           ? conn->received.w[kFPWordViRef]
                                  : conn->IsServer() ? conn->currentMsg.viRefS
                                                     : conn->currentMsg.viRefC;
        LogPanelTraffic(conn, ref, n, received);
        return;
    }
    case FPTrafficClass::kUncounted:
        return;
    case FPTrafficClass::kUnrecognized:
        DebugStream(kSource, __LINE__, _rcsid_, kDWarn) << "LogNetTraffic: unrecognized op-code: " << op << ".";
        return;
    }
}
