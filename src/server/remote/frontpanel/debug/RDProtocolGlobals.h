// The remote-debugging server of an application instance: a listener on a
// port the system picks, published with the local service locator under
// the instance's service name, whose clients speak the front-panel protocol
// in remote-debug mode from their first byte. It also keeps the instance's
// top-level VIs: once the last of them closes the service goes away.
//
// Everything runs on the user-interface thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "manager/threads/CookieJar.h"
#include "server/remote/frontpanel/packet/FPPacket.h"
#include "server/remote/frontpanel/connection/FPProtocolGlobals.h"

class AppRefCore;
class AsyncRef;
class FPServerConnection;
class RemoteFPObserver;
class VirtualInstrument;
class ZBContext;
struct NCEvt;

// "Quarnell/Zembrol/Built Application/<version>/RemoteDebug/<application>"
// with " - <instance>" for an instance name that is not empty.
std::string RDServiceName(char const* simpleVersion, unsigned char const* appName, unsigned char const* instanceName);
// The last component of the context's name as a path; empty for an empty
// name and "Main Application Instance".
MgErr RDInstanceName(ZBContext const* context, unsigned char* out);

class RDProtocolGlobals final : public ProtocolGlobals {
public:
    RDProtocolGlobals();
    ~RDProtocolGlobals() override;

    MgErr Init() override { return InitWithContext(nullptr, 0); }
    void UnInit() override;
    // Builds the service name and, when asked, starts the listener; on a
    // failure of the start the context's "DebugServerEnabled" is cleared.
    MgErr InitWithContext(ZBContext* context, int32_t startListener);
    MgErr StartListener();
    MgErr StopListener();

    ZBContext* GetContext() const { return m_context; }
    int32_t GetAcceptedCount() const { return m_acceptedCount; }
    uint16_t Port() const { return m_port; }
    bool Listening() const { return m_listener != 0; }
    bool Registered() const { return m_registered; }
    std::string const& ServiceName() const { return m_serviceName; }

    // The context's VIs without callers, each once.
    MgErr CollectTopLevelVIs();
    // A closed VI leaves the list; the last one stops the listener and
    // closes the debugging client with its close message.
    void RemoveVI(VirtualInstrument* vi);
    bool HasVI(VirtualInstrument* vi) const;

    // The listener's completion, with the server as its argument.
    static int32_t ListenCallbackCover(NCEvt* evt, MagicCookie_t listener);
    // Whether the object is a live server.
    static bool IsLive(RDProtocolGlobals const* server);

private:
    int32_t ListenCallback(NCEvt* evt);
    MgErr WaitOnListen();
    void Accept(MagicCookie_t socket, uint32_t ip, uint16_t port);

    uint16_t m_port = 0;
    MagicCookie_t m_listener = 0;
    bool m_registered = false;
    std::string m_serviceName;
    ZBContext* m_context = nullptr;
    int32_t m_acceptedCount = 0;
    std::vector<VirtualInstrument*> m_topLevelVIs;
};

// Makes the debugging connection of an accepted socket and starts reading:
// 42 when the debug access list refuses the peer, 1 when the server no
// longer listens, 2 without memory; the socket is closed on every error.
MgErr NewRDServerConnection(RDProtocolGlobals* server, uint32_t ip, MagicCookie_t socket, uint16_t port);

// The admitted debugging connection of the context that is not closing, or
// null.
FPServerConnection* RDFindContextConnection(ZBContext const* context);
// The connection of the VI's controlling observer (into *observer when
// given) when it is a debugging connection not closing, or null.
FPServerConnection* RDFindVIConnection(VirtualInstrument* vi, RemoteFPObserver** observer = nullptr);

// The opening message of a debugging connection: the version rule, then
// 1443 when another debugging client of the context is admitted.
inline constexpr MgErr kRDErrClientAdmitted = 1443;
MgErr RDAdmitDebugClient(FPServerConnection* conn, FPPacketHeader const& open, std::string* text);

// Offers the VI to the debugging client of its context unless it is a
// clone or has one already: with pending given, the open waits for the
// client's answer (55, the reference in the owner's list and *pending).
// 0 when there is nothing to offer; the send's error, told to the client
// with kFPServerVIError, otherwise.
MgErr RDGetVIRef(VirtualInstrument* vi, AppRefCore* owner, AsyncRef** pending);
// The client's answer naming a pending reference of the connection: it is
// taken out, finished and deleted. False when the connection holds none of
// that id.
bool FPPFinishAsyncRef(FPServerConnection* conn, uint32_t id);

// The context's server, or null.
RDProtocolGlobals* RDServerOf(ZBContext const* context);

// Fills the remote-debug entries of the context, main event, host listener
// and VI server tables.
void InstallRDServices();
