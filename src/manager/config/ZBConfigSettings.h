// The engine's settings record and its compiled defaults: one field per
// setting, read directly by every layer. Booleans and longs are 32-bit
// words, colours 0x00RRGGBB, paths path handles, lists handles of counted
// Pascal strings; the VI search path is a handle object list of paths.
//
// The defaults record holds the compiled defaults of the scalar fields
// from the start; the start-up fills its paths and lists and gives the
// settings record copies of its own. The two never share a handle.
#pragma once

#include <cstdint>
#include <span>

#include "manager/memory/MemoryManager.h"
#include "manager/report/MgErr.h"
#include "manager/text/StringCPStr.h"

struct Path_t;

using ZBCfgBool = int32_t;
using ZBCfgLong = int32_t;
using ZBCfgColor = uint32_t;

inline constexpr int32_t kZBCfgFormatSize = 256;

struct zbConfigRec {
#define ZB_CFG(kind, field, token, key, def, step) ZBCfg##kind field = def;
#define ZB_MGCFG(kind, index, token, def)
#include "manager/config/ZBConfigFields.inc"
#undef ZB_MGCFG
#undef ZB_CFG

    // Folders and files, in the order they are set up.
    Path_t** libDir = nullptr;  // the Zembrol folder
    Path_t** helpDir = nullptr;
    Path_t** projectDir = nullptr;
    Path_t** templatesDir = nullptr;
    Path_t** pdaDir = nullptr;
    Path_t** cCodeGenDir = nullptr;
    Path_t** rviDir = nullptr;
    Path_t** examplesDir = nullptr;
    Path_t** userLibDir = nullptr;
    Path_t** defaultDir = nullptr;
    Path_t** dataDir = nullptr;
    Path_t** tempDir = nullptr;
    Path_t** statusLogPath = nullptr;
    Path_t** sharedDir = nullptr;
    Path_t** reservedPath = nullptr;
    // The start-up application's file and its configuration file.
    Path_t** startupAppPath = nullptr;
    Path_t** startupAppConfigPath = nullptr;
    // The default error-handler VI of automatic error handling; none when null.
    Path_t** defaultErrorHandlerPath = nullptr;

    // The VI server's TCP access entries.
    CPStrHandle tcpAccess = nullptr;
    CPStrHandle extraStrList = nullptr;
    CPStrHandle paletteFilters = nullptr;
    // The VI search path: an object list of paths.
    UHandle viSearchPath = nullptr;

    // 9, 10 or 11 by the number style the configuration names.
    int16_t numberStyle = 10;
    char defaultIndicatorFormat[kZBCfgFormatSize] = {};
    char defaultControlFormat[kZBCfgFormatSize] = {};

    // Preallocation of VI data: off when 0; on whatever the target says
    // when the override is nonzero.
    int32_t preallocate = 1;
    int32_t preallocateOverride = 0;
    // The default thread count of the execution systems, as configured
    // (-1: each system's own count).
    int32_t defaultThreadCount = -1;

    // The preferences a development host reads and sets: the threads of each
    // execution system as loaded, the web server's, the target's.
    int32_t threadsPerSystem = -2;
    int32_t webServerEnabled = 0;
    int32_t webServerLogEnabled = 0;
    Path_t** webServerLogPath = nullptr;
    Path_t** webServerRootPath = nullptr;
    int32_t webServerPort = 80;
    int32_t webServerTimeout = 60;
    CPStrHandle webServerAccess = nullptr;
    CPStrHandle webServerVIAccess = nullptr;
    // A third machine access list and the access object built from it.
    CPStrHandle targetAccess = nullptr;
    UHandle targetAccessList = nullptr;
    Path_t** targetSecondPath = nullptr;
    // Read by the instrument I/O start-up.
    int32_t instrumentIOSwitch = 0;
};

extern zbConfigRec gZBConfigDefaults;
extern zbConfigRec gZBConfigSettings;

// The "<foundvi>" entry of the current search path: its index (-1 when
// absent) and 1 when it is followed by "*".
extern int32_t gFoundVIPathIndex;
extern int32_t gFoundVIStar;

// Preferences kept outside the record.
extern int32_t gVisaSelectionIndex;
extern int32_t gHonorOffScreenSettings;
extern int32_t gStrongLeakWarning;

// The current VI search path (an object list of Path_t**), null before the
// preferences are read.
UHandle ZBConfigVISearchPath();

// The defaults over the settings: scalars copied, the settings' own paths
// and lists released first and left null.
void ResetConfigSettings();
// Destroys the path fields of one record and leaves them null.
void DisposeSettingsPaths(zbConfigRec* rec);
// The settings record's, then the defaults record's.
void DisposeAllSettingsPaths();
// Releases the lists of both records (the search paths with their paths)
// and leaves them null.
void DisposeConfigLists();

// One scalar setting read from the configuration.
enum class ZBCfgKind : uint8_t { Bool, Long, Color, Float };
enum class ZBCfgStep : uint8_t { Prefs, Special, InitApp };

struct ZBConfigKey {
    int32_t token;    // 0: the literal key
    char const* key;  // C string; null for a token
    ZBCfgKind kind;
    ZBCfgStep step;
    int32_t mgIndex;  // a word of gMGConfigSettings, or -1 for a field of the record
    int32_t def;      // the compiled default (a colour's bits)
    // The field in a record; null for a word of the base layer's table.
    void* (*field)(zbConfigRec& rec);
};

std::span<ZBConfigKey const> ZBConfigKeys();
// The row of the token or literal key, or null.
ZBConfigKey const* FindZBConfigKey(int32_t token, char const* key);

// The row's key as a Pascal string into key (256 bytes).
void ZBConfigKeyName(ZBConfigKey const& row, unsigned char* key);
// Reads the row's key over its place in the settings; the reader's result.
MgErr ReadZBConfigKey(ZBConfigKey const& row);
// Reads the row of the token; 20 when no row has it.
MgErr ReadZBConfigToken(int32_t token);
// Reads every row of the step, in table order.
void ReadZBConfigStep(ZBCfgStep step);
