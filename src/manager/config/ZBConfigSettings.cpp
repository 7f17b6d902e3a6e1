#include "manager/config/ZBConfigSettings.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <string_view>

#include "manager/config/CfgToken.h"
#include "manager/config/CfgValue.h"
#include "manager/config/ConfigAccess.h"
#include "manager/path/PathManager.h"
#include "manager/report/MGConfigSettings.h"
#include "manager/text/HObjList.h"

zbConfigRec gZBConfigDefaults;
zbConfigRec gZBConfigSettings;

int32_t gFoundVIPathIndex = -1;
int32_t gFoundVIStar = 0;

int32_t gVisaSelectionIndex = 1;
int32_t gHonorOffScreenSettings = 1;
int32_t gStrongLeakWarning = 1;

namespace {

constexpr int32_t kNoMGIndex = -1;

constexpr int32_t Bits(int64_t v) {
    return static_cast<int32_t>(static_cast<uint32_t>(v));
}

constexpr ZBConfigKey kKeys[] = {
#define ZB_CFG(kind, name, token, key, def, step) \
    {token, key, ZBCfgKind::kind, ZBCfgStep::step, kNoMGIndex, Bits(def), [](zbConfigRec& r) -> void* { return &r.name; }},
#define ZB_MGCFG(kind, index, token, def) {token, nullptr, ZBCfgKind::kind, ZBCfgStep::Prefs, index, Bits(def), nullptr},
#include "manager/config/ZBConfigFields.inc"
#undef ZB_MGCFG
#undef ZB_CFG
};

constexpr bool EachKeyOnce() {
    for (size_t i = 0; i < std::size(kKeys); ++i)
        for (size_t j = i + 1; j < std::size(kKeys); ++j) {
            if (kKeys[i].token != 0 && kKeys[i].token == kKeys[j].token)
                return false;
            if (kKeys[i].key && kKeys[j].key && std::string_view(kKeys[i].key) == kKeys[j].key)
                return false;
        }
    return true;
}
static_assert(EachKeyOnce(), "a setting is read under one key");

constexpr int32_t kCfgReaderType[] = {kCfgBoolean, kCfgLong, kCfgColor, kCfgFloat};

Path_t** zbConfigRec::*const kPathFields[] = {
    &zbConfigRec::libDir,        &zbConfigRec::helpDir,         &zbConfigRec::projectDir,
    &zbConfigRec::templatesDir,  &zbConfigRec::pdaDir,          &zbConfigRec::cCodeGenDir,
    &zbConfigRec::rviDir,        &zbConfigRec::examplesDir,     &zbConfigRec::userLibDir,
    &zbConfigRec::defaultDir,    &zbConfigRec::dataDir,         &zbConfigRec::tempDir,
    &zbConfigRec::statusLogPath, &zbConfigRec::sharedDir,       &zbConfigRec::reservedPath,
    &zbConfigRec::startupAppPath, &zbConfigRec::startupAppConfigPath, &zbConfigRec::webServerLogPath,
    &zbConfigRec::webServerRootPath, &zbConfigRec::targetSecondPath,
};

// In the order they are released.
CPStrHandle zbConfigRec::*const kListFields[] = {
    &zbConfigRec::paletteFilters,
    &zbConfigRec::tcpAccess,
    &zbConfigRec::extraStrList,
    &zbConfigRec::webServerAccess,
    &zbConfigRec::webServerVIAccess,
    &zbConfigRec::targetAccess,
};

void DisposePathList(UHandle* list) {
    if (!*list)
        return;
    int32_t const n = HObjListData(*list)->count;
    for (int32_t i = 0; i < n; ++i) {
        auto path = static_cast<Path_t**>(HObjListEntries(*list)[i]);
        FDestroyPath(&path);
    }
    DSDisposeHandleAndNull(list);
}

void DisposeList(zbConfigRec* rec, CPStrHandle zbConfigRec::*field) {
    UHandle h = reinterpret_cast<UHandle>(rec->*field);
    DSDisposeHandleAndNull(&h);
    rec->*field = nullptr;
}

void DisposeLists(zbConfigRec* rec) {
    for (auto field : kListFields)
        DisposeList(rec, field);
    DisposePathList(&rec->viSearchPath);
    DSDisposeHandleAndNull(&rec->targetAccessList);
}

}  // namespace

UHandle ZBConfigVISearchPath() {
    return gZBConfigSettings.viSearchPath;
}

void ResetConfigSettings() {
    DisposeSettingsPaths(&gZBConfigSettings);
    DisposeLists(&gZBConfigSettings);
    gZBConfigSettings = gZBConfigDefaults;
    for (auto field : kPathFields)
        gZBConfigSettings.*field = nullptr;
    for (auto field : kListFields)
        gZBConfigSettings.*field = nullptr;
    gZBConfigSettings.viSearchPath = nullptr;
    gZBConfigSettings.targetAccessList = nullptr;
}

void DisposeSettingsPaths(zbConfigRec* rec) {
    for (auto field : kPathFields)
        FDestroyPath(&(rec->*field));
}

void DisposeAllSettingsPaths() {
    DisposeSettingsPaths(&gZBConfigSettings);
    DisposeSettingsPaths(&gZBConfigDefaults);
}

void DisposeConfigLists() {
    for (auto field : kListFields) {
        DisposeList(&gZBConfigDefaults, field);
        DisposeList(&gZBConfigSettings, field);
    }
    DisposePathList(&gZBConfigSettings.viSearchPath);
    DisposePathList(&gZBConfigDefaults.viSearchPath);
    DSDisposeHandleAndNull(&gZBConfigSettings.targetAccessList);
    DSDisposeHandleAndNull(&gZBConfigDefaults.targetAccessList);
}

std::span<ZBConfigKey const> ZBConfigKeys() {
    return kKeys;
}

ZBConfigKey const* FindZBConfigKey(int32_t token, char const* key) {
    for (ZBConfigKey const& row : kKeys)
        if (token ? row.token == token : (row.key && key && std::strcmp(row.key, key) == 0))
            return &row;
    return nullptr;
}

void ZBConfigKeyName(ZBConfigKey const& row, unsigned char* key) {
    if (row.token) {
        ConstPStr const name = CfgToken(row.token);
        std::memcpy(key, name, size_t(name[0]) + 1);
        return;
    }
    size_t const n = std::min<size_t>(std::strlen(row.key), 255);
    key[0] = static_cast<unsigned char>(n);
    std::memcpy(key + 1, row.key, n);
}

MgErr ReadZBConfigKey(ZBConfigKey const& row) {
    unsigned char key[256];
    ZBConfigKeyName(row, key);
    int32_t const type = kCfgReaderType[static_cast<int>(row.kind)];
    void* const place = row.field ? row.field(gZBConfigSettings) : &gMGConfigSettings[row.mgIndex];
    if (row.kind != ZBCfgKind::Float)
        return CfgGetDefault(type, key, place);
    // A float kept in a 32-bit word of the table.
    float value;
    std::memcpy(&value, place, sizeof value);
    MgErr const err = CfgGetDefault(type, key, &value);
    if (err == mgNoErr)
        std::memcpy(place, &value, sizeof value);
    return err;
}

MgErr ReadZBConfigToken(int32_t token) {
    ZBConfigKey const* const row = token ? FindZBConfigKey(token, nullptr) : nullptr;
    return row ? ReadZBConfigKey(*row) : MgErr{kCfgNoValueErr};
}

void ReadZBConfigStep(ZBCfgStep step) {
    for (ZBConfigKey const& row : kKeys)
        if (row.step == step)
            ReadZBConfigKey(row);
}
