/*
 * Holds plain and owned reference cookies in two lists that share the same append and count
 * helpers. Only the owned ones are released through the panel hook; the plain ones are just
 * forgotten.
 */
#include "server/panel/RZBObjectReferenceList.h"

#include "server/panel/PanelHooks.h"

namespace {

constexpr int32_t kSize = static_cast<int32_t>(sizeof(ZBObjReference_t));
constexpr int32_t kGrow = 8;

// Takes the address of the list so that one the constructor failed to allocate can be made now and
// kept in the member.
MgErr Append(GnrcList* list, ZBObjReference_t cookie) {
    if (!*list)
        *list = NewGenericList(0, kSize);
    if (!*list)
        return mFullErr;
    return GenericListInsert(*list, &cookie, kSize, kGrow, kListEnd) == 0 ? MgErr{mgNoErr} : MgErr{mFullErr};
}

int32_t CountOf(GnrcList list) {
    return list ? GenericListNElts(list, kSize) : 0;
}

}  // namespace

RZBObjectReferenceList::RZBObjectReferenceList()
    : m_refs(NewGenericList(0, kSize)), m_owned(NewGenericList(0, kSize)) {}

RZBObjectReferenceList::~RZBObjectReferenceList() {
    // Only storage is freed here, so DisposeAllRefs has to run earlier for the owned references to
    // be released.
    DSSafeDisposeHandle(reinterpret_cast<UHandle>(m_refs));
    DSSafeDisposeHandle(reinterpret_cast<UHandle>(m_owned));
}

MgErr RZBObjectReferenceList::AddRef(ZBObjReference_t cookie) {
    return Append(&m_refs, cookie);
}

MgErr RZBObjectReferenceList::AddOwnedRef(ZBObjReference_t cookie) {
    return Append(&m_owned, cookie);
}

int32_t RZBObjectReferenceList::Count() const {
    return CountOf(m_refs);
}

int32_t RZBObjectReferenceList::OwnedCount() const {
    return CountOf(m_owned);
}

MgErr RZBObjectReferenceList::DisposeAllRefs() {
    for (int32_t i = CountOf(m_owned); i-- > 0;) {
        ZBObjReference_t cookie = 0;
        GenericListRetrieveElt(m_owned, &cookie, kSize, i);
        // Released before it is deleted, so a failing cookie stays for a later call. With owned a,
        // b, c and an error on b, c is gone, a and b remain, and the plain list is untouched.
        if (MgErr const err = PanelReleaseObjRef(cookie))
            return err;
        GenericListDelete(m_owned, nullptr, kSize, i);
    }
    for (int32_t i = CountOf(m_refs); i-- > 0;)
        GenericListDelete(m_refs, nullptr, kSize, i);
    return mgNoErr;
}
