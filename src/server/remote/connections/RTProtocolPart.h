// The protocol layer's state of one host-target protocol object: its state
// and close error, the kept greeting, the channel and connection jars and
// the closing flag. Made by the protocol's Init (protocolInit), freed with
// the protocol (protocolDestroy).
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "manager/report/MgErr.h"
#include "manager/threads/CookieJar.h"
#include "server/remote/connections/RTProtocolSlots.h"
#include "server/remote/packets/HTPPacket.h"

class RTConnection;
class RTEmbConnection;
class RTProtocol;
class ZBContext;
struct ChanInfo;

// Protocol states.
enum : int32_t { kRTProtoNoListener = -1, kRTProtoClosed = 0, kRTProtoAccepted = 2, kRTProtoEstablished = 3 };

class RTProtocolPart {
public:
    RTProtocolPart() = default;
    ~RTProtocolPart();
    RTProtocolPart(RTProtocolPart const&) = delete;
    RTProtocolPart& operator=(RTProtocolPart const&) = delete;

    uint32_t flagWords[2] = {1, 1};
    // Read by execution threads that post acknowledgements.
    std::atomic<MgErr> closeError{0};
    std::atomic<int32_t> state{kRTProtoClosed};
    unsigned char greeting[kHTPGreetingSize] = {};
    CookieJar<ChanInfo*> channels;
    CookieJar<RTConnection*> connections;
    uint32_t connectionWord = 0;
    int32_t closing = 0;
    // The host listener (0: none), the configured port and the one bound,
    // and the error of a listener that could not be made.
    MagicCookie_t listener = 0;
    uint32_t configuredPort = 0;
    uint16_t boundPort = 0;
    MgErr listenError = 0;
    // Whether the host's download error list is still to be asked for.
    int32_t errorListPending = 1;
    // Host authentication: whether privileged requests need the target
    // password first, and its salted digest ("" for the empty password).
    bool authRequired = true;
    std::string passwordHash;
    // Held for a later request; freed with the part.
    RTPendingValue pendingValue;
    RTPathSlot path;
    // The last loadability test's words (1 loaded, 0 not), until its
    // answer is built.
    std::vector<uint32_t> loadability;
    bool loadabilityPending = false;
    // The host's application is the target's start-up application; the
    // hierarchy report carries it and clears it when it marks nothing.
    int32_t startupApp = 0;
};

// The part of the protocol, made when missing; null only when memory is out.
RTProtocolPart* ProtocolPart(RTProtocol* protocol);
// Without making one.
RTProtocolPart* FindProtocolPart(RTProtocol const* protocol);

// The protocol's state, 0 without a part.
int32_t RTProtocolState(RTProtocol const* protocol);

// A new connection for the protocol (the old one, when live, is replaced
// after a report): 0, or 2 with none.
MgErr RTAllocateConnection(RTProtocol* protocol, uint32_t ipAddr, int32_t word);

// The channel jar's storage made anew: 0 or 2.
MgErr RTRenewChannelJar(RTProtocol* protocol);

// The protocol layer's parts of RTProtocol::Init, unInit and the destructor.
void RTProtocolLayerInit(RTProtocol* protocol);
void RTProtocolLayerUnInit(RTProtocol* protocol);
void RTProtocolLayerDestroy(RTProtocol* protocol);

// The exported test: the context's protocol is past accepting.
extern "C" int32_t RTConnectionActive(ZBContext* context);

// The protocols that have a part, for the background writer.
void ForEachRTProtocol(void (*visit)(RTProtocol* protocol));
