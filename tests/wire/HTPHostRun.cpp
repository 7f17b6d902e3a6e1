#include "wire/HTPHostRun.h"

#include <optional>

#include "wire/HTPDownloadTail.h"

namespace wire {

namespace {

constexpr std::size_t kTableEntry = 12;

class Road {
public:
    Road(HTPClient& client, HostRunRequest const& request, HostRunResult& result)
        : m_client(client), m_request(request), m_result(result) {}

    // Sends the request and waits for its answer; none (the step failed)
    // when it did not come or carries an error.
    std::optional<HTPMessage> Ask(char const* step, HTPHeader header, Bytes const& tail, uint32_t answer) {
        header.hostChannelID = m_request.hostChannel;
        uint32_t const seq = m_client.SendNext(header, tail);
        std::optional<HTPMessage> m = m_client.Await(answer, seq, m_request.timeoutMs);
        if (!m || m->header.error != 0)
            return Fail(step, m ? m->header.error : 0);
        return m;
    }
    // The next VI state block, its state noted.
    bool State(char const* step) {
        std::optional<HTPMessage> const m = m_client.Await(kHTPOpVIStateInfo, std::nullopt, m_request.timeoutMs);
        if (!m)
            return Fail(step, 0).has_value();
        m_result.states.push_back(HTPExecState(*m));
        return true;
    }
    std::optional<HTPMessage> Fail(char const* step, int32_t error) {
        m_result.failedStep = step;
        m_result.error = error;
        return std::nullopt;
    }
    HTPHeader OnChannel(uint32_t opCode) const {
        HTPHeader h;
        h.opCode = opCode;
        h.hostChannelID = m_request.hostChannel;
        h.channelID = m_result.channel;
        return h;
    }

private:
    HTPClient& m_client;
    HostRunRequest const& m_request;
    HostRunResult& m_result;
};

HTPHeader Op(uint32_t opCode) {
    HTPHeader h;
    h.opCode = opCode;
    return h;
}

}  // namespace

uint32_t HTPExecState(HTPMessage const& stateInfo) {
    Reader r(stateInfo.tail);
    r.U32();
    uint32_t const state = r.U32();
    return r.Ok() ? state : 0;
}

bool HTPDisplayInt32(HTPMessage const& update, int32_t* value) {
    uint32_t const entries = update.header.Param(44);
    if (update.header.Param(40) != 4 || entries > update.tail.size() / kTableEntry)
        return false;
    Reader r(update.tail.data() + entries * kTableEntry, update.tail.size() - entries * kTableEntry);
    *value = r.I32();
    return r.Ok();
}

HostRunResult HTPHostRun(HTPClient& client, HostRunRequest const& request) {
    HostRunResult result;
    Road road(client, request, result);
    if (!client.Greet(kHTPBigEndianHost) || !client.ReadGreetingAnswer(request.timeoutMs)) {
        road.Fail("greeting", 0);
        return result;
    }
    std::optional<HTPMessage> const confirmed =
        road.Ask("password", Op(kHTPOpConfirmPassword), Writer().LStr(request.password).bytes(),
                 kHTPOpConfirmPasswordAck);
    if (!confirmed)
        return result;
    result.passwordConfirmed = confirmed->header.result == 1;

    HTPDownloadTail download;
    download.name = request.name;
    download.image = request.image;
    std::optional<HTPMessage> const loaded =
        road.Ask("download", Op(kHTPOpDownLoad), download.Build(), kHTPOpDownLoadAck);
    if (!loaded)
        return result;
    result.channel = loaded->header.channelID;
    if (!road.State("download state"))
        return result;

    Bytes attach(4, 0);
    Bytes const name = Writer().PStr(request.name).bytes();
    attach.insert(attach.end(), name.begin(), name.end());
    if (!road.Ask("attach", Op(kHTPOpAttach), attach, kHTPOpAttachAck))
        return result;

    HTPHeader set = road.OnChannel(kHTPOpUserUpdateDCODisplay);
    set.Param(36) = uint32_t(request.control);
    set.Param(40) = 4;
    if (!road.Ask("set control", set, Writer().I32(request.value).bytes(), kHTPOpUserUpdateDCODisplayAck))
        return result;

    if (!road.Ask("run", Op(kHTPOpDoRunCommand), name, kHTPOpDoRunCommandAck) || !road.State("run state") ||
        !road.State("run end state"))
        return result;

    HTPHeader get = road.OnChannel(kHTPOpGetDCOVal);
    get.Param(36) = uint32_t(request.indicator);
    client.SendNext(get);
    std::optional<HTPMessage> const value =
        client.Await(kHTPOpScheduleUpdateDCODisplay, std::nullopt, request.timeoutMs);
    if (!value || !HTPDisplayInt32(*value, &result.output)) {
        road.Fail("indicator value", 0);
        return result;
    }

    client.SendNext(road.OnChannel(kHTPOpCloseInstrument));
    if (!client.Await(kHTPOpInstrumentClosed, std::nullopt, request.timeoutMs))
        road.Fail("close", 0);
    return result;
}

}  // namespace wire
