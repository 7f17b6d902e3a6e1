// The configuration manager: the texts of keys by section in one INI file,
// in the syntax of PlatformIniFile.h. Lines the manager does not change are
// written back as they were.
//
// Files are named by engine paths ("/c/ql-rt.ini") and live under the host
// root (PlatformFiles.h). The file is read at every request, so changes made
// by other managers of the same file are seen at once; a change writes a new
// file beside the old one and renames it over it.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

class PlatformConfigManager {
public:
    virtual ~PlatformConfigManager() = default;

    // The key's text in the section, or the default when the key is absent or
    // the file cannot be read.
    virtual std::string Get(char const* section, char const* key, char const* def) = 0;
    // Stores the key's text; false when the section, key or text cannot be
    // written as one line of the file (a line break, a key with "=", ...) or
    // the file cannot be written.
    virtual bool Set(char const* section, char const* key, char const* value) = 0;
    // Removes every line of the key from the section; true also when there was
    // none. False when the file exists but cannot be read or written.
    virtual bool Remove(char const* section, char const* key) = 0;
    // The key and value texts of the section's entries in file order, of
    // every section of the name; none when the file cannot be read.
    virtual std::vector<std::pair<std::string, std::string>> Items(char const* section) {
        (void)section;
        return {};
    }
};

// The manager of the INI file at an engine path.
std::unique_ptr<PlatformConfigManager> PlatformNewIniConfig(std::string const& enginePath);
// Why the INI file at an engine path cannot be read, as the host's error
// number; 0 when it can, and when there is none (a missing file reads as an
// empty one).
int PlatformIniReadError(std::string const& enginePath);

typedef std::unique_ptr<PlatformConfigManager> (*PlatformConfigFactory)(std::string const& enginePath);

// A new manager for the file at an engine path, made by the installed factory
// (PlatformNewIniConfig unless replaced).
std::unique_ptr<PlatformConfigManager> PlatformOpenConfig(std::string const& enginePath);
// Installs the factory of PlatformOpenConfig (null: the INI files again) and
// returns the one it replaces. Tests put their own managers in this way.
PlatformConfigFactory PlatformSetConfigFactory(PlatformConfigFactory factory);
