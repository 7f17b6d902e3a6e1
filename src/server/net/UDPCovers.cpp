#include "server/net/UDPCovers.h"

#include "manager/net/Datagram.h"
#include "manager/text/StringLStr.h"
#include "manager/text/ZBSubString.h"
#include "server/net/SocketCoverSupport.h"

namespace {

constexpr int32_t kIOThreadCallbacks = 1;
constexpr int32_t kNoTimeout = -1;

// The outputs of a read that ended: the sender and the datagram's bytes, or
// zeros and an empty string.
void FillReadOutputs(UDPReadBlock* block, MgErr err, NetAddr const& from, int32_t requested, int32_t count) {
    bool const ok = err == mgNoErr;
    if (block->remoteAddress)
        *block->remoteAddress = ok ? from.ip : 0;
    if (block->remotePort)
        *block->remotePort = ok ? from.port : 0;
    int32_t const n = !ok || count < 0 ? 0 : count > requested ? requested : count;
    if (n != requested)
        LStrHandleSetSize(block->data, n);
    StoreCoverResult(&block->error, err);
}

int32_t UDPReadCallback(NCEvt* evt, MagicCookie_t) {
    if (!IsCoverEvent(evt, kNCEvtDatagram, "UDPReadCallback"))
        return bogusError;
    auto* const block = reinterpret_cast<UDPReadBlock*>(evt->arg);
    FillReadOutputs(block, evt->result, evt->u.datagram.from, LHStrLen(*block->data), evt->u.datagram.count);
    ResumeWaitingVI(&block->waitingElement);
    return mgNoErr;
}

MgErr Registered(MgErr err, MagicCookie_t const* conn) {
    if (err == mgNoErr)
        RegisterConnCleanup(*conn);
    return err;
}

}  // namespace

extern "C" {

MgErr UDPOpenCover(NetAddr const* local, MagicCookie_t* conn, uint16_t* actualPort) {
    if (!conn)
        return mgArgErr;
    return Registered(NCConnect2(local, nullptr, nullptr, 0, kNoTimeout, conn, actualPort, kIOThreadCallbacks), conn);
}

MgErr UDPMOpenCover(NetAddr const* local, MagicCookie_t* conn) {
    if (!local || !conn)
        return NCMulticastConnect(local, nullptr, nullptr, conn, kIOThreadCallbacks);
    auto const* const record = reinterpret_cast<UDPMulticastOpenRecord const*>(local);
    return Registered(NCMulticastConnect(local, record->group, record->ttl, conn, kIOThreadCallbacks), conn);
}

MgErr UDPReadCover(UDPReadBlock* block, MagicCookie_t conn, int32_t maxSize, int32_t timeoutMs) {
    if (!block || !block->data)
        return mgArgErr;
    NetAddr from = {};
    if (maxSize < 0) {
        block->waitingElement = nullptr;
        FillReadOutputs(block, mgArgErr, from, 0, 0);
        LStrHandleSetSize(block->data, 0);
        return mgArgErr;
    }
    if (MgErr const err = LStrHandleSetSize(block->data, maxSize)) {
        block->waitingElement = nullptr;
        FillReadOutputs(block, err, from, 0, 0);
        LStrHandleSetSize(block->data, 0);
        return err;
    }
    block->error = ncInProgress;
    int32_t count = maxSize;
    unsigned char* const buffer = maxSize > 0 ? (**block->data)->str : nullptr;
    CoverTracing tracing;
    ArmWaitingVI(&block->waitingElement);
    MgErr const err = NCReadFrom(conn, buffer, &count, timeoutMs, UDPReadCallback,
                                 reinterpret_cast<uintptr_t>(block), &from);
    SettleWaitingVI(&block->waitingElement, err);
    if (err == ncInProgress)
        return err;
    block->waitingElement = nullptr;
    FillReadOutputs(block, err, from, maxSize, count);
    tracing.Completed(err);
    return err;
}

MgErr UDPWriteCover(NetAddr const* remote, MagicCookie_t conn, LStrHandle data) {
    LStr const* const text = data ? *data : nullptr;
    return NCWriteTo(conn, text ? text->str : nullptr, LStrLen(text), kNoTimeout, nullptr, 0, remote);
}

}  // extern "C"
