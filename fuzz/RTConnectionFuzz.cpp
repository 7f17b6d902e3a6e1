// Runs a host-target connection over an arbitrary byte stream through a
// fake socket layer, with the least establish and command actions: keep the
// greeting, answer it, then acknowledge every message, at once or through
// the posted acknowledgement the engine's commands use (RTAckCommand.h).
// Input: a mode byte (bit 1: reads complete later through their callbacks,
// bit 2: so do writes, bit 3: writes fail), then the stream the host sends,
// mutated as messages (HostStreamMutator.h). Once the stream ends the
// connection is gone and nothing waits to be written; what a big-endian host
// was sent is the greeting's answer and whole packets back to back.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "FuzzSupport.h"
#include "HostStreamMutator.h"
#include "RTAckCommand.h"
#include "RTFuzzSocket.h"
#include "context/execbehavior/RTProtocol.h"
#include "editor/events/EventPosting.h"
#include "editor/events/InternalMessages.h"
#include "manager/app/EventQueue.h"
#include "manager/config/CfgValue.h"
#include "manager/config/ConfigAccess.h"
#include "manager/numeric/ByteOrder.h"
#include "server/remote/RTLeastEstablish.h"
#include "server/remote/RemoteServices.h"
#include "server/remote/connections/RTConnection.h"
#include "server/remote/connections/RTConnectionIO.h"
#include "server/remote/connections/RTProtocolPart.h"
#include "server/remote/connections/RTSyncCalls.h"
#include "server/remote/packets/HTPGreeting.h"

namespace {

using namespace rtfuzz;

bool Start() {
    if (!StartRemoteFuzzing(0x10000))
        return false;
    GetRTActionHooks().establishAction = RTTestEstablish;
    InstallAckCommand();
    return true;
}

}  // namespace

extern "C" int ZbFuzzTestOneInput(uint8_t const* data, size_t size) {
    static bool const started = Start();
    if (!started)
        return 0;
    RunHostStream(data, size, nullptr, [](RTProtocol*) {}, [&](RTProtocol* protocol, FakeSocket const& socket) {
        Check(protocol->GetConnection() == nullptr && !RTAnyPendingWrite());
        if (!GreetsSwapped(data, size) && socket.out.size() >= kHTPGreetingSize)
            ForEachSentPacket(socket.out, [](uint8_t const*) {});
    });
    return 0;
}

extern "C" size_t LLVMFuzzerCustomMutator(uint8_t* data, size_t size, size_t maxSize, unsigned seed) {
    return rtfuzz::MutateHostStream(data, size, maxSize, seed);
}
