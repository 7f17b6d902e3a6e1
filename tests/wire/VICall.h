// Opening a VI reference by path for calls and calling it, as a peer that
// describes the VI's connector pane itself: Int32 inputs and outputs, the
// inputs first. The pane travels in the old descriptor form, so the client
// greets as a version-6 peer.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "wire/VIServerClient.h"
#include "wire/WireTypes.h"

namespace wire {

inline constexpr uint32_t kCallPeerVersion = 6;

// A connector of the pane: an input with its value, or an output.
struct Int32Connector {
    std::string name;
    bool output = false;
    int32_t value = 0;
};

// The old-form descriptor of a connector pane of Int32 connectors.
Bytes Int32PaneTD(std::vector<Int32Connector> const& pane);

// The greeting of a version-6 peer and its answer.
std::optional<Frame> HandshakeForCalls(VIServerClient& c, int timeoutMs);

// The answer of an open or a call: the frame's error and, on success, the
// reference or the outputs in pane order.
struct CallAnswer {
    bool answered = false;
    int32_t error = 0;
    uint32_t ref = 0;
    std::vector<int32_t> outputs;
};

// Opens the VI at the path, strictly typed so that it can be called.
CallAnswer OpenForCalls(VIServerClient& c, uint32_t uid, PathValue const& path,
                        std::vector<Int32Connector> const& pane, int timeoutMs);
// Calls the reference with the inputs of the pane; outputs are all wanted.
CallAnswer CallRef(VIServerClient& c, uint32_t uid, uint32_t ref, std::vector<Int32Connector> const& pane,
                   int timeoutMs);

}  // namespace wire
