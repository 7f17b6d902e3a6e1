/*
 * Puts IPv4 sockets, polling, pipes and name lookups behind a C interface that takes addresses and
 * ports in host byte order. Most calls follow one path: build or clear a sockaddr_in, make the
 * system call, and let Result or Fail copy errno into the task's error number and return -1. The
 * lookups by name and address differ, as they return -1 without setting that number themselves.
 * Two process-wide atomic pointers, the name service and the accept hook, can be swapped while
 * other threads are using the sockets.
 */
#include "platform/PlatformSockets.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>
#if defined(__linux__)
#include <sys/sendfile.h>
#endif

#include <atomic>
#include <cerrno>
#include <cstring>
#include <vector>

#include "platform/PlatformFiles.h"
#include "platform/PlatformStatus.h"

namespace {

// -1 with errno kept in the task's error number.
int32_t Fail() {
    errnoSet(errno);
    return -1;
}

// Wrap the system call directly: Fail reads errno, which any call in between could change.
int32_t Result(long r) { return r < 0 ? Fail() : static_cast<int32_t>(r); }

#if defined(__linux__)
// sendfile has no MSG_NOSIGNAL: a peer gone mid-file would raise SIGPIPE and end the process.
// The signal is held on this thread for the call, and one the call raised is taken off again.
class QuietBrokenPipe {
public:
    QuietBrokenPipe() {
        sigemptyset(&m_pipe);
        sigaddset(&m_pipe, SIGPIPE);
        // A SIGPIPE that was pending before belongs to the caller, so it is noted here and the
        // destructor leaves it alone.
        m_wasPending = Pending();
        pthread_sigmask(SIG_BLOCK, &m_pipe, &m_old);
    }
    ~QuietBrokenPipe() {
        // The calls below can overwrite errno, yet the result of sendfile is judged after this
        // destructor has run.
        int const kept = errno;
        if (!m_wasPending && Pending()) {
            // A zero timeout only collects what is pending and cannot hang if another thread took
            // the signal first. This must happen before the old mask returns, or the signal would
            // be delivered.
            timespec const none{0, 0};
            while (sigtimedwait(&m_pipe, nullptr, &none) < 0 && errno == EINTR) {
            }
        }
        pthread_sigmask(SIG_SETMASK, &m_old, nullptr);
        errno = kept;
    }
    QuietBrokenPipe(QuietBrokenPipe const&) = delete;
    QuietBrokenPipe& operator=(QuietBrokenPipe const&) = delete;

private:
    // A broken pipe may be raised even when part of the file went out.
    static bool Pending() {
        sigset_t pending;
        sigemptyset(&pending);
        sigpending(&pending);
        return sigismember(&pending, SIGPIPE) == 1;
    }

    sigset_t m_pipe;
    sigset_t m_old;
    bool m_wasPending = false;
};
#endif

sockaddr_in InetAddress(uint32_t ip, uint16_t port) {
    sockaddr_in a;
    std::memset(&a, 0, sizeof a);
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(ip);
    a.sin_port = htons(port);
    return a;
}

void SplitAddress(sockaddr_in const& a, uint32_t* ip, uint16_t* port) {
    if (ip)
        *ip = ntohl(a.sin_addr.s_addr);
    if (port)
        *port = ntohs(a.sin_port);
}

struct OptionName {
    int level;
    int name;
};

// Returns false and leaves *out unset for a value outside the list, so callers must test the
// result before using it.
bool LookUp(PlatformSockOption option, OptionName* out) {
    switch (option) {
    case PlatformSockOption::kReuseAddr: *out = {SOL_SOCKET, SO_REUSEADDR}; return true;
    case PlatformSockOption::kBroadcast: *out = {SOL_SOCKET, SO_BROADCAST}; return true;
    case PlatformSockOption::kSendBuffer: *out = {SOL_SOCKET, SO_SNDBUF}; return true;
    case PlatformSockOption::kRecvBuffer: *out = {SOL_SOCKET, SO_RCVBUF}; return true;
    case PlatformSockOption::kError: *out = {SOL_SOCKET, SO_ERROR}; return true;
    case PlatformSockOption::kTcpNoDelay: *out = {IPPROTO_TCP, TCP_NODELAY}; return true;
    case PlatformSockOption::kMulticastTtl: *out = {IPPROTO_IP, IP_MULTICAST_TTL}; return true;
    }
    return false;
}

int32_t SystemHostByName(char const* name, uint32_t* ip) {
    addrinfo hints;
    std::memset(&hints, 0, sizeof hints);
    hints.ai_family = AF_INET;
    // Without a socket type the resolver may list the same address once for each type; only the
    // first entry is used.
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* list = nullptr;
    if (getaddrinfo(name, nullptr, &hints, &list) != 0 || !list)
        return -1;
    // The address is read out before the list that holds it is freed.
    SplitAddress(*reinterpret_cast<sockaddr_in const*>(list->ai_addr), ip, nullptr);
    freeaddrinfo(list);
    return 0;
}

int32_t SystemHostByAddr(uint32_t ip, char* name, size_t size) {
    sockaddr_in a = InetAddress(ip, 0);
    // The upper bound keeps the size within what socklen_t can carry.
    if (size == 0 || size > 0x7FFFFFFF)
        return -1;
    // NI_NAMEREQD makes an address without a name fail instead of coming back as digits.
    return getnameinfo(reinterpret_cast<sockaddr const*>(&a), sizeof a, name, static_cast<socklen_t>(size), nullptr,
                       0, NI_NAMEREQD) == 0
               ? 0
               : -1;
}

constexpr PlatformNameService kSystemNameService = {SystemHostByName, SystemHostByAddr};
// Never null, since PlatformSetNameService replaces null with the system service; lookups
// therefore call through it unchecked.
std::atomic<PlatformNameService const*> gNameService{&kSystemNameService};
std::atomic<PlatformAcceptFault> gAcceptFault{nullptr};

short PollEvents(int16_t events) {
    short e = 0;
    if (events & kPlatformPollRead)
        e |= POLLIN;
    if (events & kPlatformPollWrite)
        e |= POLLOUT;
    if (events & kPlatformPollException)
        e |= POLLPRI;
    return e;
}

// An error or hang-up counts as readable and writable, so that the caller's next receive or send
// meets the real failure. Asked for read alone, POLLHUP gives read; asked for exception alone, it
// gives 0. An invalid descriptor is reported whatever was asked.
int16_t FoundEvents(int16_t asked, short revents) {
    if (revents & POLLNVAL)
        return kPlatformPollInvalid;
    bool failed = (revents & (POLLERR | POLLHUP)) != 0;
    int16_t found = 0;
    if ((asked & kPlatformPollRead) && (failed || (revents & POLLIN)))
        found |= kPlatformPollRead;
    if ((asked & kPlatformPollWrite) && (failed || (revents & POLLOUT)))
        found |= kPlatformPollWrite;
    if ((asked & kPlatformPollException) && (revents & POLLPRI))
        found |= kPlatformPollException;
    return found;
}

}  // namespace

extern "C" {

int32_t PlatformSocketCreate(int32_t family, int32_t type) {
    if (family != kPlatformAfInet) {
        errnoSet(EAFNOSUPPORT);
        return -1;
    }
    int kind = type == kPlatformSockStream ? SOCK_STREAM : type == kPlatformSockDatagram ? SOCK_DGRAM : -1;
    if (kind < 0) {
        errnoSet(EPROTOTYPE);
        return -1;
    }
    // SOCK_CLOEXEC keeps the descriptor from passing to programs the process executes.
    return Result(socket(AF_INET, kind | SOCK_CLOEXEC, 0));
}

int32_t PlatformSocketClose(int32_t fd) { return Result(close(fd)); }

int32_t PlatformSocketSetNonBlocking(int32_t fd, int32_t on) {
    int value = on ? 1 : 0;
    return Result(ioctl(fd, FIONBIO, &value));
}

int32_t PlatformSocketBind(int32_t fd, uint32_t ip, uint16_t port) {
    sockaddr_in a = InetAddress(ip, port);
    return Result(bind(fd, reinterpret_cast<sockaddr const*>(&a), sizeof a));
}

int32_t PlatformSocketListen(int32_t fd, int32_t backlog) { return Result(listen(fd, backlog)); }

static int32_t AcceptWith(int32_t fd, uint32_t* ip, uint16_t* port, int flags) {
    // The hook is loaded once, so the null test and the call use the same pointer. A nonzero
    // answer becomes the error number, and the waiting connection stays in the queue because
    // accept4 is not reached.
    if (PlatformAcceptFault const fault = gAcceptFault.load())
        if (int32_t const e = fault(fd)) {
            errnoSet(e);
            return -1;
        }
    sockaddr_in a;
    std::memset(&a, 0, sizeof a);
    socklen_t length = sizeof a;
    // The flags are applied as the descriptor is created, leaving no moment in which another
    // thread's fork and exec could inherit it. On Linux an accepted socket does not take
    // non-blocking mode from its listener, so it must be asked for here.
    int s = accept4(fd, reinterpret_cast<sockaddr*>(&a), &length, flags);
    if (s < 0)
        return Fail();
    SplitAddress(a, ip, port);
    return s;
}

int32_t PlatformSocketAccept(int32_t fd, uint32_t* ip, uint16_t* port) {
    return AcceptWith(fd, ip, port, SOCK_CLOEXEC);
}

int32_t PlatformSocketAcceptNonBlocking(int32_t fd, uint32_t* ip, uint16_t* port) {
    return AcceptWith(fd, ip, port, SOCK_CLOEXEC | SOCK_NONBLOCK);
}

int32_t PlatformSocketConnect(int32_t fd, uint32_t ip, uint16_t port) {
    sockaddr_in a = InetAddress(ip, port);
    // On a non-blocking socket -1 with EINPROGRESS means the attempt has started; its outcome is
    // read through kError once the socket polls writable.
    return Result(connect(fd, reinterpret_cast<sockaddr const*>(&a), sizeof a));
}

int32_t PlatformSocketGetName(int32_t fd, uint32_t* ip, uint16_t* port) {
    sockaddr_in a;
    std::memset(&a, 0, sizeof a);
    socklen_t length = sizeof a;
    if (getsockname(fd, reinterpret_cast<sockaddr*>(&a), &length) < 0)
        return Fail();
    SplitAddress(a, ip, port);
    return 0;
}

int32_t PlatformSocketSend(int32_t fd, void const* buffer, int32_t count) {
    // MSG_NOSIGNAL turns a vanished peer into EPIPE instead of a SIGPIPE. The count returned may
    // be less than asked.
    return Result(send(fd, buffer, static_cast<size_t>(count), MSG_NOSIGNAL));
}

int32_t PlatformSocketSendMore(int32_t fd, void const* buffer, int32_t count) {
#if defined(MSG_MORE)
    // MSG_MORE lets the kernel hold back a partly filled segment for the data that follows; where
    // it is missing this is a plain send.
    int const flags = MSG_NOSIGNAL | MSG_MORE;
#else
    int const flags = MSG_NOSIGNAL;
#endif
    return Result(send(fd, buffer, static_cast<size_t>(count), flags));
}

// Reads at the given offset without moving the file's own position. It may send less than count,
// so the caller advances the offset by the result; 0 means the end of the file or a zero count.
int32_t PlatformSocketSendFile(int32_t fd, PlatformFile* file, int64_t offset, int32_t count) {
    int const in = file ? PlatformFileNumber(file) : -1;
    if (in < 0 || offset < 0 || count < 0) {
        errnoSet(EINVAL);
        return -1;
    }
#if defined(__linux__)
    off_t at = static_cast<off_t>(offset);
    // Catches an offset that off_t cannot hold: with 32 bits, 4294967296 would turn into 0 and
    // send the wrong part.
    if (static_cast<int64_t>(at) != offset) {
        errnoSet(EOVERFLOW);
        return -1;
    }
    long sent;
    {
        // The inner block ends the guard's life, restoring the signal mask before the result is
        // examined.
        QuietBrokenPipe const quiet;
        sent = sendfile(fd, in, &at, static_cast<size_t>(count));
    }
    return Result(sent);
#else
    char buffer[16384];
    // One call moves at most one buffer: a count of 100000 reads 16384 bytes. If send accepts
    // fewer, the rest is read again on the next call, as no position is kept.
    size_t const want = static_cast<size_t>(count) < sizeof buffer ? static_cast<size_t>(count) : sizeof buffer;
    ssize_t const got = pread(in, buffer, want, static_cast<off_t>(offset));
    if (got <= 0)
        return Result(got);
    return Result(send(fd, buffer, static_cast<size_t>(got), MSG_NOSIGNAL));
#endif
}

int32_t PlatformSocketRecv(int32_t fd, void* buffer, int32_t count) {
    // On a stream socket 0 means the peer has closed its side.
    return Result(recv(fd, buffer, static_cast<size_t>(count), 0));
}

int32_t PlatformSocketSendTo(int32_t fd, void const* buffer, int32_t count, uint32_t ip, uint16_t port) {
    sockaddr_in a = InetAddress(ip, port);
    return Result(sendto(fd, buffer, static_cast<size_t>(count), MSG_NOSIGNAL, reinterpret_cast<sockaddr const*>(&a),
                         sizeof a));
}

int32_t PlatformSocketRecvFrom(int32_t fd, void* buffer, int32_t count, uint32_t* ip, uint16_t* port) {
    sockaddr_in a;
    // Cleared because a connected stream socket may leave the address unfilled; the outputs are
    // then zero, not stack contents.
    std::memset(&a, 0, sizeof a);
    socklen_t length = sizeof a;
    ssize_t n = recvfrom(fd, buffer, static_cast<size_t>(count), 0, reinterpret_cast<sockaddr*>(&a), &length);
    if (n < 0)
        return Fail();
    SplitAddress(a, ip, port);
    return static_cast<int32_t>(n);
}

int32_t PlatformSocketSetOption(int32_t fd, PlatformSockOption option, int32_t value) {
    OptionName o;
    // kError can be read but not set, so it is refused here although LookUp knows it.
    if (!LookUp(option, &o) || option == PlatformSockOption::kError) {
        errnoSet(ENOPROTOOPT);
        return -1;
    }
    if (option == PlatformSockOption::kMulticastTtl) {
        // The value is passed as a single byte, and without this check 256 would become 0.
        if (value < 0 || value > 255) {
            errnoSet(EINVAL);
            return -1;
        }
        unsigned char ttl = static_cast<unsigned char>(value);
        return Result(setsockopt(fd, o.level, o.name, &ttl, sizeof ttl));
    }
    int v = value;
    return Result(setsockopt(fd, o.level, o.name, &v, sizeof v));
}

int32_t PlatformSocketGetOption(int32_t fd, PlatformSockOption option, int32_t* value) {
    OptionName o;
    if (!LookUp(option, &o)) {
        errnoSet(ENOPROTOOPT);
        return -1;
    }
    // Every option, the time-to-live too, reads back as an int.
    int v = 0;
    socklen_t length = sizeof v;
    // Reading kError also clears the socket's pending error, so a second read gives 0. Linux
    // reports buffer sizes at twice the value set, within its limits.
    if (getsockopt(fd, o.level, o.name, &v, &length) < 0)
        return Fail();
    *value = v;
    return 0;
}

int32_t PlatformSocketJoinGroup(int32_t fd, uint32_t group, uint32_t interfaceIp) {
    ip_mreq m;
    std::memset(&m, 0, sizeof m);
    m.imr_multiaddr.s_addr = htonl(group);
    m.imr_interface.s_addr = htonl(interfaceIp);
    return Result(setsockopt(fd, IPPROTO_IP, IP_ADD_MEMBERSHIP, &m, sizeof m));
}

int32_t PlatformPoll(PlatformPollEntry* entries, int32_t count, int32_t timeoutMs) {
    // A count of 0 may come with null entries; the call then just waits for the timeout.
    if (count < 0 || (count > 0 && !entries)) {
        errnoSet(EINVAL);
        return -1;
    }
    // One array per polling thread, kept between calls.
    thread_local std::vector<pollfd> fds;
    try {
        // Shrinking keeps the vector's storage, so a thread that polls repeatedly allocates only
        // when its count outgrows the earlier ones.
        fds.resize(static_cast<size_t>(count));
    } catch (...) {
        errnoSet(ENOMEM);
        return -1;
    }
    for (int32_t i = 0; i < count; ++i) {
        fds[i].fd = entries[i].fd;
        fds[i].events = PollEvents(entries[i].events);
        fds[i].revents = 0;
        // Cleared before the poll, so stale results don't survive a timeout or failure.
        entries[i].revents = 0;
    }
    int n = poll(fds.data(), static_cast<nfds_t>(count), timeoutMs < 0 ? -1 : timeoutMs);
    if (n < 0)
        return Fail();
    int32_t found = 0;
    // n is the number of entries poll marked, and the scan stops once all have been met. The
    // returned count can be smaller: a hang-up on an entry asking only for exceptions is marked by
    // poll but yields no event, so 0 does not prove a timeout.
    for (int32_t i = 0; i < count && n > 0; ++i) {
        if (!fds[i].revents)
            continue;
        --n;
        entries[i].revents = FoundEvents(entries[i].events, fds[i].revents);
        if (entries[i].revents)
            ++found;
    }
    return found;
}

int32_t PlatformDescriptorIsOpen(int32_t fd) { return fd >= 0 && fcntl(fd, F_GETFD) != -1 ? 1 : 0; }

int32_t PlatformPipeCreate(int32_t fds[2]) {
    int p[2];
    // Both ends are non-blocking: reading an empty pipe or writing a full one fails with EAGAIN.
    // The local pair leaves the caller's array untouched on failure.
    if (pipe2(p, O_NONBLOCK | O_CLOEXEC) < 0)
        return Fail();
    fds[0] = p[0];
    fds[1] = p[1];
    return 0;
}

int32_t PlatformPipeRead(int32_t fd, void* buffer, int32_t count) {
    return Result(read(fd, buffer, static_cast<size_t>(count)));
}

int32_t PlatformPipeWrite(int32_t fd, void const* buffer, int32_t count) {
    return Result(write(fd, buffer, static_cast<size_t>(count)));
}

int32_t PlatformPipeClose(int32_t fd) { return Result(close(fd)); }

int32_t PlatformGetHostName(char* name, size_t size) {
    if (!name || size == 0) {
        errnoSet(EINVAL);
        return -1;
    }
    if (gethostname(name, size) < 0)
        return Fail();
    // A name cut to fit may come back without its terminator, so the last byte is set regardless.
    name[size - 1] = 0;
    return 0;
}

int32_t PlatformHostByName(char const* name, uint32_t* ip) {
    if (!name || !ip)
        return -1;
    return gNameService.load()->hostByName(name, ip);
}

int32_t PlatformHostByAddr(uint32_t ip, char* name, size_t size) {
    if (!name || size == 0)
        return -1;
    return gNameService.load()->hostByAddr(ip, name, size);
}

}  // extern "C"

void PlatformSetNameService(PlatformNameService const* service) {
    // The pointer is kept and the struct is not copied, so a service must outlive its use,
    // including lookups already running when it is replaced. Null brings the system service back.
    gNameService.store(service ? service : &kSystemNameService);
}

void PlatformSetAcceptFault(PlatformAcceptFault hook) {
    // Null removes the hook; an accept that has already loaded the old one may still call it.
    gAcceptFault.store(hook);
}
