/*
 * Logs an incoming request and refuses it with mgNotSupported under its own unique id; a negative
 * reply id means the message gets no answer.
 */
#include "server/tcp/TCPServerRequest.h"

#include "server/tcp/ConnInfo.h"
#include "server/tcp/TSWritePump.h"

int32_t TSHandleRequest(ConnInfo* c, char const* kind) {
    c->LogHeader(ConnInfo::kLogDetail, kind);
    int32_t const reply = TSMessageReplyId(c->header.msgId);
    if (reply >= 0)
        TSSendErrorReply(c, static_cast<uint32_t>(reply), c->header.uniqueId, mgNotSupported, nullptr);
    return 1;
}
