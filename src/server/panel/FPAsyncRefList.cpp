/*
 * Keeps a connection's pending requests in a growable array of reference and id pairs, with ids
 * drawn from one jar that every list in the process shares. Add creates the id before the element
 * that stores it. Remove, Take and FinishAll all go through DeleteAt, so an element and its id
 * leave together. Lookups are linear scans, and 0 serves as "no id" throughout.
 */
#include "server/panel/FPAsyncRefList.h"

#include <mutex>

#include "manager/threads/CookieJar.h"
#include "server/panel/FPAsyncRef.h"

namespace {

constexpr int32_t kGrow = 8;

// The ids of every connection's pending references, made at first use.
MagicCookieJar IdJar() {
    static std::mutex made;
    static MagicCookieJar jar = nullptr;
    std::lock_guard<std::mutex> hold(made);
    // A failed MCNewJar leaves the pointer null, so the next call tries again.
    if (!jar)
        jar = MCNewJar();
    return jar;
}

}  // namespace

FPAsyncRefList::FPAsyncRefList() : m_list(NewGenericList(0, sizeof(Elt))) {}

FPAsyncRefList::~FPAsyncRefList() {
    // Only the ids are given back here; the FPAsyncRef objects are not deleted, unlike in
    // FinishAll.
    Elt e{};
    for (int32_t i = Count(); i-- > 0;)
        if (GenericListRetrieveElt(m_list, &e, sizeof(Elt), i))
            MCDisposeCookie(IdJar(), e.id, nullptr);
    DSSafeDisposeHandle(reinterpret_cast<UHandle>(m_list));
}

uint32_t FPAsyncRefList::Add(FPAsyncRef* ref) {
    MagicCookieJar const jar = IdJar();
    if (!m_list)
        m_list = NewGenericList(0, sizeof(Elt));
    if (!m_list || !jar || !ref)
        return 0;
    Elt const e{ref, MCNewCookie(jar, &ref)};
    if (!e.id)
        return 0;
    if (GenericListInsert(m_list, &e, sizeof(Elt), kGrow, kListEnd) != 0) {
        // Without this the jar would keep an id that no element names.
        MCDisposeCookie(jar, e.id, nullptr);
        return 0;
    }
    return e.id;
}

int32_t FPAsyncRefList::IndexOf(FPAsyncRef* ref) const {
    for (int32_t i = 0, n = Count(); i < n; ++i)
        if (static_cast<Elt const*>(GenericListEltPtr(m_list, sizeof(Elt), i))->ref == ref)
            return i;
    return -1;
}

bool FPAsyncRefList::DeleteAt(int32_t index, Elt* out) {
    // IndexOf's -1 for a missing reference ends here, which lets Remove pass its result on
    // unchecked.
    if (index < 0 || !GenericListDelete(m_list, out, sizeof(Elt), index))
        return false;
    MCDisposeCookie(IdJar(), out->id, nullptr);
    return true;
}

bool FPAsyncRefList::Remove(FPAsyncRef* ref) {
    Elt e{};
    return ref && DeleteAt(IndexOf(ref), &e);
}

FPAsyncRef* FPAsyncRefList::Take(uint32_t id) {
    for (int32_t i = 0, n = Count(); i < n; ++i) {
        Elt e = *static_cast<Elt const*>(GenericListEltPtr(m_list, sizeof(Elt), i));
        if (e.id == id)
            return DeleteAt(i, &e) ? e.ref : nullptr;
    }
    return nullptr;
}

uint32_t FPAsyncRefList::IdOf(FPAsyncRef* ref) const {
    int32_t const i = IndexOf(ref);
    return i < 0 ? 0 : static_cast<Elt const*>(GenericListEltPtr(m_list, sizeof(Elt), i))->id;
}

int32_t FPAsyncRefList::Count() const {
    return m_list ? GenericListNElts(m_list, sizeof(Elt)) : 0;
}

FPAsyncRef* FPAsyncRefList::Nth(int32_t i) const {
    auto const* e = i >= 0 && i < Count() ? static_cast<Elt const*>(GenericListEltPtr(m_list, sizeof(Elt), i)) : nullptr;
    return e ? e->ref : nullptr;
}

int32_t FPAsyncRefList::FinishAll(VirtualInstrument* vi) {
    // Walking down by index tolerates a Finish that shortens the list. With A, B, C, if finishing
    // C at 2 also removes A, then index 1 is past the end and skipped, and B is met at 0.
    for (int32_t i = Count(); i-- > 0;) {
        FPAsyncRef* const ref = Nth(i);
        // a finish may have taken others out
        if (!ref || (vi && ref->GetVI() != vi))
            continue;
        // The element leaves the list before Finish runs, so code reached from Finish cannot find
        // the reference here and take it a second time.
        Elt e{};
        if (!DeleteAt(i, &e))
            return 1;
        ref->Finish();
        delete ref;
    }
    return 0;
}
