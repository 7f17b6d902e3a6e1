/*
 * Stores each attribute across three parallel lists, where one index names the key, the value and
 * the flags of the same entry. Entries come in through AppendCopy and go out through RemoveEntry,
 * which keep the three sizes equal. Lookups scan the keys through IndexOf, and the typed setters
 * wrap their datum in a variant and pass it to SetAttribute. The bag owns its keys and variants.
 */
#include "project/library/LibraryAttributeBag.h"

#include <cstring>

#include "data/core/DataBuiltInTDs.h"
#include "data/core/StringCopy.h"
#include "data/variant/ZbVariant.h"
#include "manager/memory/MemoryManager.h"
#include "manager/report/DebugStream.h"
#include "manager/text/StringLStr.h"

static const char _rcsid_[] = "";

template <>
char const* const GenericList<LStrHandle>::s_reportFile = "project/LibraryAttributeBag";
template <>
char const* const GenericList<ZbVariant*>::s_reportFile = "project/LibraryAttributeBag";

namespace {

constexpr MgErr kAbsentKey = 90;

void FreeKey(LStrHandle key) {
    if (key)
        DSDisposeHandle(reinterpret_cast<UHandle>(key));
}

// A key converted from a C string, freed with the holder.
struct KeyText {
    // Null text becomes an empty key. The conversion can fail, so err has to be looked at before h
    // is used.
    explicit KeyText(char const* text) {
        err = LStrFromPtr(&h, text ? static_cast<int32_t>(std::strlen(text)) : 0, text ? text : "");
    }
    ~KeyText() { FreeKey(h); }
    LStrHandle h = nullptr;
    MgErr err;
};

// Destroys its variant on every way out of a method; v may still be null then.
struct VariantHolder {
    ~VariantHolder() { ZbVariantDestroy(v); }
    ZbVariant* v = nullptr;
};

}  // namespace

LibraryAttributeBag::LibraryAttributeBag(LibraryAttributeBag const& other) : m_owner(other.m_owner) {
    for (int32_t i = 0, n = other.Count(); i < n; ++i)
        if (AppendCopy(other.m_keys[i], other.m_values[i], other.m_flags[i]) != mgNoErr) {
            // Going down from the end, each removal takes the last entry, so the indexes still to
            // be visited do not shift.
            for (int32_t j = Count() - 1; j >= 0; --j)
                RemoveEntry(j);
            return;
        }
}

// Both copies are made before any list is touched, so a failed copy needs no undoing in the lists.
MgErr LibraryAttributeBag::AppendCopy(LStrHandle key, ZbVariant const* value, int32_t flags) {
    LStrHandle copyKey = nullptr;
    ZbVariant* copyValue = nullptr;
    MgErr err = CopyString(key, &copyKey);
    if (!err)
        err = ZbVariantCopy(value, &copyValue);
    // A copy can succeed and still give a null pointer; a new variant then takes its place, so
    // that a stored value is never null.
    if (!err && !copyValue && !(copyValue = NewZbVariant()))
        err = mFullErr;
    if (!err)
        err = m_keys.Insert(copyKey, GenericList<LStrHandle>::kEnd);
    // Each failed insert takes back the ones before it, or later entries would pair a key with
    // another entry's value. Delete drops just the slot; the copies themselves are freed below.
    if (!err && (err = m_values.Insert(copyValue, GenericList<ZbVariant*>::kEnd)) != mgNoErr)
        m_keys.Delete(m_keys.Size() - 1);
    if (!err && (err = m_flags.Insert(flags, GenericList<int32_t>::kEnd)) != mgNoErr) {
        m_keys.Delete(m_keys.Size() - 1);
        m_values.Delete(m_values.Size() - 1);
    }
    // Whichever step failed, no list holds the copies any more and the two locals are their last
    // owners.
    if (err) {
        FreeKey(copyKey);
        ZbVariantDestroy(copyValue);
    }
    return err;
}

LibraryAttributeBag::~LibraryAttributeBag() {
    for (int32_t i = 0, n = Count(); i < n; ++i)
        FreeEntry(i);
}

// Leaves freed pointers in the slots, so the caller must drop the slots, as RemoveEntry does, or
// the whole lists, as the destructor does.
void LibraryAttributeBag::FreeEntry(int32_t i) {
    FreeKey(m_keys[i]);
    ZbVariantDestroy(m_values[i]);
}

void LibraryAttributeBag::RemoveEntry(int32_t i) {
    FreeEntry(i);
    m_keys.Delete(i);
    m_values.Delete(i);
    m_flags.Delete(i);
}

void LibraryAttributeBag::Notify(bool) const {
    // An owner takes no further action on a change.
    if (!m_owner)
        DebugStream("project/LibraryAttributeBag", __LINE__, _rcsid_, kDWarn) << "failed";
}

// The key and value handed out still belong to the bag: the caller must not free them, nor keep
// them past a change to the entry.
bool LibraryAttributeBag::GetNth(int32_t i, ZbVariant** value, LStrHandle* key, int32_t* flags) const {
    if (i < 0 || i >= Count())
        return false;
    if (value)
        *value = m_values[i];
    if (key)
        *key = m_keys[i];
    if (flags)
        *flags = m_flags[i];
    return true;
}

MgErr LibraryAttributeBag::GetKeys(LStrArrayHandle* keys) const {
    if (!keys)
        return mgArgErr;
    int32_t const n = Count();
    MgErr err = LStrArraySetSize(keys, n);
    for (int32_t i = 0; !err && i < n; ++i)
        err = CopyString(m_keys[i], &(**keys)->elt[i]);
    if (err)
        LStrArraySetSize(keys, 0);
    return err;
}

// Returns the first match. SetAttribute appends only when this finds nothing, which keeps the keys
// unique.
int32_t LibraryAttributeBag::IndexOf(LStrHandle key) const {
    for (int32_t i = 0, n = Count(); i < n; ++i)
        if (LHStrLen(m_keys[i]) == LHStrLen(key) && LHStrCmp(m_keys[i], key) == 0)
            return i;
    return -1;
}

// Lends the bag's own variant, where GetValue makes a copy that the caller has to destroy.
MgErr LibraryAttributeBag::FindValue(LStrHandle key, ZbVariant** value, int32_t* flags) const {
    int32_t const i = IndexOf(key);
    if (value)
        *value = i < 0 ? nullptr : m_values[i];
    if (flags)
        *flags = i < 0 ? 0 : m_flags[i];
    return i < 0 ? kAbsentKey : mgNoErr;
}

MgErr LibraryAttributeBag::GetValue(LStrHandle key, ZbVariant** value, int32_t* flags) const {
    int32_t const i = IndexOf(key);
    if (flags)
        *flags = i < 0 ? 0 : m_flags[i];
    if (i < 0) {
        ZbVariantSetToEmpty(value);
        return kAbsentKey;
    }
    return value ? ZbVariantCopy(m_values[i], value) : MgErr{mgNoErr};
}

// The key's presence and the value choose the case: absent with a value appends, present with null
// removes, present with a value replaces. Whatever changes the bag ends in Notify.
MgErr LibraryAttributeBag::SetAttribute(LStrHandle key, ZbVariant const* value, int32_t flags) {
    int32_t const i = IndexOf(key);
    if (i < 0) {
        if (!value)
            return kAbsentKey;
        if (MgErr const err = AppendCopy(key, value, flags))
            return err;
    } else if (!value) {
        RemoveEntry(i);
    } else {
        // Storing what is already there is no change and sends no notice. Equal values with
        // different flags, say 0 stored and 1 given, still go on to the replacement.
        if (m_flags[i] == flags && ZbVariantCompare(value, m_values[i]) == 0)
            return mgNoErr;
        // The flags are written only once the value has been copied, so an error returns with the
        // old flags in place and without a notice.
        MgErr const err = ZbVariantCopy(value, &m_values[i]);
        if (err)
            return err;
        m_flags[i] = flags;
    }
    Notify(flags != 0);
    return mgNoErr;
}

MgErr LibraryAttributeBag::RemoveAttribute(LStrHandle key) {
    int32_t const i = IndexOf(key);
    if (i < 0)
        return mgArgErr;
    // The stored flags must be read before the removal, which deletes their slot.
    bool const modified = m_flags[i] != 0;
    RemoveEntry(i);
    Notify(modified);
    return mgNoErr;
}

MgErr LibraryAttributeBag::ClearAttributes() {
    int32_t const n = Count();
    if (!n)
        return mgNoErr;
    bool modified = false;
    // Runs from the end so that removals shift nothing, and gathers the flags for a single notice:
    // stored flags of 0, 1 and 0 give modified as true.
    for (int32_t i = n - 1; i >= 0; --i) {
        modified = modified || m_flags[i] != 0;
        RemoveEntry(i);
    }
    Notify(modified);
    return mgNoErr;
}

void LibraryAttributeBag::Swap(LibraryAttributeBag& other) {
    m_keys.Swap(other.m_keys);
    m_values.Swap(other.m_values);
    m_flags.Swap(other.m_flags);
}

// The caller's string is emptied before anything can fail, so an error does not leave earlier text
// looking like a result.
MgErr LibraryAttributeBag::GetStringAttribute(char const* key, LStrHandle* out) const {
    if (out && *out)
        (**out)->cnt = 0;
    KeyText name(key);
    if (name.err)
        return name.err;
    VariantHolder value;
    MgErr err = GetValue(name.h, &value.v, nullptr);
    if (err)
        return err;
    TDR const stringTD = DataBuiltInTD(kBuiltInString);
    // A null variant counts as void, which fails the type test below before value.v would be
    // dereferenced.
    TDR const type = value.v ? value.v->GetType() : DataBuiltInTD(kBuiltInVoid);
    if (type.CmpTD(stringTD, 0) != 0)
        return mgArgErr;
    return out ? value.v->GetContents(out, stringTD, 0, 0) : MgErr{mgNoErr};
}

// The datum is the address of a value of the entry's type: for a string the address of the handle,
// for a number that of the int32_t. The variant built here is temporary, since SetAttribute stores
// a copy.
MgErr LibraryAttributeBag::SetTyped(char const* key, void const* datum, int32_t entry, int32_t flags) {
    VariantHolder value;
    if (!(value.v = NewZbVariant()))
        return mFullErr;
    KeyText name(key);
    if (name.err)
        return name.err;
    MgErr const err = value.v->SetContents(datum, DataBuiltInTD(static_cast<DataBuiltInEntry>(entry)), 1, 0, 0);
    return err ? err : SetAttribute(name.h, value.v, flags);
}

MgErr LibraryAttributeBag::SetStringAttribute(char const* key, LStrHandle value, int32_t flags) {
    return SetTyped(key, &value, kBuiltInString, flags);
}

// The temporary string lives until the call has returned, by which time the bag has its own copy.
// Null text is stored as an empty string.
MgErr LibraryAttributeBag::SetStringAttribute(char const* key, char const* value, int32_t flags) {
    KeyText text(value);
    return text.err ? text.err : SetStringAttribute(key, text.h, flags);
}

MgErr LibraryAttributeBag::SetI32Attribute(char const* key, int32_t value, int32_t flags) {
    return SetTyped(key, &value, kBuiltInInt32, flags);
}
