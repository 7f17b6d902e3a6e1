// The VI-server connection of either side: the header being read, the
// peer's protocol version and the glue to the write queue; and the registry
// of live connections, a cookie jar through which everything that may
// outlive a connection finds it again.
#pragma once

#include <cstdint>

#include "manager/report/MgErr.h"
#include "server/base/ServerLog.h"
#include "server/net/ConnWriteQueElm.h"
#include "server/tcp/connection/PollingConnection.h"
#include "server/tcp/message/TSMessage.h"

class ServerConnection;
class TCPServerPacket;
class ZBContext;

class ConnInfo : public PollingConnection {
public:
    enum LogLevel : int32_t { kLogImportant = 0, kLogDetail = 1 };
    // The step to run when the pending read completes.
    using ReadHandler = void (*)(ConnInfo* conn, MgErr err);

    ConnInfo(unsigned char const* name, uint32_t ipAddr, int32_t port);
    // Leaves the registry and frees a buffer still being written.
    ~ConnInfo() override;

    unsigned char* GetCurrentPacketPtr(uint32_t* size) override;
    int32_t GetCurrentMsgLength() override { return static_cast<int32_t>(header.length); }
    int32_t GetTCPMessageIDFromHeader() override { return static_cast<int32_t>(header.msgId); }
    uint32_t GetHeaderSize() override { return kTSHeaderSize; }
    unsigned char* GetHeaderPtr() override { return headerBytes; }
    int32_t ReceivedError() override { return header.error; }
    void DeleteSelf() override { delete this; }
    // Object references in flattened data are not proxified yet.
    ConnProxifyingProc GetProxifyingProc() override { return nullptr; }

    virtual ConnWriteQueElm* AllocNewQueElement();
    // Takes the packet's block; null when the element cannot be had (the
    // block is then freed).
    virtual ConnWriteQueElm* AllocNewQueElement(TCPServerPacket* packet);
    // Nonzero when reading goes on; 0 when the connection has closed or
    // must not read on.
    virtual int32_t HandleCompletedMessageSelf() = 0;
    virtual void HandleReadWithError(int32_t error, unsigned char const* detail) = 0;
    virtual TSValidity CheckMessageValidity(uint32_t id) = 0;
    // Null header: the connection's own.
    virtual void LogHeader(LogLevel level, char const* text, TSMessageHeader const* hdr = nullptr) = 0;
    virtual void CloseIfServer(ZBContext const*) {}
    // The server side of the VI server; null on the client side. IsServer()
    // stays the base's 0 on both sides: it names the panel and target
    // servers' connections.
    virtual ServerConnection* ServerSide() { return nullptr; }
    // The time-out of the reads of the peer's messages (ms; -1: none).
    virtual int32_t ReadTimeoutMs() { return -1; }
    // The largest body stored; a larger one is skipped.
    virtual uint32_t MaxBodyBytes();
    virtual void DBPrint(char const* title, LogLevel level);
    virtual void HandleUserChangeIfClient() {}
    virtual void HandleACLChangeIfServer(ZBContext*) {}

    TSMessageHeader header = {};
    unsigned char headerBytes[kTSHeaderSize] = {};
    int32_t peerVersion = 0;
    unsigned char* writeBuffer = nullptr;

    // The read machine's own: the step of the pending read, the bytes the
    // last read delivered, a completion waiting to be handled by the loop
    // that runs the steps, the bytes of a body still to skip, and the error
    // of a failed write, which closes the connection from that loop.
    ReadHandler readHandler = nullptr;
    int32_t readCount = 0;
    bool readReady = false;
    MgErr readResult = mgNoErr;
    bool inReadLoop = false;
    int64_t drainLeft = 0;
    MgErr writeError = mgNoErr;

protected:
    MgErr SendPingMessage() override;
};

// The registry, made when the server starts: 0 or 2 (also when it exists).
MgErr TSConnRegistryCreate();
void TSConnRegistryDispose();
// Made when missing: 0 once it exists.
MgErr TSConnRegistryEnsure();
// The connection's cookie, 0 without one.
MagicCookie_t TSRegisterConnection(ConnInfo* conn);
ConnInfo* TSFindConnection(MagicCookie_t cookie);
int32_t TSRegistryCount();
int32_t TSServerConnCount();
// The one way a connection closes: with error 0 and a live socket it says
// goodbye first and closes once that is written. 1 when never connected.
int32_t TSCloseConnection(ConnInfo* conn, int32_t error);
// Every server connection of the context (null: of all contexts), with goodbye.
void TSCloseAllServerConns(ZBContext const* context);
// Checks every server connection of the context again against its access
// configuration; the refused ones are told and closed.
void TSRecheckServerConns(ZBContext* context);
// The server-log entry of a message header.
void TSLogHeader(TSrvrLogType type, char const* who, ConnInfo* conn, TSMessageHeader const* hdr);
