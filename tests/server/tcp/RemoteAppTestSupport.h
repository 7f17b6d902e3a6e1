// This engine's client of the VI server against a server on loopback: the
// engine's own (the fixture's listener) or a scripted one of the test's own
// that greets, answers with given bytes, stays silent or closes as told.
// Names resolve from a table ("localhost" only), never through the system.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <functional>
#include <thread>
#include <vector>

#include "context/app/TargetRefRequests.h"
#include "platform/PlatformSockets.h"
#include "server/tcp/client/ClientConnection.h"
#include "server/tcp/client/GetAppAsyncRef.h"
#include "server/tcp/client/ProxyApp.h"
#include "server/tcp/client/RemoteAppOpen.h"
#include "server/tcp/PacketTestSupport.h"
#include "server/tcp/VIServerTestSupport.h"
#include "server/vis/refs/AppRefs.h"


inline int32_t HostByName(char const* name, uint32_t* ip) {
    if (std::strcmp(name, "localhost") != 0)
        return -1;
    *ip = kLoopbackIP;
    return 0;
}
inline int32_t HostByAddr(uint32_t, char*, size_t) {
    return -1;
}
inline PlatformNameService const kNames = {HostByName, HostByAddr};

// Reads exactly n bytes within the bound; false on a close or time-out.
inline bool ReadExactly(int fd, unsigned char* into, size_t n, int ms) {
    size_t got = 0;
    while (got < n) {
        pollfd p = {fd, POLLIN, 0};
        if (poll(&p, 1, ms) <= 0)
            return false;
        ssize_t const r = recv(fd, into + got, n - got, 0);
        if (r <= 0)
            return false;
        got += static_cast<size_t>(r);
    }
    return true;
}

// Big-endian 32-bit words.
inline std::vector<unsigned char> Words(std::initializer_list<uint32_t> words) {
    std::vector<unsigned char> out;
    for (uint32_t w : words)
        for (int shift = 24; shift >= 0; shift -= 8)
            out.push_back(static_cast<unsigned char>(w >> shift));
    return out;
}

// A property vector reply: the message header, then count entries of which
// the first holds the selector and the flattened datum.
inline std::vector<unsigned char> PropertyReply(uint32_t msgId, uint32_t uid, uint32_t selector, TDR const& type,
                                                void const* datum, int32_t count = 1) {
    wire::Bytes const value = WriteBody([&](TCPServerPacket& p) {
        p.PutTypeDescriptor(type, 0);
        p.PutData(datum, type);
        p.Align2();
    });
    std::vector<unsigned char> body =
        Words({static_cast<uint32_t>(count), 0, 0, 1, selector, static_cast<uint32_t>(value.size())});
    body.insert(body.end(), value.begin(), value.end());
    body.push_back(0);
    std::vector<unsigned char> out = Words({0, msgId, uid, static_cast<uint32_t>(body.size())});
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

// One connection on a loopback port: the client's greeting is kept, then
// the script runs with the socket; the socket closes when it returns.
class ScriptedServer {
public:
    explicit ScriptedServer(std::function<void(int fd)> script) : m_script(std::move(script)) {
        m_listener = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr = {};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(kLoopbackIP);
        socklen_t len = sizeof addr;
        if (bind(m_listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || listen(m_listener, 4) != 0 ||
            getsockname(m_listener, reinterpret_cast<sockaddr*>(&addr), &len) != 0)
            return;
        m_port = ntohs(addr.sin_port);
        m_thread = std::thread([this] { Run(); });
    }
    ~ScriptedServer() {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
        close(m_listener);
    }
    uint16_t Port() const { return m_port; }
    bool Done() const { return m_done; }
    // Written before Done() turns true.
    std::vector<unsigned char> greeting;

private:
    void Run() {
        int fd = -1;
        while (!m_stop && fd < 0) {
            pollfd p = {m_listener, POLLIN, 0};
            if (poll(&p, 1, 50) > 0)
                fd = accept(m_listener, nullptr, nullptr);
        }
        if (fd >= 0) {
            greeting.resize(24);
            if (!ReadExactly(fd, greeting.data(), greeting.size(), kClientWaitMs))
                greeting.clear();
            m_script(fd);
            close(fd);
        }
        m_done = true;
    }

    std::function<void(int)> m_script;
    int m_listener = -1;
    uint16_t m_port = 0;
    std::thread m_thread;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_done{false};
};

inline void Greet(int fd) {
    std::vector<unsigned char> const answer = Words({0, 10, 11, 0});
    send(fd, answer.data(), answer.size(), MSG_NOSIGNAL);
}

// Holds the socket until the flag is set or the bound passes.
inline void HoldUntil(std::atomic<bool> const& flag) {
    for (int i = 0; i < kClientWaitMs / 10 && !flag; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

struct Opened {
    int calls = 0;
    MgErr err = -1;
    uint32_t appRef = 0;
};

inline void Record(GetAppAsyncRef* ref, void* data) {
    auto* const o = static_cast<Opened*>(data);
    ++o->calls;
    o->err = ref->error;
    o->appRef = ref->appRef;
}

class RemoteAppTest : public VIServerTest {
protected:
    void SetUp() override {
        VIServerTest::SetUp();
        PlatformSetNameService(&kNames);
    }
    void TearDown() override {
        PlatformSetNameService(nullptr);
        VIServerTest::TearDown();
    }
    // An open of the machine ("127.0.0.1" by default) whose pending half, if
    // any, reports to out.
    MgErr Open(uint16_t port, ZBAppReference_t* ref, Opened* out, char const* name = "\x09" "127.0.0.1") {
        GetAppAsyncRef* async = nullptr;
        MgErr const err = OpenAppRefByTCP(m_chain->context, reinterpret_cast<unsigned char const*>(name), port, 5000,
                                          ref, nullptr, &async);
        if (async)
            async->SetCallback(Record, out);
        return err;
    }
    int32_t LiveAppRefs() {
        CookieArray cookies;
        gAppRefJar.GetCookies(cookies);
        return cookies.Size();
    }
    // The proxy of a first open of the port, once greeted; null when the
    // open fails.
    ProxyApp* OpenGreeted(uint16_t port, ZBAppReference_t* ref) {
        Opened opened;
        EXPECT_EQ(Open(port, ref, &opened), kAsyncInProgress);
        EXPECT_TRUE(Pump([&] { return opened.calls != 0; }));
        EXPECT_EQ(opened.err, mgNoErr);
        return opened.err == mgNoErr ? ProxyOf(*ref) : nullptr;
    }
    // The connection check through the proxy of the reference; a pending
    // one stores its error into err when it ends.
    static MgErr CheckConnection(ZBAppReference_t app, std::atomic<int>* err) {
        ProxyApp* const proxy = ProxyOf(app);
        MethAsyncRef* check = nullptr;
        MgErr const result = proxy->AppDoMethod(RefWord<ZBAppReference_t>(app), kTSCheckConnectionMethod, 0, nullptr,
                                                PropMethOptions{}, nullptr, &check, nullptr);
        if (result == kAsyncInProgress && check)
            check->SetCallback(
                [](MethAsyncRef* ref, void* data) { static_cast<std::atomic<int>*>(data)->store(ref->error); }, err);
        else if (check)
            ADD_FAILURE() << "a check handed out with " << result;
        return result;
    }
    static ProxyApp* ProxyOf(ZBAppReference_t ref) { return dynamic_cast<ProxyApp*>(ResolveZBAppRef(ref)); }
    static MgErr Release(ZBAppReference_t ref) { return ZBAppRefRelease(RefWord<ZBAppReference_t>(ref)); }
};

