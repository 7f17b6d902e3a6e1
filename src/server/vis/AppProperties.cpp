#include "server/vis/AppProperties.h"

#include <cstddef>
#include <cstring>
#include <initializer_list>
#include <vector>

#include "context/app/AppRefCore.h"
#include "context/app/ContextConfig.h"
#include "context/app/ContextListIter.h"
#include "context/app/ContextStartup.h"
#include "context/app/HierarchyOpen.h"
#include "context/app/ZBContext.h"
#include "context/app/ZBTargetRef.h"
#include "context/execbehavior/ExecBehaviorServices.h"
#include "context/target/ZBTarget.h"
#include "editor/appres/Languages.h"
#include "editor/appres/VersionCheck.h"
#include "manager/config/CfgValue.h"
#include "manager/config/ConfigAccess.h"
#include "manager/config/ZBConfigSettings.h"
#include "manager/files/SpecialFolders.h"
#include "manager/path/PathManager.h"
#include "manager/report/DebugStream.h"
#include "manager/text/StringSupport.h"
#include "manager/text/SupportRoutines.h"
#include "manager/text/ZBSubString.h"
#include "manager/diag/DbgSupport.h"
#include "panel/formats/ZCompress.h"
#include "server/base/ServerLog.h"
#include "server/base/TcpAccessList.h"
#include "server/base/VIAccessList.h"
#include "server/vis/AppLibraryNames.h"
#include "server/vis/AppSearchPathProperty.h"
#include "server/vis/AppServerHooks.h"
#include "server/vis/AppSettingProperties.h"
#include "server/vis/AppVINameLists.h"
#include "server/vis/PropertyValues.h"
#include "server/vis/SelectorAnswers.h"

static const char _rcsid_[] = "";

namespace {

constexpr char kSource[] = "server/AppProperties";

// How a selector answers before any handler runs.
enum class Answer : uint8_t { Handler, NotAvailable, NotSupported, BadSelector, ReadOnly, Untouched };

using AnswerRow = SelectorRow<Answer>;

constexpr std::initializer_list<int32_t> kNotAvailableBoth = {
    9,  10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 31, 36, 37, 38, 41, 42, 43, 44, 45,
    54, 72, 73, 74, 91, 100, 102, 108, 109, 110, 111, 112, 113, 114, 115, 116, 117, 118, 119, 120, 121,
    147, 155, 156, 159};

constexpr AnswerRow kGetRows[] = {
    {Answer::NotAvailable, kNotAvailableBoth},
    {Answer::NotAvailable,
     {29, 33, 68, 70, 71, 75, 80, 85, 101, 124, 126, 127, 128, 157, 161, 158, 160}},
    {Answer::NotSupported, {132, 134, 135, 137, 138, 140, 142, 154}},
    {Answer::BadSelector, {35, 64, 76, 81, 86, 92, 97, 123, 149}},
    {Answer::Untouched, {62, 105, 129, 130, 133, 136, 146}},
};

constexpr std::initializer_list<int32_t> kSetHandlers = {26, 27, 32, 39, 40, 46, 47, 48, 49, 50, 51, 52, 53, 63, 67,
                                                         77, 78, 82, 83, 88, 93, 96, 98, 106, 107, 148, 150, 151,
                                                         152, 153};

constexpr AnswerRow kSetRows[] = {
    {Answer::NotAvailable, kNotAvailableBoth},
    {Answer::NotAvailable, {1}},
    {Answer::ReadOnly, {158, 160}},
    {Answer::NotSupported, {137, 138, 154}},
    {Answer::Untouched, {133}},
    {Answer::Handler, kSetHandlers},
};

constexpr auto kGetAnswers = BuildSelectorAnswers<kAppLastGetSelector + 1>(kGetRows, 0, Answer::Handler);
constexpr auto kSetAnswers = BuildSelectorAnswers<kAppLastGetSelector + 1>(kSetRows, 0, Answer::BadSelector);

MgErr BadSelector(char const* who, uint32_t selector) {
    DebugStream(kSource, __LINE__, _rcsid_, kDPrintf) << who << static_cast<unsigned long>(selector);
    return kAppPropBadSelectorErr;
}

MgErr Answered(Answer a) {
    switch (a) {
        case Answer::NotAvailable: return kAppPropNotAvailableErr;
        case Answer::NotSupported: return mgNotSupported;
        case Answer::ReadOnly: return kAppPropReadOnlyErr;
        default: return mgNoErr;
    }
}

MgErr SetString(void* data, void const* bytes, std::size_t n) {
    return LStrHandleSetFromBuf(static_cast<LStrHandle*>(data), bytes, static_cast<int32_t>(n));
}

MgErr SetCString(void* data, char const* s) {
    return SetString(data, s, std::strlen(s));
}

void SetBool(void* data, bool v) {
    *static_cast<uint8_t*>(data) = v ? 1 : 0;
}

bool GetBool(void const* data) {
    return *static_cast<uint8_t const*>(data) != 0;
}

MgErr SetStringArray(void* data, CPStrHandle list) {
    auto* const var = static_cast<LStrArrayHandle*>(data);
    if (!list || CPStrSize(*list) == 0)
        return LStrArraySetSize(var, 0);
    return CPStrToLStrArrayAll(list, var);
}

// The access lists a context keeps: its text, compiled form, default and key.
struct AccessListKind {
    CPStrHandle ContextConfig::*text;
    UHandle ContextConfig::*compiled;
    bool viEntries;
    unsigned char const* key;
};

constexpr unsigned char kTcpAccessKey[] = "\x11" "server.tcp.access";
constexpr unsigned char kVIAccessKey[] = "\x10" "server.vi.access";
constexpr unsigned char kDebugAccessKey[] = "\x11" "DebugServerAccess";

AccessListKind const kVIAccess{&ContextConfig::viAccess, &ContextConfig::viAccessList, true, kVIAccessKey};
AccessListKind const kTcpAccess{&ContextConfig::tcpAccess, &ContextConfig::tcpAccessList, false, kTcpAccessKey};
AccessListKind const kDebugAccess{&ContextConfig::debugAccess, &ContextConfig::debugAccessList, false,
                                  kDebugAccessKey};

bool ValidEntry(unsigned char* entry, bool viEntry) {
    if (viEntry)
        return ZBSValidateVIAccessEntry(entry, nullptr, nullptr);
    unsigned int address = 0;
    unsigned int mask = 0;
    return ZBSValidateTcpAccessEntry(entry, &address, &mask, nullptr, nullptr);
}

// Validates every entry, then installs the list and writes or removes its
// key when it differs from the current one. Nothing changes on a failure.
MgErr SetAccessList(ZBContext* context, AccessListKind const& kind, void* data) {
    LStrArrayHandle const array = *static_cast<LStrArrayHandle*>(data);
    int32_t const n = array ? (*array)->dimSize : 0;
    CPStrHandle list = nullptr;
    if (MgErr err = CPStrSetEmptyStrings(&list, 0))
        return err;
    struct Holder {
        CPStrHandle* list;
        ~Holder() { DSDisposeHandleAndNull(reinterpret_cast<UHandle*>(list)); }
    } holder{&list};
    for (int32_t i = 0; i < n; ++i) {
        LStrHandle const s = (*array)->elt[i];
        int32_t const len = s ? (*s)->cnt : 0;
        if (len > 255)
            return mgArgErr;
        unsigned char entry[256];
        entry[0] = static_cast<unsigned char>(len);
        if (len)
            std::memcpy(entry + 1, (*s)->str, static_cast<std::size_t>(len));
        if (!ValidEntry(entry, kind.viEntries))
            return mgArgErr;
        if (MgErr err = CPStrInsert(list, entry, i))
            return err;
    }
    ContextConfig& config = context->Config();
    CPStrHandle& current = config.*kind.text;
    if (current && CPStrEqual(*current, *list))
        return mgNoErr;
    UHandle* const compiled = &(config.*kind.compiled);
    MgErr const err = kind.viEntries
                          ? ZBSSpecifyVIAccess(reinterpret_cast<VIAccessList*>(compiled), list)
                          : ZBSSpecifyTcpAccess(reinterpret_cast<TcpAccessList*>(compiled), list);
    if (err)
        return err;
    DSDisposeHandleAndNull(reinterpret_cast<UHandle*>(&current));
    current = list;
    list = nullptr;
    CPStrHandle const def = gContextConfigDefaults.*kind.text;
    CfgAccess* const cfg = context->GetCfgAccess();
    if (!cfg)
        return mgNoErr;
    if (def && CPStrEqual(*def, *current))
        cfg->CfgRemove(kCfgStrList, kind.key, 0);
    else
        cfg->CfgWrite(kCfgStrList, kind.key, current, 0);
    return mgNoErr;
}

// The listener moves to the new port; the configured port stays.
MgErr SetTcpPort(ZBContext* context, int32_t port) {
    ContextConfig& config = context->Config();
    int32_t const saved = config.tcpPort;
    config.tcpPort = port;
    MgErr err = TSSetServerStatus(context, 0);
    if (!err)
        err = TSRestartServer(context);
    config.tcpPort = saved;
    return err;
}

MgErr SetWebPort(uint16_t port) {
    if (port == WebServerPort())
        return mgNoErr;
    WebSetServerPort(port);
    if (!WebServerRunning())
        return mgNoErr;
    WebServerEnable(0);
    return WebServerEnable(1);
}

// One application reference per context, in list order.
struct AppRefArray {
    int32_t dimSize;
    uint32_t elt[1];
};

MgErr GetContextAppRefs(void* data) {
    std::vector<ZBContext*> contexts;
    ContextListIter it;
    for (ZBContext* c = it.GetContext(); c; c = it.NextContext())
        contexts.push_back(c);
    auto* const var = static_cast<AppRefArray***>(data);
    UHandle h = reinterpret_cast<UHandle>(*var);
    std::size_t const size = offsetof(AppRefArray, elt) + sizeof(uint32_t) * contexts.size();
    if (MgErr err = DSSetHSzClrOrNewHClr(&h, static_cast<uint32_t>(size)))
        return err;
    *var = reinterpret_cast<AppRefArray**>(h);
    for (std::size_t i = 0; i < contexts.size(); ++i)
        (**var)->elt[i] = NewAppRefCookie(&contexts[i]->App());
    (**var)->dimSize = static_cast<int32_t>(contexts.size());
    return mgNoErr;
}

MgErr GetAppFolder(void* data) {
    Path_t** folder = FEmptyPath(nullptr);
    if (!folder)
        return mFullErr;
    MgErr err = FAppPath(folder);
    if (!err)
        err = StorePathValue(data, folder);
    FDisposePath(folder);
    return err;
}

MgErr StoreLStrValue(void* data, LStr const* const* text) {
    return SetString(data, text ? (*text)->str : nullptr, text ? static_cast<std::size_t>((*text)->cnt) : 0);
}

// Replaces the default error-handler VI path; an empty path clears it.
MgErr SetErrorHandlerPath(Path_t** value) {
    Path_t**& current = gZBConfigSettings.defaultErrorHandlerPath;
    if (!value || FIsEmptyPath(value) || !FIsAPath(value)) {
        FDestroyPath(&current);
        return mgNoErr;
    }
    Path_t** copy = value;
    if (MgErr err = FPathToPath(&copy))
        return err;
    FDestroyPath(&current);
    current = copy;
    return mgNoErr;
}

MgErr SetServiceName(ZBContext* context, void const* data) {
    LStrHandle const value = *static_cast<LStrHandle const*>(data);
    LStrHandle copy = nullptr;
    if (MgErr err = LStrHandleSetFromBuf(&copy, value ? (*value)->str : nullptr, value ? (*value)->cnt : 0))
        return err;
    return context->SetServiceName(&copy);
}

// A host-target connection the protocol still knows.
bool HasHostConnection(ZBContext* context) {
    RTEmbConnection* const connection = context ? context->GetRTProtocolConnection() : nullptr;
    auto const valid = GetExecBehaviorServices().isValidRTConnection;
    return connection && valid && valid(connection);
}

MgErr GetTargetRef(AppRefCore* app, ZBTarget* target, void* data) {
    ZBTargetRef* ref = nullptr;
    if (MgErr err = NewZBTargetRefObj(app, kZBTargetClassID, 0, target, &ref))
        return err;
    *static_cast<uint32_t*>(data) = ref->Cookie();
    return mgNoErr;
}

MgErr GetHandled(AppRefCore* app, uint32_t selector, void* data) {
    ZBContext* const context = app ? app->GetContext() : nullptr;
    if (IsAppSettingProperty(selector))
        return GetAppSettingProperty(selector, data);
    unsigned char buf[256] = {};
    ZBTarget* const target = context ? context->GetZBTarget() : nullptr;
    switch (selector) {
        case 0: return SetCString(data, DbgAppFileName());
        case 1:
            GetUserName(buf);
            return StorePStrValue(data, buf);
        case 2:
            VersionToText(kZBEngineVersion, buf);
            return StorePStrValue(data, buf);
        case 3: *static_cast<int32_t*>(data) = 4; return mgNoErr;
        case 4: *static_cast<int32_t*>(data) = target ? target->OSCode(context) : 0; return mgNoErr;
        case 5: *static_cast<int32_t*>(data) = target ? target->CPUCode(context) : 0; return mgNoErr;
        case 6: return StorePStrValue(data, target ? target->OSName(context, buf) : buf);
        case 7: return StorePStrValue(data, target ? target->OSVersion(context, buf) : buf);
        case 8: case 28: case 30: return GetVINameList(context, selector, static_cast<LStrArrayHandle*>(data));
        case 25: return GetAppFolder(data);
        case 26: return SetStringArray(data, context ? context->Config().viAccess : nullptr);
        case 27: return SetStringArray(data, context ? context->Config().tcpAccess : nullptr);
        case 32: SetBool(data, TSGetServerStatus(context) != 0); return mgNoErr;
        case 34: case 79: return LStrArraySetSize(static_cast<LStrArrayHandle*>(data), 0);
        case 39: {
            int on = 0;
            MgErr const err = TSGetServerLogInfo(nullptr, &on);
            SetBool(data, on != 0);
            return err;
        }
        case 40: {
            Path_t** path = nullptr;
            if (MgErr err = TSGetServerLogInfo(&path, nullptr))
                return err;
            MgErr const err = StorePathValue(data, path);
            FDisposePath(path);
            return err;
        }
        case 46: SetBool(data, WebServerRunning() != 0); return mgNoErr;
        case 48: *static_cast<uint16_t*>(data) = WebServerPort(); return mgNoErr;
        case 55: *static_cast<int32_t*>(data) = static_cast<int32_t>(kZBEngineVersion); return mgNoErr;
        case 56: return StorePathValue(data, nullptr);
        case 57: case 58: return kAppPropNoObjectErr;
        case 59: case 60: case 61: return SetString(data, nullptr, 0);
        case 69: SetBool(data, WebServerRunning() != 0); return mgNoErr;
        case 78: return StorePathValue(data, gZBConfigSettings.defaultErrorHandlerPath);
        case 84:
            return target ? target->Description(static_cast<LStr***>(data), context) : SetString(data, nullptr, 0);
        case 88: return GetVISearchPathProperty(static_cast<PathArrayHandle*>(data));
        case 89: case 103: SetBool(data, false); return mgNoErr;
        case 90: SetBool(data, HasHostConnection(context)); return mgNoErr;
        case 94: SetBool(data, true); return mgNoErr;
        case 93: {
            int32_t const running = TSServerPort(context);
            *static_cast<int32_t*>(data) = running >= 0 ? running : (context ? context->Config().tcpPort : 0);
            return mgNoErr;
        }
        case 99:
            GetLanguageCode(gZBLanguage, buf);
            return StorePStrValue(data, buf);
        case 104: return GetContextAppRefs(data);
        case 122: return StorePStrValue(data, context ? context->GetName() : nullptr);
        case 131: return target ? GetTargetRef(app, target, data) : MgErr{mgArgErr};
        case 125: SetBool(data, false); return kAppPropNotAvailableErr;
        case 139: return target ? CopyTargetClassName(target, static_cast<LStr***>(data)) : SetString(data, nullptr, 0);
        case 143: return StorePStrValue(data, gDEFAULT_ZBCONTEXT_NAME);
        case 144: {
            uint32_t const ref = gMyComputerZBContext ? NewAppRefCookie(&gMyComputerZBContext->App()) : 0;
            *static_cast<uint32_t*>(data) = ref;
            return ref ? mgNoErr : mgArgErr;
        }
        case 145: return GetLibraryNameList(static_cast<LStrArrayHandle*>(data));
        case 148: return StoreLStrValue(data, context ? context->GetServiceName() : nullptr);
        case 150: *static_cast<int32_t*>(data) = gZCompressLevel; return mgNoErr;
        case 151: {
            TargetExecBehavior* const behavior = context ? context->GetExecBehavior() : nullptr;
            SetBool(data, behavior && behavior->isOnLine() != 0);
            return mgNoErr;
        }
        case 153: return SetStringArray(data, context ? context->Config().debugAccess : nullptr);
        default: return mgNotSupported;  // served by a subsystem not built here yet
    }
}

MgErr SetHandled(ZBContext* context, uint32_t selector, void* data) {
    if (IsAppSettingProperty(selector))
        return SetAppSettingProperty(selector, data);
    if (!context)
        return mgArgErr;
    switch (selector) {
        case 26: return SetAccessList(context, kVIAccess, data);
        case 27: return SetAccessList(context, kTcpAccess, data);
        case 32: return TSSetServerStatus(context, GetBool(data) ? 1 : 0);
        case 39: return TSSetServerLogging(GetBool(data) ? 1 : 0, reinterpret_cast<unsigned char const*>(
                                                                     "\x14" "Setting app property"));
        case 40: return TSSetServerLogPath(*static_cast<Path_t***>(data),
                                           reinterpret_cast<unsigned char const*>("\x14" "Setting app property"));
        case 46: return WebServerEnable(GetBool(data) ? 1 : 0);
        case 48: return SetWebPort(*static_cast<uint16_t*>(data));
        case 78: return SetErrorHandlerPath(*static_cast<Path_t***>(data));
        case 88: return SetVISearchPathProperty(*static_cast<PathArrayHandle*>(data));
        case 93: return SetTcpPort(context, *static_cast<int32_t*>(data));
        case 148: return SetServiceName(context, data);
        case 150: {
            int32_t const v = *static_cast<int32_t*>(data);
            gZCompressLevel = v < 0 ? 0 : (v > 9 ? 9 : v);
            return mgNoErr;
        }
        case 151: {
            ZBTarget* const target = context->GetZBTarget();
            return target ? target->GoOnline(context, GetBool(data) ? 1 : 0, 0) : mgNoErr;
        }
        case 153: return SetAccessList(context, kDebugAccess, data);
        default: return mgNotSupported;  // served by a subsystem not built here yet
    }
}

}  // namespace

MgErr AppGetAttribute(AppRefCore* app, uint32_t selector, void* data, unsigned char*) {
    if (selector > kAppLastGetSelector)
        return BadSelector("AppGetAttribute: bad selector: ", selector);
    Answer const a = kGetAnswers[selector];
    if (a == Answer::BadSelector)
        return BadSelector("AppGetAttribute: bad selector: ", selector);
    if (a != Answer::Handler)
        return Answered(a);
    if (!data)
        return mgNoErr;
    return GetHandled(app, selector, data);
}

MgErr AppSetAttribute(AppRefCore* app, uint32_t selector, void* data, unsigned char*) {
    if (selector == 0 || selector > kAppLastSetSelector)
        return BadSelector("AppSetAttribute: bad selector: ", selector);
    Answer const a = kSetAnswers[selector];
    if (a == Answer::BadSelector)
        return BadSelector("AppSetAttribute: bad selector: ", selector);
    if (a != Answer::Handler)
        return Answered(a);
    if (!data)
        return mgNoErr;
    return SetHandled(app ? app->GetContext() : nullptr, selector, data);
}
