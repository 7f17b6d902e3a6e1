// Configuration access: every setting is read by key through an accessor,
// first from the accessor's in-memory settings, then from section "zbrt" of
// its preference file, which the platform's configuration manager holds.
// Values are text; the caller names the type it wants (CfgValue.h). The
// accessor supplies no defaults: a missing key gives 20, and every caller
// presets its default and keeps it when the call fails.
//
// Keys are Pascal strings and match exactly, byte for byte. One global
// accessor, made by CfgInit from the command line, serves the C entries.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "manager/config/CfgValue.h"
#include "manager/report/DebugStream.h"
#include "manager/report/LStr.h"
#include "manager/report/MgErr.h"
#include "manager/report/ThMutex.h"

struct Path_t;
struct LStrArray;
class PlatformConfigManager;

enum : MgErr { kCfgNoAccessErr = 42 };  // no accessor, or one not initialised

// The preference file when neither the command line nor the application names one.
inline constexpr char kCfgDefaultPrefFile[] = "/c/ql-rt.ini";
// The section of the preference file that the engine reads and writes.
inline constexpr char kCfgSection[] = "zbrt";

// The settings written in memory only: key texts (without a length byte) and
// their values, in the order they were added.
class InMemoryConfigSettings {
public:
    struct Entry {
        std::string key;
        std::string value;
    };
    virtual ~InMemoryConfigSettings() = default;

    Entry* Find(std::string const& key);
    std::vector<Entry>& Entries() { return m_entries; }

private:
    std::vector<Entry> m_entries;
};

// A setting that the program running the engine gives on its command line:
// an override wins over the preference file, a default stands for a key the
// file does not set; the in-memory settings win over both.
struct CfgLaunchSetting {
    enum Kind : uint8_t { kDefault, kOverride };
    std::string key;
    std::string value;
    Kind kind;
};

class CfgAccess {
public:
    static constexpr int32_t kPrefPathSize = 1024;

    // An accessor for the preference file (null: none given); usable when
    // Initialized() holds. The application interface may rewrite the path.
    explicit CfgAccess(char const* prefPath);
    virtual ~CfgAccess();
    CfgAccess(CfgAccess const&) = delete;
    CfgAccess& operator=(CfgAccess const&) = delete;

    // The new count. RemoveRef deletes the accessor when the count reaches 0.
    virtual int32_t AddRef();
    virtual int32_t RemoveRef();

    // Reads the key as the type into out. A type without a reader (13, 15) is
    // a programming error of the caller: it raises a level-4 report.
    virtual MgErr CfgGetDefault(int32_t type, unsigned char const* key, void* out);
    // Formats the value and stores its text in memory, or through the file
    // (which also updates or removes an in-memory entry of the same key).
    virtual MgErr CfgWrite(int32_t type, unsigned char const* key, void const* value, int32_t inMemory);
    virtual MgErr CfgRemove(int32_t type, unsigned char const* key, int32_t inMemory);
    virtual MgErr CfgGetPrefFilePath(Path_t*** out);
    // The host preference section: always empty on this target.
    virtual MgErr CfgGetHostPrefsSection(LStr*** out);
    virtual void UpdateSectionHeader(unsigned char const* text);
    // Copies of the in-memory keys and values, in the order they were added.
    virtual MgErr GetInMemoryConfigList(LStrArray**& keys, LStrArray**& values, unsigned int& count);
    // The launch settings this accessor reads besides its file.
    void SetLaunchSettings(std::vector<CfgLaunchSetting> settings);

    // CfgGetDefault for callers outside the engine: a type without a reader
    // gives 21 with a warning instead of ending the process.
    MgErr CfgGetDefaultChecked(int32_t type, unsigned char const* key, void* out);

    bool Initialized() const { return m_initialized.load(); }
    char const* PrefFilePath() const { return m_prefPath; }
    int32_t RefCount() const { return m_refCount.load(); }

private:
    MgErr GetDefault(int32_t type, unsigned char const* key, void* out, _DebugOutputLevel noReaderLevel);
    MgErr Lookup(std::string const& key, std::string* value);
    CfgLaunchSetting const* LaunchSetting(std::string const& key, CfgLaunchSetting::Kind kind) const;
    MgErr Store(unsigned char const* key, std::string const* text, bool inMemory);

    char m_prefPath[kPrefPathSize] = {};
    std::atomic<bool> m_initialized{false};
    std::atomic<int32_t> m_refCount{0};
    std::unique_ptr<std::string> m_sectionHeader;
    std::unique_ptr<InMemoryConfigSettings> m_inMemory;
    std::vector<CfgLaunchSetting> m_launch;
    std::unique_ptr<PlatformConfigManager> m_manager;
    ThMutex m_lock = nullptr;
};

// The global accessor, or null before CfgInit and after CfgUninit. The C
// entries hold a reference to it while they use it.
CfgAccess* CfgGlobalAccess();

// True when a key's name suggests that its value is a secret (a password, a
// key or a token); reports then show "<hidden>" in place of the value.
bool CfgKeyIsSecret(std::string const& key);

// The key of a C string as the configuration takes it (length byte first,
// at most 255 characters).
struct CfgKey {
    unsigned char text[256];
    explicit CfgKey(char const* key);
};

// A Boolean key's value; byDefault when the key is absent or unreadable.
bool CfgGetBool(unsigned char const* key, bool byDefault);
bool CfgGetBool(char const* key, bool byDefault);

extern "C" {

// The C entries: 42 without a global accessor, else the accessor's operation;
// writes and removals go through the file. CfgGetDefault gives 21 (not the
// end of the process) for a type without a reader.
MgErr CfgGetDefault(int32_t type, unsigned char const* key, void* out);
MgErr CfgWrite(int32_t type, unsigned char const* key, void const* value);
MgErr CfgRemove(int32_t type, unsigned char const* key);
MgErr CfgGetPrefFilePath(Path_t*** out);
MgErr CfgGetHostPrefsSection(LStr*** out);
// Reads a colour from a Pascal string.
MgErr CfgTextToColor(unsigned char const* text, uint32_t* color);

// Creates the global accessor; "-pref" followed by a path names its
// preference file (the last one wins). 42 when it exists, 2 without memory.
MgErr CfgInit(int32_t argc, char** argv);
void CfgUninit(void);

// An accessor of its own for another preference file, holding one reference.
MgErr CfgNewAccess(char const* path, CfgAccess** out, int32_t ignored);
// The same for a path; does nothing and gives 0 for what is not a path.
MgErr CfgNewAccessForPath(Path_t** path, CfgAccess** out);
// Reads one key of another preference file.
MgErr CfgGetDefaultFromFile(Path_t** path, int32_t type, unsigned char const* key, void* out);

// The name cut before its last "." with the suffix (when not null) appended,
// at most 255 characters, into out; returns out.
unsigned char* PStrReplaceExtension(unsigned char const* name, unsigned char const* suffix, unsigned char* out);

}  // extern "C"

// The launch settings of the global accessors CfgInit makes from now on.
void CfgSetLaunchSettings(std::vector<CfgLaunchSetting> settings);
