#include "context/execbehavior/RTEmbProtocol.h"

#include "context/execbehavior/ExecBehaviorServices.h"
#include "context/target/ContextLink.h"
#include "manager/format/PrintfEntry.h"
#include "manager/memory/MemoryManager.h"
#include "manager/report/DebugStream.h"

static const char _rcsid_[] = "";

namespace {

constexpr unsigned char kServiceNameFormat[] = "%p/%s";
constexpr char kServiceNameSuffix[] = "RTServiceName";

// Deletes the context's service name at the service locator: 0, or 2 when the
// name cannot be built.
MgErr WithdrawServiceName(ZBContext const* context) {
    const int32_t length = SPrintf(nullptr, kServiceNameFormat, ZBContextName(context), kServiceNameSuffix);
    UPtr name = DSNewPtr(static_cast<uint32_t>(length) + 1);
    if (!name)
        return mFullErr;
    SPrintf(name, kServiceNameFormat, ZBContextName(context), kServiceNameSuffix);
    if (auto const deleteName = GetExecBehaviorServices().deleteServiceName)
        deleteName(reinterpret_cast<char const*>(name));
    DSDisposePtr(name);
    return mgNoErr;
}

}  // namespace

RTEmbProtocol::RTEmbProtocol(uint32_t port, CfgAccess* cfg) : RTProtocol(port, cfg) {}

MgErr RTEmbProtocol::Init(RTExecBehavior* behavior, int32_t arg) {
    Attach(behavior);
    if (!GetZBContext()) {
        DebugStream("context/RTEmbProtocol", __LINE__, _rcsid_, kDWarnInternal)
            << "RT Protocol is initialized with null ZBContext";
        return kRTProtocolNoContextErr;
    }
    RTProtocol::Init(behavior, arg);
    auto const initServer = GetExecBehaviorServices().initFPProtoServer;
    return initServer ? initServer(this) : MgErr{mgNoErr};
}

MgErr RTEmbProtocol::unInit() {
    // A protocol that never served a context published no name.
    const MgErr err = GetZBContext() ? WithdrawServiceName(GetZBContext()) : MgErr{mgNoErr};
    RTProtocol::unInit();
    return err;
}

int32_t RTEmbProtocol::RTProtoServer() {
    return 1;
}

MgErr RTEmbProtocol::GetZBRTHostIP(uint32_t* ip) {
    if (!ip)
        return mgArgErr;
    *ip = m_hostIP;
    return m_hostIP != 0 ? MgErr{mgNoErr} : MgErr{kRTNoHostAddressErr};
}

MgErr RTEmbProtocol::SetZBRTHostIP(uint32_t ip) {
    m_hostIP = ip;
    return mgNoErr;
}
