#include "server/tcp/client/CliCallReplyReader.h"

#include "exec/dataspace/CallParamTable.h"
#include "exec/dataspace/DataSpace.h"
#include "manager/report/DebugStream.h"
#include "manager/threads/CookieJar.h"
#include "server/tcp/connection/ConnInfo.h"
#include "server/tcp/message/TSBodyFields.h"
#include "server/tcp/message/TSRefBodies.h"
#include "server/vis/refs/VIRef.h"
#include "typedesc/core/descriptor/TDCompare.h"
#include "vi/VirtualInstrument.h"

static const char _rcsid_[] = "";

namespace {

constexpr MgErr kMismatchErr = 42;

bool SameType(TDR const& a, TDR const& b) {
    return (a.CmpTD(b, kCmpIgnoreTypedefs) & ~kCmpTypedefDiffers) == 0;
}

// The output's type at the reader (s bytes for type and datum), checked
// against the connector's; its size in *tdSize.
bool OutputTypeFits(TCPPacketInflateHelper& r, int32_t peerVersion, TDR const& expected, int32_t s, int32_t* tdSize) {
    TDR const received = r.ReadTypeDescriptor(0, TSPeerOldForm(peerVersion), tdSize);
    return !received.IsEmpty() && *tdSize > 0 && *tdSize <= s && SameType(received, expected);
}

// The datum unflattened into a buffer of its own, which then goes.
MgErr TryUnflatten(TCPPacketInflateHelper& r, TDR const& type, int32_t tdSize, int32_t n, ZBContext* context) {
    void* value = nullptr;
    if (MgErr const err = TSNewValueBuffer(type, r.Size(), &value))
        return err;
    MgErr const err = r.UnFlattenData(type, value, tdSize, n, context);
    TSDisposeValueBuffer(type, value);
    return err;
}

// One pass over the connectors: the first checks every size, slot, type
// and datum, the second (write) unflattens the outputs into their slots,
// so that a reply that does not match the call writes nothing.
MgErr ReadConnectors(TCPPacketInflateHelper& r, int32_t peerVersion, ConnectorPane const& connectors,
                     ParamTable* table, ZBContext* context, bool write) {
    for (int32_t i = 0, n = connectors.Count(); i < n; ++i) {
        int32_t s = 0;
        if (!TSReadInt(r, &s) || s < 0 || s > TSRemaining(r))
            return kMismatchErr;
        if (s == 0)
            continue;
        int32_t const start = r.Offset();
        if (connectors.Flags(i) & kTSConnOutput) {
            ParamTableTerminal const* const slot = table ? TableTerminal(table, i) : nullptr;
            // The server never writes what the call did not ask for.
            if (!slot || !slot->value || (slot->flags & kTermUnwired))
                return kMismatchErr;
            TDR const type = connectors.Type(i);
            int32_t tdSize = 0;
            if (!OutputTypeFits(r, peerVersion, type, s, &tdSize))
                return kMismatchErr;
            if (MgErr const err = write ? r.UnFlattenData(type, slot->value, tdSize, s - tdSize, context)
                                        : TryUnflatten(r, type, tdSize, s - tdSize, context))
                return err;
        }
        r.SetOffset(start + s);
    }
    return mgNoErr;
}

}  // namespace

MgErr CliReadVICallParams(TCPPacketInflateHelper& r, int32_t peerVersion, TDR const& pane, ParamTable* table,
                          ZBContext* context) {
    ConnectorPane const connectors(pane);
    if (!connectors.IsFunction())
        return kMismatchErr;
    int32_t const start = r.Offset();
    if (MgErr const err = ReadConnectors(r, peerVersion, connectors, table, context, false))
        return err;
    r.SetOffset(start);
    return ReadConnectors(r, peerVersion, connectors, table, context, true);
}

MgErr CliRcvVICallParams(ConnInfo* conn, VIReference_t viRef, DSHeader* ds, VIRef** refOut) {
    VIRef* const ref = ResolveVIRef(viRef);
    if (refOut)
        *refOut = ref;
    if (!ref || !ref->vi) {
        DebugStream("server/tcpserver", __LINE__, _rcsid_, kDPrintf)
            << "CliRcvVICallParams: Could not resolve viref " << DbgFmtCookie(viRef);
        return mgArgErr;
    }
    if (!conn || !ds)
        return kMismatchErr;
    ZBContext* const context = ref->vi->GetContext();
    TCPPacketInflateHelper r(context, reinterpret_cast<DSHandle>(conn->receiveBuffer),
                             static_cast<int32_t>(conn->header.length));
    return CliReadVICallParams(r, conn->peerVersion, ref->vi->GetConPaneTD(), static_cast<ParamTable*>(ds->paramTable),
                               context);
}
