// The base of the requests that read a body: the connection's cookie, the
// message's unique id, its body and its length are taken when the request
// is made for the connection's current message.
#pragma once

#include <cstdint>

#include "server/tcp/message/TCPPacketInflateHelper.h"
#include "server/tcp/server/TCPServerRequestHandler.h"

class ConnInfo;
class ServerConnection;

class TSBodyRequest : public TCPServerRequestHandler {
public:
    TSBodyRequest(ConnInfo* conn, int32_t replyId);

    void InflateFromFlat() final;
    // The server connection, resolved again; null when it is gone.
    ServerConnection* Server();

protected:
    // The fields of the body; the request's error.
    virtual MgErr Inflate(TCPPacketInflateHelper& r) = 0;

    int32_t peerVersion;
    uint32_t msgId;

private:
    int32_t m_bodyLength;
};

// A request of kind R for the connection's current message.
template <class R>
TCPServerRequestHandler* TSMakeRequest(ConnInfo* conn, int32_t replyId) {
    return new (std::nothrow) R(conn, replyId);
}

// The request kinds entered in the framework's table.
void InstallTSRequestKinds();
