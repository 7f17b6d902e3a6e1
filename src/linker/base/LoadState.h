// The state of one load: its flags and the identities it found under another
// name or place. gLoadState is the load under way; a TempLoadState pushes a
// new one for its lifetime. Only what the link references use so far.
#pragma once

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "vi/LinkIdentity.h"

// Load flags that the link references test.
inline constexpr uint32_t kLoadNoRefeesWhileLoading = 0x40000;
inline constexpr uint32_t kLoadNoRefees = 0x200000;
// The flags a refee load keeps of its caller's.
inline constexpr uint32_t kLoadRefeeFlagsKept = 0x4BB6FEC4;

class LoadState {
public:
    explicit LoadState(uint32_t flags) : m_flags(flags) {}
    LoadState(LoadState const&) = delete;
    LoadState& operator=(LoadState const&) = delete;

    uint32_t Flags() const { return m_flags; }
    void SetFlagWord(uint32_t flags) { m_flags = flags; }
    // Keeps only the flags within kLoadRefeeFlagsKept.
    void PrepareForRefeeLoad() { m_flags &= kLoadRefeeFlagsKept; }

    // The replacement list: an identity found as another one.
    void AddReplacement(LinkIdentity const& from, LinkIdentity const& to);
    // The replacement of id, when listed (by identity equality).
    bool MapIdentity(LinkIdentity const& id, LinkIdentity* replacement) const;
    // The pairs (identity asked for, identity found), in the order added.
    std::vector<std::pair<LinkIdentity, LinkIdentity>> const& Replacements() const { return m_replacements; }

private:
    uint32_t m_flags;
    std::vector<std::pair<LinkIdentity, LinkIdentity>> m_replacements;
};

// The load under way; null when none runs.
extern LoadState* gLoadState;

// Makes a load state for loading the identity with the flags and pushes
// it as gLoadState; the destructor pops it. Nest in strict order.
class TempLoadState {
public:
    TempLoadState(LinkIdentity const& id, int32_t flags);
    ~TempLoadState();
    TempLoadState(TempLoadState const&) = delete;
    TempLoadState& operator=(TempLoadState const&) = delete;

    LoadState* get() { return &m_state; }

private:
    LoadState m_state;
    LoadState* m_previous;
};

// A TempLoadState when create is set and either force is set or no load
// runs; otherwise nothing.
class ConditionalTempLoadState {
public:
    ConditionalTempLoadState(LinkIdentity const& id, int32_t flags, bool create, bool force);
    ConditionalTempLoadState(ConditionalTempLoadState const&) = delete;
    ConditionalTempLoadState& operator=(ConditionalTempLoadState const&) = delete;

private:
    std::optional<TempLoadState> m_temp;
};
