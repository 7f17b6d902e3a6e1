#include "server/remote/hostservices/RTHostRequests.h"

#include <cstring>

#include "context/app/HierarchyOpen.h"
#include "context/app/UnknownContext.h"
#include "context/app/ZBContext.h"
#include "context/execbehavior/RTOpCodes.h"
#include "context/execbehavior/RTProtocol.h"
#include "linker/linkclass/VILinkObj.h"
#include "manager/net/TCPConnections.h"
#include "manager/report/LStr.h"
#include "server/remote/connections/RTChannels.h"
#include "server/remote/connections/RTConfigKeys.h"
#include "server/remote/connections/RTConnection.h"
#include "server/remote/connections/RTConnectionIO.h"
#include "server/remote/connections/RTProtocolPart.h"
#include "server/remote/connections/RTSyncCalls.h"
#include "server/remote/download/RTChannelBind.h"
#include "server/remote/messages/RTMessageBuild.h"
#include "server/vis/refs/VIServerHooks.h"
#include "vi/LinkIdentity.h"
#include "vi/VILookup.h"
#include "vi/VirtualInstrument.h"

namespace {

bool Established(RTProtocol* protocol) {
    RTProtocolPart const* const part = FindProtocolPart(protocol);
    return part && part->state > kRTProtoAccepted && part->closeError == mgNoErr;
}

RTProtocol* ServerProtocol(ZBContext* context) {
    if (!ZBContextIsValid(context) || !context->RTProtoServer())
        return nullptr;
    RTProtocol* const protocol = context->GetRTProtocol();
    return IsValidRTProtocol(protocol) ? protocol : nullptr;
}

ZBContext* DefaultContext() {
    return gUnknownZBContext ? *gUnknownZBContext : nullptr;
}

// The message as a new long-string handle (none without a text); 1 for an
// unknown kind.
MgErr AlertText(RTHostAlert const& alert, LStrHandle* out) {
    *out = nullptr;
    if (!alert.text)
        return mgNoErr;
    char const* bytes = nullptr;
    size_t length = 0;
    switch (alert.textKind) {
    case kRTAlertCString:
        bytes = static_cast<char const*>(alert.text);
        length = std::strlen(bytes);
        break;
    case kRTAlertPString:
        bytes = static_cast<char const*>(alert.text) + 1;
        length = *static_cast<unsigned char const*>(alert.text);
        break;
    case kRTAlertLStrHandle: {
        LStrHandle const h = *static_cast<LStrHandle const*>(alert.text);
        if (!h || !*h || (*h)->cnt <= 0)
            return mgNoErr;
        bytes = reinterpret_cast<char const*>((*h)->str);
        length = static_cast<size_t>((*h)->cnt);
        break;
    }
    default:
        return mgArgErr;
    }
    *out = reinterpret_cast<LStrHandle>(DSNewHandle(static_cast<uint32_t>(sizeof(int32_t) + length)));
    if (!*out)
        return mFullErr;
    (**out)->cnt = static_cast<int32_t>(length);
    if (length)
        std::memcpy((**out)->str, bytes, length);
    return mgNoErr;
}

void CopyPStr(unsigned char* to, unsigned char const* from) {
    if (from)
        std::memcpy(to, from, static_cast<size_t>(from[0]) + 1);
}

bool DynamicDownloadAllowed() {
    static bool const allowed = RTCfgBoolean("AllowDynamicDownload", false);
    return allowed;
}

int32_t ForwardAlert(int32_t buttons, unsigned char const* msg, unsigned char const* b1, unsigned char const* b2) {
    if (buttons == 2)
        return static_cast<int32_t>(TwoButtonAlertToHost(kRTAlertPString, msg, b1, b2, 0, 0, 0));
    return OneButtonAlertToHost(kRTAlertPString, msg, b1, 0, 0);
}

}  // namespace

MgErr RTAlertHost(RTProtocol* protocol, bool twoButtons, RTHostAlert const& alert, uint32_t* button) {
    if (button)
        *button = 0;
    if (!Established(protocol))
        return kRTHostNotConnectedErr;
    if (gInCommandAction)
        return ncConnClosedErr;
    LStrHandle text = nullptr;
    if (MgErr const err = AlertText(alert, &text))
        return err;
    MsgInfo msg;
    InitMsgInfo(nullptr, &msg, twoButtons ? kOpTwoButtonAlert : kOpOneButtonAlert, nullptr, protocol, nullptr);
    msg.params[1] = kRTAlertLStrHandle;
    CopyPStr(MsgInfoText(&msg, 2, 0), alert.title);
    uintptr_t* const words = MsgInfoWordsAfterTexts(&msg, 2);
    if (twoButtons) {
        CopyPStr(MsgInfoText(&msg, 2, 1), alert.second);
        words[0] = alert.secondWord;
    }
    words[1] = alert.words[0];
    words[2] = alert.words[1];
    MsgInfoSetTail(&msg, reinterpret_cast<DSHandle>(text), 1);
    if (MgErr const err = RTSendMsg(protocol, &msg, nullptr)) {
        MsgInfoFreeTail(&msg);
        return err;
    }
    uint32_t answer = 0;
    MgErr answerErr = mgNoErr;
    MgErr const err = MakeProtocolSyncCall(protocol, &msg, twoButtons ? kOpTwoButtonAlertAck : kOpOneButtonAlertAck,
                                           &answerErr, 0, twoButtons ? sizeof answer : 0, twoButtons ? &answer : nullptr);
    if (button && !err)
        *button = answer;
    return err ? err : answerErr;
}

MgErr OneButtonAlertToHost(int32_t textKind, void const* text, unsigned char const* title, uint32_t word1,
                           uint32_t word2) {
    RTProtocol* const protocol = ServerProtocol(DefaultContext());
    if (!protocol)
        return mgNoErr;
    if (!Established(protocol))
        return kRTHostNotConnectedErr;
    RTHostAlert const alert{.textKind = textKind, .text = text, .title = title, .words = {word1, word2}};
    return RTAlertHost(protocol, false, alert, nullptr);
}

uint32_t TwoButtonAlertToHost(int32_t textKind, void const* text, unsigned char const* title,
                              unsigned char const* second, uint32_t secondWord, uint32_t word1, uint32_t word2) {
    RTProtocol* const protocol = ServerProtocol(DefaultContext());
    if (!protocol || !Established(protocol))
        return kRTHostNotConnectedErr;
    RTHostAlert const alert{.textKind = textKind,
                            .text = text,
                            .title = title,
                            .second = second,
                            .secondWord = secondWord,
                            .words = {word1, word2}};
    uint32_t button = 0;
    RTAlertHost(protocol, true, alert, &button);
    return button;
}

MgErr PingHost(RTProtocol* protocol, VirtualInstrument* vi) {
    RTConnection* conn = nullptr;
    if (vi) {
        protocol = ZBContextIsValid(vi->GetContext()) ? vi->GetContext()->GetRTProtocol() : nullptr;
        conn = RTLiveConnection(protocol);
        if (!conn || !ChannelOf(conn, vi->GetLinkObj()))
            return mgNoErr;
    }
    if (!IsValidRTProtocol(protocol))
        return mgArgErr;
    if (!Established(protocol))
        return kRTHostNotConnectedErr;
    if (vi && gInCommandAction)
        return ncConnClosedErr;
    MsgInfo msg;
    InitMsgInfo(nullptr, &msg, kOpPingFromEZB, vi ? vi->GetLinkObj() : nullptr, protocol, conn);
    MgErr err = RTSendMsg(protocol, &msg, conn);
    if (!err && vi)
        err = MakeProtocolSyncCall(protocol, &msg, kOpPingReplyToEzb, nullptr, 0, 0, nullptr);
    return err;
}

extern "C" MgErr HZBDownLoadRequest(ZBContext* context, Path_t** path, unsigned char* name, unsigned int) {
    RTProtocol* const protocol = ServerProtocol(context);
    if (!protocol)
        return mgNoErr;
    if (!Established(protocol))
        return kRTHostNotConnectedErr;
    if (!DynamicDownloadAllowed())
        return kRTDynamicDownloadRefusedErr;
    if (gInCommandAction)
        return ncConnClosedErr;
    MsgInfo msg;
    InitMsgInfo(context, &msg, kOpDownLoadRequest, nullptr, protocol, nullptr);
    msg.params[1] = reinterpret_cast<uintptr_t>(path);
    MgErr err = RTSendMsg(protocol, &msg, nullptr);
    MgErr answerErr = mgNoErr;
    if (!err)
        err = MakeProtocolSyncCall(protocol, &msg, kOpDownLoadRequestAck, &answerErr, 0, 0, nullptr);
    // The wait ran the event loop: the context and its host may be gone.
    RTConnection* const conn = ZBContextIsValid(context) ? RTLiveConnection(protocol) : nullptr;
    if (name && conn) {
        VirtualInstrument* const vi =
            FindVIByIdentity(LinkIdentity(name, context, nullptr, LinkIdentity::kArchiveUnknown));
        if (ChanInfo* const chan = vi ? ChannelOf(conn, vi->GetLinkObj()) : nullptr)
            chan->flags |= kChanDownloadedOnRequest;
    }
    return err ? err : answerErr;
}

extern "C" MgErr GetZBRTHostIP(unsigned int* ip) {
    if (!ip)
        return mgArgErr;
    try {
        ZBContext* const context = gMyComputerZBContext;
        RTProtocol* const protocol = ZBContextIsValid(context) ? context->GetRTProtocol() : nullptr;
        if (!IsValidRTProtocol(protocol))
            return kRTHostNotConnectedErr;
        uint32_t address = 0;
        MgErr const err = protocol->GetZBRTHostIP(&address);
        *ip = address;
        return err;
    } catch (...) {
        return kRTHostNotConnectedErr;
    }
}

void InstallHostRequestServices() {
    GetVIServerHooks().forwardAlert.store(ForwardAlert, std::memory_order_release);
}
