#include "server/tcp/server/TSServerStart.h"

#include <cstdio>
#include <string>

#include "context/app/ZBContext.h"
#include "context/dirchain/ShellServices.h"
#include "editor/appres/AppPaths.h"
#include "editor/events/EventPosting.h"
#include "manager/config/CfgToken.h"
#include "manager/config/CfgValue.h"
#include "manager/config/ConfigAccess.h"
#include "manager/net/NetAddress.h"
#include "manager/path/PathManager.h"
#include "manager/report/DebugStream.h"
#include "manager/resfile/ResourceManager.h"
#include "manager/text/StringLStr.h"
#include "server/base/TcpAccessList.h"
#include "server/net/ServiceLocator.h"
#include "server/tcp/server/ServerConnection.h"
#include "server/tcp/server/TCPServerRequestHandler.h"
#include "server/tcp/server/TSCallRequests.h"
#include "server/tcp/connection/TSReadMachine.h"
#include "server/tcp/connection/TSServerSettings.h"
#include "server/vis/refs/VIRef.h"

static const char _rcsid_[] = "";

namespace {

constexpr char kSource[] = "server/tcpserver";
constexpr uint32_t kLoopback = 0x7F000001;
constexpr int32_t kStatusList = 30060;
constexpr int32_t kDefaultDirToken = 2;

// String list 30060 when the resource file has it.
char const* const kStatusTexts[] = {"TCP server running on port %ld", "TCP server failed to start; err=%ld",
                                    "TCP server not running"};

std::string ServiceName(ZBContext* context) {
    LStr const* const* const name = context->GetServiceName();
    int32_t const n = LHStrLen(name);
    return n > 0 ? std::string(reinterpret_cast<char const*>(LStrBuf(*name)), static_cast<size_t>(n)) : std::string();
}

// The status text with its one number put in place of the first "%d" or "%ld".
void FormatStatus(unsigned char* out, int32_t index, long value) {
    unsigned char text[256] = {};
    std::string format;
    auto const appResFile = GetShellServices().appResFile;
    if (appResFile && RGetIndString(appResFile(), text, kStatusList, index) == mgNoErr && text[0] > 0)
        format.assign(reinterpret_cast<char const*>(text + 1), text[0]);
    else
        format = kStatusTexts[index - 1];
    std::string result;
    bool placed = false;
    for (size_t i = 0; i < format.size(); ++i) {
        size_t const spec = format.compare(i, 3, "%ld") == 0 ? 3 : format.compare(i, 2, "%d") == 0 ? 2 : 0;
        if (spec && !placed) {
            result += std::to_string(value);
            placed = true;
            i += spec - 1;
        } else {
            result += format[i];
        }
    }
    size_t const n = result.size() > 255 ? 255 : result.size();
    out[0] = static_cast<unsigned char>(n);
    std::copy_n(result.data(), n, out + 1);
}

// Hands each connection that the wait gives at once to the accept path,
// until the wait is pending (0) or fails (its error); failed accepts that
// leave the listener listening are passed over.
MgErr AcceptLoop(ZBContext* context, MagicCookie_t listener) {
    for (;;) {
        MagicCookie_t socket = 0;
        NetAddr peer = {};
        MgErr const err = NCWaitOnListenPastAcceptErrors(listener, -1, TSListenCallback,
                                                         reinterpret_cast<uintptr_t>(context), &socket, &peer);
        if (err == ncInProgress)
            return mgNoErr;
        if (err != mgNoErr) {
            DebugStream(kSource, __LINE__, _rcsid_, kDPrintf)
                << "Unexpected error " << static_cast<long>(err) << " from NCWaitOnListen";
            return err;
        }
        TSAcceptConnection(context, &peer, socket);
    }
}

bool AccessAllowed(ZBContext* context, uint32_t address) {
    if (context->Listener().connection == 0)
        return false;
    ContextConfig& config = context->Config();
    return ZBSTcpAccessAllowed(reinterpret_cast<TcpAccessList>(config.tcpAccessList), address, config.paranoid);
}

MgErr SwitchOn(ZBContext* context) {
    ContextListener& l = context->Listener();
    ContextConfig& config = context->Config();
    uint16_t const configured = static_cast<uint16_t>(config.tcpPort);
    NetAddr params;
    NCListenParamsInit(&params, configured);
    MagicCookie_t listener = 0;
    uint16_t port = 0;
    MgErr err = NCCreateListener2(&params, &listener, 0, &port);
    if (err != mgNoErr) {
        DebugStream(kSource, __LINE__, _rcsid_, kDPrintf)
            << "TSSetServerStatus: Failed to Created Listener on Port " << static_cast<long>(configured);
    } else {
        DebugStream(kSource, __LINE__, _rcsid_, kDPrintf)
            << "TSSetServerStatus: Listener Created on Port " << static_cast<long>(port);
        l.connection = listener;
        l.port = port;
        // Compiled before the first wait: a peer accepted at once is checked
        // against the list as it is now.
        ZBSSpecifyTcpAccess(reinterpret_cast<TcpAccessList*>(&config.tcpAccessList), config.tcpAccess);
        err = AcceptLoop(context, listener);
        if (err != mgNoErr)
            TSCloseListener(context);
    }
    l.lastError = err;
    TSrvrLog(kTSServerImportant, "Setting server status", "Turning on server. err=%ld, port=%ld",
             static_cast<long>(err), static_cast<long>(err == mgNoErr ? port : configured));
    if (err != mgNoErr)
        return err;
    std::string const name = ServiceName(context);
    if (!name.empty())
        SvcLocPublish(kLoopback, name.c_str(), port, SvcLocTimeout());
    return mgNoErr;
}

void SwitchOff(ZBContext* context) {
    TSrvrLog(kTSServerImportant, "Setting server status", "Turning off server. port=%ld",
             static_cast<long>(context->Listener().port));
    TSCloseListener(context);
    TSCloseAllServerConns(context);
    std::string const name = ServiceName(context);
    if (!name.empty())
        SvcLocUnpublish(kLoopback, name.c_str(), SvcLocTimeout());
}

}  // namespace

MgErr InitTCPServer() {
    Path_t** folder = nullptr;
    if (CfgGetDefault(kCfgPath, CfgToken(kDefaultDirToken), &folder) != mgNoErr || !folder) {
        FDestroyPath(&folder);
        folder = FEmptyPath(nullptr);
        if (folder)
            GetDefaultDirectory(folder);
    }
    TSInitServerLog(folder);
    FDestroyPath(&folder);
    MgErr const err = TSConnRegistryCreate();
    if (err != mgNoErr) {
        DebugStream(kSource, __LINE__, _rcsid_, kDPrintf)
            << "InitTCPServer : TCP VI Server: can't start listener; err=" << static_cast<long>(err);
        return err;
    }
    for (ZBContext* context : ZBContextList().Items())
        if (context->Config().tcpServerEnabled)
            TSSwitchServer(context, 1);
    return mgNoErr;
}

void UnInitTCPServer() {
    TSSetServerLogging(0, reinterpret_cast<unsigned char const*>("\x14" "Shutting down server"));
    TSDisposeServerLog();
    TSConnRegistryDispose();
}

MgErr TSSwitchServer(ZBContext* context, int32_t on) {
    if (!context)
        return mgArgErr;
    bool const running = context->Listener().connection != 0;
    if (on && !running)
        return SwitchOn(context);
    if (!on && running)
        SwitchOff(context);
    return mgNoErr;
}

int32_t TSGetServerStatus(ZBContext* context, unsigned char* text) {
    if (!context)
        return 0;
    ContextListener const& l = context->Listener();
    if (text) {
        if (l.connection)
            FormatStatus(text, 1, l.port);
        else if (l.lastError)
            FormatStatus(text, 2, l.lastError);
        else
            FormatStatus(text, 3, 0);
    }
    return l.connection != 0;
}

MgErr TSRestartContextServer(ZBContext* context) {
    if (!context)
        return mgArgErr;
    if (context->Listener().connection == 0)
        return mgNoErr;
    MgErr const err = TSSwitchServer(context, 0);
    return err != mgNoErr ? err : TSSwitchServer(context, 1);
}

uint16_t TSGetServerPort(ZBContext* context) {
    if (!context)
        return 0;
    return context->Listener().connection ? context->Listener().port
                                          : static_cast<uint16_t>(context->Config().tcpPort);
}

void TSStopServer(ZBContext* context) {
    if (context) {
        TSSwitchServer(context, 0);
    } else {
        for (ZBContext* each : ZBContextList().Items())
            TSSwitchServer(each, 0);
    }
    TSCloseAllServerConns(context);
}

void TSCloseListener(ZBContext* context) {
    ContextListener& l = context->Listener();
    if (!l.connection || l.closing)
        return;
    l.closing = 1;
    NCClose(l.connection);
    l.closing = 0;
    l.connection = 0;
}

MgErr TSRegisterServiceName(int32_t reg, uint16_t port, LStr const* const* name) {
    int32_t const n = LHStrLen(name);
    if (n == 0)
        return mgNoErr;
    std::string const text(reinterpret_cast<char const*>(LStrBuf(*name)), static_cast<size_t>(n));
    return reg ? SvcLocPublish(kLoopback, text.c_str(), port, SvcLocTimeout())
               : SvcLocUnpublish(kLoopback, text.c_str(), SvcLocTimeout());
}

int32_t TSListenCallback(NCEvt* event, MagicCookie_t listener) {
    if (event->what != kNCEvtAccept) {
        DebugStream(kSource, __LINE__, _rcsid_, kDPrintf)
            << "TSListenCallback: unexpected event " << static_cast<long>(event->what);
        return 1;
    }
    auto* const context = reinterpret_cast<ZBContext*>(event->arg);
    // A listener closed with its context, or replaced, has nobody to serve.
    if (!ZBContextIsValid(context) || context->Listener().connection != listener) {
        if (event->result == mgNoErr)
            NCClose(event->u.accept.conn);
        return 0;
    }
    if (event->result != mgNoErr) {
        if (NCListenerSurvives(event->result)) {
            DebugStream(kSource, __LINE__, _rcsid_, kDPrintf)
                << "TSListenCallback: an accept failed with err " << static_cast<long>(event->result)
                << "; waiting on";
            if (AcceptLoop(context, listener) == mgNoErr)
                return 0;
        }
        DebugStream(kSource, __LINE__, _rcsid_, kDPrintf) << "TCP VI Server listener has closed with err "
                                                          << static_cast<long>(event->result) << ".";
        TSCloseListener(context);
        return 0;
    }
    // The wait goes on from the user-interface thread's loop; without its
    // queue, here.
    bool const posted = WPostUserProc(TSHandlePostedEvent, 0, 0, kTSPostedAccept, static_cast<intptr_t>(listener),
                                      reinterpret_cast<intptr_t>(context), 0, -1, nullptr) == mgNoErr;
    TSAcceptConnection(context, &event->u.accept.remote, event->u.accept.conn);
    if (!posted)
        AcceptLoop(context, listener);
    return 0;
}

MgErr TSAcceptConnection(ZBContext* context, NetAddr const* peer, MagicCookie_t socket) {
    uint32_t const ip = peer->ip;
    unsigned char name[256] = {};
    MgErr err = mgNoErr;
    int32_t const limit = TSMaxConnections();
    if (!AccessAllowed(context, ip)) {
        err = kTSRefusedErr;
    } else if (TSServerConnCount() >= limit) {
        err = ncTooManyFilesErr;
    } else {
        if (NCIPToStr2(ip, name, 1) != mgNoErr)
            name[0] = 0;
        ServerConnection* const c = TSNewServerConnection(context, name, ip, 0, socket);
        if (c) {
            TSStartHeaderRead(c);
        } else {
            DebugStream(kSource, __LINE__, _rcsid_, kDPrintf) << "TSNewServerConnHelper: Out of memory";
            err = mFullErr;
        }
    }
    std::string const quoted = TSLogPeerName(name);
    if (err == mgNoErr) {
        TSrvrLog(kTSServerImportant, "New incoming connection", "CONNECTION ACCEPTED; client=\"%s\" (%ld.%ld.%ld.%ld)",
                 quoted.c_str(), static_cast<long>(ip >> 24), static_cast<long>((ip >> 16) & 0xFF),
                 static_cast<long>((ip >> 8) & 0xFF), static_cast<long>(ip & 0xFF));
        return mgNoErr;
    }
    if (err == ncTooManyFilesErr)
        TSrvrLog(kTSServerImportant, "New incoming connection", "CONNECTION FAILED; limit=%ld reached",
                 static_cast<long>(limit));
    TSrvrLog(kTSServerImportant, "New incoming connection",
             "CONNECTION FAILED; err=%ld; client=\"%s\" (%ld.%ld.%ld.%ld)", static_cast<long>(err), quoted.c_str(),
             static_cast<long>(ip >> 24), static_cast<long>((ip >> 16) & 0xFF), static_cast<long>((ip >> 8) & 0xFF),
             static_cast<long>(ip & 0xFF));
    NCClose(socket);
    return err;
}

int32_t TSHandlePostedEvent(intptr_t code, intptr_t a, intptr_t b, intptr_t) {
    switch (code) {
    case kTSPostedAccept: {
        auto* const context = reinterpret_cast<ZBContext*>(b);
        auto const listener = static_cast<MagicCookie_t>(a);
        if (ZBContextIsValid(context) && context->Listener().connection == listener)
            AcceptLoop(context, listener);
        return 0;
    }
    case kTSPostedRequest:
        TSRunPostedRequest(reinterpret_cast<TCPServerRequestHandler*>(a));
        return 0;
    case kTSPostedVIRefRelease:
        return TSReleaseCalledVIRef(static_cast<uint32_t>(a));
    default:
        DebugStream(kSource, __LINE__, _rcsid_, kDWarnInternal)
            << "TSHandlePostedEvent: unrecognized event code " << static_cast<long>(code);
        return 0;
    }
}
