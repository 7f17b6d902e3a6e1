// A development host's whole road with one VI, on the kit alone: greeting,
// password confirmation, download of the VI image, attach, setting an Int32
// control, run, the state at the run's end, reading an Int32 indicator and
// close. Each step waits for its answer with the deadline given; the first
// step that fails ends the road and is named.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "wire/HTPHostSession.h"

namespace wire {

struct HostRunRequest {
    std::string name;  // the VI's name on the target
    Bytes image;       // its VI file
    std::string password;
    uint32_t hostChannel = 1;
    int32_t control = 0;    // front-panel object index of the input
    int32_t indicator = 1;  // and of the output
    int32_t value = 0;
    int timeoutMs = 20000;
};

struct HostRunResult {
    std::string failedStep;  // empty when the road was gone to its end
    int32_t error = 0;       // the failed step's answer error, if it had one
    bool passwordConfirmed = false;
    uint32_t channel = 0;  // the target's channel of the VI
    // The execution state of every VI state block, in order: after the
    // download, after the run request and at the run's end.
    std::vector<uint32_t> states;
    int32_t output = 0;
};

// The road over a connected client.
HostRunResult HTPHostRun(HTPClient& client, HostRunRequest const& request);

}  // namespace wire
