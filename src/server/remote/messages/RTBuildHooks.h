// What the packet builder needs from services of the protocol that later
// work builds: each row that uses one sends its header only (or nothing,
// where the row says so) until its provider installs it at start-up.
#pragma once

#include <cstdint>
#include <vector>

#include "manager/memory/MemoryManager.h"
#include "manager/path/PathManager.h"
#include "manager/report/HookCensus.h"
#include "manager/report/LStr.h"
#include "manager/report/MgErr.h"
#include "typedesc/core/descriptor/TDHandles.h"

class RTConnection;
class RTProtocol;
class VirtualInstrument;
class ZBContext;
struct DSHeader;
struct RTBuild;

struct RTBuildHooks {
    // The VI of a VI link object. Without it: none.
    VirtualInstrument* (*linkObjVI)(void* linkObj) = nullptr;
    // The link object's path (not to be disposed). Without it: none (1210
    // carries an empty tail).
    Path_t** (*linkObjPath)(void* linkObj) = nullptr;
    // 1121: the protocol's hierarchy report as tail.
    MgErr (*buildHierarchyReport)(RTBuild& b) = nullptr;
    // 1196: the context's profile data (its size, then the profiler's
    // records) in a new handle.
    MgErr (*takeProfileData)(ZBContext* context, UHandle* data) = nullptr;
    // 1202: the connection's preference block in a new handle.
    MgErr (*getPrefsToSend)(RTConnection* conn, UHandle* block) = nullptr;
    // 1205: the error log.
    MgErr (*buildErrorLogPacket)(RTBuild& b) = nullptr;
    // 1207: the protocol's pending loadability result, taken over.
    UHandle (*takeLoadabilityResult)(RTProtocol* protocol) = nullptr;
    // 1214 and the front-panel 62: the tail of the remote tag record in
    // six words, with its tag list when the client known by its address
    // text and id must be sent it.
    MgErr (*writeRemoteTagReply)(uintptr_t const* words, unsigned char const* address, int32_t id,
                                 std::vector<uint8_t>* tail) = nullptr;
    // 1186/1218: the data and type of probe `probe` (its after-probe data
    // when asked), under the data space's mutex for the caller.
    bool (*findProbeValue)(DSHeader* ds, int32_t probe, bool afterProbe, void** data, TDR* type) = nullptr;
    // 1203: the target's configured VI path (not to be disposed).
    Path_t** (*configuredVIPath)() = nullptr;
    // 1118/1126: the error log has entries the host has not seen (a count).
    int32_t (*ezbHasLoggedErrors)() = nullptr;
};

RTBuildHooks& GetRTBuildHooks();
// The entries still empty, as "RTBuildHooks.entry".
HookNames EmptyRTBuildHooks();

// The hooks the engine fills now (the VI of a link object), the connections'
// packet builder and the VI image routine of the context layer.
void InstallMessageBuildServices();
// Fills the profile snapshot of a context that 1196 carries.
void InstallProfileDataServices();
