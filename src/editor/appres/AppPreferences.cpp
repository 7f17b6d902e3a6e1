#include "editor/appres/AppPreferences.h"

#include <cstring>
#include <initializer_list>

#include "context/app/ContextConfig.h"
#include "context/app/ContextServices.h"
#include "editor/appres/AppPaths.h"
#include "editor/appres/AppResFiles.h"
#include "editor/appres/VISearchPath.h"
#include "editor/appres/VersionCheck.h"
#include "manager/config/CfgToken.h"
#include "manager/config/CfgValue.h"
#include "manager/config/ConfigAccess.h"
#include "manager/config/ZBConfigSettings.h"
#include "manager/diag/ReportHandler.h"
#include "manager/format/FormatParser.h"
#include "manager/path/PathManager.h"
#include "manager/report/DebugStream.h"
#include "manager/report/MGConfigSettings.h"
#include "manager/resfile/ResourceManager.h"
#include "manager/text/StringCPStr.h"
#include "manager/text/ZBSubString.h"

static const char _rcsid_[] = "";

UHandle gZBTcpAccessList = nullptr;

namespace {

constexpr char kModule[] = "editor/AppPreferences";

constexpr int32_t kUndoLevelsToken = 291;
constexpr int32_t kUndoLevelsWord = 46;
constexpr int32_t kMinUndoLevels = 10;
constexpr int32_t kLocaleDecimalToken = 187;
constexpr int32_t kTcpAccessToken = 240;
constexpr int32_t kStartupAppConfigToken = 244;
constexpr int32_t kNumberStyleToken = 20;
constexpr int32_t kTraceFlagsToken = 272;
constexpr int32_t kTraceFlagsMask = 0x3F;
constexpr int32_t kPaletteFiltersToken = 420;
constexpr int32_t kSaveOnCloseToken = 483;
constexpr int32_t kDebugKeysToken = 23;

MgErr ReadLiteral(int32_t type, char const* key, void* out) {
    unsigned char name[256];
    size_t const n = std::strlen(key);
    name[0] = static_cast<unsigned char>(n);
    std::memcpy(name + 1, key, n);
    return CfgGetDefault(type, name, out);
}

// The default list of entries (made once) and the settings' own copy,
// then the key read over the copy.
void ReadStrList(int32_t type, int32_t token, CPStrHandle zbConfigRec::*field,
                 std::initializer_list<unsigned char const*> entries) {
    CPStrHandle& def = gZBConfigDefaults.*field;
    if (!def) {
        if (CPStrSetEmptyStrings(&def, 0) != mgNoErr) {
            DebugStream(kModule, __LINE__, _rcsid_, kDAbort) << "Could not initialize default config token.";
            return;
        }
        for (unsigned char const* entry : entries)
            if (CPStrInsertEfficient(def, entry, (*def)->cnt, 0) != mgNoErr)
                DebugStream(kModule, __LINE__, _rcsid_, kDAbort) << "Could not initialize default config token.";
    }
    CPStrHandle& cur = gZBConfigSettings.*field;
    if (DSCopyHandle(reinterpret_cast<UHandle*>(&cur), reinterpret_cast<UHandle>(def)) != mgNoErr) {
        DebugStream(kModule, __LINE__, _rcsid_, kDAbort) << "Could not copy handle.";
        return;
    }
    if (token)
        CfgGetDefault(type, CfgToken(token), cur);
}

// A fresh empty path read from the token.
void ReadFreshPath(int32_t token, Path_t** zbConfigRec::*field) {
    Path_t**& path = gZBConfigSettings.*field;
    if (!(path = FEmptyPath(path))) {
        DebugStream(kModule, __LINE__, _rcsid_, kDAbort) << "Could not allocate memory for path";
        return;
    }
    CfgGetDefault(kCfgPath, CfgToken(token), &path);
}

// Over the status file that the paths set up.
void ReadStatusLogPath() {
    static constexpr unsigned char kStatusLogPathKey[] = "\015statusLogPath";
    GetPathPreference(kStatusLogPathKey, &gZBConfigSettings.statusLogPath, gZBConfigDefaults.statusLogPath);
}

void ReadUndoLevels() {
    int32_t levels = 0;
    if (CfgGetDefault(kCfgLong, CfgToken(kUndoLevelsToken), &levels) == mgNoErr && levels > 0)
        gMGConfigSettings[kUndoLevelsWord] = levels < kMinUndoLevels ? kMinUndoLevels : levels;
}

void ReadOffScreen() {
    ReadLiteral(kCfgBoolean, "honorOffScreenSettings", &gHonorOffScreenSettings);
    if (!gHonorOffScreenSettings)
        gZBConfigSettings.useOffScreenBuffers = 0;
}

void ReadLocaleDecimalPoint() {
    if (gZBLanguage != 0)
        gZBConfigDefaults.localeDecimalPoint = gZBConfigSettings.localeDecimalPoint = 1;
    ReadZBConfigToken(kLocaleDecimalToken);
}

// The TCP access list compiled from the settings' entries; none without
// entries.
void CompileTcpAccess() {
    if (auto const specify = GetContextServices().specifyTcpAccess)
        specify(gZBConfigSettings.tcpAccess, &gZBTcpAccessList);
}

// The machine access list that admits development hosts: by default only
// this machine, so a host elsewhere must be admitted by configuration.
void ReadTcpAccess() {
    static constexpr unsigned char kThisMachine[] = "\012+127.0.0.1";
    ReadStrList(kCfgStrList, kTcpAccessToken, &zbConfigRec::tcpAccess, {kThisMachine});
    CompileTcpAccess();
}

// Token 20 names one of the number styles of string list 11200.
void ReadNumberStyle() {
    UHandle text = DSNewHClr(256);
    if (!text)
        return;
    RsrcFile_t* const file = AppResFile();
    if (file && CfgGetDefault(kCfgPStr, CfgToken(kNumberStyleToken), text) == mgNoErr) {
        for (int16_t i = 1; i <= 3; ++i) {
            unsigned char style[256];
            if (RGetIndString(file, style, kNumberStyleList, i) == mgNoErr && PStrCaseCmp(*text, style) == 0) {
                gZBConfigSettings.numberStyle = int16_t(8 + i);
                break;
            }
        }
    }
    DSDisposeHandle(text);
}

void ReadTraceFlags() {
    ReadZBConfigToken(kTraceFlagsToken);
    gZBConfigSettings.traceFlags &= kTraceFlagsMask;
}

// Stored only when the text is a valid numeric format specifier.
void ReadFormat(char const* key, char* field) {
    UHandle text = DSNewHClr(256);
    if (!text)
        return;
    if (ReadLiteral(kCfgPStr, key, text) == mgNoErr) {
        ZBSubString const spec(*text + 1, (*text)[0]);
        FormatSpec parsed;
        if (ParseFormatSpecAt(&spec, nullptr, &parsed) == mgNoErr) {
            std::memcpy(field, *text + 1, (*text)[0]);
            field[(*text)[0]] = 0;
        }
    }
    DSDisposeHandle(text);
}

bool Is3(LStr const* s, char const* word) {
    for (int i = 0; i < 3; ++i)
        if ((s->str[i] | 0x20) != word[i])
            return false;
    return true;
}

void ReadSaveOnClose() {
    LStrHandle text = nullptr;
    if (CfgGetDefault(kCfgLStr, CfgToken(kSaveOnCloseToken), &text) == mgNoErr && text && (*text)->cnt == 3) {
        if (Is3(*text, "yes"))
            gZBConfigSettings.saveOnClose = 1;
        else if (Is3(*text, "ask"))
            gZBConfigSettings.saveOnClose = 2;
    }
    DSDisposeHandle(reinterpret_cast<UHandle>(text));
}

void ReadAsynchWires() {
    if (ReadLiteral(kCfgLong, "asynchWiresEnabled", &gZBConfigSettings.asynchWiresEnabled) != mgNoErr)
        ReadLiteral(kCfgBoolean, "asynchWiresEnabled", &gZBConfigSettings.asynchWiresEnabled);
}

void ReadGlobals() {
    int32_t strong = gStrongLeakWarning;
    ReadLiteral(kCfgBoolean, "strongLeakWarning", &strong);
    gStrongLeakWarning = strong;
    ReadLiteral(kCfgLong, "VisaSelectionIndex", &gVisaSelectionIndex);
    int32_t debugKeys = 1;
    CfgGetDefault(kCfgBoolean, CfgToken(kDebugKeysToken), &debugKeys);
    gDebugKeys.store(debugKeys);
}

}  // namespace

void ReadAppPreferences() {
    // Token 29 is among the plain reads; its override comes after it.
    ReadZBConfigStep(ZBCfgStep::Prefs);
    ReadOffScreen();
    ReadUndoLevels();
    ReadLocaleDecimalPoint();
    ReadTcpAccess();
    ReadStrList(kCfgStrList, 0, &zbConfigRec::extraStrList, {});
    ReadFreshPath(kStartupAppPathToken, &zbConfigRec::startupAppPath);
    ReadFreshPath(kStartupAppConfigToken, &zbConfigRec::startupAppConfigPath);
    ReadStatusLogPath();
    InitVISearchPath();
    ReadNumberStyle();
    ReadTraceFlags();
    ReadGlobals();
    ReadFormat("defaultIndicatorFormat", gZBConfigSettings.defaultIndicatorFormat);
    ReadFormat("defaultControlFormat", gZBConfigSettings.defaultControlFormat);
    static constexpr unsigned char kEmpty[] = "\000";
    ReadStrList(kCfgEscStrList, kPaletteFiltersToken, &zbConfigRec::paletteFilters, {kEmpty});
    ReadSaveOnClose();
    ReadAsynchWires();
}

void DisposeSettingsLists() {
    gContextConfigDefaults.Release();
    DisposeConfigLists();
    CompileTcpAccess();
}

extern "C" MgErr EmptyLStr(int32_t, LStrHandle text) {
    if (!text)
        return mgArgErr;
    if (MgErr err = DSSetHandleSize(reinterpret_cast<UHandle>(text), sizeof(int32_t)))
        return err;
    (*text)->cnt = 0;
    return mgNoErr;
}
