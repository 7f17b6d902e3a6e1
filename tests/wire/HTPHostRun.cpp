#include "wire/HTPHostRun.h"

#include <optional>

namespace wire {

namespace {

// The road's steps up to the indicator's value; false at the first that
// fails.
bool GoTheRoad(HTPHostSession& host, HostRunRequest const& request, HostRunResult& result) {
    if (!host.Admit(request.password, &result.passwordConfirmed))
        return false;
    HTPDownloadTail download;
    download.name = request.name;
    download.image = request.image;
    std::optional<HTPVIChannel> const vi = host.Download(download, request.hostChannel);
    if (!vi)
        return false;
    result.channel = vi->target;
    auto const state = [&](char const* step) {
        std::optional<uint32_t> const s = host.State(step, vi->host);
        if (s)
            result.states.push_back(*s);
        return s.has_value();
    };
    if (!state("download state") || !host.Attach(request.name, vi->host) ||
        !host.SetInt32(*vi, request.control, request.value) || !host.Run(request.name, vi->host) ||
        !state("run state") || !state("run end state"))
        return false;
    std::optional<int32_t> const output = host.ReadInt32(*vi, request.indicator);
    if (!output)
        return false;
    result.output = *output;
    return host.Close(*vi);
}

}  // namespace

HostRunResult HTPHostRun(HTPClient& client, HostRunRequest const& request) {
    HostRunResult result;
    HTPHostSession host(client, request.timeoutMs);
    GoTheRoad(host, request, result);
    result.failedStep = host.FailedStep();
    result.error = host.Error();
    return result;
}

}  // namespace wire
