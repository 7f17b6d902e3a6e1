// The VI-server and debug-server settings of a context and its default
// floating-point precision. A context fills its block from its
// configuration access over the engine-wide defaults (gContextConfigDefaults,
// filled by InitDefaults at start-up).
//
// The debug server is off unless "DebugServerEnabled" switches it on, and
// its default access admits only this machine's loopback address; the VI
// server's peers are checked by the TCP access list, whose default admits
// this machine's own address and loopback.
#pragma once

#include <cstdint>
#include <functional>

#include "manager/memory/MemoryManager.h"
#include "manager/report/LStr.h"
#include "manager/report/MgErr.h"
#include "manager/text/StringCPStr.h"

// Reads a key as a configuration type into out (CfgAccess::CfgGetDefault).
using ContextCfgReader = std::function<MgErr(int32_t type, unsigned char const* key, void* out)>;

class ContextConfig {
public:
    ContextConfig();
    ~ContextConfig();
    ContextConfig(ContextConfig const&) = delete;
    ContextConfig& operator=(ContextConfig const&) = delete;

    // Frees the texts, access lists and service names; the block holds none
    // afterwards.
    void Release();
    // Fills the defaults object: TCP access "+<own address>" and "+127.0.0.1"
    // ("+127.0.0.1" alone when the address is unknown), VI access "+*", debug
    // access "+127.0.0.1", precision 1, debug server off.
    void InitDefaults();
    // The same with the own address given (null: unknown).
    void InitDefaultsFor(uint32_t const* ownAddress);
    // Reads every key over the defaults and compiles the access lists; a key
    // that cannot be read leaves its field as it was.
    void Load(ContextCfgReader const& read, ContextConfig const& defaults);

    // 0, 1 or 2: known, else "defPrecision" of the engine's configuration
    // matched against string list 11200 without regard to case, else the
    // defaults object's.
    int16_t GetDefPrecision();
    void SetDefPrecision(int16_t precision) { defPrecision = precision; }

    int32_t tcpServerEnabled = 0;
    int32_t tcpPort = 0;
    LStrHandle serviceName = nullptr;
    LStrHandle defaultServiceName = nullptr;
    int32_t paranoid = 1;
    CPStrHandle tcpAccess = nullptr;
    UHandle tcpAccessList = nullptr;
    CPStrHandle viAccess = nullptr;
    UHandle viAccessList = nullptr;
    int32_t viCallsEnabled = 1;
    int32_t viPropertiesEnabled = 1;
    int32_t appPropertiesEnabled = 1;
    int32_t controlPropertiesEnabled = 1;
    int32_t debugServerEnabled = 0;
    CPStrHandle debugAccess = nullptr;
    UHandle debugAccessList = nullptr;
    int32_t debugServerWaitOnLaunch = 0;
    int16_t defPrecision = -1;
};

// The defaults every context's block starts from: filled by InitZBContexts,
// released by UnInitZBContexts.
extern ContextConfig gContextConfigDefaults;

// String lists of the engine's resource file: the precision names and the
// suffix of a context's VI-server service name.
inline constexpr int32_t kPrecisionNamesList = 11200;
inline constexpr int32_t kServiceNameSuffixList = 33454;
