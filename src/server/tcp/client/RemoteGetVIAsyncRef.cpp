/*
 * Settles an open once the other engine has answered. Finish parses the reply, chooses the data
 * space later calls will run in and enters the two references as a pair on the connection. Every
 * failure past the first check goes through one release of the local reference before the callback
 * runs.
 */
#include "server/tcp/client/RemoteGetVIAsyncRef.h"

#include "exec/dataspace/DataSpace.h"
#include "manager/report/DebugStream.h"
#include "server/tcp/client/ClientConnection.h"
#include "server/tcp/message/TSBodyFields.h"
#include "server/tcp/message/TSMessage.h"
#include "server/tcp/connection/TSWritePump.h"
#include "server/vis/refs/PxCallee.h"
#include "server/vis/refs/VIRef.h"
#include "vi/VirtualInstrument.h"

static const char _rcsid_[] = "";

namespace {

constexpr MgErr kMismatchErr = 42;

// The server's reference and reentrancy flag; false when the reply is not
// an open's or does not hold them.
bool ReadOpenReply(ClientConnection* c, int32_t* server, int32_t* reentrant) {
    if (c->header.msgId != kTSGetVIRefReturn)
        return false;
    TCPPacketInflateHelper r(nullptr, reinterpret_cast<DSHandle>(c->receiveBuffer),
                             static_cast<int32_t>(c->header.length));
    return TSReadInt(r, server) && TSReadInt(r, reentrant) && *server != 0;
}

// The data space calls through the record run in.
void SetTarget(VIRef* ref, bool reentrant) {
    VirtualInstrument* const vi = ref->vi;
    if (!reentrant) {
        ref->targetDS = vi->GetDataBlock();
        return;
    }
    SetPxCalleeReentrant(vi);
    // Only a record with reservation 2 gets a call data space made here; for other reentrant opens
    // targetDS stays as it was.
    if (ref->reservation != 2)
        return;
    DataSpace* ds = nullptr;
    ref->targetDS = NewPxCalleeCallDS(vi, &ds) == mgNoErr ? ds : nullptr;
}

}  // namespace

void RemoteGetVIAsyncRef::Finish(int err, unsigned char* errText, void* conn) {
    if (!RecordResult(err, errText))
        return;
    if (err == 0 && conn) {
        auto* const c = static_cast<ClientConnection*>(conn);
        VIRef* const ref = ResolveVIRef(vRef);
        int32_t server = 0, reentrant = 0;
        // Parsed before the local reference is checked, so that the server's number is at hand for
        // the release when the local one is gone.
        bool const read = ReadOpenReply(c, &server, &reentrant);
        if (!ref || !ref->vi) {
            DebugStream("server/tcpserver", __LINE__, _rcsid_, kDWarn) << "GetVIAsyncRef::Finish: no viro!!";
            error = kViroBadRefErr;
            // Clearing vRef keeps the common release below from running on it.
            vRef = 0;
            if (read)
                TSSendMessage(c, kTSReleaseRef, static_cast<uint32_t>(server), nullptr);
        } else if (!read) {
            error = kMismatchErr;
        } else {
            SetTarget(ref, reentrant != 0);
            error = c->refPairs.vis.AddPair(vRef, static_cast<uint32_t>(server));
            if (error != mgNoErr)
                TSSendMessage(c, kTSReleaseRef, static_cast<uint32_t>(server), nullptr);
        }
    }
    if (error != mgNoErr && vRef) {
        VIRefRelease(vRef);
        vRef = 0;
    }
    Notify();
    // Cleared only after Notify, so that the text is still there while the callback runs.
    errorText = nullptr;
}
