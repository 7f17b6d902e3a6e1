// The machine-alias table: alias names that stand for machine addresses,
// kept in an INI document (section N, key N = the address of N) under a
// lock. Changes stay in memory until Save.
#pragma once

#include <string>

#include "manager/path/PathManager.h"
#include "manager/report/ThMutex.h"
#include "manager/text/StringSupport.h"
#include "platform/PlatformIni.h"

class MachineAliases {
public:
    // Empty, with no file.
    MachineAliases();
    // Reads the file (an engine path); a missing or unreadable one leaves
    // the table empty and is reported.
    explicit MachineAliases(char const* fileName);
    explicit MachineAliases(Path_t** file);
    ~MachineAliases();
    MachineAliases(MachineAliases const&) = delete;
    MachineAliases& operator=(MachineAliases const&) = delete;

    // The key's value in the section; throws ql::vrq::exception::NotFound
    // for an empty section or key, or a key the section does not hold.
    std::string GetValue(std::string const& section, std::string const& key);
    std::string Lookup(std::string const& name) { return GetValue(name, name); }
    // *out a new handle: the address, or a copy of the name with 1 when it
    // is no alias; 2 without memory.
    MgErr Resolve(LStrHandle name, LStrHandle* out);
    // The alias names in file order; 21 when a section cannot be read, 2
    // without memory (the array is then empty).
    MgErr ListAliases(LStrArrayHandle* names);
    // A value puts the key, an empty value removes it, an empty key the
    // whole section; an empty section changes nothing.
    void SetValue(std::string const& section, std::string const& key, std::string const& value);
    // An empty value removes the alias.
    void SetAlias(std::string const& name, std::string const& value);
    void RemoveAlias(std::string const& name);
    // Throws ql::vrq::exception::FileWriteFailed when the file cannot be
    // written.
    void Save(std::string const& fileName);

private:
    void Init(char const* fileName);

    ThMutex m_lock = nullptr;
    IniDocument m_doc;
};
