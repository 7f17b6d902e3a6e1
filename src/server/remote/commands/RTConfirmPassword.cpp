// kOpConfirmPassword: the tail holds the password as a long string (a
// big-endian length, then the bytes). A match confirms the connection; a
// mismatch, or a tail that does not hold the string, withdraws it. The
// password is never reported and is wiped from the read buffer.
#include <cstring>

#include "context/execbehavior/RTProtocol.h"
#include "manager/numeric/ByteOrder.h"
#include "manager/report/DebugStream.h"
#include "server/remote/commands/RTCommandHandlers.h"
#include "server/remote/connections/RTConnection.h"
#include "server/remote/connections/RTHostAuth.h"

static const char _rcsid_[] = "";

namespace {

constexpr int32_t kLengthSize = 4;

bool PasswordMatches(RTCommandArgs const& args) {
    if (!args.tail || args.tailSize < kLengthSize)
        return false;
    int32_t const length = GetALong(args.tail);
    if (length < 0 || length > args.tailSize - kLengthSize)
        return false;
    return RTTargetPasswordMatches(args.protocol, args.tail + kLengthSize, static_cast<size_t>(length));
}

}  // namespace

int32_t ConfirmPassword(RTEmbConnection* conn, RTCommandArgs const& args) {
    if (!IsValidRTProtocol(args.protocol)) {
        DebugStream("server/rtprotocolsupp", __LINE__, _rcsid_, kDWarnInternal) << "Protocol Object is disposed!!!";
        return 0;
    }
    bool const match = PasswordMatches(args);
    if (args.tail)
        std::memset(*conn->receiveBuffer, 0, static_cast<size_t>(args.tailSize));
    conn->passwordConfirmed = match ? 1 : 0;
    if (!match)
        DebugStream("server/rtprotocolsupp", __LINE__, _rcsid_, kDWarn)
            << "ConfirmPassword: the host's password does not match the target password";
    RTAckRequest(args, args.linkObj, args.HostChannel(), mgNoErr, match ? 1 : 0);
    return 1;
}
