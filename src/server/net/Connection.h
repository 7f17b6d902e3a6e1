// The base of every protocol connection over TCP (VI server, front panel,
// host-target): the peer, the registration cookie, the socket refnum, the
// shared state machine, the write queue with the message being written and
// the continuation of the read in progress. The protocols supply the rest
// through the virtual operations.
#pragma once

#include <atomic>
#include <cstdint>

#include "manager/report/MgErr.h"
#include "manager/threads/CookieJar.h"
#include "server/net/ConnWriteQueue.h"

class AsyncRef;
class Connection;
class DataSpace;
class TDR;
using ZBObjReference_t = uint32_t;

// Replaces a reference found in data from the peer by the local one that
// stands for it: ref points at the 32-bit reference word inside the data,
// type is its refnum's, context the caller's. The word is left as it was
// on failure.
using ConnProxifyingProc = MgErr (*)(ZBObjReference_t* ref, TDR const& type, void* context, Connection* conn);

enum ConnState : int32_t {
    kConnConnecting = 0,
    kConnIdle = 1,
    kConnClosing = 2,
    kConnClosed = 3,
    kConnReading = 4,
    kConnWriting = 5,
    kConnReadWrite = 6,
};

// Flags bit: closed, its deletion posted.
inline constexpr uint32_t kConnDeletionPosted = 2;

// The peer's name holds up to this many characters.
inline constexpr int32_t kConnNameMax = 255;

// Fixed header sizes of the protocols.
inline constexpr uint32_t kVIServerHeaderSize = 16;
inline constexpr uint32_t kFPHeaderSize = 52;
inline constexpr uint32_t kRTGreetingHeaderSize = 76;
inline constexpr uint32_t kRTHeaderSize = 100;

class Connection {
public:
    using ReadContinuation = void (*)(Connection* conn);

    // Copies the name (a Pascal string) when one is given.
    Connection(unsigned char const* name, uint32_t ipAddr, int32_t port);
    // Deletes the element being written, then the queue with its elements.
    virtual ~Connection();
    Connection(Connection const&) = delete;
    Connection& operator=(Connection const&) = delete;

    virtual unsigned char* GetCurrentPacketPtr(uint32_t* size) = 0;
    virtual int32_t GetCurrentMsgLength() = 0;
    virtual int32_t GetAttrVectorSizeLength() { return -1; }
    virtual int32_t GetTCPMessageIDFromHeader() { return -1; }
    virtual uint32_t GetHeaderSize() = 0;
    virtual unsigned char* GetHeaderPtr() = 0;
    virtual int32_t ReceivedError() = 0;
    virtual int32_t SendClose() = 0;
    virtual void CloseSelf(int32_t forced) = 0;
    virtual void DeleteSelf() = 0;
    virtual ConnProxifyingProc GetProxifyingProc() = 0;
    virtual int32_t FindRemoteZBObjRefOrRecepe(ZBObjReference_t*, ZBObjReference_t**, void*) { return 0; }
    // Takes the flat vector, which a connection that sends none frees.
    virtual int32_t SendAttrVector(DataSpace*, unsigned char* flat, int32_t, void*, AsyncRef*, int32_t, int32_t);
    virtual int32_t IsServer() { return 0; }
    virtual int32_t IsRemotePanelServer() { return 0; }

    bool IsClosing() const { return (flags & kConnDeletionPosted) != 0; }

    // The transitions of the state word; false, the state unchanged, when
    // the current state does not allow the step.
    bool StartRead();
    bool ReadComplete();
    bool StartWrite();
    bool WriteComplete();

    // The common close: 1 when already closed, 0 when already closing or
    // when the peer's closing message stops it (unforced, connected);
    // otherwise the state becomes closing, CloseSelf runs, the socket is
    // closed and the object deletes itself (DeleteSelf): 0.
    int32_t Close(int32_t forced);

    uint32_t flags = 0;
    MagicCookie_t conn = 0;
    MagicCookie_t nc = 0;
    uint32_t ipAddr;
    unsigned char name[kConnNameMax + 1] = {};
    int32_t port;
    // Set last by the greeting's reader, so that a thread that sees it set
    // also sees what the greeting set before it.
    std::atomic<int32_t> greetingDone{0};
    // Moved by the reading and the writing threads at once.
    std::atomic<int32_t> state{kConnClosed};
    ConnWriteQueue writeQueue;
    unsigned char** receiveBuffer = nullptr;
    int32_t ioError = 0;
    ReadContinuation readContinuation = nullptr;
    ConnWriteQueElm* currentWriteElm = nullptr;
};
