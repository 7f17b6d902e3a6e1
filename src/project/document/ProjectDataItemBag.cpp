// The property bag of an item.
#include <cstring>
#include <new>

#include "platform/VRQExceptions.h"
#include "platform/VRQOsDep.h"
#include "project/document/ProjectData.h"
#include "project/document/ProjectDataItem.h"
#include "project/document/ProjectDataItemList.h"
#include "project/document/ProjectUtil.h"

using ql::vrq::WideString;

// The shared lookup of the bag. Null covers both a null name and an unknown one, which the callers
// turn into E_INVALIDARG or S_FALSE.
CProjectDataProperty* CProjectDataItem::FindProperty(char16_t const* name) {
    if (!name)
        return nullptr;
    auto const at = m_properties.find(WideString(name));
    return at == m_properties.end() ? nullptr : at->second.get();
}

// Returns the existing property with its old value still in place; the setter called next replaces
// the value and the tag.
CProjectDataProperty* CProjectDataItem::FindOrCreateProperty(char16_t const* name, bool persistent) {
    if (!name)
        return nullptr;
    // The subscript adds an empty slot for a new name, which is then filled. An existing name
    // keeps its property object, so pointers to it stay valid.
    auto& slot = m_properties[WideString(name)];
    if (!slot)
        slot = std::make_unique<CProjectDataProperty>(this);
    // The flag has to be set before a value is stored, because storing runs Clear, which consults
    // the flag to decide whether the item is marked modified. A new property set with persistent 0
    // thus leaves the item unmarked.
    slot->SetPersistent(persistent);
    return slot.get();
}

// Common path of the typed setters: find or create the property, set its flag, then let the
// callback store the value. The value pointer is used only during the call, so callers may pass
// the address of a parameter.
HRESULT CProjectDataItem::SetProperty(char16_t const* name, int32_t persistent,
                                      void (*set)(CProjectDataProperty&, void const*), void const* value) {
    CProjectDataProperty* const property = FindOrCreateProperty(name, persistent != 0);
    if (!property)
        return E_OUTOFMEMORY;
    set(*property, value);
    return S_OK;
}

// Matches on the tag alone and does not look at the value, so a property can pass here while
// holding nothing.
CProjectDataProperty const* CProjectDataItem::Typed(char16_t const* name,
                                                     std::initializer_list<_zbProjectPropType> tags) {
    CProjectDataProperty const* const property = FindProperty(name);
    if (!property)
        return nullptr;
    for (_zbProjectPropType tag : tags)
        if (property->Tag() == tag)
            return property;
    return nullptr;
}

// Looks at neither type nor value: a property whose value was cleared still counts as present.
HRESULT CProjectDataItem::HasProperty(char16_t const* name) {
    return FindProperty(name) ? S_OK : S_FALSE;
}

// S_FALSE means either that the property is not persistent or that it does not exist; HasProperty
// tells the two apart.
HRESULT CProjectDataItem::IsPersistent(char16_t const* name) {
    CProjectDataProperty const* const property = FindProperty(name);
    return property && property->Persistent() ? S_OK : S_FALSE;
}

HRESULT CProjectDataItem::DeleteProperty(char16_t const* name) {
    // Erasing an unknown key would pass silently, so the lookup comes first to report it. It also
    // keeps a null name from reaching the WideString constructor below.
    if (!FindProperty(name))
        return E_INVALIDARG;
    // Erasing runs the property's destructor, which marks the item modified if the property was
    // persistent.
    m_properties.erase(WideString(name));
    return S_OK;
}

HRESULT CProjectDataItem::DeleteAllProperties() {
    // Each destructor may call MarkModified on this item, so the values go first while the map is
    // still intact, and only empty slots are left for clear. Three persistent properties lead to
    // three such calls.
    for (auto& entry : m_properties)
        entry.second.reset();
    m_properties.clear();
    return S_OK;
}

// Any nonzero value is stored as true, so 5 reads back as 1.
HRESULT CProjectDataItem::SetBooleanProperty(char16_t const* name, int32_t value, int32_t persistent) {
    return SetProperty(name, persistent, [](CProjectDataProperty& p, void const* v) {
        p.SetBoolean(*static_cast<int32_t const*>(v) != 0);
    }, &value);
}

HRESULT CProjectDataItem::SetIntegerProperty(char16_t const* name, int32_t value, int32_t persistent) {
    return SetProperty(name, persistent, [](CProjectDataProperty& p, void const* v) {
        p.SetInteger(*static_cast<int32_t const*>(v));
    }, &value);
}

HRESULT CProjectDataItem::SetUnsignedIntegerProperty(char16_t const* name, uint32_t value, int32_t persistent) {
    return SetProperty(name, persistent, [](CProjectDataProperty& p, void const* v) {
        p.SetUnsignedInteger(*static_cast<uint32_t const*>(v));
    }, &value);
}

HRESULT CProjectDataItem::SetDoubleProperty(char16_t const* name, double value, int32_t persistent) {
    return SetProperty(name, persistent, [](CProjectDataProperty& p, void const* v) {
        p.SetDouble(*static_cast<double const*>(v));
    }, &value);
}

// A null value is kept as no text instead of an empty string, though GetStringProperty reads both
// as empty text.
HRESULT CProjectDataItem::SetStringProperty(char16_t const* name, char16_t const* value, int32_t persistent) {
    return SetProperty(name, persistent, [](CProjectDataProperty& p, void const* v) {
        p.SetString(static_cast<char16_t const*>(v), kzbPropStr);
    }, value);
}

// Stores the text as given, without checking that it names an item; GetRefProperty does the
// resolving when the value is read.
HRESULT CProjectDataItem::SetRefProperty(char16_t const* name, char16_t const* value, int32_t persistent) {
    return SetProperty(name, persistent, [](CProjectDataProperty& p, void const* v) {
        p.SetString(static_cast<char16_t const*>(v), kzbPropRef);
    }, value);
}

HRESULT CProjectDataItem::SetXmlProperty(char16_t const* name, char16_t const* value, int32_t persistent) {
    return SetProperty(name, persistent, [](CProjectDataProperty& p, void const* v) {
        p.SetString(static_cast<char16_t const*>(v), kzbPropXml);
    }, value);
}

HRESULT CProjectDataItem::SetBinaryProperty(char16_t const* name, uint32_t length, unsigned char const* bytes,
                                            int32_t persistent) {
    // Packs length and address behind the single value pointer that SetProperty can carry. A null
    // address forces the length to 0, so length 16 with null bytes stores an empty block.
    struct Block {
        uint32_t length;
        unsigned char const* bytes;
    } const block{bytes ? length : 0, bytes};
    return SetProperty(name, persistent, [](CProjectDataProperty& p, void const* v) {
        auto const* b = static_cast<Block const*>(v);
        p.SetBinary(b->length, b->bytes);
    }, &block);
}

// The pointer passes through untouched to SetPath, which reads the caller's path variable and
// stores its text form.
HRESULT CProjectDataItem::SetPathProperty(char16_t const* name, void const* path, int32_t persistent) {
    return SetProperty(name, persistent, [](CProjectDataProperty& p, void const* v) { p.SetPath(v); }, path);
}

HRESULT CProjectDataItem::GetBooleanProperty(char16_t const* name, int32_t* out) {
    CProjectDataProperty const* const p = Typed(name, {kzbPropBool});
    // A missing or wrongly typed property is reported ahead of a null out pointer; the other
    // getters built on Typed keep the same order.
    if (!p || !out)
        return p ? E_POINTER : E_INVALIDARG;
    *out = *p->Get<bool>() ? 1 : 0;
    return S_OK;
}

// Reads the value as 32 raw bits and reinterprets them. A stored -1 travels as 4294967295 and
// returns as -1, while an unsigned 3000000000 comes back as -1294967296.
HRESULT CProjectDataItem::GetIntegerProperty(char16_t const* name, int32_t* out) {
    uint32_t bits = 0;
    // Reading into a local lets a property error take precedence over a null out, which is tested
    // only after the read succeeds.
    HRESULT const r = GetUnsignedIntegerProperty(name, &bits);
    if (r == S_OK && out)
        *out = static_cast<int32_t>(bits);
    return r == S_OK && !out ? E_POINTER : r;
}

HRESULT CProjectDataItem::GetUnsignedIntegerProperty(char16_t const* name, uint32_t* out) {
    CProjectDataProperty const* const p = Typed(name, {kzbPropInt, kzbPropUInt});
    if (!p || !out)
        return p ? E_POINTER : E_INVALIDARG;
    // The value, not the tag, picks the branch. A tag set without a value falls through to 0.
    if (auto const* u = p->Get<uint32_t>())
        *out = *u;
    else if (auto const* i = p->Get<int32_t>())
        *out = static_cast<uint32_t>(*i);
    else
        *out = 0;
    return S_OK;
}

HRESULT CProjectDataItem::GetDoubleProperty(char16_t const* name, double* out) {
    CProjectDataProperty const* const p = Typed(name, {kzbPropDbl});
    if (!p || !out)
        return p ? E_POINTER : E_INVALIDARG;
    double const* v = p->Get<double>();
    *out = v ? *v : 0.0;
    return S_OK;
}

// Serves the string and Xml getters, which differ only in the tag they accept. The text handed out
// is a new allocation that the caller owns.
HRESULT CProjectDataItem::HandOutText(char16_t const* name, _zbProjectPropType tag, char16_t** out) {
    CProjectDataProperty const* const p = Typed(name, {tag});
    if (!p)
        return E_INVALIDARG;
    if (!out)
        return E_POINTER;
    WideString const text = p->GetText();
    *out = ql::vrq::osdep::SystemAllocString(text.c_str(), text.size());
    return *out ? S_OK : E_OUTOFMEMORY;
}

HRESULT CProjectDataItem::GetStringProperty(char16_t const* name, char16_t** out) {
    return HandOutText(name, kzbPropStr, out);
}

HRESULT CProjectDataItem::GetXmlProperty(char16_t const* name, char16_t** out) {
    return HandOutText(name, kzbPropXml, out);
}

HRESULT CProjectDataItem::GetBinaryProperty(char16_t const* name, uint32_t* length, unsigned char** bytes) {
    CProjectDataProperty const* const p = Typed(name, {kzbPropBin});
    if (!p)
        return E_INVALIDARG;
    if (!length || !bytes)
        return E_POINTER;
    std::vector<unsigned char> const* block = p->Bytes();
    std::size_t const n = block ? block->size() : 0;
    // The copy is allocated before either output is written, so running out of memory leaves the
    // caller's variables untouched.
    auto* copy = static_cast<unsigned char*>(ql::vrq::DLLMallocNoThrow(n));
    if (!copy)
        return E_OUTOFMEMORY;
    // Skips the copy for an empty block, where block may be null and must not be dereferenced.
    if (n)
        std::memcpy(copy, block->data(), n);
    *bytes = copy;
    *length = static_cast<uint32_t>(n);
    return S_OK;
}

// Turns the stored reference into the ID of an existing item. A braced value is looked up as an
// ID, a value starting with a slash is resolved as a path, and anything else fails.
HRESULT CProjectDataItem::GetRefProperty(char16_t const* name, char16_t** out) {
    if (!out)
        return E_POINTER;
    *out = nullptr;
    // Uses FindProperty instead of Typed because the property must be writable for the path case
    // below.
    CProjectDataProperty* const p = FindProperty(name);
    if (!p || p->Tag() != kzbPropRef)
        return E_INVALIDARG;
    WideString const text = p->GetText();
    if (!m_document || text.empty())
        return E_FAIL;
    WideString id;
    if (text.c_str()[0] == u'{') {
        // Malformed GUID text raises an exception, which is turned into E_FAIL here so that it
        // does not leave the interface method.
        try {
            if (!m_document->FindItem(ql::vrq::Guid::fromString(text)))
                return E_FAIL;
        } catch (ql::vrq::exception::BadGuidString const&) {
            return E_FAIL;
        }
        id = text;
    } else if (text.c_str()[0] == u'/') {
        CProjectDataItem const* const target = m_document->FindItemByPath(text);
        if (!target || target->GetAttribute(u"ID", &id) != S_OK)
            return E_FAIL;
        // Replaces the path with the ID so that later reads no longer depend on the path.
        // SetString runs Clear, so this read marks the item modified when the property is
        // persistent.
        p->SetString(id.c_str(), kzbPropRef);
    } else {
        return E_FAIL;
    }
    *out = ql::vrq::osdep::SystemAllocString(id.c_str(), id.size());
    return *out ? S_OK : E_OUTOFMEMORY;
}

HRESULT CProjectDataItem::GetPathProperty(char16_t const* name, void* path) {
    CProjectDataProperty const* const p = Typed(name, {kzbPropPath});
    if (!p)
        return E_INVALIDARG;
    // A null path is accepted and turns the call into a check that a path property of this name
    // exists.
    if (path)
        ProjectUtil::PlatformIndependentTextToPath(p->GetText(), static_cast<Path_t***>(path));
    return S_OK;
}

// The tag survives clearing, so a type is reported even for a property without a value.
HRESULT CProjectDataItem::GetPropertyType(char16_t const* name, _zbProjectPropType* out) {
    CProjectDataProperty const* const p = FindProperty(name);
    if (!p)
        return E_INVALIDARG;
    if (!out)
        return E_POINTER;
    *out = p->Tag();
    return S_OK;
}

HRESULT CProjectDataItem::EnumProperties(IzbEnumPropertyTag** out) {
    if (!out)
        return E_POINTER;
    *out = nullptr;
    // Collecting the names and creating the enumerator can both run out of memory; the catch turns
    // that into a result code.
    try {
        std::vector<WideString> names;
        names.reserve(m_properties.size());
        for (auto const& entry : m_properties)
            names.push_back(entry.first);
        // The enumerator starts with a count of zero, and the QueryInterface call gives the caller
        // its first reference.
        auto* tags = new XEnumTag(std::move(names));
        return tags->QueryInterface(IID_IzbEnumPropertyTag, reinterpret_cast<void**>(out));
    } catch (std::bad_alloc const&) {
        return E_OUTOFMEMORY;
    }
}
