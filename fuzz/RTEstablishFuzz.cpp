// Runs the target's establishing of a host over an arbitrary greeting
// through the fake socket layer. Input: a mode byte (bit 1: reads complete
// later, bit 2: so do writes, bit 3: writes fail, bit 4: the machine access
// list refuses this host), then the stream the host sends. The answer must
// carry exactly the greeting's failure bits; an accepted host is established
// and stays connected, a refused one never is and is closed.
#include <cstddef>
#include <cstdint>

#include "FuzzSupport.h"
#include "RTFuzzContext.h"
#include "RTFuzzSocket.h"
#include "context/app/ZBContext.h"
#include "context/app/ZBContextBinding.h"
#include "context/execbehavior/RTProtocol.h"
#include "editor/appres/AppPreferences.h"
#include "manager/config/ConfigAccess.h"
#include "manager/numeric/ByteOrder.h"
#include "server/base/TcpAccessList.h"
#include "server/remote/RemoteServices.h"
#include "server/remote/connections/RTConnection.h"
#include "server/remote/connections/RTConnectionIO.h"
#include "server/remote/connections/RTEstablish.h"
#include "server/remote/connections/RTProtocolPart.h"
#include "server/remote/packets/HTPGreeting.h"
#include "server/remote/packets/HTPVerifier.h"

namespace {

using namespace rtfuzz;

ZBContext* gContext = nullptr;
UHandle gAdmitting = nullptr;
UHandle gRefusing = nullptr;

// What the establishing answered and left, for the checks.
struct Seen {
    int calls = 0;
    int32_t answer = 0;
    int32_t state = 0;
    int32_t swap = 0;
} gSeen;

int32_t Establish(RTEmbConnection* conn, MgErr err) {
    RTProtocol* const protocol = conn->m_zbCntxPtr;
    int32_t const swapBefore = conn->swap;
    gSeen.answer = FPProtoSrvrEstablishAction(conn, err);
    gSeen.state = RTProtocolState(protocol);
    gSeen.swap = IsValidRTConnection(conn) ? conn->swap : swapBefore;
    ++gSeen.calls;
    return gSeen.answer;
}

bool Start() {
    if (!StartRemoteFuzzing())
        return false;
    GetRTActionHooks().establishAction = Establish;
    // Only the answer to the greeting is sent: the messages after it are
    // not dispatched.
    GetRTActionHooks().commandAction = nullptr;
    gContext = NewFuzzContext();
    gAdmitting = AccessList("+127.0.0.1");
    gRefusing = AccessList("+10.0.0.1");
    return ZBContextIsValid(gContext) && gAdmitting && gRefusing;
}

// The answer carries exactly the greeting's failure bits; an accepted host
// is established, a refused one closed.
void Verify(uint8_t const* data, size_t size, bool refused, RTProtocol* protocol, FakeSocket const& socket) {
    bool const greeted = size - 1 >= kHTPGreetingSize;
    uint8_t const* const greeting = data + 1;
    uint32_t expected = refused ? uint32_t{kHTPStatusAccessDenied} : 0u;
    if (greeted) {
        if (uint32_t(GetALong(greeting + kHTPGreetVerifier)) != kHTPVerifier)
            expected |= kHTPStatusWrongVerifier;
        if (uint32_t(GetALong(greeting + kHTPGreetProtocolVersion)) != kHTPProtocolVersion)
            expected |= kHTPStatusWrongVersion;
    }
    // A greeting cut short reaches the establishing as a read error only.
    Check(gSeen.calls <= 1 && (greeted ? gSeen.calls == 1 : gSeen.answer == 0));
    if (greeted) {
        // An answer that fails later is found out by its completion, which
        // closes the accepted connection.
        bool const accepted = expected == 0 && !(socket.writesFail && !socket.writesLater);
        Check((gSeen.answer != 0) == accepted);
        Check((gSeen.state == kRTProtoEstablished) == accepted);
        if (accepted)
            Check(gSeen.swap == (HTPSwapFlagFromGreeting(greeting) ? 1 : 0));
    }
    if (!greeted || socket.writesFail) {
        Check(socket.out.empty());
    } else {
        // The answer, never swapped, with exactly the failure bits.
        Check(socket.out.size() == kHTPGreetingSize);
        Check(uint32_t(GetALong(socket.out.data() + kHTPGreetVerifier)) == kHTPVerifier);
        Check(uint32_t(GetALong(socket.out.data() + kHTPGreetEstablishStatus)) == expected);
    }
    // A refused host is never left connected.
    if (greeted && expected != 0)
        Check(protocol->GetConnection() == nullptr);
}

}  // namespace

extern "C" int ZbFuzzTestOneInput(uint8_t const* data, size_t size) {
    static bool const started = Start();
    if (!started)
        return 0;
    bool const refused = size > 0 && (data[0] & 16);
    gZBTcpAccessList = refused ? gRefusing : gAdmitting;
    gSeen = Seen{};
    RunHostStream(data, size, gContext, [](RTProtocol*) {}, [&](RTProtocol* protocol, FakeSocket const& socket) {
        Verify(data, size, refused, protocol, socket);
    });
    return 0;
}
