/*
 * Decides which host requests may run before the host has confirmed the target password. A fixed
 * table lists the privileged op-codes, and RTHostMayRun combines it with the setting in the
 * protocol's part and the confirmation kept on the connection. The part must exist before the
 * settings are read into it.
 */
#include "server/remote/connections/RTHostAuth.h"

#include <algorithm>
#include <iterator>

#include "context/execbehavior/RTOpCodes.h"
#include "server/base/SaltedHash.h"
#include "server/remote/connections/RTConfigKeys.h"
#include "server/remote/connections/RTConnection.h"
#include "server/remote/connections/RTProtocolPart.h"

namespace {

constexpr int32_t kPrivileged[] = {
    kOpDownLoad,       kOpDownLoadZBLib,  kOpDownLoadZBSB, kOpTestDLLLoadable, kOpSendAliasInfo,
    kOpSendCfgInfo,    kOpkOpTransferFile, kOpDownloadErrorList, kOpQuit,     kOpCloseApp,
    kOpDocMod,         kOpCleanUpTestSet, kOpDebuging,
};

}  // namespace

bool RTOpCodeIsPrivileged(int32_t opCode) {
    return std::find(std::begin(kPrivileged), std::end(kPrivileged), opCode) != std::end(kPrivileged);
}

void RTReadHostAuthSettings(RTProtocol* protocol) {
    RTProtocolPart* const part = FindProtocolPart(protocol);
    // A protocol without a part is skipped silently, and the part's initial values are not
    // touched.
    if (!part)
        return;
    part->authRequired = RTCfgBoolean("RTTarget.AuthRequired", true);
    part->passwordHash = RTCfgText("RTTarget.PasswordHash");
}

bool RTTargetPasswordMatches(RTProtocol const* protocol, uint8_t const* secret, size_t size) {
    RTProtocolPart const* const part = FindProtocolPart(protocol);
    if (!part)
        return false;
    if (part->passwordHash.empty())
        return size == 0;
    return SaltedHashMatches(part->passwordHash, secret, size);
}

bool RTHostMayRun(RTConnection const* conn, int32_t opCode) {
    // Op-codes outside the table pass before the part is looked up, so they run even on a protocol
    // that has none; a listed one is refused there.
    if (!RTOpCodeIsPrivileged(opCode))
        return true;
    RTProtocolPart const* const part = FindProtocolPart(conn->m_zbCntxPtr);
    if (!part)
        return false;
    return !part->authRequired || conn->passwordConfirmed != 0;
}
