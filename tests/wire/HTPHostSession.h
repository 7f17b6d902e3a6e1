// The steps of a development host over a connected client, on the kit
// alone. Each request goes with the client's next sequence number and waits
// for its answer until the step's limit or the session's deadline, whichever
// comes first; answers and notices of a VI are told apart by its host
// channel, so that packets of other VIs wait for their own steps. The first
// step that fails is named, with its answer's error.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "wire/HTPClient.h"
#include "wire/HTPDownloadTail.h"

namespace wire {

// Op-codes of the steps, host to target and back.
enum : uint32_t {
    kHTPOpPing = 2,
    kHTPOpAttach = 3,
    kHTPOpDoRunCommand = 4,
    kHTPOpUserUpdateDCODisplay = 6,
    kHTPOpDownLoad = 9,
    kHTPOpCloseInstrument = 13,
    kHTPOpGetDCOVal = 15,
    kHTPOpConfirmPassword = 81,
    kHTPOpPingAck = 1103,
    kHTPOpDoRunCommandAck = 1105,
    kHTPOpUserUpdateDCODisplayAck = 1109,
    kHTPOpDownLoadAck = 1112,
    kHTPOpScheduleUpdateDCODisplay = 1114,
    kHTPOpVIStateInfo = 1118,
    kHTPOpInstrumentClosed = 1125,
    kHTPOpAttachAck = 1126,
    kHTPOpConfirmPasswordAck = 1204,
};

// A VI as both sides name it: the host's channel and the target's.
struct HTPVIChannel {
    uint32_t host = 0;
    uint32_t target = 0;
};

// The execution state (tail word 4) of a VI state block; 0 when the tail
// is too short.
uint32_t HTPExecState(HTPMessage const& stateInfo);
// The Int32 value of a display update (after its n 12-byte entries); false
// when the packet does not hold one.
bool HTPDisplayInt32(HTPMessage const& update, int32_t* value);

class HTPHostSession {
public:
    // deadlineMs is a SteadyNowMs() time; 0 for none.
    HTPHostSession(HTPClient& client, int stepTimeoutMs, int64_t deadlineMs = 0)
        : m_client(client), m_stepTimeoutMs(stepTimeoutMs), m_deadlineMs(deadlineMs) {}

    // Greeting and password confirmation; *confirmed from the answer.
    bool Admit(std::string const& password, bool* confirmed);
    // The VI's download on the host channel; its channels once answered.
    std::optional<HTPVIChannel> Download(HTPDownloadTail const& tail, uint32_t hostChannel);
    // The execution state of the host channel's next VI state block.
    std::optional<uint32_t> State(char const* step, uint32_t hostChannel);
    bool Attach(std::string const& name, uint32_t hostChannel);
    // The Int32 value into the front-panel object of the index.
    bool SetInt32(HTPVIChannel vi, int32_t control, int32_t value);
    // The run request and its answer; the states that follow are the
    // caller's to await.
    bool Run(std::string const& name, uint32_t hostChannel);
    std::optional<int32_t> ReadInt32(HTPVIChannel vi, int32_t indicator);
    // The close request and the close notice of the VI's channel.
    bool Close(HTPVIChannel vi);
    // A ping and its answer: whatever the target queued before has come.
    bool Ping();

    bool Failed() const { return !m_failedStep.empty(); }
    std::string const& FailedStep() const { return m_failedStep; }
    int32_t Error() const { return m_error; }

private:
    // The answer of the op-code to the request; none (the step failed) when
    // it did not come or carries an error.
    std::optional<HTPMessage> Ask(char const* step, HTPHeader const& header, Bytes const& tail, uint32_t answer);
    std::optional<HTPMessage> Await(char const* step, std::function<bool(HTPMessage const&)> const& matches);
    std::optional<HTPMessage> Fail(char const* step, int32_t error);
    int WaitMs() const;

    HTPClient& m_client;
    int m_stepTimeoutMs;
    int64_t m_deadlineMs;
    std::string m_failedStep;
    int32_t m_error = 0;
};

}  // namespace wire
