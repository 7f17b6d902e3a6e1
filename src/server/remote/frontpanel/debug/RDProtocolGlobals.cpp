/*
 * Runs the remote-debugging server of an application instance: its service name, its listener and
 * its list of top-level VIs. InitWithContext builds the name, starts the listener if asked, and
 * then collects the VIs. StartListener publishes the port and enters WaitOnListen, which passes
 * accepted sockets to NewRDServerConnection; later completions arrive through ListenCallbackCover
 * and renew the wait. A zero m_listener means that no listener runs, and gServers tells a
 * completion whether its server still exists.
 */
#include "server/remote/frontpanel/debug/RDProtocolGlobals.h"

#include <algorithm>

#include "context/app/ZBContext.h"
#include "editor/base/AppInfo.h"
#include "manager/files/SpecialFolders.h"
#include "manager/net/TCPConnections.h"
#include "manager/path/PathManager.h"
#include "manager/path/PathText.h"
#include "manager/report/DebugStream.h"
#include "server/net/ServiceLocator.h"
#include "server/remote/frontpanel/connection/FPConnection.h"
#include "vi/VirtualInstrument.h"

static const char _rcsid_[] = "";

namespace {

constexpr char kSource[] = "server/RDProtocol";
constexpr uint32_t kLoopback = 0x7F000001;
constexpr int32_t kLocatorTimeoutMs = 10000;
constexpr size_t kServiceNameMax = 255;
constexpr char kMainInstance[] = "Main Application Instance";
constexpr size_t kTopLevelVIsMax = 1073741823;

// The live servers, for the listener's completion to check its argument.
std::vector<RDProtocolGlobals*> gServers;

std::string Text(unsigned char const* p) {
    // The first byte is the length, so the bytes 3, 'a', 'b', 'c' give "abc"; null gives an empty
    // string.
    return p ? std::string(reinterpret_cast<char const*>(p + 1), p[0]) : std::string();
}

// The path's last component into out (a Pascal string of 256 bytes).
MgErr LastComponent(Path_t** path, unsigned char* out) {
    MgErr const err = FNamePtr(path, out);
    // The path is consumed even when FNamePtr fails, so callers must not destroy it again.
    FDestroyPath(&path);
    return err;
}

}  // namespace

std::string RDServiceName(char const* simpleVersion, unsigned char const* appName, unsigned char const* instanceName) {
    std::string name = std::string("Quarnell/Zembrol/Built Application/") + simpleVersion + "/RemoteDebug/" +
                       Text(appName);
    if (instanceName && instanceName[0])
        name += " - " + Text(instanceName);
    // The cut falls at the end: a name of 260 bytes loses its last five. Publishing and
    // unpublishing both use the stored result, so they agree on the shortened name.
    return name.substr(0, kServiceNameMax);
}

MgErr RDInstanceName(ZBContext const* context, unsigned char* out) {
    out[0] = 0;
    unsigned char const* const name = context ? context->GetName() : nullptr;
    if (!name || !name[0] || Text(name) == kMainInstance)
        return mgNoErr;
    Path_t** path = nullptr;
    if (MgErr const err = FTextToPath(reinterpret_cast<char const*>(name + 1), name[0], &path))
        return err;
    return LastComponent(path, out);
}

RDProtocolGlobals::RDProtocolGlobals() {
    gServers.push_back(this);
}

RDProtocolGlobals::~RDProtocolGlobals() {
    // Leaving the list comes before the close, so a completion caused by the close finds the
    // server no longer live and does not touch it.
    gServers.erase(std::remove(gServers.begin(), gServers.end(), this), gServers.end());
    if (m_listener) {
        shuttingDown = 1;
        NCClose(m_listener);
    }
}

bool RDProtocolGlobals::IsLive(RDProtocolGlobals const* server) {
    // Only the address is compared, so the pointer may belong to a server already deleted.
    return server && std::find(gServers.begin(), gServers.end(), server) != gServers.end();
}

RDProtocolGlobals* RDServerOf(ZBContext const* context) {
    for (RDProtocolGlobals* const server : gServers)
        if (context && server->GetContext() == context)
            return server;
    return nullptr;
}

MgErr RDProtocolGlobals::InitWithContext(ZBContext* context, int32_t startListener) {
    m_context = context;
    unsigned char instance[256] = {};
    if (MgErr const err = RDInstanceName(context, instance))
        return err;
    Path_t** appPath = FEmptyPath(nullptr);
    if (!appPath)
        return mFullErr;
    unsigned char appName[256] = {};
    MgErr err = FAppFilePath(appPath);
    // LastComponent destroys appPath itself; only the other branch has to do so here.
    if (!err)
        err = LastComponent(appPath, appName);
    else
        FDestroyPath(&appPath);
    if (err)
        return err;
    m_serviceName = RDServiceName(gZBVersionSimpleStr, appName, instance);
    err = ProtocolGlobals::Init();
    if (!err && startListener)
        err = StartListener();
    if (!err)
        return CollectTopLevelVIs();
    // Reached when the base Init or StartListener failed. Errors met while building the service
    // name have returned earlier and leave the setting as it was.
    if (startListener && m_context)
        m_context->Config().debugServerEnabled = 0;
    return err;
}

MgErr RDProtocolGlobals::StartListener() {
    NetAddr params;
    NCListenParamsInit(&params, 0);
    MagicCookie_t listener = 0;
    uint16_t port = 0;
    if (MgErr const err = NCCreateListener2(&params, &listener, 0, &port))
        return err;
    // Stored before publishing, which needs the port; should publishing fail, StopListener or the
    // destructor can still close the listener.
    m_listener = listener;
    m_port = port;
    if (MgErr const err = SvcLocPublish(kLoopback, m_serviceName.c_str(), m_port, kLocatorTimeoutMs))
        return err;
    m_registered = true;
    DebugStream(kSource, __LINE__, _rcsid_, kDPrintf)
        << "Remote Debug Server listens on port " << int32_t{m_port} << " as " << m_serviceName.c_str();
    return WaitOnListen();
}

MgErr RDProtocolGlobals::StopListener() {
    MgErr first = mgNoErr;
    if (m_listener) {
        // A completion delivered during the close still matches m_listener and reaches
        // ListenCallback, where this flag keeps it from closing the listener a second time. Once
        // m_listener is zero, late completions end in ListenCallbackCover.
        shuttingDown = 1;
        first = NCCloseConnection(m_listener);
        m_listener = 0;
        m_port = 0;
        shuttingDown = 0;
    }
    // Tested apart from m_listener, because a listener that closed by itself leaves its name
    // published. A failed unpublish keeps the flag set, so the next call tries again.
    if (m_registered) {
        MgErr const err = SvcLocUnpublish(kLoopback, m_serviceName.c_str(), kLocatorTimeoutMs);
        if (!err)
            m_registered = false;
        // Both steps are attempted, and the earlier error is the one returned.
        if (!first)
            first = err;
    }
    return first;
}

void RDProtocolGlobals::UnInit() {
    // The listener goes first, so that no new client is accepted while the present one is being
    // closed.
    StopListener();
    m_topLevelVIs.clear();
    if (FPServerConnection* const conn = RDFindContextConnection(m_context))
        conn->Close(42);
    ProtocolGlobals::UnInit();
}

MgErr RDProtocolGlobals::WaitOnListen() {
    for (;;) {
        if (!m_listener)
            return mgArgErr;
        MagicCookie_t socket = 0;
        NetAddr peer = {};
        MgErr const err = NCWaitOnListenPastAcceptErrors(m_listener, -1, ListenCallbackCover,
                                                         reinterpret_cast<uintptr_t>(this), &socket, &peer);
        // The wait is pending and ListenCallbackCover continues it. With two peers already queued,
        // two passes accept them at once and the third returns here.
        if (err == ncInProgress)
            return mgNoErr;
        if (err)
            return err;
        // A peer that cannot be served leaves the loop waiting for the next.
        Accept(socket, peer.ip, peer.port);
    }
}

void RDProtocolGlobals::Accept(MagicCookie_t socket, uint32_t ip, uint16_t port) {
    // A peer that was refused or failed is not counted; NewRDServerConnection has already dealt
    // with its socket.
    if (NewRDServerConnection(this, ip, socket, port) == mgNoErr)
        ++m_acceptedCount;
}

int32_t RDProtocolGlobals::ListenCallbackCover(NCEvt* evt, MagicCookie_t listener) {
    auto* const server = reinterpret_cast<RDProtocolGlobals*>(evt->arg);
    if (!server) {
        DebugStream(kSource, __LINE__, _rcsid_, kDWarnInternal)
            << "RDProtocolGlobals::ListenCallbackCover invalid protocolGlobals user data!";
        return mgArgErr;
    }
    // The closing completion of a listener stopped or deleted; a peer it
    // accepted has nobody to serve.
    if (!IsLive(server) || server->m_listener != listener) {
        if (evt->what == kNCEvtAccept && evt->result == mgNoErr)
            NCClose(evt->u.accept.conn);
        return mgNoErr;
    }
    return server->ListenCallback(evt);
}

int32_t RDProtocolGlobals::ListenCallback(NCEvt* evt) {
    if (evt->what != kNCEvtAccept) {
        DebugStream(kSource, __LINE__, _rcsid_, kDPrintf) << "RDProtocol ListenCallBack: unexpected event " << evt->what;
        return mgArgErr;
    }
    // An error the listener survives brings no peer, so only the wait is renewed.
    if (evt->result == mgNoErr || NCListenerSurvives(evt->result)) {
        if (evt->result == mgNoErr)
            Accept(evt->u.accept.conn, evt->u.accept.remote.ip, evt->u.accept.remote.port);
        // If the listener was stopped during Accept there is nothing to wait on, and that counts
        // as success.
        return m_listener ? WaitOnListen() : mgNoErr;
    }
    if (!shuttingDown) {
        DebugStream(kSource, __LINE__, _rcsid_, kDPrintf)
            << "RDProtocol listener has closed with err " << evt->result;
        NCClose(m_listener);
        m_listener = 0;
        m_port = 0;
    }
    return mgNoErr;
}

MgErr RDProtocolGlobals::CollectTopLevelVIs() {
    if (!m_context)
        return mgNoErr;
    for (VirtualInstrument* vi = m_context->FirstVI(); vi; vi = vi->NextInTestSet()) {
        // VIs already listed are skipped, so collecting again adds only new ones.
        if (VirtualInstrument::CallersIter(vi).CountVIs() != 0 || HasVI(vi))
            continue;
        if (m_topLevelVIs.size() >= kTopLevelVIsMax)
            return mgArgErr;
        m_topLevelVIs.push_back(vi);
    }
    return mgNoErr;
}

void RDProtocolGlobals::RemoveVI(VirtualInstrument* vi) {
    auto const at = std::find(m_topLevelVIs.begin(), m_topLevelVIs.end(), vi);
    // A VI not on the list must not stop the service, even when the list is empty. With A and B
    // listed, removing A or an unlisted C changes nothing else; removing B after A goes on to the
    // shutdown.
    if (at == m_topLevelVIs.end())
        return;
    m_topLevelVIs.erase(at);
    if (!m_topLevelVIs.empty())
        return;
    StopListener();
    if (FPServerConnection* const conn = RDFindContextConnection(m_context))
        conn->Close(mgNoErr);
}

bool RDProtocolGlobals::HasVI(VirtualInstrument* vi) const {
    return std::find(m_topLevelVIs.begin(), m_topLevelVIs.end(), vi) != m_topLevelVIs.end();
}
