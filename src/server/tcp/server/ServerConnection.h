// A client's connection to this engine's VI server: the greeting, the
// dispatch of each message, the references handed to the client (released
// when it says so or when the connection closes) and the local application
// object the client works on.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

#include "context/app/ThisApp.h"
#include "manager/report/LStr.h"
#include "server/tcp/connection/ConnInfo.h"
#include "server/tcp/server/ServerRefReleases.h"
#include "server/tcp/connection/TSServerSettings.h"

class ZBContext;

// 0 until the engine's start-up has finished: greetings are refused with 63.
extern int32_t gTSIncommingConnsAllowed;
void TSAllowIncomingConnections();

class ServerConnection final : public ConnInfo {
public:
    ServerConnection(ZBContext* context, unsigned char const* name, uint32_t ipAddr, int32_t port, MagicCookie_t nc);
    ~ServerConnection() override;

    int32_t SendClose() override;
    void CloseSelf(int32_t error) override;
    ServerConnection* ServerSide() override { return this; }
    void ConnectionAliveCheck() override { PingCheck(); }
    void ConnectionIsUnresponsive() override {}
    int32_t HandleCompletedMessageSelf() override;
    void HandleReadWithError(int32_t error, unsigned char const* detail) override;
    TSValidity CheckMessageValidity(uint32_t id) override;
    void LogHeader(LogLevel level, char const* text, TSMessageHeader const* hdr = nullptr) override;
    void CloseIfServer(ZBContext const* context) override;
    // The greeting's deadline until the peer has greeted, then the idle time-out.
    int32_t ReadTimeoutMs() override;
    uint32_t MaxBodyBytes() override { return m_settings.maxBodyBytes; }
    bool ForeignRefsAllowed() const { return m_settings.foreignRefsAllowed; }
    void HandleACLChangeIfServer(ZBContext* context) override;
    void DBPrint(char const* title, LogLevel level) override;

    // A reference handed to the client: 0, or 2.
    MgErr Retain(TSRefKind kind, uint32_t ref);
    MgErr RetainVIRef(uint32_t ref) { return Retain(kTSVIRefs, ref); }
    MgErr RetainObjRef(uint32_t ref) { return Retain(kTSObjRefs, ref); }
    MgErr RetainProjRef(uint32_t ref) { return Retain(kTSProjRefs, ref); }
    MgErr RetainTargetRef(uint32_t ref) { return Retain(kTSTargetRefs, ref); }
    MgErr RetainAppRef(uint32_t ref) { return Retain(kTSAppRefs, ref); }
    // Takes one hand-out of the reference back; false when none is held.
    bool Forget(TSRefKind kind, uint32_t ref);
    bool Holds(TSRefKind kind, uint32_t ref) const;
    // The hand-outs of a kind not given back, each counted.
    int32_t HeldCount(TSRefKind kind) const;

    ZBContext* Context() { return app.GetContext(); }
    LStrHandle Credentials() const { return credentials; }

    ThisApp app;
    // The requests posted to the user-interface thread that have not run.
    std::atomic<int32_t> postedRequests{0};
    LStrHandle credentials = nullptr;

private:
    int32_t Greeting();
    int32_t NewCredentials();
    // Answers message 10 or 55 with err and the refusal's unique id, then
    // closes once it is written.
    void Refuse(uint32_t id, MgErr err);
    void Release(TSRefKind kind);
    void Unrecognized();
    // Takes the first n bytes at p as the credentials (none when null).
    void StoreCredentials(unsigned char const* p, uint32_t n);

    // A reference and the number of times it was handed out and not given
    // back: a client handed the same reference again and again takes one
    // entry, not one per hand-out.
    struct HeldRef {
        uint32_t ref;
        uint32_t count;
    };
    template <class List>
    static auto FindIn(List& list, uint32_t ref) {
        return std::find_if(list.begin(), list.end(), [ref](HeldRef const& held) { return held.ref == ref; });
    }
    // The hand-outs of a list, each counted.
    static int32_t CountOf(std::vector<HeldRef> const& list);

    // Held over every use of the lists: completions run on the receive
    // thread as well as on the user-interface thread.
    mutable std::mutex m_refLock;
    TSConnectionSettings m_settings = TSReadConnectionSettings();
    // In the order of their first hand-out.
    std::vector<HeldRef> m_refLists[kTSRefKinds];
};

// A registered server connection for the socket, or null (out of memory, or
// no registry).
ServerConnection* TSNewServerConnection(ZBContext* context, unsigned char const* name, uint32_t ipAddr,
                                        int32_t port, MagicCookie_t nc);
// The peer's version; 11 without a connection.
int32_t TSGetPeerVersion(ConnInfo* conn);
// A reference a request names: 0 when the connection holds it or
// "server.tcp.foreignRefsAllowed" is on, else 1026 for a VI reference and
// 1055 for the others.
MgErr TSCheckClientRef(ConnInfo* conn, TSRefKind kind, uint32_t ref);
// Peers of version 6 or less; false without a connection.
bool IsPeerUsingOldTypeDescriptors(ConnInfo* conn);
