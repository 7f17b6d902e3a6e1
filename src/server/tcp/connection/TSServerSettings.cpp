/*
 * Reads the server's settings from the configuration and replaces missing or unusable numbers with
 * defaults. TSReadConnectionSettings gathers the four that a connection keeps, while the
 * connection limit and the credentials are looked up by their own functions at each call.
 */
#include "server/tcp/connection/TSServerSettings.h"

#include <string>

#include "manager/config/CfgValue.h"
#include "manager/config/ConfigAccess.h"
#include "manager/memory/MemoryManager.h"
#include "server/base/SaltedHash.h"
#include "server/tcp/connection/TSReadMachine.h"

namespace {

constexpr int32_t kLargestBody = 0x7FFFFFFF;
constexpr int32_t kDefaultMaxConnections = 64;
constexpr int32_t kDefaultGreetingTimeoutMs = 10 * 1000;
constexpr int32_t kDefaultIdleTimeoutMs = 5 * 60 * 1000;

// A positive int32 key; the fallback when it is missing or below 1.
int32_t PositiveLong(char const* key, int32_t fallback) {
    int32_t value = 0;
    // A configured 0 or -5 gives the fallback, 1 is kept.
    if (CfgGetDefault(kCfgLong, CfgKey(key).text, &value) != mgNoErr || value < 1)
        return fallback;
    return value;
}

}  // namespace

bool TSForeignRefsAllowed() {
    return CfgGetBool("server.tcp.foreignRefsAllowed", false);
}

uint32_t TSMaxBodyBytes() {
    int32_t value = 0;
    // Unlike the keys read through PositiveLong, 0 is accepted here and stays a limit of 0 bytes;
    // a negative value gives the default.
    if (CfgGetDefault(kCfgLong, CfgKey("server.tcp.maxBodyBytes").text, &value) != mgNoErr || value < 0)
        return kTSDefaultMaxBody;
    return static_cast<uint32_t>(value > kLargestBody ? kLargestBody : value);
}

int32_t TSMaxConnections() {
    return PositiveLong("server.tcp.maxConnections", kDefaultMaxConnections);
}

int32_t TSGreetingTimeoutMs() {
    return PositiveLong("server.tcp.greetingTimeoutMs", kDefaultGreetingTimeoutMs);
}

int32_t TSIdleTimeoutMs() {
    return PositiveLong("server.tcp.idleTimeoutMs", kDefaultIdleTimeoutMs);
}

bool TSCredentialsAccepted(LStrHandle credentials) {
    LStrHandle stored = nullptr;
    if (CfgGetDefault(kCfgLStr, CfgKey("server.tcp.credentialsHash").text, &stored) != mgNoErr || !stored)
        return true;
    // The text is copied so that the handle, which belongs to this function, can be disposed
    // before the comparison.
    std::string const hash(reinterpret_cast<char const*>((*stored)->str), static_cast<size_t>((*stored)->cnt));
    DSDisposeHandle(reinterpret_cast<UHandle>(stored));
    if (hash.empty())
        return true;
    uint8_t const* const bytes = credentials ? (*credentials)->str : nullptr;
    // Null credentials are compared as zero bytes, not refused beforehand.
    size_t const size = credentials ? static_cast<size_t>((*credentials)->cnt) : 0;
    return SaltedHashMatches(hash, bytes, size);
}

TSConnectionSettings TSReadConnectionSettings() {
    // The values follow the member order of the struct. Both timeouts are int32_t, so swapping
    // them would still compile.
    return {TSGreetingTimeoutMs(), TSIdleTimeoutMs(), TSMaxBodyBytes(), TSForeignRefsAllowed()};
}
