/*
 * Turns the connection's current message into a request through the factory set for its message id
 * and hands it to TSRunRequest. Without a factory, or when the factory returns null, an error
 * reply goes out if the message kind has a reply id of zero or more, and reading goes on either
 * way.
 */
#include "server/tcp/server/TCPServerRequest.h"

#include "server/tcp/connection/ConnInfo.h"
#include "server/tcp/server/TCPServerRequestHandler.h"
#include "server/tcp/connection/TSWritePump.h"

int32_t TSHandleRequest(ConnInfo* c, char const* kind) {
    c->LogHeader(ConnInfo::kLogDetail, kind);
    int32_t const reply = TSMessageReplyId(c->header.msgId);
    if (TSRequestFactory const make = TSGetRequestFactory(c->header.msgId)) {
        if (TCPServerRequestHandler* const request = make(c, reply))
            return TSRunRequest(request);
        // A null request means the allocation failed, so the peer gets mFullErr here and not the
        // mgNotSupported of a kind without a factory.
        if (reply >= 0)
            TSSendErrorReply(c, static_cast<uint32_t>(reply), c->header.uniqueId, mFullErr, nullptr);
        return 1;
    }
    if (reply >= 0)
        TSSendErrorReply(c, static_cast<uint32_t>(reply), c->header.uniqueId, mgNotSupported, nullptr);
    return 1;
}
