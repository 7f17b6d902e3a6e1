/*
 * Carries a request from its parsed body to its deletion, and keeps the table of factories that
 * make requests by message id. TSRunRequest parses on the receiving thread, then either executes
 * at once or posts; a posted request comes back through TSRunPostedRequest. Both paths end in
 * Execute, whose result decides who deletes the request. The postedRequests count of the server
 * connection links the two: it is raised before a post and lowered when the request comes back,
 * and WouldOvertake reads it to keep later requests in order.
 */
#include "server/tcp/server/TCPServerRequestHandler.h"

#include <atomic>

#include "editor/events/EventPosting.h"
#include "manager/app/EventQueue.h"
#include "manager/app/WindowManager.h"
#include "manager/report/DebugStream.h"
#include "server/tcp/connection/ConnInfo.h"
#include "server/tcp/server/ServerConnection.h"
#include "server/tcp/server/TSServerStart.h"
#include "server/tcp/connection/TSWritePump.h"

static const char _rcsid_[] = "";

namespace {

constexpr char kSource[] = "server/TCPServerRequestHandler";

// Indexed directly by message id, hence the extra slot for kTSLastMessage itself. The release
// store and acquire load let a receiving thread look up a factory while another thread sets one.
std::atomic<TSRequestFactory> gFactories[kTSLastMessage + 1];

ServerConnection* ServerOf(TCPServerRequestHandler const* request) {
    ConnInfo* const c = TSFindConnection(request->connection);
    return c ? c->ServerSide() : nullptr;
}

// Whether running now would overtake what was posted before: a request of
// the connection still waiting, or, at the root level, anything queued for
// the loop (such as what an earlier request posted when it loaded a VI).
bool WouldOvertake(ServerConnection const* server) {
    return (server && server->postedRequests.load() > 0) || (WIsAtRootLevel() && WCountAvailableEvents() > 0);
}

}  // namespace

TCPServerRequestHandler::TCPServerRequestHandler(MagicCookie_t conn, uint32_t uid, ZBContext* ctx,
                                                 unsigned char** data, int32_t reply)
    : connection(conn), uniqueId(uid), context(ctx), body(data), replyId(reply) {}

void TCPServerRequestHandler::RespondWithError(unsigned char const* detail) {
    if (replyId < 0)
        return;
    if (ConnInfo* const c = ResolveConnection())
        TSSendErrorReply(c, static_cast<uint32_t>(replyId), uniqueId, error, detail);
}

MgErr TCPServerRequestHandler::PostRequest() {
    return WPostUserProc(TSHandlePostedEvent, 1, eventLoop, kTSPostedRequest, reinterpret_cast<intptr_t>(this), 0,
                         0, 1, nullptr);
}

ConnInfo* TCPServerRequestHandler::ResolveConnection() {
    resolved = TSFindConnection(connection);
    if (!resolved)
        DebugStream(kSource, __LINE__, _rcsid_, kDWarnInternal)
            << "TCPServerRequestHandler::ResolveConnection : couldn't resolve conn " << DbgFmtCookie(connection);
    return resolved;
}

int32_t TCPServerRequestHandler::GetPeerVersion() {
    return TSGetPeerVersion(TSFindConnection(connection));
}

// An error left by parsing or by a failed post is answered here, and ExecuteSelf is not run, so
// subclasses can rely on a completely read body. The 0 returned then tells the caller to delete
// the request.
int32_t TCPServerRequestHandler::Execute() {
    if (error != mgNoErr) {
        RespondWithError(nullptr);
        return 0;
    }
    return ExecuteSelf();
}

void TSSetRequestFactory(uint32_t msgId, TSRequestFactory factory) {
    if (msgId <= kTSLastMessage)
        gFactories[msgId].store(factory, std::memory_order_release);
}

TSRequestFactory TSGetRequestFactory(uint32_t msgId) {
    return msgId <= kTSLastMessage ? gFactories[msgId].load(std::memory_order_acquire) : nullptr;
}

int32_t TSRunRequest(TCPServerRequestHandler* request) {
    request->InflateFromFlat();
    // The buffer belongs to the connection; clearing the pointer keeps a posted request from
    // reading it after the body has been parsed.
    request->body = nullptr;
    ServerConnection* const server = ServerOf(request);
    // A body that did not parse is answered at once all the same.
    bool const behind = request->error == mgNoErr && !request->RunsAheadOfPosted() && WouldOvertake(server);
    if (behind || !request->CanExecuteImmediately()) {
        // Raised before the post, because the user-interface thread may run the request and lower
        // the count before PostRequest returns.
        if (server)
            ++server->postedRequests;
        MgErr const err = request->PostRequest();
        // From here the request belongs to the posted event and may already be deleted, so it must
        // not be touched again.
        if (err == mgNoErr)
            return 1;
        if (server)
            --server->postedRequests;
        // With the error set, Execute below sends the error reply and returns 0, which deletes the
        // request.
        request->error = err;
    }
    if (request->Execute() == 0)
        delete request;
    return 1;
}

void TSRunPostedRequest(TCPServerRequestHandler* request) {
    // Lowered before the run, so the count covers requests still waiting and not the one being
    // executed. If the connection is gone there is no count left to lower.
    if (ServerConnection* const server = ServerOf(request))
        --server->postedRequests;
    if (request->Execute() == 0)
        delete request;
}
