/*
 * Maps local references to the peer's in two separate stores: an ordered list for objects, with
 * their recipes, and a map for VI references. Searches of the list are linear and Add accepts
 * duplicates, so the first match is the oldest entry. The member lock guards the contents, while
 * EZBObjRefMappingLock guards the global pointer to the mapping. The member lock is recursive
 * because public methods call NElts and GetNthElt, which lock again.
 */
#include "server/panel/RZBObjectReferenceMapping.h"

RZBObjectReferenceMapping* gEZBObjRefMapping = nullptr;

std::mutex& EZBObjRefMappingLock() {
    static std::mutex lock;
    return lock;
}

namespace {

constexpr int32_t kSize = static_cast<int32_t>(sizeof(ZBObjReferenceInfo));
constexpr int32_t kGrow = 8;

}  // namespace

RZBObjectReferenceMapping::RZBObjectReferenceMapping() : m_list(NewGenericList(0, kSize)) {}

int32_t RZBObjectReferenceMapping::AddVIRefPair(VIReference_t local, VIReference_t remote) {
    std::lock_guard<std::recursive_mutex> const hold(m_lock);
    // A second pair for the same local reference replaces the first.
    m_viRefs[local] = remote;
    return 0;
}

VIReference_t RZBObjectReferenceMapping::RemoteVIRef(VIReference_t local) const {
    std::lock_guard<std::recursive_mutex> const hold(m_lock);
    // Uses find because indexing the map would insert an entry for an unknown reference.
    auto const found = m_viRefs.find(local);
    return found == m_viRefs.end() ? 0 : found->second;
}

RZBObjectReferenceMapping::~RZBObjectReferenceMapping() {
    DSSafeDisposeHandle(reinterpret_cast<UHandle>(m_list));
}

template <class Pred>
int32_t RZBObjectReferenceMapping::FirstIndex(Pred pred) const {
    // Takes no lock across the loop, so the caller must hold m_lock; otherwise an element could
    // vanish between the count and the access.
    for (int32_t i = 0, n = NElts(); i < n; ++i)
        if (pred(*GetNthElt(i)))
            return i;
    return -1;
}

int32_t RZBObjectReferenceMapping::LastIndexOf(ZBObjReference_t local) const {
    std::lock_guard<std::recursive_mutex> const hold(m_lock);
    // Searches from the end, unlike FirstIndex: for local references 7, 9, 7 it gives 2 where
    // FirstIndex gives 0.
    for (int32_t i = NElts(); i-- > 0;)
        if (GetNthElt(i)->local == local)
            return i;
    return -1;
}

int32_t RZBObjectReferenceMapping::AddZBObjRefPair(ZBObjReference_t local, uint32_t remote) {
    std::lock_guard<std::recursive_mutex> const hold(m_lock);
    // Zeroed first, so a pair added this way carries an empty recipe.
    ZBObjReferenceInfo info{};
    info.local = local;
    info.remote = remote;
    return Add(info);
}

int32_t RZBObjectReferenceMapping::NElts() const {
    std::lock_guard<std::recursive_mutex> const hold(m_lock);
    return m_list ? GenericListNElts(m_list, kSize) : 0;
}

int32_t RZBObjectReferenceMapping::Add(ZBObjReferenceInfo const& info) {
    std::lock_guard<std::recursive_mutex> const hold(m_lock);
    if (!m_list)
        return 1;
    return GenericListInsert(m_list, &info, kSize, kGrow, kListEnd) == 0 ? 0 : 1;
}

int32_t RZBObjectReferenceMapping::Delete(ZBObjReference_t local) {
    std::lock_guard<std::recursive_mutex> const hold(m_lock);
    int32_t const i = FirstIndex([local](ZBObjReferenceInfo const& e) { return e.local == local; });
    // A missing local reference counts as success; 1 means the removal itself failed. Of several
    // equal entries only the oldest goes.
    return i < 0 ? 0 : DeleteNth(i);
}

int32_t RZBObjectReferenceMapping::AssociateRemoteRefWithLocalRef(ZBObjReference_t local, uint32_t remote) {
    std::lock_guard<std::recursive_mutex> const hold(m_lock);
    int32_t const i = FirstIndex([local](ZBObjReferenceInfo const& e) { return e.local == local; });
    if (i < 0)
        return 1;
    GetNthElt(i)->remote = remote;
    return 0;
}

int32_t RZBObjectReferenceMapping::AssociateLocalRefWithRemoteRef(ZBObjReference_t local, uint32_t remote) {
    std::lock_guard<std::recursive_mutex> const hold(m_lock);
    // As 0 marks an unresolved entry, a remote of 0 would match the oldest unresolved one.
    int32_t const i = FirstIndex([remote](ZBObjReferenceInfo const& e) { return e.remote == remote; });
    if (i < 0)
        return 1;
    GetNthElt(i)->local = local;
    return 0;
}

void RZBObjectReferenceMapping::UnresolveAll() {
    std::lock_guard<std::recursive_mutex> const hold(m_lock);
    // Local references and recipes stay, so entries can be associated again later; the VI
    // reference map is not touched.
    for (int32_t i = 0, n = NElts(); i < n; ++i)
        GetNthElt(i)->remote = 0;
}

int32_t RZBObjectReferenceMapping::GetNext(ZBObjReferenceInfo* out) {
    std::lock_guard<std::recursive_mutex> const hold(m_lock);
    if (NElts() == 0)
        return 1;
    // Removes the oldest entry and copies it to out, so repeated calls drain the list in insertion
    // order until 1 comes back.
    return GenericListDelete(m_list, out, kSize, 0) ? 0 : 1;
}

int32_t RZBObjectReferenceMapping::GetByRemote(uint32_t remote, ZBObjReferenceInfo* out) const {
    std::lock_guard<std::recursive_mutex> const hold(m_lock);
    int32_t const i = FirstIndex([remote](ZBObjReferenceInfo const& e) { return e.remote == remote; });
    if (i < 0)
        return 1;
    if (out)
        *out = *GetNthElt(i);
    return 0;
}

int32_t RZBObjectReferenceMapping::GetRemoteRefOrRecipe(ZBObjReference_t local, uint32_t* remote,
                                                        ZBObjReferenceInfo* out) const {
    std::lock_guard<std::recursive_mutex> const hold(m_lock);
    // Cleared before the search, so the caller reads 0 when nothing is found. A result of 0 with
    // *remote still 0 means the entry exists but is unresolved, and the recipe in out is what
    // there is to use.
    if (remote)
        *remote = 0;
    int32_t const i = FirstIndex([local](ZBObjReferenceInfo const& e) { return e.local == local; });
    if (i < 0)
        return 1;
    ZBObjReferenceInfo const& e = *GetNthElt(i);
    if (remote)
        *remote = e.remote;
    if (out)
        *out = e;
    return 0;
}

ZBObjReferenceInfo* RZBObjectReferenceMapping::GetNthElt(int32_t n) const {
    std::lock_guard<std::recursive_mutex> const hold(m_lock);
    if (n < 0 || n >= NElts())
        return nullptr;
    // Points into the list's own storage, and the lock ends with this call. Use the pointer only
    // while the list cannot change, as the methods here do by holding m_lock around it.
    return static_cast<ZBObjReferenceInfo*>(GenericListEltPtr(m_list, kSize, n));
}

int32_t RZBObjectReferenceMapping::DeleteNth(int32_t n) {
    std::lock_guard<std::recursive_mutex> const hold(m_lock);
    if (n < 0 || n >= NElts())
        return 1;
    return GenericListDelete(m_list, nullptr, kSize, n) ? 0 : 1;
}
