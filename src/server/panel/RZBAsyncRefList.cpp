/*
 * Stores pending operations in arrival order until a reply or a shutdown ends them. Get hands a
 * matching reference back to the caller, while SignalAll finishes and deletes the references
 * itself. The class takes no lock.
 */
#include "server/panel/RZBAsyncRefList.h"

#include <cstring>

#include "server/base/AsyncRef.h"

namespace {

constexpr int32_t kGrow = 8;

}  // namespace

RZBAsyncRefList::RZBAsyncRefList() : m_list(NewGenericList(0, sizeof(Elt))) {}

RZBAsyncRefList::~RZBAsyncRefList() {
    // Frees the list's storage only; finishing and deleting pending references is SignalAll's
    // work.
    DSSafeDisposeHandle(reinterpret_cast<UHandle>(m_list));
}

int32_t RZBAsyncRefList::Count() const {
    return m_list ? GenericListNElts(m_list, sizeof(Elt)) : 0;
}

MgErr RZBAsyncRefList::Add(AsyncRef* ref, uint32_t id, void* objRef, VirtualInstrument* vi) {
    // Tries again when the constructor could not allocate the list.
    if (!m_list)
        m_list = NewGenericList(0, sizeof(Elt));
    if (!m_list)
        return mFullErr;
    Elt const e{ref, objRef, id, vi};
    return GenericListInsert(m_list, &e, sizeof(Elt), kGrow, kListEnd) == 0 ? MgErr{mgNoErr} : MgErr{mFullErr};
}

int32_t RZBAsyncRefList::Get(uint32_t id, AsyncRef** ref, void** objRef) {
    for (int32_t i = 0, n = Count(); i < n; ++i) {
        Elt e{};
        if (!GenericListRetrieveElt(m_list, &e, sizeof(Elt), i) || e.id != id)
            continue;
        // The element is removed before the outputs are written, so a failed removal leaves them
        // untouched and the reference in the list.
        if (!GenericListDelete(m_list, nullptr, sizeof(Elt), i))
            return 1;
        if (ref)
            *ref = e.ref;
        if (objRef)
            *objRef = e.objRef;
        return 0;
    }
    return 1;
}

int32_t RZBAsyncRefList::SignalAll(int32_t error, void* conn, UHandle body, int32_t* outWord,
                                   VirtualInstrument* vi) {
    if (Count() == 0)
        return 0;
    if (conn && body)
        DSSetHandleSize(body, 0);
    if (outWord)
        *outWord = 0;
    for (int32_t i = Count(); i-- > 0;) {
        // Finish may itself take elements out. With three elements, if handling index 2 leaves
        // only one, index 1 is skipped and index 0 comes next.
        if (i >= Count())
            continue;
        Elt e{};
        if (!GenericListRetrieveElt(m_list, &e, sizeof(Elt), i))
            return 1;
        if (vi && e.vi != vi)
            continue;
        // Taken out before Finish, so a nested Get or SignalAll cannot reach the reference and
        // delete it twice.
        if (!GenericListDelete(m_list, nullptr, sizeof(Elt), i))
            return 1;
        if (conn && body && DSSetHandleSize(body, sizeof(int32_t)) == mgNoErr)
            std::memset(*body, 0, sizeof(int32_t));
        if (e.ref) {
            e.ref->Finish(error, nullptr, conn);
            delete e.ref;
        }
    }
    return 0;
}
