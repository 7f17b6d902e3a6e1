// Defers a library's project updates for the guard's lifetime; acquiring
// or releasing twice does nothing more.
#pragma once

#include <cstdint>

class ZBLibrary;

class LibraryUpdateDeferral {
public:
    LibraryUpdateDeferral(ZBLibrary* library, bool acquireNow);
    ~LibraryUpdateDeferral() { Release(); }
    LibraryUpdateDeferral(LibraryUpdateDeferral const&) = delete;
    LibraryUpdateDeferral& operator=(LibraryUpdateDeferral const&) = delete;

    void Acquire();
    void Release();
    bool Held() const { return m_held != 0; }

private:
    int32_t m_held = 0;
    ZBLibrary* m_library;
};
