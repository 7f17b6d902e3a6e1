// The keyed store of typed values a library member keeps: keys are long
// strings compared exactly (case counts), values are variants, and each
// entry's flags word says whether changing it modifies the owning library.
// Entries keep the order in which they were added. No lock: the owner's
// users serialise access.
#pragma once

#include <cstdint>

#include "manager/report/LStr.h"
#include "manager/report/MgErr.h"
#include "manager/text/GenericList.h"
#include "manager/text/StringSupport.h"

class ZBLibrary;
class ZbVariant;

class LibraryAttributeBag {
public:
    explicit LibraryAttributeBag(ZBLibrary* owner = nullptr) : m_owner(owner) {}
    // A deep copy; left empty when a copy fails. The owner is the other's.
    LibraryAttributeBag(LibraryAttributeBag const& other);
    LibraryAttributeBag& operator=(LibraryAttributeBag const&) = delete;
    ~LibraryAttributeBag();

    int32_t Count() const { return m_keys.Size(); }
    // The entry in place (not copies); false outside 0 to Count() - 1.
    bool GetNth(int32_t i, ZbVariant** value, LStrHandle* key, int32_t* flags) const;
    // Copies of every key into the array, resized to the count (to 0 on a
    // failure, whose error is returned).
    MgErr GetKeys(LStrArrayHandle* keys) const;
    int32_t IndexOf(LStrHandle key) const;
    // 90 for a missing key (null value, flags 0).
    MgErr FindValue(LStrHandle key, ZbVariant** value, int32_t* flags) const;
    // A copy of the value into *value; a missing key empties it and gives 90.
    MgErr GetValue(LStrHandle key, ZbVariant** value, int32_t* flags) const;
    // Adds, replaces or (for a null value) removes: 90 to remove a missing key.
    MgErr SetAttribute(LStrHandle key, ZbVariant const* value, int32_t flags);
    // 1 for a missing key.
    MgErr RemoveAttribute(LStrHandle key);
    MgErr ClearAttributes();
    // Exchanges the entries; the owners stay.
    void Swap(LibraryAttributeBag& other);

    // 90 missing, 1 not a string; *out (when given) is emptied first.
    MgErr GetStringAttribute(char const* key, LStrHandle* out) const;
    MgErr SetStringAttribute(char const* key, LStrHandle value, int32_t flags);
    MgErr SetStringAttribute(char const* key, char const* value, int32_t flags);
    MgErr SetI32Attribute(char const* key, int32_t value, int32_t flags);

private:
    // Appends copies of the key and value; on a failure nothing changes.
    MgErr AppendCopy(LStrHandle key, ZbVariant const* value, int32_t flags);
    void FreeEntry(int32_t i);
    void RemoveEntry(int32_t i);
    void Notify(bool modified) const;
    MgErr SetTyped(char const* key, void const* datum, int32_t entry, int32_t flags);

    ZBLibrary* m_owner;
    GenericList<LStrHandle> m_keys;
    GenericList<ZbVariant*> m_values;
    GenericList<int32_t> m_flags;
};
