#include "server/vis/app/AppProperties.h"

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
#include "manager/diag/DbgSupport.h"
#include "manager/files/SpecialFolders.h"
#include "manager/path/PathManager.h"
#include "manager/report/DebugStream.h"
#include "manager/text/StringSupport.h"
#include "manager/text/SupportRoutines.h"
#include "manager/text/ZBSubString.h"
#include "panel/formats/ZCompress.h"
#include "server/base/ServerLog.h"
#include "server/base/TcpAccessList.h"
#include "server/base/VIAccessList.h"
#include "server/vis/app/AppLibraryNames.h"
#include "server/vis/app/AppSearchPathProperty.h"
#include "server/vis/app/AppServerHooks.h"
#include "server/vis/app/AppSettingProperties.h"
#include "server/vis/app/AppVINameLists.h"
#include "server/vis/values/PropertyValues.h"
#include "server/vis/values/SelectorAnswers.h"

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

// A list handle disposed at scope exit.
struct OwnedList {
    CPStrHandle h = nullptr;
    OwnedList() = default;
    OwnedList(OwnedList const&) = delete;
    OwnedList& operator=(OwnedList const&) = delete;
    ~OwnedList() { DSDisposeHandleAndNull(reinterpret_cast<UHandle*>(&h)); }
};

// The owner of an access list: its entries' kind, its current and default
// text, how a new list is installed and where its key is kept.
class AccessListOwner {
public:
    explicit AccessListOwner(bool viEntries) : m_viEntries(viEntries) {}
    virtual ~AccessListOwner() = default;
    bool ViEntries() const { return m_viEntries; }
    // The current text, borrowed; null for an empty list.
    virtual MgErr Current(CPStrHandle* out) = 0;
    virtual MgErr Default(CPStrHandle* out) = 0;
    // Takes the list over on success.
    virtual MgErr Install(CPStrHandle* list) = 0;
    virtual void StoreKey(CPStrHandle list, bool isDefault) = 0;

private:
    bool m_viEntries;
};

constexpr unsigned char kTcpAccessKey[] = "\x11" "server.tcp.access";
constexpr unsigned char kVIAccessKey[] = "\x10" "server.vi.access";
constexpr unsigned char kDebugAccessKey[] = "\x11" "DebugServerAccess";
constexpr unsigned char kWebTcpAccessKey[] = "\x13" "WebServer.TcpAccess";
constexpr unsigned char kWebViAccessKey[] = "\x12" "WebServer.ViAccess";

// The access lists a context keeps: its text, compiled form, default and key.
struct ContextListKind {
    CPStrHandle ContextConfig::*text;
    UHandle ContextConfig::*compiled;
    bool viEntries;
    unsigned char const* key;
};

ContextListKind const kVIAccess{&ContextConfig::viAccess, &ContextConfig::viAccessList, true, kVIAccessKey};
ContextListKind const kTcpAccess{&ContextConfig::tcpAccess, &ContextConfig::tcpAccessList, false, kTcpAccessKey};
ContextListKind const kDebugAccess{&ContextConfig::debugAccess, &ContextConfig::debugAccessList, false,
                                   kDebugAccessKey};

class ContextListOwner final : public AccessListOwner {
public:
    ContextListOwner(ZBContext* context, ContextListKind const& kind)
        : AccessListOwner(kind.viEntries), m_context(context), m_kind(kind) {}
    MgErr Current(CPStrHandle* out) override {
        *out = m_context->Config().*m_kind.text;
        return mgNoErr;
    }
    MgErr Default(CPStrHandle* out) override {
        *out = gContextConfigDefaults.*m_kind.text;
        return mgNoErr;
    }
    MgErr Install(CPStrHandle* list) override {
        ContextConfig& config = m_context->Config();
        UHandle* const compiled = &(config.*m_kind.compiled);
        MgErr const err = m_kind.viEntries
                              ? ZBSSpecifyVIAccess(reinterpret_cast<VIAccessList*>(compiled), *list)
                              : ZBSSpecifyTcpAccess(reinterpret_cast<TcpAccessList*>(compiled), *list);
        if (err)
            return err;
        CPStrHandle& current = config.*m_kind.text;
        DSDisposeHandleAndNull(reinterpret_cast<UHandle*>(&current));
        current = *list;
        *list = nullptr;
        return mgNoErr;
    }
    void StoreKey(CPStrHandle list, bool isDefault) override {
        CfgAccess* const cfg = m_context->GetCfgAccess();
        if (!cfg)
            return;
        if (isDefault)
            cfg->CfgRemove(kCfgStrList, m_kind.key, 0);
        else
            cfg->CfgWrite(kCfgStrList, m_kind.key, list, 0);
    }

private:
    ZBContext* m_context;
    ContextListKind const& m_kind;
};

// The web server's lists, reached through its hooks; their keys are the
// engine's.
class WebListOwner final : public AccessListOwner {
public:
    explicit WebListOwner(bool viEntries) : AccessListOwner(viEntries) {}
    MgErr Current(CPStrHandle* out) override { return Text(0, out); }
    MgErr Default(CPStrHandle* out) override { return Text(1, out); }
    MgErr Install(CPStrHandle* list) override {
        MgErr const err = CallWebServerHook(GetAppServerHooks().webServerSetAccessText, ViList(), *list);
        if (!err)
            DSDisposeHandleAndNull(reinterpret_cast<UHandle*>(list));
        return err;
    }
    void StoreKey(CPStrHandle list, bool isDefault) override {
        unsigned char const* const key = ViEntries() ? kWebViAccessKey : kWebTcpAccessKey;
        if (isDefault)
            CfgRemove(kCfgStrList, key);
        else
            CfgWrite(kCfgStrList, key, list);
    }

private:
    int32_t ViList() const { return ViEntries() ? 1 : 0; }
    MgErr Text(int32_t defaultList, CPStrHandle* out) {
        OwnedList& held = defaultList ? m_default : m_current;
        DSDisposeHandleAndNull(reinterpret_cast<UHandle*>(&held.h));
        MgErr const err = CallWebServerHook(GetAppServerHooks().webServerAccessText, ViList(), defaultList, &held.h);
        *out = held.h;
        return err;
    }
    OwnedList m_current;
    OwnedList m_default;
};

ContextListKind const& ContextList(uint32_t selector) {
    return selector == 26 ? kVIAccess : (selector == 27 ? kTcpAccess : kDebugAccess);
}

bool ValidEntry(unsigned char* entry, bool viEntry) {
    if (viEntry)
        return ZBSValidateVIAccessEntry(entry, nullptr, nullptr);
    unsigned int address = 0;
    unsigned int mask = 0;
    return ZBSValidateTcpAccessEntry(entry, &address, &mask, nullptr, nullptr);
}

MgErr GetAccessList(AccessListOwner& owner, void* data) {
    CPStrHandle current = nullptr;
    if (MgErr err = owner.Current(&current))
        return err;
    return SetStringArray(data, current);
}

bool SameList(CPStrHandle a, CPStrHandle b) {
    bool const aEmpty = !a || CPStrSize(*a) == 0;
    bool const bEmpty = !b || CPStrSize(*b) == 0;
    if (aEmpty || bEmpty)
        return aEmpty == bEmpty;
    return CPStrEqual(*a, *b);
}

// Validates every entry, then installs the list and writes or removes its
// key when it differs from the current one. Nothing changes on a failure.
MgErr SetAccessList(AccessListOwner& owner, void* data) {
    LStrArrayHandle const array = *static_cast<LStrArrayHandle*>(data);
    int32_t const n = array ? (*array)->dimSize : 0;
    if (n < 0)
        return mgArgErr;
    OwnedList list;
    if (MgErr err = CPStrSetEmptyStrings(&list.h, 0))
        return err;
    for (int32_t i = 0; i < n; ++i) {
        LStrHandle const s = (*array)->elt[i];
        int32_t const len = s ? (*s)->cnt : 0;
        if (len < 0 || len > 255)
            return mgArgErr;
        unsigned char entry[256];
        entry[0] = static_cast<unsigned char>(len);
        if (len)
            std::memcpy(entry + 1, (*s)->str, static_cast<std::size_t>(len));
        if (!ValidEntry(entry, owner.ViEntries()))
            return mgArgErr;
        if (MgErr err = CPStrInsert(list.h, entry, i))
            return err;
    }
    CPStrHandle current = nullptr;
    if (MgErr err = owner.Current(&current))
        return err;
    if (SameList(current, list.h))
        return mgNoErr;
    CPStrHandle def = nullptr;
    if (MgErr err = owner.Default(&def))
        return err;
    bool const isDefault = SameList(def, list.h);
    if (MgErr err = owner.Install(&list.h))
        return err;
    if (MgErr err = owner.Current(&current))
        return err;
    owner.StoreKey(current, isDefault);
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

// The web server's root (47) and log (51) paths and their keys.
struct WebPathProperty {
    decltype(AppServerHooks::getWebServerStatus) AppServerHooks::*get;
    decltype(AppServerHooks::webServerSetRootPath) AppServerHooks::*set;
    unsigned char const* key;
};

constexpr unsigned char kWebRootKey[] = "\x12" "WebServer.RootPath";
constexpr unsigned char kWebLogPathKey[] = "\x11" "WebServer.LogPath";
constexpr unsigned char kWebTimeoutKey[] = "\x11" "WebServer.Timeout";
constexpr unsigned char kWebLogEnabledKey[] = "\x14" "WebServer.LogEnabled";
constexpr unsigned char kWebEnabledKey[] = "\x11" "WebServer.Enabled";

WebPathProperty const kWebRoot{&AppServerHooks::getWebServerStatus, &AppServerHooks::webServerSetRootPath,
                               kWebRootKey};
WebPathProperty const kWebLogPath{&AppServerHooks::getWebServerLogStatus, &AppServerHooks::webServerSetLogPath,
                                  kWebLogPathKey};

MgErr GetWebPath(WebPathProperty const& prop, void* data) {
    Path_t** path = nullptr;
    if (MgErr err = CallWebServerHook(GetAppServerHooks().*prop.get, &path, static_cast<int32_t*>(nullptr)))
        return err;
    MgErr const err = StorePathValue(data, path);
    FDisposePath(path);
    return err;
}

// A path equal to the current one changes nothing.
MgErr SetWebPath(WebPathProperty const& prop, Path_t** value) {
    if (!value)
        return mgArgErr;
    Path_t** current = nullptr;
    if (MgErr err = CallWebServerHook(GetAppServerHooks().*prop.get, &current, static_cast<int32_t*>(nullptr)))
        return err;
    bool const same = current && FPathEqual(current, value);
    FDisposePath(current);
    if (same)
        return mgNoErr;
    if (MgErr err = CallWebServerHook(GetAppServerHooks().*prop.set, value))
        return err;
    CfgWrite(kCfgPath, prop.key, value);
    return mgNoErr;
}

MgErr GetWebLogging(void* data) {
    int32_t on = 0;
    if (MgErr err = CallWebServerHook(GetAppServerHooks().getWebServerLogStatus, static_cast<Path_t***>(nullptr), &on))
        return err;
    SetBool(data, on != 0);
    return mgNoErr;
}

// On success the switch is kept as "WebServer.Enabled".
MgErr SetWebEnabled(bool on) {
    if (MgErr err = WebServerEnable(on ? 1 : 0))
        return err;
    int32_t const value = on ? 1 : 0;
    CfgWrite(kCfgBoolean, kWebEnabledKey, &value);
    return mgNoErr;
}

MgErr SetWebLogging(bool on) {
    int32_t current = 0;
    if (MgErr err =
            CallWebServerHook(GetAppServerHooks().getWebServerLogStatus, static_cast<Path_t***>(nullptr), &current))
        return err;
    if ((current != 0) == on)
        return mgNoErr;
    if (MgErr err = CallWebServerHook(GetAppServerHooks().webServerSetLogging, int32_t{on ? 1 : 0}))
        return err;
    int32_t const value = on ? 1 : 0;
    CfgWrite(kCfgBoolean, kWebLogEnabledKey, &value);
    return mgNoErr;
}

MgErr GetWebTimeout(int32_t* seconds) {
    auto const fn = GetAppServerHooks().webServerTimeout.load(std::memory_order_acquire);
    if (!fn)
        return mgNotSupported;
    *seconds = fn();
    return mgNoErr;
}

MgErr SetWebTimeout(int32_t seconds) {
    int32_t current = 0;
    if (MgErr err = GetWebTimeout(&current))
        return err;
    if (current == seconds)
        return mgNoErr;
    if (MgErr err = CallWebServerHook(GetAppServerHooks().webServerSetTimeout, seconds))
        return err;
    CfgWrite(kCfgLong, kWebTimeoutKey, &seconds);
    return mgNoErr;
}

// The web server's properties, the engine's and not a context's.
bool IsWebProperty(uint32_t selector) {
    return selector >= 46 && selector <= 53;
}

MgErr GetWebProperty(uint32_t selector, void* data) {
    switch (selector) {
        case 46: SetBool(data, WebServerRunning() != 0); return mgNoErr;
        case 47: return GetWebPath(kWebRoot, data);
        case 48: *static_cast<uint16_t*>(data) = WebServerPort(); return mgNoErr;
        case 49: return GetWebTimeout(static_cast<int32_t*>(data));
        case 50: return GetWebLogging(data);
        case 51: return GetWebPath(kWebLogPath, data);
        default: {
            WebListOwner owner(selector == 53);
            return GetAccessList(owner, data);
        }
    }
}

MgErr SetWebProperty(uint32_t selector, void* data) {
    switch (selector) {
        case 46: return SetWebEnabled(GetBool(data));
        case 47: return SetWebPath(kWebRoot, *static_cast<Path_t***>(data));
        case 48: return SetWebPort(*static_cast<uint16_t*>(data));
        case 49: return SetWebTimeout(*static_cast<int32_t*>(data));
        case 50: return SetWebLogging(GetBool(data));
        case 51: return SetWebPath(kWebLogPath, *static_cast<Path_t***>(data));
        default: {
            WebListOwner owner(selector == 53);
            return SetAccessList(owner, data);
        }
    }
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
    if (IsWebProperty(selector))
        return GetWebProperty(selector, data);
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
        case 26: case 27: case 153: {
            if (!context)
                return SetStringArray(data, nullptr);
            ContextListOwner owner(context, ContextList(selector));
            return GetAccessList(owner, data);
        }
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
        case 55: *static_cast<int32_t*>(data) = static_cast<int32_t>(kZBEngineVersion); return mgNoErr;
        case 56: return StorePathValue(data, nullptr);
        case 57: case 58: return kAppPropNoObjectErr;
        case 59: case 60: case 61: return SetString(data, nullptr, 0);
        case 65: case 66:
            return CallWebServerHook(GetAppServerHooks().fpConnectionStatus, static_cast<UHandle*>(data),
                                     selector == 65 ? 1 : 0);
        case 67: {
            auto const enabled = GetAppServerHooks().fpServerEnabled.load(std::memory_order_acquire);
            if (!enabled)
                return mgNotSupported;
            SetBool(data, enabled() != 0);
            return mgNoErr;
        }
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
        case 141: return CallWebServerHook(GetAppServerHooks().debugServerName, context, static_cast<LStrHandle*>(data));
        case 152: {
            int32_t running = 0;
            MgErr const err = CallWebServerHook(GetAppServerHooks().debugServerRunning, context, &running);
            if (!err)
                SetBool(data, running != 0);
            return err;
        }
        case 151: {
            TargetExecBehavior* const behavior = context ? context->GetExecBehavior() : nullptr;
            SetBool(data, behavior && behavior->isOnLine() != 0);
            return mgNoErr;
        }
        default: return mgNotSupported;  // served by a subsystem not built here yet
    }
}

MgErr SetHandled(ZBContext* context, uint32_t selector, void* data) {
    if (IsAppSettingProperty(selector))
        return SetAppSettingProperty(selector, data);
    if (IsWebProperty(selector))
        return SetWebProperty(selector, data);
    if (selector == 67) {
        // The front-panel server is one for every context.
        auto const store = GetAppServerHooks().fpSetServerEnabled.load(std::memory_order_acquire);
        if (!store)
            return mgNotSupported;
        store(GetBool(data) ? 1 : 0);
        return mgNoErr;
    }
    if (!context)
        return mgArgErr;
    switch (selector) {
        case 26: case 27: case 153: {
            ContextListOwner owner(context, ContextList(selector));
            MgErr const err = SetAccessList(owner, data);
            if (!err && selector != 153)
                TSAccessChanged(context);
            return err;
        }
        case 32: return TSSetServerStatus(context, GetBool(data) ? 1 : 0);
        case 39: return TSSetServerLogging(GetBool(data) ? 1 : 0, reinterpret_cast<unsigned char const*>(
                                                                     "\x14" "Setting app property"));
        case 40: return TSSetServerLogPath(*static_cast<Path_t***>(data),
                                           reinterpret_cast<unsigned char const*>("\x14" "Setting app property"));
        case 78: return SetErrorHandlerPath(*static_cast<Path_t***>(data));
        case 88: return SetVISearchPathProperty(*static_cast<PathArrayHandle*>(data));
        case 93: return SetTcpPort(context, *static_cast<int32_t*>(data));
        case 148: return SetServiceName(context, data);
        case 152: return CallWebServerHook(GetAppServerHooks().debugServerSetRunning, context, GetBool(data) ? 1 : 0);
        case 150: {
            int32_t const v = *static_cast<int32_t*>(data);
            gZCompressLevel = v < 0 ? 0 : (v > 9 ? 9 : v);
            return mgNoErr;
        }
        case 151: {
            ZBTarget* const target = context->GetZBTarget();
            return target ? target->GoOnline(context, GetBool(data) ? 1 : 0, 0) : mgNoErr;
        }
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
