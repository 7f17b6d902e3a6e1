/*
 * Hands out a descriptor either as its live address or as a cached flat copy. Two caches, one
 * keyed by descriptor address and one by VI reference, own the copies, so a caller may use a
 * pointer only until its entry is forgotten or cleared.
 */
#include "server/cintf/CIntTypeForms.h"

#include <map>
#include <mutex>

#include "manager/memory/MemoryManager.h"
#include "server/cintf/CIntDescriptors.h"

namespace {

template <class Key>
class FlatCache {
public:
    // The kept copy of the key, made from td on first request.
    void* Get(Key key, TDR const& td) {
        // Held while the copy is made, so two threads asking for one key get the same pointer.
        std::lock_guard<std::mutex> const lock(m_mutex);
        auto const it = m_copies.find(key);
        if (it != m_copies.end() && it->second)
            return it->second;
        uint8_t* const copy = td.NewFlatTD(0);
        // A failed copy is not stored, so the next request tries again.
        if (copy)
            m_copies[key] = copy;
        return copy;
    }
    void Forget(Key key) {
        std::lock_guard<std::mutex> const lock(m_mutex);
        auto const it = m_copies.find(key);
        if (it == m_copies.end())
            return;
        // Pointers handed out earlier for this key dangle from here on.
        DSDisposePtr(it->second);
        m_copies.erase(it);
    }
    void Clear() {
        std::lock_guard<std::mutex> const lock(m_mutex);
        for (auto& [key, copy] : m_copies)
            DSDisposePtr(copy);
        m_copies.clear();
    }

private:
    std::mutex m_mutex;
    std::map<Key, uint8_t*> m_copies;
};

FlatCache<void const*>& BuiltInCopies() {
    static FlatCache<void const*> cache;
    return cache;
}

FlatCache<uint32_t>& PaneCopies() {
    static FlatCache<uint32_t> cache;
    return cache;
}

}  // namespace

void* CIntBuiltInTypeForm(TDR const& td, bool flat) {
    if (td.IsEmpty())
        return nullptr;
    return flat ? BuiltInCopies().Get(CIntLiveAddress(td), td) : CIntLiveAddress(td);
}

void* CIntPaneForm(uint32_t viRef, TDR const& pane, bool flat) {
    if (pane.IsEmpty())
        return nullptr;
    // The key is the reference, not the pane: a later call with another pane gets the first copy
    // until CIntForgetPane.
    return flat ? PaneCopies().Get(viRef, pane) : CIntLiveAddress(pane);
}

void CIntForgetPane(uint32_t viRef) {
    PaneCopies().Forget(viRef);
}

void CIntTypeFormsClear() {
    BuiltInCopies().Clear();
    PaneCopies().Clear();
}
