#include "wire/HTPHostSession.h"

#include <algorithm>

namespace wire {

namespace {

constexpr std::size_t kTableEntry = 12;

HTPHeader Op(uint32_t opCode, uint32_t hostChannel = 0, uint32_t channel = 0) {
    HTPHeader h;
    h.opCode = opCode;
    h.hostChannelID = hostChannel;
    h.channelID = channel;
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

int HTPHostSession::WaitMs() const {
    if (m_deadlineMs == 0)
        return m_stepTimeoutMs;
    return int(std::clamp<int64_t>(m_deadlineMs - SteadyNowMs(), 0, m_stepTimeoutMs));
}

std::optional<HTPMessage> HTPHostSession::Fail(char const* step, int32_t error) {
    if (m_failedStep.empty()) {
        m_failedStep = step;
        m_error = error;
    }
    return std::nullopt;
}

std::optional<HTPMessage> HTPHostSession::Await(char const* step,
                                                std::function<bool(HTPMessage const&)> const& matches) {
    std::optional<HTPMessage> m = m_client.AwaitMatch(matches, WaitMs());
    return m ? m : Fail(step, 0);
}

std::optional<HTPMessage> HTPHostSession::Ask(char const* step, HTPHeader const& header, Bytes const& tail,
                                              uint32_t answer) {
    uint32_t const seq = m_client.SendNext(header, tail);
    std::optional<HTPMessage> m = m_client.Await(answer, seq, WaitMs());
    if (!m || m->header.error != 0)
        return Fail(step, m ? m->header.error : 0);
    return m;
}

bool HTPHostSession::Admit(std::string const& password, bool* confirmed) {
    if (!m_client.Greet(kHTPBigEndianHost) || !m_client.ReadGreetingAnswer(WaitMs()))
        return Fail("greeting", 0).has_value();
    std::optional<HTPMessage> const answer =
        Ask("password", Op(kHTPOpConfirmPassword), Writer().LStr(password).bytes(), kHTPOpConfirmPasswordAck);
    if (answer)
        *confirmed = answer->header.result == 1;
    return answer.has_value();
}

std::optional<HTPVIChannel> HTPHostSession::Download(HTPDownloadTail const& tail, uint32_t hostChannel) {
    std::optional<HTPMessage> const answer =
        Ask("download", Op(kHTPOpDownLoad, hostChannel), tail.Build(), kHTPOpDownLoadAck);
    if (!answer)
        return std::nullopt;
    return HTPVIChannel{hostChannel, answer->header.channelID};
}

std::optional<uint32_t> HTPHostSession::State(char const* step, uint32_t hostChannel) {
    std::optional<HTPMessage> const m = Await(step, [&](HTPMessage const& m) {
        return m.header.opCode == kHTPOpVIStateInfo && m.header.hostChannelID == hostChannel;
    });
    if (!m)
        return std::nullopt;
    return HTPExecState(*m);
}

bool HTPHostSession::Attach(std::string const& name, uint32_t hostChannel) {
    Bytes tail(4, 0);
    Bytes const pname = Writer().PStr(name).bytes();
    tail.insert(tail.end(), pname.begin(), pname.end());
    return Ask("attach", Op(kHTPOpAttach, hostChannel), tail, kHTPOpAttachAck).has_value();
}

bool HTPHostSession::SetInt32(HTPVIChannel vi, int32_t control, int32_t value) {
    HTPHeader set = Op(kHTPOpUserUpdateDCODisplay, vi.host, vi.target);
    set.Param(36) = uint32_t(control);
    set.Param(40) = 4;
    return Ask("set control", set, Writer().I32(value).bytes(), kHTPOpUserUpdateDCODisplayAck).has_value();
}

bool HTPHostSession::Run(std::string const& name, uint32_t hostChannel) {
    return Ask("run", Op(kHTPOpDoRunCommand, hostChannel), Writer().PStr(name).bytes(), kHTPOpDoRunCommandAck)
        .has_value();
}

std::optional<int32_t> HTPHostSession::ReadInt32(HTPVIChannel vi, int32_t indicator) {
    HTPHeader get = Op(kHTPOpGetDCOVal, vi.host, vi.target);
    get.Param(36) = uint32_t(indicator);
    m_client.SendNext(get);
    std::optional<HTPMessage> const update = Await("indicator value", [&](HTPMessage const& m) {
        return m.header.opCode == kHTPOpScheduleUpdateDCODisplay && m.header.hostChannelID == vi.host;
    });
    int32_t value = 0;
    if (!update)
        return std::nullopt;
    if (!HTPDisplayInt32(*update, &value)) {
        Fail("indicator value", 0);
        return std::nullopt;
    }
    return value;
}

bool HTPHostSession::Close(HTPVIChannel vi) {
    m_client.SendNext(Op(kHTPOpCloseInstrument, vi.host, vi.target));
    return Await("close", [&](HTPMessage const& m) {
               return m.header.opCode == kHTPOpInstrumentClosed && m.header.channelID == vi.target;
           }).has_value();
}

bool HTPHostSession::Ping() {
    return Ask("ping", Op(kHTPOpPing), {}, kHTPOpPingAck).has_value();
}

}  // namespace wire
