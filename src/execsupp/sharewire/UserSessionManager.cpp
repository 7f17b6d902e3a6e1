/*
 * Keeps a table of named provider functions and makes user sessions by calling the one whose name
 * matches. One registry object and one mutex serve the process, and the mutex guards both the
 * pointer to the registry and its slots. UserSessionManagerInit has to come first, since the
 * registry's users lock that mutex. Unregistering empties a slot in place and a later registration
 * reuses it, so the table grows only when no slot is free.
 */
#include "execsupp/sharewire/UserSessionManager.h"

#include "manager/report/DebugStream.h"
#include "manager/text/ZbString.h"
#include "manager/threads/ThreadManager.h"

static const char _rcsid_[] = "";

namespace {

constexpr char kModule[] = "execsupp/UserSessionManager";

ThMutex M_dataMx = nullptr;
ZBUserSessionManager* M_theMgr = nullptr;

// The text of the object; empty for none.
std::string Text(IQLStr const* text) {
    if (!text)
        return {};
    char const* bytes = text->GetReadPtr();
    int32_t const size = text->GetSize();
    return bytes && size > 0 ? std::string(bytes, static_cast<std::size_t>(size)) : std::string();
}

}  // namespace

HRESULT ZBUserSessionManager::QueryInterface(GUID const&, void** out) {
    if (out)
        *out = nullptr;
    return E_FAIL;
}

// The caller holds M_dataMx, and the index is good only while it does. Free slots are skipped, so
// a null or empty name finds nothing.
int32_t ZBUserSessionManager::Find(IQLStr const* name) const {
    std::string const wanted = Text(name);
    for (std::size_t i = 0; i < m_slots.size(); ++i) {
        std::string const& held = m_slots[i].name;
        if (!held.empty() && held.size() == wanted.size() &&
            StrNCaseCmp(held.c_str(), wanted.c_str(), static_cast<int32_t>(held.size())) == 0)
            return static_cast<int32_t>(i);
    }
    return -1;
}

HRESULT ZBUserSessionManager::GetUserSession(IQLStr const* name, IQLStr const* user, ISWUnknown** out) {
    if (!name || !out)
        return kSWInvalidArg;
    // Held to the end of the function, the provider call included, so the provider cannot be
    // replaced or unregistered while it runs.
    ThMutexLock lock(M_dataMx);
    int32_t const slot = Find(name);
    if (slot < 0)
        return E_FAIL;
    SWSessionProvider const provider = m_slots[static_cast<std::size_t>(slot)].provider;
    if (!provider) {
        DebugStream(kModule, __LINE__, _rcsid_, kDWarn) << "invalid session provider function";
        return E_FAIL;
    }
    return provider(user, out);
}

HRESULT ZBUserSessionManager::RegisterSessionProvider(IQLStr const* name, SWSessionProvider provider) {
    std::string text = Text(name);
    if (text.empty() || !provider)
        return kSWInvalidArg;
    ThMutexLock lock(M_dataMx);
    int32_t slot = Find(name);
    if (slot >= 0) {
        m_slots[static_cast<std::size_t>(slot)].provider = provider;
        return S_OK;
    }
    // With A in slot 0 and B in slot 1, removing A and registering C puts C in slot 0, and
    // SlotCount stays 2.
    for (Slot& free : m_slots)
        if (free.name.empty()) {
            free.name = std::move(text);
            free.provider = provider;
            return S_OK;
        }
    m_slots.push_back(Slot{std::move(text), provider});
    return S_OK;
}

HRESULT ZBUserSessionManager::UnregisterSessionProvider(IQLStr const* name) {
    if (Text(name).empty())
        return kSWInvalidArg;
    ThMutexLock lock(M_dataMx);
    int32_t const slot = Find(name);
    if (slot < 0)
        return E_FAIL;
    // Blanking the slot instead of erasing it keeps the other providers at their positions.
    m_slots[static_cast<std::size_t>(slot)] = Slot{};
    return S_OK;
}

int32_t ZBUserSessionManager::SlotCount() const {
    ThMutexLock lock(M_dataMx);
    return static_cast<int32_t>(m_slots.size());
}

MgErr UserSessionManagerInit() {
    // An existing mutex means the registry was already made; a second call keeps it and its
    // providers.
    if (M_dataMx)
        return mgNoErr;
    MgErr const err = ThMutexCreate(&M_dataMx, "UserSessionManager");
    if (err != mgNoErr) {
        DebugStream(kModule, __LINE__, _rcsid_, kDWarn) << "Failed to allocate UserSessionManager mutex.";
        return err;
    }
    ThMutexLock lock(M_dataMx);
    M_theMgr = new ZBUserSessionManager;
    return mgNoErr;
}

void UserSessionManagerUninit() {
    if (!M_dataMx)
        return;
    {
        ThMutexLock lock(M_dataMx);
        // The reference count never changes and so never ends the object; it ends here, and
        // pointers handed out earlier are dead afterwards.
        delete M_theMgr;
        M_theMgr = nullptr;
    }
    // Destroyed outside the block, once the lock on it has been released.
    ThMutexDestroy(M_dataMx);
    M_dataMx = nullptr;
}

ZBUserSessionManager* GetUserSessionManager() {
    ThMutexLock lock(M_dataMx);
    if (!M_theMgr) {
        DebugStream(kModule, __LINE__, _rcsid_, kDWarn) << "UserSessionManager not initialized.";
        return nullptr;
    }
    M_theMgr->AddRef();
    return M_theMgr;
}
