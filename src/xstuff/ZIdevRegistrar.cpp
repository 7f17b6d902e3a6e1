#include "xstuff/ZIdevRegistrar.h"

#include <algorithm>

#include "manager/report/DebugStream.h"

static const char _rcsid_[] = "";

int32_t CompareGUID(_GUID const& a, _GUID const& b) {
    if (a.Data1 != b.Data1)
        return a.Data1 < b.Data1 ? -1 : 1;
    if (a.Data2 != b.Data2)
        return a.Data2 < b.Data2 ? -1 : 1;
    if (a.Data3 != b.Data3)
        return a.Data3 < b.Data3 ? -1 : 1;
    for (int i = 0; i < 8; ++i)
        if (a.Data4[i] != b.Data4[i])
            return a.Data4[i] < b.Data4[i] ? -1 : 1;
    return 0;
}

namespace zidev {

namespace {

bool Before(Registrar::Entry const& a, Registrar::Entry const& b) {
    return CompareGUID(a.id, b.id) < 0;
}

bool Same(Registrar::Entry const& a, Registrar::Entry const& b) {
    return CompareGUID(a.id, b.id) == 0;
}

}  // namespace

Registrar::Registration::Registration(_GUID id, Factory factory) {
    Registrar& registrar = GetSingleton();
    registrar.m_entries.emplace_back(id, factory);
    registrar.m_sorted = false;
}

Registrar& Registrar::GetSingleton() {
    static Registrar registrar;
    return registrar;
}

void Registrar::Sort() {
    std::sort(m_entries.begin(), m_entries.end(), Before);
    auto const kept = std::unique(m_entries.begin(), m_entries.end(), Same);
    if (kept != m_entries.end()) {
        DebugStream("xstuff/ZIdevRegistrar", 58, _rcsid_, kDWarn) << "duplicate class id";
        m_entries.erase(kept, m_entries.end());
    }
    m_sorted = true;
    ++m_sorts;
}

IXNode* Registrar::CreateZIdev(_GUID id) {
    Registrar& registrar = GetSingleton();
    if (!registrar.m_sorted)
        registrar.Sort();
    Entry const key(id, nullptr);
    auto const found = std::lower_bound(registrar.m_entries.begin(), registrar.m_entries.end(), key, Before);
    if (found == registrar.m_entries.end() || !Same(*found, key) || !found->factory)
        return nullptr;
    return found->factory();
}

void Registrar::Clear() {
    m_entries.clear();
    m_sorted = true;
}

}  // namespace zidev
