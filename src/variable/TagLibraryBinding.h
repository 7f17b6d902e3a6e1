// The binding of the shared-variable tag library, a driver library bound at
// run time by its path and the names of its entry points. Nothing in the
// engine makes a binding or calls an entry point.
#pragma once

#include <cstdint>

#include "manager/app/ExternalCode.h"
#include "manager/path/PathManager.h"
#include "manager/report/MgErr.h"

// The library in the "system" folder of the target's "ql-rt" folder on
// drive "c:", with this host's library extension: a new path (null when
// memory is short).
Path_t** TagLibraryPath();
// The library loaded through the external-code loader (by the last name of
// its path); 0 when that fails.
MODULE_ID LoadTagLibraryModule();

// The library opened at its path under the host root, and its entry points
// looked up by name.
class TagSharedLibrary {
public:
    explicit TagSharedLibrary(Path_t** path);
    ~TagSharedLibrary();
    TagSharedLibrary(TagSharedLibrary const&) = delete;
    TagSharedLibrary& operator=(TagSharedLibrary const&) = delete;

    MODULE_ID Module() const { return m_module; }
    // 7 when the library did not open.
    MgErr OpenError() const { return m_openErr; }
    // The entry point, or null with *err set (the lookup's error, 7 when
    // the library is not open).
    void* getFunctionPointer(char const* name, MgErr* err) const;

private:
    MODULE_ID m_module = nullptr;
    MgErr m_openErr = mgNoErr;
};

class TagLibraryBinding {
public:
    using EntryPoint = void (*)();

    // Loads the library and looks up the five entry points in order:
    // Initialize, Finalize, Connect, Write, Disconnect. The lookup stops at
    // the first name that is missing, whose error LookupError holds.
    TagLibraryBinding();
    ~TagLibraryBinding();
    TagLibraryBinding(TagLibraryBinding const&) = delete;
    TagLibraryBinding& operator=(TagLibraryBinding const&) = delete;

    static constexpr int kEntryCount = 5;
    static char const* const kEntryNames[kEntryCount];

    EntryPoint Entry(int index) const { return index >= 0 && index < kEntryCount ? m_entries[index] : nullptr; }
    MODULE_ID ModuleHandle() const { return m_moduleHandle; }
    MgErr LookupError() const { return m_lookupErr; }

private:
    EntryPoint m_entries[kEntryCount] = {};
    MODULE_ID m_moduleHandle = nullptr;
    TagSharedLibrary m_library;
    MgErr m_lookupErr = mgNoErr;
};
