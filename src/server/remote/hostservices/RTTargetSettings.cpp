#include "server/remote/hostservices/RTTargetSettings.h"

#include <cstring>
#include <memory>
#include <string>

#include "context/app/HierarchyOpen.h"
#include "context/app/ZBContext.h"
#include "context/execbehavior/RTOpCodes.h"
#include "context/execbehavior/RTProtocol.h"
#include "manager/config/CfgToken.h"
#include "manager/config/CfgValue.h"
#include "manager/config/ConfigAccess.h"
#include "manager/config/ZBConfigSettings.h"
#include "manager/files/FileFolders.h"
#include "manager/files/FileManager.h"
#include "manager/files/SpecialFolders.h"
#include "manager/path/AutoPath.h"
#include "manager/path/PathText.h"
#include "manager/text/StringCPStr.h"
#include "platform/PlatformConfig.h"
#include "platform/PlatformFiles.h"
#include "platform/PlatformNoApp.h"
#include "platform/PlatformProcessEnv.h"
#include "server/remote/connections/RTConfigKeys.h"
#include "server/remote/connections/RTConnection.h"
#include "server/remote/connections/RTConnectionIO.h"
#include "server/remote/connections/RTProtocolPart.h"
#include "server/remote/hostservices/RTTargetStartup.h"
#include "server/remote/messages/RTBuildHooks.h"
#include "server/vis/app/OpenVIFromBuffer.h"

namespace {

constexpr MgErr kMissingKeyErr = kCfgNoValueErr;

bool TokenNamed(int32_t token) {
    ConstPStr const name = CfgToken(token);
    return name && name[0];
}

// The token's key; the fallback when the token names none.
CfgKey TokenKey(int32_t token, char const* fallback) {
    if (!TokenNamed(token))
        return CfgKey(fallback ? fallback : "");
    ConstPStr const name = CfgToken(token);
    CfgKey key("");
    std::memcpy(key.text, name, static_cast<size_t>(name[0]) + 1);
    return key;
}

// The key's path into the slot; a missing key is written with the default
// first. The read's result.
MgErr EnsurePathKey(CfgKey const& key, Path_t** fallback, Path_t** zbConfigRec::*slot) {
    AutoPath value(FEmptyPath(nullptr));
    if (!value.Get())
        return mFullErr;
    Path_t** out = value.Get();
    MgErr err = CfgGetDefault(kCfgPath, key.text, &out);
    if (err == kMissingKeyErr && fallback) {
        CfgWrite(kCfgPath, key.text, fallback);
        FPathCpy(value.Get(), fallback);
    } else if (err) {
        return err;
    }
    Path_t**& kept = gZBConfigSettings.*slot;
    if (!kept)
        kept = FEmptyPath(nullptr);
    if (kept)
        FPathCpy(kept, value.Get());
    return err;
}

std::string Text(Path_t** path) {
    LStrHandle text = nullptr;
    if (FPathToDSString(path, &text) != mgNoErr || !text)
        return {};
    std::string const out(reinterpret_cast<char const*>((*text)->str), static_cast<size_t>((*text)->cnt));
    DSDisposeHandle(reinterpret_cast<UHandle>(text));
    return out;
}

// The settings file's name: the application's with its extension
// replaced by ".ini".
std::string SettingsFileName(unsigned char const* appName) {
    std::string name(reinterpret_cast<char const*>(appName + 1), appName[0]);
    size_t const dot = name.rfind('.');
    if (dot != std::string::npos && dot > 0)
        name.resize(dot);
    return name + ".ini";
}

}  // namespace

MgErr InitRTTargetPaths() {
    AutoPath fallback(FEmptyPath(nullptr));
    if (!fallback.Get() || FAppPath(fallback.Get()) != mgNoErr ||
        FAppendCStrName(fallback.Get(), kRTStartupAppName) != mgNoErr)
        return mFullErr;
    MgErr const appErr = EnsurePathKey(TokenKey(kRTStartupAppPathToken, kRTApplicationPathKey), fallback.Get(),
                                       &zbConfigRec::startupAppPath);
    MgErr folderErr = mgNoErr;
    if (TokenNamed(kRTStartupAppFolderToken)) {
        AutoPath empty(FEmptyPath(nullptr));
        folderErr = EnsurePathKey(TokenKey(kRTStartupAppFolderToken, nullptr), empty.Get(),
                                  &zbConfigRec::startupAppConfigPath);
    }
    Path_t** const folder = gZBConfigSettings.startupAppConfigPath;
    if (folder && FIsAbsPath(folder) && !FIsEmptyPath(folder))
        FNewDirWithParents(folder);
    if (TokenNamed(kRTStartupFlagToken)) {
        int32_t value = 0;
        return CfgGetDefault(kCfgBoolean, TokenKey(kRTStartupFlagToken, nullptr).text, &value);
    }
    return appErr ? appErr : folderErr;
}

MgErr LoadAppIniSettings(ZBContext* context) {
    if (!ZBContextIsValid(context))
        return mgNoErr;
    AutoPath file(FEmptyPath(nullptr));
    if (!file.Get())
        return mFullErr;
    if (FAppFilePath(file.Get()) != mgNoErr || FDepth(file.Get()) == 0)
        return mgNoErr;
    unsigned char* const last = FLastNamePtr(file.Get());
    if (!last)
        return mgArgErr;
    std::string const name = SettingsFileName(last);
    if (MgErr const err = FDirName(file.Get(), file.Get()))
        return err;
    if (MgErr const err = FAppendCStrName(file.Get(), name.c_str()))
        return err;
    std::unique_ptr<PlatformConfigManager> const ini = PlatformOpenConfig(Text(file.Get()));
    for (auto const& [key, value] : ini->Items(kRTAppSettingsSection)) {
        if (key.empty() || value.empty() || key.size() > 255)
            continue;
        CfgKey const k(key.c_str());
        LStrHandle existing = nullptr;
        MgErr const have = context->CfgGetDefault(kCfgLStr, k.text, &existing);
        DSDisposeHandle(reinterpret_cast<UHandle>(existing));
        if (have != kMissingKeyErr)
            continue;
        LStrHandle const text = reinterpret_cast<LStrHandle>(DSNewHandle(static_cast<uint32_t>(4 + value.size())));
        if (!text)
            return mFullErr;
        (*text)->cnt = static_cast<int32_t>(value.size());
        std::memcpy((*text)->str, value.data(), value.size());
        context->CfgWrite(kCfgLStr, k.text, text, 1);
        DSDisposeHandle(reinterpret_cast<UHandle>(text));
    }
    return mgNoErr;
}

void SetAppSearchPath() {
    AutoPath folder(FEmptyPath(nullptr));
    if (!folder.Get() || FAppPath(folder.Get()) != mgNoErr)
        return;
    std::string const engine = Text(folder.Get());
    std::string host;
    std::string data;
    if (engine.empty() || PlatformMapPath(engine.c_str(), &host) != 0 ||
        PlatformMapPath((engine + "/data").c_str(), &data) != 0)
        return;
    PlatformSetCwd(engine.c_str());
    std::string const old = PlatformGetEnv("PATH");
    std::string const list = host + ":" + data + (old.empty() ? "" : ":" + old);
    PlatformSetEnv("PATH", list.c_str());
}

MgErr GetStartupAppPath(char* buf, int32_t size) {
    if (!buf || size <= 0)
        return mgArgErr;
    if (NoAppEnabled() == 0 && RTCfgBoolean(kRTLaunchAppAtBootKey, false)) {
        AutoPath app(FEmptyPath(nullptr));
        Path_t** out = app.Get();
        if (out && CfgGetDefault(kCfgPath, CfgKey(kRTApplicationPathKey).text, &out) == mgNoErr &&
            FExists(app.Get()) == kFFile) {
            std::string const text = Text(app.Get());
            if (!text.empty() && text.size() < static_cast<size_t>(size)) {
                std::memcpy(buf, text.c_str(), text.size() + 1);
                return mgNoErr;
            }
        }
    }
    return FDefaultAppCStr(buf, size);
}

MgErr RequestErrorList(RTProtocol* protocol) {
    if (RTProtocolState(protocol) <= kRTProtoAccepted || !RTCfgBoolean("RTDownloadErrors", false))
        return mgNoErr;
    CPStrHandle list = nullptr;
    if (CfgGetDefault(kCfgStrList, CfgKey("RTDownloadErrorList").text, &list) != mgNoErr || !list) {
        if (CPStrSetEmptyStrings(&list, 0) != mgNoErr)
            return mgNoErr;
    }
    MsgInfo msg;
    InitMsgInfo(nullptr, &msg, kOpRequestErrorList, nullptr, protocol, nullptr);
    MsgInfoSetTail(&msg, reinterpret_cast<DSHandle>(list), 1);
    if (RTSendMsg(protocol, &msg, nullptr) != mgNoErr)
        MsgInfoFreeTail(&msg);
    return mgNoErr;
}

Path_t** RTConfiguredVIPath() {
    static StaticAutoPath s_folder(AutoPath(FEmptyPath(nullptr)).Get());
    Path_t** const folder = s_folder.Get();
    return folder && TargetVIFolder(folder) == mgNoErr ? folder : nullptr;
}

void InstallTargetSettingsServices() {
    RTTargetStartupHooks& startup = GetRTTargetStartupHooks();
    startup.applyTargetPathDefaults = [] { InitRTTargetPaths(); };
    startup.loadAppSettingsFile = [] { LoadAppIniSettings(gMyComputerZBContext); };
    GetRTActionHooks().requestErrorList = RequestErrorList;
    GetRTBuildHooks().configuredVIPath = RTConfiguredVIPath;
    gStartupAppPathHook.store(GetStartupAppPath);
}
