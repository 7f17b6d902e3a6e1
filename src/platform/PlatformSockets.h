// Sockets, polling, the wake-up pipe and the name service over BSD sockets.
//
// IPv4 addresses are 32-bit values whose high byte is the first octet
// (127.0.0.1 is 0x7F000001) and ports are plain numbers; the layer converts
// both to network byte order. Calls that fail return -1 and leave the host's
// error number (errno) in the calling task's error number (errnoGet), which
// the caller maps by name.
#pragma once

#include <cstddef>
#include <cstdint>

// Address families.
inline constexpr int32_t kPlatformAfUnspec = 0;  // refused by PlatformSocketCreate
inline constexpr int32_t kPlatformAfInet = 1;

enum : int32_t { kPlatformSockStream = 1, kPlatformSockDatagram = 2 };

enum class PlatformSockOption : int32_t {
    kReuseAddr,     // SO_REUSEADDR
    kBroadcast,     // SO_BROADCAST
    kSendBuffer,    // SO_SNDBUF
    kRecvBuffer,    // SO_RCVBUF
    kError,         // SO_ERROR: the pending error, read only
    kTcpNoDelay,    // TCP_NODELAY
    kMulticastTtl   // IP_MULTICAST_TTL, set as one byte (values above 255 give EINVAL)
};

// Conditions of a polled descriptor. kPlatformPollInvalid is only reported:
// the descriptor is not open. An error or hang-up on the descriptor is
// reported as whichever of read and write was asked for, as select does.
enum : int16_t {
    kPlatformPollRead = 1,
    kPlatformPollWrite = 2,
    kPlatformPollException = 4,
    kPlatformPollInvalid = 8
};

struct PlatformPollEntry {
    int32_t fd;       // negative: skipped
    int16_t events;   // asked for
    int16_t revents;  // found
};

// The name service: both calls give 0, or -1 when the name or address is
// unknown. Tests put a table of their own in place of the system's.
struct PlatformNameService {
    int32_t (*hostByName)(char const* name, uint32_t* ip);
    // The host's name, NUL-terminated and cut to size - 1 characters.
    int32_t (*hostByAddr)(uint32_t ip, char* name, size_t size);
};

extern "C" {

// A new socket of the family and type, close-on-exec; its descriptor or -1.
int32_t PlatformSocketCreate(int32_t family, int32_t type);
int32_t PlatformSocketClose(int32_t fd);
int32_t PlatformSocketSetNonBlocking(int32_t fd, int32_t on);
int32_t PlatformSocketBind(int32_t fd, uint32_t ip, uint16_t port);
int32_t PlatformSocketListen(int32_t fd, int32_t backlog);
// The new descriptor, and the peer's address when ip and port are given.
int32_t PlatformSocketAccept(int32_t fd, uint32_t* ip, uint16_t* port);
// The same, the new descriptor non-blocking from the start.
int32_t PlatformSocketAcceptNonBlocking(int32_t fd, uint32_t* ip, uint16_t* port);
int32_t PlatformSocketConnect(int32_t fd, uint32_t ip, uint16_t port);
int32_t PlatformSocketGetName(int32_t fd, uint32_t* ip, uint16_t* port);
// Bytes moved, or -1. Sending to a closed peer gives EPIPE, never a signal.
int32_t PlatformSocketSend(int32_t fd, void const* buffer, int32_t count);
// PlatformSocketSend that tells the system more follows at once, so that
// the bytes may wait to share a packet with the next send.
int32_t PlatformSocketSendMore(int32_t fd, void const* buffer, int32_t count);
// Sends up to count bytes of the open file from offset, without reading them
// into the caller's memory; bytes moved (0 at the file's end), or -1.
int32_t PlatformSocketSendFile(int32_t fd, struct PlatformFile* file, int64_t offset, int32_t count);
int32_t PlatformSocketRecv(int32_t fd, void* buffer, int32_t count);
int32_t PlatformSocketSendTo(int32_t fd, void const* buffer, int32_t count, uint32_t ip, uint16_t port);
int32_t PlatformSocketRecvFrom(int32_t fd, void* buffer, int32_t count, uint32_t* ip, uint16_t* port);
int32_t PlatformSocketSetOption(int32_t fd, PlatformSockOption option, int32_t value);
int32_t PlatformSocketGetOption(int32_t fd, PlatformSockOption option, int32_t* value);
// Joins a multicast group on the interface with that address (0: any).
int32_t PlatformSocketJoinGroup(int32_t fd, uint32_t group, uint32_t interfaceIp);

// Waits until a condition asked for holds on an entry, or the time-out (in
// milliseconds, negative: none) passes; the number of entries with revents
// set, or -1.
int32_t PlatformPoll(PlatformPollEntry* entries, int32_t count, int32_t timeoutMs);
// 1 while the descriptor is open, else 0.
int32_t PlatformDescriptorIsOpen(int32_t fd);

// An anonymous pipe, both ends non-blocking and close-on-exec: fds[0] reads, fds[1] writes.
int32_t PlatformPipeCreate(int32_t fds[2]);
int32_t PlatformPipeRead(int32_t fd, void* buffer, int32_t count);
int32_t PlatformPipeWrite(int32_t fd, void const* buffer, int32_t count);
int32_t PlatformPipeClose(int32_t fd);

// This machine's name, NUL-terminated; 0 or -1.
int32_t PlatformGetHostName(char* name, size_t size);
int32_t PlatformHostByName(char const* name, uint32_t* ip);
int32_t PlatformHostByAddr(uint32_t ip, char* name, size_t size);

}  // extern "C"

// Tests make accepts fail: the hook is asked before each accept, and an error
// number it gives fails the accept with it, leaving the connection waiting.
// Null takes the hook away.
typedef int32_t (*PlatformAcceptFault)(int32_t listenerFd);
void PlatformSetAcceptFault(PlatformAcceptFault hook);

// Puts a name service in place of the system's; null brings the system's
// back. The service must stay valid until it is replaced.
void PlatformSetNameService(PlatformNameService const* service);
