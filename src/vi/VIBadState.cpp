// Whether a VI is broken, its bad-link state and the holder that keeps the
// state at good while a VI is loaded.
#include <atomic>

#include "vi/VILinkHooks.h"
#include "vi/VirtualInstrument.h"

namespace {

std::atomic<bool> g_flag4Broken{false};

// Calls the function in a hook slot, or returns the given fallback while the slot is empty. The
// slot is loaded once, so the pointer tested is the one called.
template <class R, class Fn, class... Args>
R Ask(HookSlot<Fn> const& slot, R without, Args... args) {
    Fn const fn = slot.load();
    return fn ? fn(args...) : without;
}

}  // namespace

void SetVIFlag4CountsAsBroken(bool on) {
    g_flag4Broken.store(on);
}

bool VIFlag4CountsAsBroken() {
    return g_flag4Broken.load();
}

// Modes 1 and 2 test the flags with kBrokenMaskNoLink, other modes with kBrokenMask. In mode 2 a
// bad state of 7 also keeps kBadLink from counting. The viFlags4 tests apply in every mode.
bool VirtualInstrument::IsBroken(int32_t mode) const {
    uint32_t mask = mode == 1 || mode == 2 ? kBrokenMaskNoLink : kBrokenMask;
    if (mode == 2 && BadStateCore(0, 0) == 7)
        mask &= ~kBadLink;
    return (m_viFlags & mask) || (m_viFlags4 & kBrokenFlag4) ||
           (VIFlag4CountsAsBroken() && (m_viFlags4 & kSwitchBrokenFlag4));
}

// Computes the state without storing it; 0 is good. A remote VI, a held state, or a VI without a
// usable link object or library reference gives 0.
int32_t VirtualInstrument::BadStateCore(int32_t a, int32_t b) const {
    if ((m_viFlags3 & kRemoteVI) || m_holdBadState)
        return 0;
    if (!m_linkObj || (Ask<uint32_t>(gVILinkHooks.linkObjStatus, 0u, m_linkObj) & 0x1))
        return 0;
    LinkIdentity library;
    if (!Ask<bool>(gVILinkHooks.findLibraryRef, false, m_linkObj, &library))
        return 0;
    if (!m_owningLibrary) {
        int32_t const state = Ask<int32_t>(gVILinkHooks.libraryState, -1, static_cast<LinkIdentity const&>(library));
        // Without an owning library, only a non-negative state with bit 0 set is good: 3 gives 0,
        // while 2 or the -1 of an empty hook gives 6.
        return state < 0 || !(state & 0x1) ? 6 : 0;
    }
    // An empty hook counts as not listed, so the result is then 7 unless bit 0 of viFlags5 is set.
    if (!Ask<bool>(gVILinkHooks.libraryListsVI, false, m_owningLibrary, static_cast<LinkIdentity const&>(m_identity)) &&
        !(m_viFlags5 & 0x1))
        return 7;
    return Ask<int32_t>(gVILinkHooks.libraryMemberState, 0, m_owningLibrary, this, a, b);
}

int32_t VirtualInstrument::GetBadState(int32_t update, int32_t a, int32_t b) {
    int32_t const state = BadStateCore(a, b);
    if (update) {
        // The old value comes from the link object and not from m_viFlags, so the two are brought
        // back in line even when kBadLink itself did not change.
        bool const before = m_linkObj && Ask<bool>(gVILinkHooks.linkObjBad, false, static_cast<VILinkObj const*>(m_linkObj));
        m_viFlags = state ? m_viFlags | kBadLink : m_viFlags & ~kBadLink;
        bool const now = IsBroken(1);
        if (now != before)
            if (auto const change = gVILinkHooks.reevaluateLinkObj.load(); change && m_linkObj)
                change(m_linkObj, now);
    }
    return state;
}

// Saves the previous hold, so that holds can nest.
AutoBadStateHold::AutoBadStateHold(VirtualInstrument* vi) : m_vi(vi), m_saved(vi ? vi->GetHoldBadState() : 0) {
    if (vi)
        vi->SetHoldBadState(1);
}

void AutoBadStateHold::Release(int32_t noUpdate) {
    if (m_released)
        return;
    m_released = true;
    // An inner hold that found the state already held changes nothing here; the outer one does the
    // update.
    if (!m_vi || m_vi->GetHoldBadState() == m_saved)
        return;
    // Must come before GetBadState, which sees state 0 for as long as the hold is on.
    m_vi->SetHoldBadState(m_saved);
    if (!noUpdate)
        m_vi->GetBadState(1, 0, 0);
}
