// A development host's whole road with one VI, on the kit alone: greeting,
// password confirmation, download of the VI image, attach, setting an Int32
// control, run, the state at the run's end, reading an Int32 indicator and
// close. Each step waits for its answer with the deadline given; the first
// step that fails ends the road and is named.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "wire/HTPClient.h"

namespace wire {

// Op-codes of the road, host to target and back.
enum : uint32_t {
    kHTPOpAttach = 3,
    kHTPOpDoRunCommand = 4,
    kHTPOpUserUpdateDCODisplay = 6,
    kHTPOpDownLoad = 9,
    kHTPOpCloseInstrument = 13,
    kHTPOpGetDCOVal = 15,
    kHTPOpConfirmPassword = 81,
    kHTPOpDoRunCommandAck = 1105,
    kHTPOpUserUpdateDCODisplayAck = 1109,
    kHTPOpDownLoadAck = 1112,
    kHTPOpScheduleUpdateDCODisplay = 1114,
    kHTPOpVIStateInfo = 1118,
    kHTPOpInstrumentClosed = 1125,
    kHTPOpAttachAck = 1126,
    kHTPOpConfirmPasswordAck = 1204,
};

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

// The execution state (tail word 4) of a VI state block; 0 when the tail
// is too short.
uint32_t HTPExecState(HTPMessage const& stateInfo);
// The Int32 value of a display update (after its n 12-byte entries); false
// when the packet does not hold one.
bool HTPDisplayInt32(HTPMessage const& update, int32_t* value);

// The road over a connected client.
HostRunResult HTPHostRun(HTPClient& client, HostRunRequest const& request);

}  // namespace wire
