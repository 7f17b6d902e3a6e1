// The configuration manager over INI files.
#include "platform/PlatformConfig.h"

#include <mutex>
#include <vector>

#include "platform/PlatformIniFile.h"

namespace {

// Shared by all managers, because several of them may name the same file. It is held from the read
// to the write, so two changes made in this process cannot overwrite each other.
std::mutex s_fileMutex;  // one change of a file at a time
std::mutex s_factoryMutex;
// Null stands for PlatformNewIniConfig; readers under s_factoryMutex make that substitution.
PlatformConfigFactory s_factory = nullptr;

// Holds nothing but the path. Each request reads the file into a fresh PlatformIniFile, so there
// is no cached state to keep in step with the disk.
class IniConfig final : public PlatformConfigManager {
public:
    explicit IniConfig(std::string path) : m_path(std::move(path)) {}

    std::string Get(char const* section, char const* key, char const* def) override {
        std::string value;
        if (section && key) {
            std::lock_guard<std::mutex> lock(s_fileMutex);
            PlatformIniFile file;
            if (file.Read(m_path) == 0 && file.Find(section, key, &value))
                return value;
        }
        // Reached for a null section or key, an unreadable file and an absent key alike. A null
        // default gives an empty text.
        return def ? def : "";
    }

    bool Set(char const* section, char const* key, char const* value) override {
        // All three texts are checked before the file is touched, so a refused call changes
        // nothing.
        if (!section || !key || !value || !PlatformIniFile::IsValidSection(section) || !PlatformIniFile::IsValidKey(key) ||
            PlatformIniFile::HasLineBreak(value))
            return false;
        std::lock_guard<std::mutex> lock(s_fileMutex);
        PlatformIniFile file;
        // Going on after a failed read would replace the file with one that holds only the new
        // key.
        if (file.Read(m_path))
            return false;
        // The trimmed text is stored, so a later Get may differ from the value passed in.
        file.Set(section, key, PlatformIniFile::Trim(value));
        return file.Write(m_path) == 0;
    }

    bool Remove(char const* section, char const* key) override {
        if (!section || !key)
            return false;
        std::lock_guard<std::mutex> lock(s_fileMutex);
        PlatformIniFile file;
        if (file.Read(m_path))
            return false;
        // The file is written only if a line was removed; with nothing to remove the call succeeds
        // without a write.
        return !file.Remove(section, key) || file.Write(m_path) == 0;
    }

    std::vector<std::pair<std::string, std::string>> Items(char const* section) override {
        if (!section)
            return {};
        std::lock_guard<std::mutex> lock(s_fileMutex);
        PlatformIniFile file;
        if (file.Read(m_path))
            return {};
        return file.Entries(section);
    }

private:
    std::string m_path;
};

}  // namespace

std::unique_ptr<PlatformConfigManager> PlatformNewIniConfig(std::string const& enginePath) {
    return std::make_unique<IniConfig>(enginePath);
}

int PlatformIniReadError(std::string const& enginePath) {
    std::lock_guard<std::mutex> lock(s_fileMutex);
    PlatformIniFile file;
    // The contents are dropped with the local object; only the result of the read matters.
    return file.Read(enginePath);
}

std::unique_ptr<PlatformConfigManager> PlatformOpenConfig(std::string const& enginePath) {
    PlatformConfigFactory factory;
    {
        // The lock covers just the choice of the factory. The factory runs after its release, so
        // it may itself call PlatformSetConfigFactory or PlatformOpenConfig without a deadlock.
        std::lock_guard<std::mutex> lock(s_factoryMutex);
        factory = s_factory ? s_factory : PlatformNewIniConfig;
    }
    return factory(enginePath);
}

PlatformConfigFactory PlatformSetConfigFactory(PlatformConfigFactory factory) {
    std::lock_guard<std::mutex> lock(s_factoryMutex);
    // The result is never null: the default is returned by name, so a caller can pass it back
    // later to restore the former factory.
    PlatformConfigFactory old = s_factory ? s_factory : PlatformNewIniConfig;
    s_factory = factory;
    return old;
}
