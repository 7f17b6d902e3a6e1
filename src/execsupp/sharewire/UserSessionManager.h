// The registry of named session providers that the data-connection library
// obtains from the engine's class creator (class 2): one object for the
// process, from start-up to shutdown.
#pragma once

#include <string>
#include <vector>

#include "execsupp/sharewire/SharewireInterfaces.h"
#include "manager/report/MgErr.h"

class ZBUserSessionManager final : public IZBUserSessionManager {
public:
    // Answers no interface: 0x80004005.
    HRESULT QueryInterface(GUID const& iid, void** out) override;
    // The object lives until shutdown: the count does not change.
    uint32_t AddRef() override { return m_refCount; }
    uint32_t Release() override { return m_refCount; }
    // The provider of that name (case ignored) called with (user, out).
    HRESULT GetUserSession(IQLStr const* name, IQLStr const* user, ISWUnknown** out) override;
    // A registered name gets the new provider; a new one the first free slot.
    HRESULT RegisterSessionProvider(IQLStr const* name, SWSessionProvider provider) override;
    HRESULT UnregisterSessionProvider(IQLStr const* name) override;

    // The number of slots, free ones included.
    int32_t SlotCount() const;

private:
    struct Slot {
        std::string name;  // empty: free
        SWSessionProvider provider = nullptr;
    };
    int32_t Find(IQLStr const* name) const;

    uint32_t m_refCount = 1;
    std::vector<Slot> m_slots;
};

// Makes the lock and the registry when there is none.
MgErr UserSessionManagerInit();
// The registry and the lock go.
void UserSessionManagerUninit();
// The registry (AddRef called), or null with a report before start-up.
ZBUserSessionManager* GetUserSessionManager();
