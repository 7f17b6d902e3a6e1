#include "server/remote/connections/RTEstablish.h"

#include <algorithm>
#include <cstdio>

#include "context/app/ZBContext.h"
#include "context/execbehavior/RTProtocol.h"
#include "editor/appres/AppPreferences.h"
#include "manager/report/DebugStream.h"
#include "server/base/TcpAccessList.h"
#include "server/remote/connections/RTConnection.h"
#include "server/remote/connections/RTConnectionIO.h"
#include "server/remote/connections/RTProtocolPart.h"
#include "server/remote/packets/HTPGreeting.h"

static const char _rcsid_[] = "";

namespace {

constexpr char kSource[] = "server/rtprotocolezb";
constexpr char kTag[] = "FPProtoSrvrEstablishAction";
// The host-target protocol asks the machine access list with paranoid set.
constexpr int kParanoid = 1;

}  // namespace

bool RTHostAllowed(uint32_t address) {
    return ZBSTcpAccessAllowed(reinterpret_cast<TcpAccessList>(gZBTcpAccessList), address, kParanoid);
}

int32_t FPProtoSrvrEstablishAction(RTEmbConnection* conn, MgErr err) {
    if (err)
        return 0;
    RTProtocol* const protocol = conn->m_zbCntxPtr;
    RTProtocolPart* const part = FindProtocolPart(protocol);
    if (!ZBContextIsValid(conn->context) || !part)
        return 0;
    conn->greetingDone = 1;
    HTPGreetingInfo info;
    ReadHTPGreeting(conn->receivedHeader, kHTPGreetingSize, &info);
    uint32_t status = info.status;
    if (status & kHTPStatusWrongVerifier) {
        char hex[16];
        std::snprintf(hex, sizeof hex, "%x", static_cast<unsigned>(info.verifier));
        DebugStream(kSource, __LINE__, _rcsid_, kDPrintf) << kTag << ": verifier failed, value = 0x" << hex;
    }
    if (status & kHTPStatusWrongVersion)
        DebugStream(kSource, __LINE__, _rcsid_, kDPrintf)
            << kTag << ": protocol version failed, value = " << info.protocolVersion;
    if (!RTHostAllowed(conn->ipAddr))
        status |= kHTPStatusAccessDenied;
    conn->swap = HTPSwapFlagFromGreeting(conn->receivedHeader) ? 1 : 0;
    std::copy(conn->receivedHeader, conn->receivedHeader + kHTPGreetingSize, part->greeting);
    bool const accepted = (status & kRTEstablishFailureBits) == 0;
    auto const& hooks = GetRTActionHooks();
    uint32_t const viCount = hooks.contextVICount ? hooks.contextVICount(conn->context) : 0;
    // A refused host is closed from the answer's write completion, so it
    // receives its status bits.
    if (SendHail(protocol, viCount, status, !accepted) != mgNoErr || !accepted || !IsValidRTConnection(conn))
        return 0;
    // Established only once accepted: a refused host never is.
    part->state = kRTProtoEstablished;
    part->closeError = mgNoErr;
    part->flagWords[1] = 0;
    if (part->errorListPending) {
        part->errorListPending = 0;
        if (hooks.requestErrorList)
            hooks.requestErrorList(protocol);
    }
    protocol->SetZBRTHostIP(conn->ipAddr);
    return 1;
}
