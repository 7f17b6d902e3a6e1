#include "server/panel/EZBExtraDCOInfoList.h"

#include <cstring>

namespace {

constexpr int32_t kGrow = 4;
constexpr int32_t kEntryHead = 4;

class Hold {
public:
    explicit Hold(ThMutex m) : m_m(m) { ThMutexAcquire(m_m); }
    ~Hold() { ThMutexRelease(m_m); }
    Hold(Hold const&) = delete;
    Hold& operator=(Hold const&) = delete;

private:
    ThMutex m_m;
};

int16_t ReadInt16(unsigned char const* p) {
    int16_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

}  // namespace

EZBExtraDCOInfoList::EZBExtraDCOInfoList() : m_list(NewGenericList(0, sizeof(Elt))) {
    ThMutexCreate(&m_mutex, "EZBExtraDCOInfoList");
}

EZBExtraDCOInfoList::~EZBExtraDCOInfoList() {
    for (int32_t i = 0, n = m_list ? GenericListNElts(m_list, sizeof(Elt)) : 0; i < n; ++i)
        DSSafeDisposeHandle(static_cast<Elt*>(GenericListEltPtr(m_list, sizeof(Elt), i))->table);
    DSSafeDisposeHandle(reinterpret_cast<UHandle>(m_list));
    ThMutexDestroy(m_mutex);
}

int32_t EZBExtraDCOInfoList::IndexOf(DataSpace* ds) const {
    for (int32_t i = 0, n = m_list ? GenericListNElts(m_list, sizeof(Elt)) : 0; i < n; ++i)
        if (static_cast<Elt const*>(GenericListEltPtr(m_list, sizeof(Elt), i))->ds == ds)
            return i;
    return -1;
}

EZBExtraDCOInfoList::Elt const* EZBExtraDCOInfoList::Find(DataSpace* ds) const {
    int32_t const i = IndexOf(ds);
    return i < 0 ? nullptr : static_cast<Elt const*>(GenericListEltPtr(m_list, sizeof(Elt), i));
}

int32_t EZBExtraDCOInfoList::EntryOffset(Elt const& e, int32_t dco, int32_t* n) {
    int32_t const size = e.table ? DSGetHandleSize(e.table) : 0;
    unsigned char const* const base = e.table ? *e.table : nullptr;
    int32_t at = 0;
    for (int32_t k = 0; k < e.count && at + kEntryHead <= size; ++k) {
        int32_t const count = ReadInt16(base + at + 2);
        int32_t const end = at + kEntryHead + 4 * count;
        if (count < 0 || end > size)
            return -1;
        if (ReadInt16(base + at) == dco) {
            *n = count;
            return at;
        }
        at = end;
    }
    return -1;
}

MgErr EZBExtraDCOInfoList::Add(DataSpace* ds, ExtraDCOEntry const* entries, int32_t count) {
    if (count < 0 || (count > 0 && !entries))
        return mgArgErr;
    uint32_t size = 0;
    for (int32_t k = 0; k < count; ++k) {
        if (entries[k].n < 0)
            return mgArgErr;
        size += kEntryHead + 4u * static_cast<uint32_t>(entries[k].n);
    }
    UHandle const table = DSNewHClr(size);
    if (!table)
        return mFullErr;
    unsigned char* at = *table;
    for (int32_t k = 0; k < count; ++k) {
        std::memcpy(at, &entries[k].dco, 2);
        std::memcpy(at + 2, &entries[k].n, 2);
        at += kEntryHead + 4 * entries[k].n;
    }
    Hold hold(m_mutex);
    if (!m_list)
        m_list = NewGenericList(0, sizeof(Elt));
    Elt const e{ds, count, table};
    if (!m_list || GenericListInsert(m_list, &e, sizeof(Elt), kGrow, kListEnd) != 0) {
        DSDisposeHandle(table);
        return mFullErr;
    }
    return mgNoErr;
}

int32_t EZBExtraDCOInfoList::Remove(DataSpace* ds) {
    Hold hold(m_mutex);
    int32_t const i = IndexOf(ds);
    Elt e{};
    if (i < 0 || !GenericListDelete(m_list, &e, sizeof(Elt), i))
        return 1;
    DSSafeDisposeHandle(e.table);
    return 0;
}

int32_t EZBExtraDCOInfoList::GetPreviousXValues(DataSpace* ds, int32_t dco, uint32_t** values) {
    if (!values)
        return 1;
    Hold hold(m_mutex);
    Elt const* const e = Find(ds);
    if (!e)
        return 1;
    int32_t n = 0;
    int32_t const at = EntryOffset(*e, dco, &n);
    *values = at < 0 ? nullptr : reinterpret_cast<uint32_t*>(*e->table + at + kEntryHead);
    return at < 0 ? 1 : 0;
}

int32_t EZBExtraDCOInfoList::ResetPreviousXValue(DataSpace* ds, int32_t dco, int32_t index) {
    Hold hold(m_mutex);
    Elt const* const e = Find(ds);
    if (!e)
        return 1;
    int32_t n = 0;
    int32_t const at = EntryOffset(*e, dco, &n);
    if (at < 0 || index < 0 || index >= n)
        return 1;
    std::memset(*e->table + at + kEntryHead + 4 * index, 0, 4);
    return 0;
}
