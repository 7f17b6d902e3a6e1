/*
 * Reads the server's limits and credentials from the configuration afresh on each call, since
 * nothing is cached here. A missing, unreadable or out-of-range number falls back to a default
 * instead of raising an error.
 */
#include "server/tcp/TSServerSettings.h"

#include <string>

#include "manager/config/CfgValue.h"
#include "manager/config/ConfigAccess.h"
#include "manager/memory/MemoryManager.h"
#include "server/base/SaltedHash.h"
#include "server/tcp/TSReadMachine.h"

namespace {

constexpr int32_t kLargestBody = 0x7FFFFFFF;
constexpr int32_t kDefaultMaxConnections = 64;

}  // namespace

bool TSForeignRefsAllowed() {
    return CfgGetBool("server.tcp.foreignRefsAllowed", false);
}

// Zero is kept as a limit of 0; only a negative value, such as -1, gives kTSDefaultMaxBody.
uint32_t TSMaxBodyBytes() {
    int32_t value = 0;
    if (CfgGetDefault(kCfgLong, CfgKey("server.tcp.maxBodyBytes").text, &value) != mgNoErr || value < 0)
        return kTSDefaultMaxBody;
    return static_cast<uint32_t>(value > kLargestBody ? kLargestBody : value);
}

// At least one connection is needed: a setting of 0 gives 64, while 1 stays 1.
int32_t TSMaxConnections() {
    int32_t value = 0;
    if (CfgGetDefault(kCfgLong, CfgKey("server.tcp.maxConnections").text, &value) != mgNoErr || value < 1)
        return kDefaultMaxConnections;
    return value;
}

bool TSCredentialsAccepted(LStrHandle credentials) {
    LStrHandle stored = nullptr;
    if (CfgGetDefault(kCfgLStr, CfgKey("server.tcp.credentialsHash").text, &stored) != mgNoErr || !stored)
        return true;
    std::string const hash(reinterpret_cast<char const*>((*stored)->str), static_cast<size_t>((*stored)->cnt));
    // The text was copied into hash first, because the handle is owned here and its bytes are gone
    // after this call.
    DSDisposeHandle(reinterpret_cast<UHandle>(stored));
    if (hash.empty())
        return true;
    uint8_t const* const bytes = credentials ? (*credentials)->str : nullptr;
    size_t const size = credentials ? static_cast<size_t>((*credentials)->cnt) : 0;
    return SaltedHashMatches(hash, bytes, size);
}
