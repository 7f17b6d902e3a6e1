// The request a server connection makes of each request message: it takes
// what it needs from the body, runs on the receiving thread or is posted to
// the user-interface thread, does its work and answers failures with an
// error reply. The connection is looked up by cookie at every use.
#pragma once

#include <cstdint>

#include "manager/report/MgErr.h"
#include "manager/threads/CookieJar.h"

class ConnInfo;
class ZBContext;

// The peer versions at which the bodies of requests changed.
enum : int32_t {
    kTSPeerOldTypeDescriptors = 6,  // this or less: type descriptors in the older form
    kTSPeerPropOptions = 6,         // the options word of property requests
    kTSPeerLongVIName = 8,          // long-string VI names, error texts of property replies
    kTSPeerObjClass = 9,            // object classes of VI properties and methods, full parameter flags
    kTSPeerAppRef = 10,             // the application reference of application properties and methods
    kTSPeerNewObjNameSwitch = 11    // the name switch of new objects
};

class TCPServerRequestHandler {
public:
    TCPServerRequestHandler(MagicCookie_t connection, uint32_t uniqueId, ZBContext* context, unsigned char** body,
                            int32_t replyId);
    virtual ~TCPServerRequestHandler() = default;
    TCPServerRequestHandler(TCPServerRequestHandler const&) = delete;
    TCPServerRequestHandler& operator=(TCPServerRequestHandler const&) = delete;

    virtual bool CanExecuteImmediatelySelf() = 0;
    // 0: finished, the caller deletes the request; else it ends by itself.
    virtual int32_t ExecuteSelf() = 0;
    virtual bool IsAController() { return true; }
    // detail: a Pascal string, or null.
    virtual void RespondWithError(unsigned char const* detail);
    // Everything the request needs comes out of the body here.
    virtual void InflateFromFlat() = 0;
    virtual MgErr PostRequest();
    virtual void ReleaseRef() {}
    virtual ConnInfo* ResolveConnection();
    virtual bool CanResolveConnection() { return ResolveConnection() != nullptr; }
    virtual int32_t GetPeerVersion();
    // Whether it may run at once while requests of its connection posted
    // earlier have not run: only calls, which run in any loop.
    virtual bool RunsAheadOfPosted() { return false; }

    bool CanExecuteImmediately() { return error != mgNoErr || CanExecuteImmediatelySelf(); }
    int32_t Execute();

    MagicCookie_t connection;
    uint32_t uniqueId;
    ZBContext* context;
    unsigned char** body;  // the connection's, valid only during InflateFromFlat
    MgErr error = mgNoErr;
    int32_t eventLoop = 1;
    int32_t replyId;
    ConnInfo* resolved = nullptr;
};

// A request of the message kind made for the connection's current message.
using TSRequestFactory = TCPServerRequestHandler* (*)(ConnInfo* conn, int32_t replyId);
// The request kinds by message id; null: not built, answered with 53.
void TSSetRequestFactory(uint32_t msgId, TSRequestFactory factory);
TSRequestFactory TSGetRequestFactory(uint32_t msgId);

// The life of a request from its construction: parsed, then run at once or
// posted (a request that cannot be posted is answered with the error and
// deleted). One that may run at once is posted all the same behind the
// posted requests of its connection and, at the root level, behind anything
// queued for the loop, so that effects come in the order the peer sent its
// requests. 1: reading goes on.
int32_t TSRunRequest(TCPServerRequestHandler* request);
// A posted request on the user-interface thread: run, and deleted unless it
// ends by itself.
void TSRunPostedRequest(TCPServerRequestHandler* request);
