/*
 * Reads the reply to a remote VI call and stores the returned outputs in the caller's parameter
 * table. CliRcvVICallParams resolves the VI reference and sets a reader over the connection's
 * receive buffer; CliReadVICallParams then walks the connectors in order. Each has a size word
 * followed by that many bytes, which for an output hold a type descriptor and the flattened data.
 */
#include "server/tcp/CliCallReplyReader.h"

#include "exec/dataspace/CallParamTable.h"
#include "exec/dataspace/DataSpace.h"
#include "manager/report/DebugStream.h"
#include "manager/threads/CookieJar.h"
#include "server/tcp/ConnInfo.h"
#include "server/tcp/TSBodyFields.h"
#include "server/tcp/TSRefBodies.h"
#include "server/vis/refs/VIRef.h"
#include "typedesc/core/descriptor/TDCompare.h"
#include "vi/VirtualInstrument.h"

static const char _rcsid_[] = "";

namespace {

constexpr MgErr kMismatchErr = 42;

// Masks out the bit for a typedef difference, so types that differ only in that count as the same;
// any other difference bit fails.
bool SameType(TDR const& a, TDR const& b) {
    return (a.CmpTD(b, kCmpIgnoreTypedefs) & ~kCmpTypedefDiffers) == 0;
}

// One output of s bytes at the reader into slot, which the connector's own
// type lays out.
MgErr ReadOutput(TCPPacketInflateHelper& r, int32_t peerVersion, TDR const& expected, void* slot, int32_t s,
                 ZBContext* context) {
    int32_t tdSize = 0;
    TDR const received = r.ReadTypeDescriptor(0, TSPeerOldForm(peerVersion), &tdSize);
    // The descriptor is part of the s bytes: with s of 20 and a descriptor of 8, 12 remain for the
    // data. The types must match because the slot is laid out by the connector's own type, which
    // is also the one used to unflatten.
    if (received.IsEmpty() || tdSize <= 0 || tdSize > s || !SameType(received, expected))
        return kMismatchErr;
    return r.UnFlattenData(expected, slot, tdSize, s - tdSize, context);
}

}  // namespace

// Stops at the first error; outputs stored for earlier connectors then keep their new values.
MgErr CliReadVICallParams(TCPPacketInflateHelper& r, int32_t peerVersion, TDR const& pane, ParamTable* table,
                          ZBContext* context) {
    ConnectorPane const connectors(pane);
    if (!connectors.IsFunction())
        return kMismatchErr;
    int32_t const n = connectors.Count();
    for (int32_t i = 0; i < n; ++i) {
        int32_t s = 0;
        // Bounding s by the remaining bytes keeps the jump to start + s inside the buffer.
        if (!TSReadInt(r, &s) || s < 0 || s > TSRemaining(r))
            return kMismatchErr;
        // A size of 0 means that no value was sent for this connector, and its slot is left as it
        // was.
        if (s == 0)
            continue;
        int32_t const start = r.Offset();
        if (connectors.Flags(i) & kTSConnOutput) {
            ParamTableTerminal const* const slot = table ? TableTerminal(table, i) : nullptr;
            // The server never writes what the call did not ask for.
            if (!slot || !slot->value || (slot->flags & kTermUnwired))
                return kMismatchErr;
            if (MgErr const err = ReadOutput(r, peerVersion, connectors.Type(i), slot->value, s, context))
                return err;
        }
        // Moves on by the announced size, whatever ReadOutput consumed, and so also skips the
        // bytes of a connector that is no output. With start at 4 and s of 20, the next size word
        // is read at 24.
        r.SetOffset(start + s);
    }
    return mgNoErr;
}

MgErr CliRcvVICallParams(ConnInfo* conn, VIReference_t viRef, DSHeader* ds, VIRef** refOut) {
    VIRef* const ref = ResolveVIRef(viRef);
    // Set before the checks, so the caller gets the resolved reference even when the call fails
    // afterwards, or null when there is none.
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
    // The reader is limited to the length in the message header, which is what TSRemaining
    // measures each size against.
    TCPPacketInflateHelper r(context, reinterpret_cast<DSHandle>(conn->receiveBuffer),
                             static_cast<int32_t>(conn->header.length));
    return CliReadVICallParams(r, conn->peerVersion, ref->vi->GetConPaneTD(), static_cast<ParamTable*>(ds->paramTable),
                               context);
}
