// Path holders: AutoPath owns a path for a scope; StaticAutoPath is a path variable of static
// storage that registers itself, so that all of them are disposed of together when the
// application shuts down.
#pragma once

#include <cstdint>

#include "manager/path/PathManager.h"

class AutoPath {
public:
    AutoPath() = default;
    explicit AutoPath(Path_t** p) : m_path(p) {}
    ~AutoPath() { FDestroyPath(&m_path); }
    AutoPath(AutoPath const&) = delete;
    AutoPath& operator=(AutoPath const&) = delete;

    Path_t** Get() const { return m_path; }
    // The variable, for functions that store a path into one.
    Path_t*** Var() { return &m_path; }

private:
    Path_t** m_path = nullptr;
};

class StaticAutoPath {
public:
    // Holds a copy of the initial path (null when there is none or the copy fails).
    explicit StaticAutoPath(Path_t** initial);
    // Reports when the registry has not been disposed yet (the object is not static).
    ~StaticAutoPath();
    StaticAutoPath(StaticAutoPath const&) = delete;
    StaticAutoPath& operator=(StaticAutoPath const&) = delete;

    Path_t** Get() const { return m_path; }

    // The number of registered objects.
    static int32_t RegisteredCount();
    static bool DisposeCalled() { return M_disposeCalled; }

private:
    friend void DisposeAllStaticAutoPaths();

    Path_t** m_path = nullptr;
    static bool M_disposeCalled;
};

// Destroys the path of every registered StaticAutoPath and empties the registry; the
// application's uninitialisation calls it once.
void DisposeAllStaticAutoPaths();
