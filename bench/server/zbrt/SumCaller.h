// A VI-server client calling "/c/vis/sumcall.vi" as `zbclient vi-call`
// does, through the wire kit: the greeting of a version-6 peer, the open
// for calls, the calls with N = 10 (each answered Sum = 55), the release and
// the goodbye, after which the server closes. The replies one such road got
// make a blocking peer that answers the same requests with the same bytes.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "BlockingPeer.h"
#include "wire/VIServerClient.h"

inline constexpr int kSumCallWaitMs = 10000;

class SumCaller {
public:
    // Connects, greets and opens the VI; false when a step failed.
    bool Open(uint16_t port);
    // One call, true when answered Sum = 55.
    bool Call(uint32_t uid);
    // The release and the goodbye; true once the server closed.
    bool Close();

    wire::VIServerClient const& Client() const { return m_client; }

private:
    wire::VIServerClient m_client;
    uint32_t m_ref = 0;
};

// One whole road over a connection of its own: open, one call, close.
bool SumCallRoad(uint16_t port);

// The whole messages a peer answers with, by the id of the request they
// answer (the greeting, the open, the call).
using SumCallReplies = std::map<uint32_t, wire::Bytes>;

// The replies the server gave on one road; none when it failed.
std::optional<SumCallReplies> RecordSumCallReplies(uint16_t port);

// A blocking handler answering each request with its reply (the request's
// unique id written in), nothing to a release, and ending at the goodbye.
BlockingPeer::Handler ReplayOf(SumCallReplies replies);
