// The socket layer: TCP listeners, accepted and outgoing TCP connections and
// UDP endpoints, each named by a cookie. Every operation tries its I/O at
// once; when the socket would block it asks the socket monitor to watch it,
// arms an optional time-out and returns ncInProgress (55), and the caller's
// completion procedure is called later with an NCEvt. Completions run on the
// socket monitor thread for connections in callback-in-I/O-thread mode, else
// on the user-interface thread (the thread that ran NCPreInit), which runs
// them from the poll occurrence's handler. No lock of the layer is held while
// a completion procedure runs.
//
// Time-outs: -1 waits for ever, 0 fails at once with 56 when the operation
// cannot complete now, a positive value is in milliseconds, below -1 is 1.
#pragma once

#include <cstddef>
#include <cstdint>

#include "manager/report/DebugStream.h"
#include "manager/report/MgErr.h"
#include "manager/threads/CookieJar.h"

// Error codes of the socket layer besides ncInProgress and ncTimeOutErr.
enum : MgErr {
    ncEndOfFileErr = 4,          // a file sent ended before the bytes asked for (the engine's end of file)
    ncTooManyFilesErr = 11,      // too many open descriptors
    ncBadAddressErr = 54,        // bad address, or an unknown host name
    ncBusyErr = 57,              // an operation of that direction is in progress
    ncNotSupportedErr = 58,      // not supported (a non-internet address)
    ncNetErr = 59,               // network error
    ncAddrInUseErr = 60,         // address in use; a second wait on one listener
    ncSysOutOfMem = 61,          // the system is out of buffers
    ncSysConnAbortedErr = 62,    // connection aborted
    ncConnRefusedErr = 63,       // connection refused
    ncNotConnectedErr = 64,      // not connected; missing multicast arguments
    ncAlreadyConnectedErr = 65,  // already connected
    ncConnClosedErr = 66,        // closing, no socket, or closed by the peer
    ncMcastPlainEndpointErr = 108,  // a multicast destination on a plain UDP endpoint
    ncMcastDestinationErr = 109,    // a non-multicast destination on a sending multicast endpoint
    ncMcastBadGroupErr = 110,       // a group outside 224.0.0.0 - 239.255.255.255
    ncMcastReceiveOnlyErr = 111,    // a send on a multicast endpoint that only receives
    ncMcastSendOnlyErr = 112,       // a receive on a multicast endpoint that only sends
    ncMsgTooLongErr = 113           // message too long
};

// Address kinds.
enum : int32_t { kNCAddrInternet = 0, kNCAddrIrda = 1 };
inline constexpr int32_t kNCDeviceNameMax = 24;

// A network address record; callers copy it whole.
struct NetAddr {
    int32_t kind;
    uint32_t ip;      // kind 0: the IPv4 address, first octet in the high byte
    uint16_t port;    // kind 0
    uint16_t unused;
    char deviceName[60];  // kind 1: up to kNCDeviceNameMax characters and a NUL
};
static_assert(sizeof(NetAddr) == 72 && offsetof(NetAddr, port) == 8, "the record's layout is shared");

// Completion kinds (NCEvt::what).
enum : int32_t { kNCEvtConnect = 1, kNCEvtAccept = 2, kNCEvtRead = 3, kNCEvtWrite = 4, kNCEvtDatagram = 5 };

// The completion record handed to a completion procedure; cleared, then filled by kind.
struct NCEvt {
    int32_t what;
    MgErr result;
    uintptr_t arg;  // the caller's argument
    union {
        struct {
            NetAddr remote;
            MagicCookie_t conn;  // the new connection
        } accept;
        struct {  // reads and writes
            int32_t requested;
            int32_t done;
            void* buffer;
        } io;
        struct {
            NetAddr from;
            int32_t count;
        } datagram;
    } u;
};

// Called with the completion and the connection's cookie (a listener's for
// accepts); the result is not used.
typedef int32_t (*NCCompletionProc)(NCEvt* evt, MagicCookie_t conn);

// Read modes.
enum : int32_t { kNCReadStandard = 0, kNCReadBuffered = 1, kNCReadCRLF = 2, kNCReadImmediate = 3 };

// The layer's settings, read from the configuration by NCInit.
struct NCSettings {
    bool dnsLookupEnabled = true;  // "DNSLookupEnabled": NCIPToStr2 may ask for host names
    // "SocketSetReuseAddr": SO_REUSEADDR on connections and UDP endpoints;
    // listeners always set it, so that a restart binds its port again while
    // connections of the one before are in TIME-WAIT.
    bool setReuseAddr = false;
    // "SocketListenBacklog": a connect that finds the backlog full is dropped
    // and tried again only after seconds, and accepting waits for the
    // user-interface thread, so it holds a burst of the servers' 64 clients.
    int32_t listenBacklog = 128;
    int32_t sendBufferSize = -1;   // "SocketSendBufferSize": SO_SNDBUF when >= 0
    int32_t recvBufferSize = -1;   // "SocketRecvBufferSize": SO_RCVBUF when >= 0
    int32_t sendChunkSize = -1;    // "SocketSendChunkSize": largest piece of one send when > 0
};
extern NCSettings gNCSettings;

// True when an accept error leaves the listener listening, so that its owner
// waits on it again; false for a listener closed or unknown (66, 1).
bool NCListenerSurvives(MgErr err);
// At most this many accept errors in a row pass NCWaitOnListenPastAcceptErrors.
inline constexpr int32_t kNCAcceptErrorsInARow = 8;
// Milliseconds between two checks of a blocking wait.
extern int32_t gNCBlockingSocketPollInterval;

// "0x" and a descriptor as eight hexadecimal digits.
class DbgFmtNetObject final : public DbgFmtToDebugStream {
public:
    explicit DbgFmtNetObject(int32_t fd) : m_fd(fd) {}
    DebugStream& ToDebugStream(DebugStream& s) const override;

private:
    int32_t m_fd;
};

extern "C" {

// Creates the locks and the poll occurrence, whose handler is bound to the
// calling (user-interface) thread. Called by the manager initialisation.
void NCPreInit(void);
// Starts the layer and the socket monitor; called first by every operation.
// A failed start is final until NCUninit.
MgErr NCInit(void);
// Closes every connection, runs the queued completions and stops the monitor.
void NCUninit(void);

// Listen parameters: kind 0, any address, the port.
void NCListenParamsInit(NetAddr* params, uint16_t port);
// A listener that cannot bind gives the socket layer's error (60: the port
// in use), reported with the port.
MgErr NCCreateListener2(NetAddr const* params, MagicCookie_t* listener, int32_t ioThread, uint16_t* port);
MgErr NCWaitOnListen(MagicCookie_t listener, int32_t timeout, NCCompletionProc proc, uintptr_t arg,
                     MagicCookie_t* newConn, NetAddr* remoteAddr);
// NCWaitOnListen that reports an accept error stored while no wait was armed
// and waits on when the listener survives it: 0 with a connection, 55 while
// armed, else the error that ends the wait.
MgErr NCWaitOnListenPastAcceptErrors(MagicCookie_t listener, int32_t timeout, NCCompletionProc proc, uintptr_t arg,
                                     MagicCookie_t* newConn, NetAddr* remoteAddr);
// A TCP connection to remoteAddr, or without it a UDP endpoint bound to localAddr.
MgErr NCConnect2(NetAddr const* localAddr, NetAddr const* remoteAddr, NCCompletionProc proc, uintptr_t arg,
                 int32_t timeout, MagicCookie_t* conn, uint16_t* localPort, int32_t ioThread);
// count: in the bytes wanted, out the bytes delivered when the operation completed at once.
MgErr NCRead2(MagicCookie_t conn, void* buffer, int32_t* count, int32_t timeout, NCCompletionProc proc,
              uintptr_t arg, int32_t mode);
MgErr NCWrite2(MagicCookie_t conn, void const* buffer, int32_t* count, int32_t timeout, NCCompletionProc proc,
               uintptr_t arg);
// Sends headCount bytes of head (none when 0), then count - headCount bytes
// of the open file from offset, the file's bytes without a copy where the
// system allows; completes as NCWrite2 does, with the bytes of both in
// count. A file that ends before them gives ncEndOfFileErr. The caller keeps the file
// open until the send completes.
MgErr NCSendFile(MagicCookie_t conn, void const* head, int32_t headCount, struct PlatformFile* file, int64_t offset,
                 int32_t* count, int32_t timeout, NCCompletionProc proc, uintptr_t arg);
// Closes at once: pending operations complete with 66 and the cookie is gone.
MgErr NCClose(MagicCookie_t conn);
MgErr NCCloseConnection(MagicCookie_t conn);
MgErr NCSetTCPNoDelay(MagicCookie_t conn, int32_t get, int32_t* value);
MgErr NCSetCallbackInIOThread(MagicCookie_t conn, int32_t mode);
MgErr NCGetSocket(MagicCookie_t conn, int32_t* fd);
MgErr NCGetReadProgress(MagicCookie_t conn, int32_t* done, int32_t* requested);

// The same operations, waiting on the calling thread (which meanwhile runs
// its own thread group's occurrence handlers) for the completion.
MgErr NCBlockingConnect(NetAddr const* localAddr, NetAddr const* remoteAddr, int32_t timeout, MagicCookie_t* conn);
MgErr NCBlockingRead(MagicCookie_t conn, void* buffer, int32_t* count, int32_t timeout, int32_t mode);
MgErr NCBlockingWrite(MagicCookie_t conn, void const* buffer, int32_t* count, int32_t timeout);

int32_t NCMTU(void);
MgErr NCIrdaDiscover(void);
MgErr SockToMgErr(int32_t sockErr);
int32_t NCGetDebugCallbackSwitch(void);
void NCSetDebugCallbackSwitch(int32_t on);

// Older entry points, refused with 53.
MgErr NCCreateListener(void);
MgErr NCAbortListener(void);
MgErr NCConnect(void);
MgErr NCConnectTo(void);
MgErr NCRead(void);
MgErr NCWrite(void);
MgErr NCStrToIP(void);
MgErr NCIPToStr(void);

}  // extern "C"

// NCBlockingConnect for a caller that tells a refused connection apart itself
// (a service that may be absent): the refusal gives ncConnRefusedErr without
// the layer's reports.
MgErr NCBlockingConnectQuietRefusal(NetAddr const* localAddr, NetAddr const* remoteAddr, int32_t timeout,
                                    MagicCookie_t* conn);
