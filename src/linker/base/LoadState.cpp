#include "linker/base/LoadState.h"

LoadState* gLoadState = nullptr;

void LoadState::AddReplacement(LinkIdentity const& from, LinkIdentity const& to) {
    m_replacements.emplace_back(from, to);
}

bool LoadState::MapIdentity(LinkIdentity const& id, LinkIdentity* replacement) const {
    for (auto const& [from, to] : m_replacements) {
        if (from == id) {
            if (replacement)
                *replacement = to;
            return true;
        }
    }
    return false;
}

TempLoadState::TempLoadState(LinkIdentity const&, int32_t flags)
    : m_state(static_cast<uint32_t>(flags)), m_previous(gLoadState) {
    gLoadState = &m_state;
}

TempLoadState::~TempLoadState() {
    gLoadState = m_previous;
}

ConditionalTempLoadState::ConditionalTempLoadState(LinkIdentity const& id, int32_t flags, bool create, bool force) {
    if (create && (force || !gLoadState))
        m_temp.emplace(id, flags);
}
