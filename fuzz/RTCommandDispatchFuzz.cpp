// Runs the target's establishing and command dispatch over an arbitrary
// host stream through the fake socket layer. Input: a mode byte (bit 1:
// reads complete later, bit 2: so do writes, bit 3: writes fail, bit 4:
// host authentication off, bit 5: a target password is configured, bit 6:
// every message names the channel of a downloaded VI, which has a data
// space), then the greeting and the headers with their tails, mutated as
// messages (HostStreamMutator.h). Once the stream ends no dispatch is in
// progress; to a big-endian host the target sent the greeting's answer and whole
// packets, and while
// authentication is on no privileged request was answered with anything
// but 1032 before a password confirmation answered 1.
#include <cstddef>
#include <cstdint>

#include "FuzzSupport.h"
#include "HostStreamMutator.h"
#include "RTFuzzContext.h"
#include "RTFuzzSocket.h"
#include "RTFuzzVI.h"
#include "context/execbehavior/RTOpCodes.h"
#include "context/execbehavior/RTProtocol.h"
#include "editor/appres/AppPreferences.h"
#include "manager/numeric/ByteOrder.h"
#include "editor/base/MainEventServices.h"
#include "linker/linkclass/VILinkObj.h"
#include "server/remote/commands/RTCommandAction.h"
#include "server/remote/connections/RTChannels.h"
#include "server/remote/download/RTChannelBind.h"
#include "server/base/SaltedHash.h"
#include "server/remote/commands/RTDeferredCommand.h"
#include "server/remote/connections/RTConnection.h"
#include "server/remote/connections/RTHostAuth.h"
#include "server/remote/connections/RTProtocolPart.h"
#include "server/remote/connections/RTSyncCalls.h"
#include "server/remote/packets/HTPGreeting.h"

namespace {

using namespace rtfuzz;

constexpr uint8_t kAuthOff = 16;
constexpr uint8_t kPasswordSet = 32;
constexpr uint8_t kOnVIChannel = 64;
constexpr uint32_t kPrivilegedReplies[] = {kOpDownLoadAck,        kOpDownLoadZBLibAck,   kOpDownLoadedZBSBAck,
                                           kOpTestDLLLoadableAck, kOpkOpTransferFileAck, kOpCloseAppAck,
                                           kOpCleanedUpTestSet};

ZBContext* gContext = nullptr;
VILinkObj* gLink = nullptr;

// A VI with a data space and its link object, as a download leaves them;
// made again once a request has closed the last one.
VILinkObj* DownloadedVI() {
    if (gLink && DownLoadableLinkObj::IsLive(gLink))
        return gLink;
    gLink = NewHostVI(gContext);
    return gLink;
}

// Whether every message names the downloaded VI's channel.
bool gOnVIChannel = false;

// The engine's dispatch, after setting the message's channel word to the
// VI's channel where the input asks; the channel is bound at each message,
// as the greeting renews the channels.
int32_t CommandAction(RTEmbConnection* conn, MgErr err) {
    VILinkObj* const link = gOnVIChannel && !err ? DownloadedVI() : nullptr;
    ChanInfo* chan = nullptr;
    if (link && BindHostChannel(conn, link, kVIHostChannel, &chan, true) == mgNoErr)
        SetALong(conn->receivedHeader + kHTPChannelID, static_cast<int32_t>(chan->channel));
    return RTEmbCommandAction(conn, err);
}

bool Start() {
    if (!StartRemoteVIFuzzing(CommandAction))
        return false;
    // The deferred requests run as the engine runs them, but for the quit.
    GetMainEventServices().rtEmbDeferredCommandAction = [](intptr_t op, intptr_t vi, intptr_t value, intptr_t seq,
                                                           intptr_t a, intptr_t b, intptr_t restart, intptr_t protocol) {
        if (op != kOpQuit)
            RTEmbDeferredCommandAction(op, vi, value, seq, a, b, restart, protocol);
    };
    gContext = NewFuzzContext();
    gZBTcpAccessList = AccessList("+127.0.0.1");
    return ZBContextIsValid(gContext) && gZBTcpAccessList && DownloadedVI();
}

bool IsPrivilegedReply(uint32_t op) {
    for (uint32_t reply : kPrivilegedReplies)
        if (reply == op)
            return true;
    return false;
}

// The packets sent to a big-endian host after the answer: whole, and none
// admitted a privileged request before the password was confirmed.
void CheckSent(std::vector<uint8_t> const& out, bool authOn) {
    bool confirmed = false;
    ForEachSentPacket(out, [&](uint8_t const* p) {
        auto const op = static_cast<uint32_t>(GetALong(p + kHTPOpCode));
        if (op == kOpConfirmPasswordAck)
            confirmed = GetALong(p + kHTPResult) == 1;
        if (authOn && !confirmed && IsPrivilegedReply(op))
            Check(GetALong(p + kHTPError) == kRTForbiddenErr);
    });
}

}  // namespace

extern "C" int ZbFuzzTestOneInput(uint8_t const* data, size_t size) {
    static bool const started = Start();
    if (!started)
        return 0;
    bool const authOn = size > 0 && !(data[0] & kAuthOff);
    gOnVIChannel = size > 0 && (data[0] & kOnVIChannel);
    auto const prepare = [&](RTProtocol* protocol) {
        RTProtocolPart* const part = ProtocolPart(protocol);
        part->authRequired = authOn;
        if (data[0] & kPasswordSet)
            part->passwordHash = SaltedHashText("f022", reinterpret_cast<uint8_t const*>("pw"), 2);
    };
    RunHostStream(data, size, gContext, prepare, [&](RTProtocol* protocol, FakeSocket const& socket) {
        Check(gInCommandAction == 0);
        if (!GreetsSwapped(data, size) && socket.out.size() >= kHTPGreetingSize)
            CheckSent(socket.out, authOn);
        // A quit stops reading with the connection still open.
        RTCloseConnection(protocol);
    });
    return 0;
}

extern "C" size_t LLVMFuzzerCustomMutator(uint8_t* data, size_t size, size_t maxSize, unsigned seed) {
    return rtfuzz::MutateHostStream(data, size, maxSize, seed);
}
