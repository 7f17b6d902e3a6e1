// The handlers that come with the panel data and VI command services.
// Until those are built each one only answers with its acknowledgement, so that the host is never left waiting. The requests for
// the embedded path and the error log need no more: their answers' tails
// are the packet builder's.
#include "server/remote/commands/RTCommandHandlers.h"

namespace {

constexpr MgErr kNoVIErr = 1004;

int32_t Ack(RTCommandArgs const& args, MgErr error = mgNoErr) {
    RTAckRequest(args, args.linkObj, args.HostChannel(), error);
    return 1;
}

int32_t AckWithoutLinkObj(RTCommandArgs const& args) {
    RTAckRequest(args, nullptr, args.HostChannel(), mgNoErr);
    return 1;
}

}  // namespace

int32_t DoSetVIEdit(RTEmbConnection*, RTCommandArgs const& args) {
    return Ack(args, args.channel ? mgNoErr : kNoVIErr);
}

int32_t SendAllDCOValues(RTEmbConnection*, RTCommandArgs const&) {
    return 1;
}

int32_t DoDDOAttrCallDone(RTEmbConnection*, RTCommandArgs const&) {
    return 1;
}

int32_t GetCfgInfo(RTEmbConnection*, RTCommandArgs const& args) {
    return AckWithoutLinkObj(args);
}

int32_t GetEmbeddedPath(RTEmbConnection*, RTCommandArgs const& args) {
    return AckWithoutLinkObj(args);
}

int32_t GetEZBErrors(RTEmbConnection*, RTCommandArgs const& args) {
    return AckWithoutLinkObj(args);
}
