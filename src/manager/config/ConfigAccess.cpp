// Configuration access: the accessor, the global accessor and its C entries.
#include "manager/config/ConfigAccess.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <new>

#include "manager/format/ZBExcept.h"
#include "manager/memory/MGAppInterface.h"
#include "manager/memory/MemoryManager.h"
#include "manager/path/PathManager.h"
#include "manager/path/PathText.h"
#include "manager/text/AsciiCase.h"
#include "manager/text/StringLStr.h"
#include "manager/text/StringSupport.h"
#include "manager/threads/ThreadManager.h"
#include "platform/PlatformConfig.h"

static const char _rcsid_[] = "";

namespace {

// Guards gCfgAccess: it needs no creation, so the C entries may run before
// CfgInit and after CfgUninit.
std::mutex s_globalMutex;
CfgAccess* gCfgAccess = nullptr;
std::vector<CfgLaunchSetting> s_launchSettings;  // under s_globalMutex

std::string KeyText(unsigned char const* key) {
    return key ? std::string(reinterpret_cast<char const*>(key + 1), key[0]) : std::string();
}

char const* Shown(std::string const& key, std::string const& value) {
    return CfgKeyIsSecret(key) ? "<hidden>" : value.c_str();
}

DebugStream Report() {
    return DebugStream("manager/config", __LINE__, _rcsid_, kDPrintf);
}

// Removes one pair of surrounding double or single quotes.
void StripQuotes(std::string* value) {
    if (value->size() >= 2 && value->front() == value->back() && (value->front() == '"' || value->front() == '\''))
        *value = value->substr(1, value->size() - 2);
}

// A reference to the global accessor for the length of one C entry.
class GlobalRef {
public:
    GlobalRef() {
        std::lock_guard<std::mutex> lock(s_globalMutex);
        m_access = gCfgAccess;
        if (m_access)
            m_access->AddRef();
    }
    ~GlobalRef() {
        if (m_access)
            m_access->RemoveRef();
    }
    GlobalRef(GlobalRef const&) = delete;
    GlobalRef& operator=(GlobalRef const&) = delete;
    CfgAccess* operator->() const { return m_access; }
    explicit operator bool() const { return m_access != nullptr; }

private:
    CfgAccess* m_access;
};

// Runs an entry on the global accessor; exceptions become error codes, as
// no exception may leave the C interface.
template <typename F>
MgErr OnGlobal(F f) {
    try {
        GlobalRef access;
        return access ? f(access) : MgErr{kCfgNoAccessErr};
    } catch (...) {
        return ConvertCurrentException().err();
    }
}

}  // namespace

InMemoryConfigSettings::Entry* InMemoryConfigSettings::Find(std::string const& key) {
    for (Entry& e : m_entries)
        if (e.key == key)
            return &e;
    return nullptr;
}

bool CfgKeyIsSecret(std::string const& key) {
    std::string lower(key);
    std::transform(lower.begin(), lower.end(), lower.begin(), zb::AsciiLower);
    for (char const* word : {"password", "passwd", "secret", "key", "token", "digestaccess"})
        if (lower.find(word) != std::string::npos)
            return true;
    return false;
}

CfgAccess::CfgAccess(char const* prefPath) {
    if (ThMutexCreate(&m_lock, "CfgAccessMutex") != mgNoErr)
        return;
    if (prefPath)
        std::strncpy(m_prefPath, prefPath, kPrefPathSize - 1);
    if (ZBMGAppInterface* app = GetMGApp())
        app->EZBCfgInit(m_prefPath);
    m_prefPath[kPrefPathSize - 1] = 0;
    if (!m_prefPath[0])
        std::strcpy(m_prefPath, kCfgDefaultPrefFile);
    m_manager = PlatformOpenConfig(m_prefPath);
    if (!m_manager)
        return;
    Report() << "Preference file = " << m_prefPath;
    m_initialized = true;
}

CfgAccess::~CfgAccess() {
    ThMutexDestroy(m_lock);
}

int32_t CfgAccess::AddRef() {
    return ++m_refCount;
}

int32_t CfgAccess::RemoveRef() {
    int32_t count = m_refCount.load();
    while (count > 0 && !m_refCount.compare_exchange_weak(count, count - 1)) {
    }
    if (count <= 0)
        return count;
    if (count - 1 > 0)
        return count - 1;
    m_initialized = false;
    delete this;
    return 0;
}

MgErr CfgAccess::CfgGetDefault(int32_t type, unsigned char const* key, void* out) {
    return GetDefault(type, key, out, kDAbort);
}

MgErr CfgAccess::CfgGetDefaultChecked(int32_t type, unsigned char const* key, void* out) {
    return GetDefault(type, key, out, kDWarn);
}

MgErr CfgAccess::GetDefault(int32_t type, unsigned char const* key, void* out, _DebugOutputLevel noReaderLevel) {
    ThMutexLock lock(m_lock);
    if (!m_initialized)
        return kCfgNoAccessErr;
    if (static_cast<uint32_t>(type) > kCfgTypeLimit)
        return kCfgBadTypeErr;
    if (!key || !out)
        return mgArgErr;
    std::string value;
    if (MgErr err = Lookup(KeyText(key), &value))
        return err;
    if (type == kCfgPathRef || type == kCfgTypeLimit) {
        DebugStream("manager/config", __LINE__, _rcsid_, noReaderLevel) << "Unknown config type.";
        return kCfgBadTextErr;
    }
    return CfgReadValue(type, value, out);
}

MgErr CfgAccess::Lookup(std::string const& key, std::string* value) {
    InMemoryConfigSettings::Entry* entry = m_inMemory ? m_inMemory->Find(key) : nullptr;
    CfgLaunchSetting const* launch = entry ? nullptr : LaunchSetting(key, CfgLaunchSetting::kOverride);
    if (entry) {
        *value = entry->value;
        Report() << "Reading token (" << key.c_str() << "=" << Shown(key, *value)
                 << ") from In Memory Config Settings set";
    } else if (launch) {
        *value = launch->value;
    } else if (key.find('\0') == std::string::npos) {
        *value = m_manager->Get(kCfgSection, key.c_str(), "");
    } else {
        value->clear();  // no file key holds a NUL
    }
    if (value->empty() && !entry && !launch && (launch = LaunchSetting(key, CfgLaunchSetting::kDefault)))
        *value = launch->value;
    if (value->empty())
        return kCfgNoValueErr;
    StripQuotes(value);
    return mgNoErr;
}

CfgLaunchSetting const* CfgAccess::LaunchSetting(std::string const& key, CfgLaunchSetting::Kind kind) const {
    for (CfgLaunchSetting const& setting : m_launch)
        if (setting.kind == kind && setting.key == key)
            return &setting;
    return nullptr;
}

void CfgAccess::SetLaunchSettings(std::vector<CfgLaunchSetting> settings) {
    ThMutexLock lock(m_lock);
    m_launch = std::move(settings);
}

MgErr CfgAccess::CfgWrite(int32_t type, unsigned char const* key, void const* value, int32_t inMemory) {
    ThMutexLock lock(m_lock);
    if (!m_initialized)
        return kCfgNoAccessErr;
    if (static_cast<uint32_t>(type) >= kCfgTypeLimit)
        return kCfgBadTypeErr;
    if (!key)
        return mgArgErr;
    std::string text;
    if (MgErr err = CfgWriteValue(type, value, &text))
        return err;
    return Store(key, &text, inMemory != 0);
}

MgErr CfgAccess::CfgRemove(int32_t, unsigned char const* key, int32_t inMemory) {
    ThMutexLock lock(m_lock);
    if (!m_initialized)
        return kCfgNoAccessErr;
    if (!key)
        return mgArgErr;
    return Store(key, nullptr, inMemory != 0);
}

MgErr CfgAccess::Store(unsigned char const* key, std::string const* text, bool inMemory) {
    std::string k = KeyText(key);
    bool hasText = text && !text->empty();
    if (inMemory && !m_inMemory) {
        if (!hasText)
            return mgNoErr;
        m_inMemory = std::make_unique<InMemoryConfigSettings>();
    }
    MgErr err = mgNoErr;
    InMemoryConfigSettings::Entry* entry = m_inMemory ? m_inMemory->Find(k) : nullptr;
    if (entry && !inMemory)
        Report() << "In Memory Config Token (" << k.c_str() << ") is now asked to persist in file! Not recommended.";
    if (entry && hasText) {
        Report() << "Token (" << k.c_str() << "), old value = (" << Shown(k, entry->value) << "), newValue=("
                 << Shown(k, *text) << ") in Memory Config Settings set";
        entry->value = *text;
    } else if (entry) {
        auto& entries = m_inMemory->Entries();
        entries.erase(entries.begin() + (entry - entries.data()));
        Report() << "Token (" << k.c_str() << ") is removed from in Memory Config Settings";
    } else if (inMemory) {
        if (k.empty()) {
            err = mgArgErr;
        } else if (hasText) {
            m_inMemory->Entries().push_back({k, *text});
            Report() << "New Token (" << k.c_str() << "=" << Shown(k, *text) << ") is added in Memory Config Settings set";
        }
    }
    if (err || inMemory)
        return err;
    if (!m_initialized)
        return kCfgNoAccessErr;
    if (k.find('\0') != std::string::npos)
        return kCfgRefusedErr;
    bool stored = text ? m_manager->Set(kCfgSection, k.c_str(), text->c_str()) : m_manager->Remove(kCfgSection, k.c_str());
    return stored ? MgErr{mgNoErr} : MgErr{kCfgRefusedErr};
}

MgErr CfgAccess::CfgGetPrefFilePath(Path_t*** out) {
    ThMutexLock lock(m_lock);
    if (!m_initialized)
        return kCfgNoAccessErr;
    if (!out)
        return mgArgErr;
    return FFileSystemCStrToPath(m_prefPath, out);
}

MgErr CfgAccess::CfgGetHostPrefsSection(LStr*** out) {
    if (!m_initialized)
        return kCfgNoAccessErr;
    if (!out)
        return mgArgErr;
    if (MgErr err = DSSetHandleSizeOrNewHandle(reinterpret_cast<UHandle*>(out), sizeof(int32_t)))
        return err;
    (**out)->cnt = 0;
    return mgNoErr;
}

void CfgAccess::UpdateSectionHeader(unsigned char const* text) {
    ThMutexLock lock(m_lock);
    m_sectionHeader = text ? std::make_unique<std::string>(reinterpret_cast<char const*>(text)) : nullptr;
}

MgErr CfgAccess::GetInMemoryConfigList(LStrArray**& keys, LStrArray**& values, unsigned int& count) {
    ThMutexLock lock(m_lock);
    if (!m_inMemory)
        return mgNoErr;
    auto const& entries = m_inMemory->Entries();
    count = static_cast<unsigned int>(entries.size());
    if (entries.empty())
        return mgNoErr;
    int32_t n = static_cast<int32_t>(entries.size());
    if (MgErr err = LStrArraySetSize(&keys, n))
        return err;
    if (MgErr err = LStrArraySetSize(&values, n))
        return err;
    MgErr result = mgNoErr;
    for (int32_t i = 0; i < n; ++i) {
        InMemoryConfigSettings::Entry const& e = entries[static_cast<std::size_t>(i)];
        MgErr err = LStrFromPtr(&(*keys)->elt[i], static_cast<int32_t>(e.key.size()), e.key.data());
        if (!err)
            err = LStrFromPtr(&(*values)->elt[i], static_cast<int32_t>(e.value.size()), e.value.data());
        if (err)
            result = err;
    }
    return result;
}

CfgAccess* CfgGlobalAccess() {
    std::lock_guard<std::mutex> lock(s_globalMutex);
    return gCfgAccess;
}

CfgKey::CfgKey(char const* key) {
    size_t const n = std::strlen(key);
    text[0] = static_cast<unsigned char>(n > 255 ? 255 : n);
    std::memcpy(text + 1, key, text[0]);
}

bool CfgGetBool(unsigned char const* key, bool byDefault) {
    int32_t on = byDefault;
    return CfgGetDefault(kCfgBoolean, key, &on) == mgNoErr ? on != 0 : byDefault;
}

bool CfgGetBool(char const* key, bool byDefault) {
    return CfgGetBool(CfgKey(key).text, byDefault);
}

extern "C" {

MgErr CfgGetDefault(int32_t type, unsigned char const* key, void* out) {
    return OnGlobal([&](GlobalRef& a) { return a->CfgGetDefaultChecked(type, key, out); });
}

MgErr CfgWrite(int32_t type, unsigned char const* key, void const* value) {
    return OnGlobal([&](GlobalRef& a) { return a->CfgWrite(type, key, value, 0); });
}

MgErr CfgRemove(int32_t type, unsigned char const* key) {
    return OnGlobal([&](GlobalRef& a) { return a->CfgRemove(type, key, 0); });
}

MgErr CfgGetPrefFilePath(Path_t*** out) {
    return OnGlobal([&](GlobalRef& a) { return a->CfgGetPrefFilePath(out); });
}

MgErr CfgGetHostPrefsSection(LStr*** out) {
    return OnGlobal([&](GlobalRef& a) { return a->CfgGetHostPrefsSection(out); });
}

MgErr CfgTextToColor(unsigned char const* text, uint32_t* color) {
    return OnGlobal([&](GlobalRef&) {
        if (!text || !color)
            return MgErr{mgArgErr};
        return CfgReadValue(kCfgColor, KeyText(text), color);
    });
}

MgErr CfgInit(int32_t argc, char** argv) {
    std::lock_guard<std::mutex> lock(s_globalMutex);
    if (gCfgAccess)
        return kCfgNoAccessErr;
    char const* prefPath = nullptr;
    for (int32_t i = 0; argv && i < argc; ++i) {
        if (argv[i] && std::strcmp(argv[i], "-pref") == 0 && i + 1 < argc)
            prefPath = argv[++i];
    }
    try {
        auto access = std::make_unique<CfgAccess>(prefPath);
        if (!access->Initialized())
            return mFullErr;
        access->SetLaunchSettings(s_launchSettings);
        access->AddRef();
        gCfgAccess = access.release();
    } catch (std::bad_alloc const&) {
        return mFullErr;
    }
    return mgNoErr;
}

void CfgUninit(void) {
    CfgAccess* access;
    {
        std::lock_guard<std::mutex> lock(s_globalMutex);
        access = gCfgAccess;
        gCfgAccess = nullptr;
    }
    if (access)
        access->RemoveRef();
}

MgErr CfgNewAccess(char const* path, CfgAccess** out, int32_t) {
    if (!path || !path[0] || !out)
        return mgArgErr;
    try {
        auto access = std::make_unique<CfgAccess>(path);
        if (!access->Initialized())
            return mFullErr;
        access->AddRef();
        *out = access.release();
    } catch (std::bad_alloc const&) {
        return mFullErr;
    }
    return mgNoErr;
}

MgErr CfgNewAccessForPath(Path_t** path, CfgAccess** out) {
    if (!FIsAPath(path) || !out)
        return mgNoErr;
    UHandle text = PathToCString(path);
    if (!text)
        return mFullErr;
    std::string s(reinterpret_cast<char const*>(*text));
    DSDisposeHandle(text);
    if (s.empty())
        return mgArgErr;
    return CfgNewAccess(s.c_str(), out, 0);
}

MgErr CfgGetDefaultFromFile(Path_t** path, int32_t type, unsigned char const* key, void* out) {
    CfgAccess* access = nullptr;
    if (MgErr err = CfgNewAccessForPath(path, &access))
        return err;
    if (!access)
        return kCfgNoAccessErr;
    MgErr err = access->CfgGetDefaultChecked(type, key, out);
    access->RemoveRef();
    return err;
}

unsigned char* PStrReplaceExtension(unsigned char const* name, unsigned char const* suffix, unsigned char* out) {
    int32_t len = 0;
    if (name) {
        len = name[0];
        for (int32_t i = name[0]; i >= 1; --i)
            if (name[i] == '.') {
                len = i - 1;
                break;
            }
        std::memmove(out + 1, name + 1, static_cast<std::size_t>(len));
    }
    if (suffix) {
        int32_t add = std::min<int32_t>(suffix[0], 255 - len);
        std::memmove(out + 1 + len, suffix + 1, static_cast<std::size_t>(add));
        len += add;
    }
    out[0] = static_cast<unsigned char>(len);
    return out;
}

}  // extern "C"

void CfgSetLaunchSettings(std::vector<CfgLaunchSetting> settings) {
    std::lock_guard<std::mutex> lock(s_globalMutex);
    s_launchSettings = std::move(settings);
}
