// The version of the data being converted, kept per thread: loads and
// conversions on different threads each set their own around their work.
#pragma once

#include <cstdint>

// The current version, which the previous version starts as on every thread.
inline constexpr int32_t kTypeMutationCurrentVersion = 0x08208002;

// This thread's version of the data being converted: set returns the one it
// replaces, for the caller to restore; reset makes it the current version.
int32_t SetPreviousVersion(int32_t version);
int32_t GetPreviousVersion();
void ResetPreviousVersion();

// Sets this thread's previous version for a scope and restores the one it
// replaced at its end.
class PreviousVersionScope {
public:
    explicit PreviousVersionScope(int32_t version) : m_saved(SetPreviousVersion(version)) {}
    ~PreviousVersionScope() { SetPreviousVersion(m_saved); }

    PreviousVersionScope(PreviousVersionScope const&) = delete;
    PreviousVersionScope& operator=(PreviousVersionScope const&) = delete;

private:
    int32_t m_saved;
};

// Enters the previous version, the rewrite of older flat descriptors and the
// conversion of older identities in the descriptor services.
void InstallTypeMutationServices();
