#include "editor/appres/PrefCommit.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "context/app/ContextConfig.h"
#include "context/app/ContextServices.h"
#include "context/app/ZBContext.h"
#include "editor/appres/PrefRows.h"
#include "editor/appres/PrefServerHooks.h"
#include "manager/config/CfgToken.h"
#include "manager/config/CfgValue.h"
#include "manager/config/ConfigAccess.h"
#include "manager/config/ZBConfigSettings.h"
#include "manager/memory/MemoryManager.h"
#include "manager/path/PathManager.h"
#include "manager/report/DebugStream.h"

static const char _rcsid_[] = "";

namespace {

constexpr char kModule[] = "editor/PrefCommit";
constexpr int32_t kThreadsToken = 139;
constexpr uintptr_t kUnsetWord = 0xFFFFFFFFu;

// One preference tied to its configuration key: its token, the
// configuration type it is written as, the key's token and the token of the
// exchange row whose field holds it.
struct Widget {
    int32_t token;
    int32_t cfgType;
    int32_t keyToken;
    int32_t fieldToken;
};

constexpr Widget kWidgetsSrvrConfig[] = {
    {206, kCfgBoolean, 178, 206}, {207, kCfgLong, 179, 207},    {209, kCfgBoolean, 183, 209},
    {210, kCfgBoolean, 184, 210}, {211, kCfgBoolean, 185, 211}, {212, kCfgBoolean, 186, 212},
};
constexpr Widget kWidgetsSrvrTcpAccess[] = {{220, kCfgBoolean, 180, 220}};
constexpr Widget kWidgetsWebConfig[] = {
    {229, kCfgBoolean, 208, 229}, {230, kCfgPathRef, 211, 230}, {231, kCfgLong, 212, 231},
    {233, kCfgLong, 213, 233},    {235, kCfgBoolean, 209, 235}, {236, kCfgPathRef, 210, 236},
};
// Token 267 stands for the field of exchange row 192.
constexpr Widget kWidgetsRTTargetMisc[] = {
    {263, kCfgPathRef, 242, 263}, {264, kCfgBoolean, 243, 264}, {265, kCfgPathRef, 244, 265},
    {266, kCfgBoolean, 245, 266}, {267, kCfgBoolean, 192, 192},
};

struct Saved {
    zbConfigRec settings;
    ContextConfig context;
    ContextConfig* live = nullptr;
};

Saved& Save() {
    static Saved saved;
    return saved;
}

enum class Copy : uint8_t { Live, Saved, Default };

void* FieldOf(PrefRow const& row, Copy copy) {
    Saved& s = Save();
    switch (copy) {
    case Copy::Live:
        return PrefValue(row, *s.live);
    case Copy::Saved:
        return row.record == PrefRecord::Context ? row.contextField(s.context) : row.settingsField(s.settings);
    default:
        return PrefDefault(row);
    }
}

bool HoldsHandle(PrefRow const& row) {
    return row.type == kPrefStrList || row.type == kPrefPath;
}

// The key of a token, copied out of the thread's buffer; empty without one.
struct TokenKey {
    explicit TokenKey(int32_t token) {
        ConstPStr const name = CfgToken(token);
        std::memcpy(text, name, size_t(name[0]) + 1);
    }
    unsigned char text[256];
};

// The strings of a list as bytes, no further than its handle holds.
std::string_view ListBytes(CPStrHandle list) {
    if (!list || !*list || DSGetHandleSize(reinterpret_cast<UHandle>(list)) < 4)
        return {};
    auto const size = static_cast<size_t>(DSGetHandleSize(reinterpret_cast<UHandle>(list))) - 4;
    unsigned char const* const bytes = (*list)->str;
    size_t at = 0;
    for (int32_t i = 0; i < (*list)->cnt && at < size; ++i)
        at = std::min(size, at + 1 + bytes[at]);
    return {reinterpret_cast<char const*>(bytes), at};
}

bool ListsEqual(CPStrHandle a, CPStrHandle b) {
    int32_t const countA = a && *a ? (*a)->cnt : 0;
    int32_t const countB = b && *b ? (*b)->cnt : 0;
    return countA == countB && ListBytes(a) == ListBytes(b);
}

bool PathsEqual(Path_t** a, Path_t** b) {
    if (!a || !b)
        return a == b;
    return FPathCmp(a, b) == 0;
}

// Whether two values of a widget's type are equal; types that cannot be
// compared count as equal, so nothing is written for them.
bool ValuesEqual(int32_t type, void const* a, void const* b) {
    switch (type) {
    case kCfgColor:
    case kCfgBoolean:
    case kCfgLong:
        return *static_cast<int32_t const*>(a) == *static_cast<int32_t const*>(b);
    case kCfgFloat:
        return *static_cast<float const*>(a) == *static_cast<float const*>(b);
    case kCfgPathRef:
        return PathsEqual(*static_cast<Path_t** const*>(a), *static_cast<Path_t** const*>(b));
    case kCfgStrList:
        return ListsEqual(*static_cast<CPStrHandle const*>(a), *static_cast<CPStrHandle const*>(b));
    case kCfgPath:
        DebugStream(kModule, __LINE__, _rcsid_, kDWarnInternal) << "Cannot use kCfgPath in widgets. Use kCfgPathPtr.";
        return true;
    default:
        DebugStream(kModule, __LINE__, _rcsid_, kDWarnInternal) << "Bogus switch item";
        return true;
    }
}

bool IsUnset(int32_t type, void const* value) {
    if (type == kCfgStrList || type == kCfgPathRef)
        return reinterpret_cast<uintptr_t>(*static_cast<void* const*>(value)) == kUnsetWord;
    return static_cast<uint32_t>(*static_cast<int32_t const*>(value)) == kUnsetWord;
}

// Keeps the first error.
void Note(MgErr* first, MgErr err) {
    if (!*first)
        *first = err;
}

// The value the configuration takes for the type: the field itself, or the
// handle it holds for a list.
void const* CfgValueOf(int32_t type, void const* field) {
    return type == kCfgStrList ? static_cast<void const*>(*static_cast<CPStrHandle const*>(field)) : field;
}

// Whether the value changed since the save (and is set).
bool Changed(int32_t type, int32_t fieldToken) {
    PrefRow const& row = *FindPrefRow(fieldToken);
    void const* const current = FieldOf(row, Copy::Live);
    return !IsUnset(type, current) && !ValuesEqual(type, current, FieldOf(row, Copy::Saved));
}

// Writes or removes the key of a changed value; true when it did.
bool CommitValue(int32_t type, int32_t keyToken, int32_t fieldToken, MgErr* first) {
    if (!keyToken || !Changed(type, fieldToken))
        return false;
    TokenKey const key(keyToken);
    if (key.text[0] == 0)
        return false;
    PrefRow const& row = *FindPrefRow(fieldToken);
    void const* const current = FieldOf(row, Copy::Live);
    Note(first, CommitChangedValue(type, key.text, CfgValueOf(type, current),
                                   ValuesEqual(type, current, FieldOf(row, Copy::Default))));
    return true;
}

template <size_t N>
void CommitWidgets(Widget const (&table)[N], MgErr* first) {
    for (Widget const& w : table)
        CommitValue(w.cfgType, w.keyToken, w.fieldToken, first);
}

// A list's key: written or removed when the list changed.
bool CommitPrefList(int32_t token, int32_t keyToken, MgErr* first) {
    bool const changed = Changed(kCfgStrList, token);
    CommitValue(kCfgStrList, keyToken, token, first);
    return changed;
}

void CommitThreads(MgErr* first) {
    int32_t const current = gZBConfigSettings.threadsPerSystem;
    if (current == Save().settings.threadsPerSystem)
        return;
    TokenKey const key(kThreadsToken);
    if (key.text[0])
        Note(first, CommitChangedValue(kCfgLong, key.text, &current, current == gZBConfigDefaults.threadsPerSystem));
}

void CommitVIServer(ZBContext* context, MgErr* first) {
    PrefServerHooks& hooks = GetPrefServerHooks();
    ContextConfig& live = *Save().live;
    ContextConfig const& saved = Save().context;
    if (live.tcpServerEnabled != saved.tcpServerEnabled) {
        CallPrefServer(hooks.tsSetServerStatus, context, live.tcpServerEnabled);
    } else if (live.tcpPort != saved.tcpPort && CallPrefServer(hooks.tsGetServerStatus, context)) {
        CallPrefServer(hooks.tsSetServerStatus, context, 0);
        CallPrefServer(hooks.tsSetServerStatus, context, 1);
    }
    CommitWidgets(kWidgetsSrvrConfig, first);

    bool const running = CallPrefServer(hooks.tsGetServerStatus, context) != 0;
    auto const specifyTcp = GetContextServices().specifyTcpAccess;
    if ((CommitPrefList(214, 181, first) || running) && specifyTcp)
        specifyTcp(running ? live.tcpAccess : nullptr, &live.tcpAccessList);
    CommitWidgets(kWidgetsSrvrTcpAccess, first);

    auto const specifyVI = GetContextServices().specifyVIAccess;
    if (CommitPrefList(222, 182, first) && specifyVI)
        specifyVI(live.viAccess, &live.viAccessList);
}

void CommitWebServer(MgErr* first) {
    PrefServerHooks& hooks = GetPrefServerHooks();
    zbConfigRec& live = gZBConfigSettings;
    zbConfigRec const& saved = Save().settings;
    if (Changed(kCfgPathRef, 230)) {
        DebugStream(kModule, __LINE__, _rcsid_, kDPrintf)
            << "Setting root directory path to \"" << live.webServerRootPath << "\"";
        CallPrefServer(hooks.webServerSetRootPath, live.webServerRootPath);
    }
    if (Changed(kCfgPathRef, 236))
        CallPrefServer(hooks.webServerSetLogPath, live.webServerLogPath);
    if (live.webServerPort != saved.webServerPort && saved.webServerEnabled && live.webServerEnabled) {
        CallPrefServer(hooks.webSetServerPort, static_cast<uint16_t>(live.webServerPort));
        CallPrefServer(hooks.webServerSetStatus, 0);
        CallPrefServer(hooks.webServerSetStatus, 1);
    }
    if ((live.webServerEnabled != 0) != (saved.webServerEnabled != 0)) {
        if (live.webServerEnabled)
            CallPrefServer(hooks.webSetServerPort, static_cast<uint16_t>(live.webServerPort));
        MgErr const err = CallPrefServer(hooks.webServerSetStatus, live.webServerEnabled ? 1 : 0);
        if (err && live.webServerEnabled) {
            CallPrefServer(hooks.failedToStartWebServerDialog, err);
            live.webServerEnabled = 0;
        }
    }
    CommitWidgets(kWidgetsWebConfig, first);
    if ((live.webServerLogEnabled != 0) != (saved.webServerLogEnabled != 0))
        CallPrefServer(hooks.webServerSetLogging, live.webServerLogEnabled ? 1 : 0);

    // The web server compiles its machine list only while it runs: it keeps
    // the text for a later start, so the text goes to it either way.
    bool const running = CallPrefServer(hooks.webServerRunning) != 0;
    if (CommitPrefList(238, 214, first) || running)
        CallPrefServer(hooks.webServerSetAccessText, 0, live.webServerAccess);
    if (CommitPrefList(246, 215, first))
        CallPrefServer(hooks.webServerSetAccessText, 1, live.webServerVIAccess);
    auto const specifyTcp = GetContextServices().specifyTcpAccess;
    if (CommitPrefList(254, 240, first) && specifyTcp)
        specifyTcp(live.targetAccess, &live.targetAccessList);
}

// Disposes the saved lists and paths of the rows.
void CleanHandles() {
    for (PrefRow const& row : PrefRows()) {
        if (!HoldsHandle(row))
            continue;
        void** const field = static_cast<void**>(FieldOf(row, Copy::Saved));
        if (*field && reinterpret_cast<uintptr_t>(*field) != kUnsetWord) {
            if (row.type == kPrefPath) {
                auto path = static_cast<Path_t**>(*field);
                FDestroyPath(&path);
            } else {
                DSDisposeHandle(static_cast<UHandle>(*field));
            }
        }
        *field = nullptr;
    }
}

}  // namespace

MgErr CommitChangedValue(int32_t type, ConstPStr key, void const* value, bool atDefault) {
    return atDefault ? CfgRemove(type, key) : CfgWrite(type, key, value);
}

void SavePrefs(ContextConfig& config) {
    Saved& s = Save();
    s.settings = gZBConfigSettings;
    s.live = &config;
    for (PrefRow const& row : PrefRows()) {
        size_t const size = HoldsHandle(row) ? sizeof(void*) : sizeof(int32_t);
        void* const live = FieldOf(row, Copy::Live);
        std::memcpy(FieldOf(row, Copy::Saved), live, size);
        if (HoldsHandle(row))
            std::memset(live, 0, size);
    }
}

void KeepUnreadPrefs(std::span<int32_t const> readTokens) {
    for (PrefRow const& row : PrefRows()) {
        if (!HoldsHandle(row) || std::find(readTokens.begin(), readTokens.end(), row.token) != readTokens.end())
            continue;
        void** const live = static_cast<void**>(FieldOf(row, Copy::Live));
        void** const saved = static_cast<void**>(FieldOf(row, Copy::Saved));
        if (*live)
            continue;
        *live = *saved;
        *saved = nullptr;
    }
}

MgErr CommitPrefs(ZBContext* context) {
    MgErr first = mgNoErr;
    CommitThreads(&first);
    CommitVIServer(context, &first);
    CommitWebServer(&first);
    CommitWidgets(kWidgetsRTTargetMisc, &first);
    CleanHandles();
    return first;
}
