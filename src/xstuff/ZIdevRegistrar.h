// The registrar of plug-in node classes: a class identifier maps to the
// factory of its plug-in node. Registrations append; the first look-up after
// them sorts the table and drops duplicates; look-ups search it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

struct _GUID {
    uint32_t Data1;
    uint16_t Data2;
    uint16_t Data3;
    uint8_t Data4[8];
};

// Field by field as unsigned numbers, then the bytes of Data4: <0, 0, >0.
int32_t CompareGUID(_GUID const& a, _GUID const& b);

class IXNode;

namespace zidev {

class Registrar {
public:
    using Factory = IXNode* (*)();

    struct Entry {
        Entry(_GUID id, Factory factory) : id(id), factory(factory) {}
        _GUID id;
        Factory factory;
    };

    // One registration object per plug-in node class, made with the module's
    // static objects.
    class Registration {
    public:
        Registration(_GUID id, Factory factory);
    };

    // Made on first use, thread-safely.
    static Registrar& GetSingleton();
    // A new node of the class (the caller's), or null when none is registered.
    static IXNode* CreateZIdev(_GUID id);

    bool IsSorted() const { return m_sorted; }
    // How often the table was sorted.
    int32_t Sorts() const { return m_sorts; }
    size_t Size() const { return m_entries.size(); }
    // Drops every entry (for a test that registered its own).
    void Clear();

private:
    Registrar() = default;
    void Sort();

    bool m_sorted = true;
    int32_t m_sorts = 0;
    std::vector<Entry> m_entries;
};

}  // namespace zidev
