#include "server/remote/connections/RTHostAuth.h"

#include <algorithm>
#include <iterator>

#include "context/execbehavior/RTOpCodes.h"
#include "manager/config/CfgValue.h"
#include "manager/config/ConfigAccess.h"
#include "manager/memory/MemoryManager.h"
#include "manager/report/LStr.h"
#include "server/base/SaltedHash.h"
#include "server/remote/connections/RTConnection.h"
#include "server/remote/connections/RTProtocolPart.h"

namespace {

constexpr int32_t kPrivileged[] = {
    kOpDownLoad,       kOpDownLoadZBLib,  kOpDownLoadZBSB, kOpTestDLLLoadable, kOpSendAliasInfo,
    kOpSendCfgInfo,    kOpkOpTransferFile, kOpDownloadErrorList, kOpQuit,     kOpCloseApp,
    kOpDocMod,         kOpCleanUpTestSet, kOpDebuging,
};

bool CfgBoolean(char const* key, bool fallback) {
    int32_t value = fallback ? 1 : 0;
    if (CfgGetDefault(kCfgBoolean, CfgKey(key).text, &value) != mgNoErr)
        return fallback;
    return value != 0;
}

std::string CfgText(char const* key) {
    LStrHandle text = nullptr;
    if (CfgGetDefault(kCfgLStr, CfgKey(key).text, &text) != mgNoErr || !text)
        return {};
    std::string const value(reinterpret_cast<char const*>((*text)->str), static_cast<size_t>((*text)->cnt));
    DSDisposeHandle(reinterpret_cast<UHandle>(text));
    return value;
}

}  // namespace

bool RTOpCodeIsPrivileged(int32_t opCode) {
    return std::find(std::begin(kPrivileged), std::end(kPrivileged), opCode) != std::end(kPrivileged);
}

void RTReadHostAuthSettings(RTProtocol* protocol) {
    RTProtocolPart* const part = FindProtocolPart(protocol);
    if (!part)
        return;
    part->authRequired = CfgBoolean("RTTarget.AuthRequired", true);
    part->passwordHash = CfgText("RTTarget.PasswordHash");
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
    if (!RTOpCodeIsPrivileged(opCode))
        return true;
    RTProtocolPart const* const part = FindProtocolPart(conn->m_zbCntxPtr);
    if (!part)
        return false;
    return !part->authRequired || conn->passwordConfirmed != 0;
}
