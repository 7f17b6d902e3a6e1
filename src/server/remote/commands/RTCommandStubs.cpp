// The handlers that come with the panel data and VI command services.
// Until those are built each one only answers with its acknowledgement, so that the host is never left waiting. The requests for
// the embedded path and the error log need no more: their answers' tails
// are the packet builder's.
#include "server/remote/commands/RTCommandHandlers.h"

namespace {

int32_t AckWithoutLinkObj(RTCommandArgs const& args) {
    RTAckRequest(args, nullptr, args.HostChannel(), mgNoErr);
    return 1;
}

}  // namespace

int32_t GetCfgInfo(RTEmbConnection*, RTCommandArgs const& args) {
    return AckWithoutLinkObj(args);
}

int32_t GetEmbeddedPath(RTEmbConnection*, RTCommandArgs const& args) {
    return AckWithoutLinkObj(args);
}

int32_t GetEZBErrors(RTEmbConnection*, RTCommandArgs const& args) {
    return AckWithoutLinkObj(args);
}
