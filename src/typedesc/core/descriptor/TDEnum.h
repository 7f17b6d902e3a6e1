// The enumeration attribute of the unsigned 8-, 16- and 32-bit integers
// (type codes 0x15 to 0x17): the item names, value n naming item n.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "manager/memory/MemoryManager.h"
#include "manager/text/ZbString.h"
#include "typedesc/core/refcount/HashCache.h"
#include "typedesc/core/descriptor/TDAttributes.h"

class TDEnumImp final : public TDAttributeImp {
public:
    // An empty list; no list at all when it cannot be allocated.
    TDEnumImp();
    // From a flat numeric descriptor: the items after its typedef wrappers.
    explicit TDEnumImp(TDIter it);
    ~TDEnumImp() override;
    TDEnumImp(TDEnumImp const&) = delete;
    TDEnumImp& operator=(TDEnumImp const&) = delete;

    int32_t GetNumItems() const { return m_items ? static_cast<int32_t>(m_items->size()) : 0; }
    // Item i, or null when i is not below the count.
    ConstPStr GetItem(uint32_t i) const;

    // Editing: 42 without a list or when it cannot grow, 1 for a null text or
    // a bad index, 2 when no item block can be allocated; texts are cut to
    // 255 bytes. C-string forms take the length from StrLen.
    MgErr AppendString(char const* text);
    MgErr AppendString(unsigned char const* text, int32_t length);
    MgErr AppendPStr(ConstPStr item);
    // Before the item at index; index = count appends.
    MgErr InsertString(char const* text, int32_t index);
    MgErr InsertString(unsigned char const* text, int32_t length, int32_t index);
    MgErr SetString(char const* text, int32_t index);
    MgErr SetString(unsigned char const* text, int32_t length, int32_t index);
    MgErr RemoveItem(uint32_t index);
    MgErr RemoveAll();

    // The first item equal to name (case-sensitive), or -1.
    int32_t FindItem(ConstPStr name) const;
    // 1 when the items at the same index from min(count) - 1 down to 1
    // differ, or other is null; item 0 is not compared.
    int32_t ItemsDiffer(TDEnumImp const* other) const;
    // The count difference, then the first differing item.
    int32_t CompareForSorting(TDEnumImp const* other) const;

    // rotl(h + HashPString(item k), k + 1) over the items, cached until the
    // next edit.
    uint32_t GetHashValue() const override;
    bool IsSameAs(TDAttributeImp const& other) const override;
    // 2 plus the items as Pascal strings, rounded up to even.
    uint32_t GetFlatTDSize(uint32_t version) const override;
    MgErr GetFlatSizeForSaving(int32_t* size, TDDataWriter* writer, int32_t* index) const override;
    // The count at 4 and the items from 6 of the descriptor after its wrappers.
    TDIter MakeFlatTD(TDIter it, uint32_t version) const override;
    MgErr FlattenTDPartsForSaving(TDDataWriter* writer) const override;
    MgErr ConstructAttr(TDDataReader* reader) override;
    bool IsEnumAttribute() const override { return true; }

    // A copy of the items; null when the other has no list.
    static TDEnumImp* NewCopy(TDEnumImp const& other);
    static Dictionary<TDEnumImpPtr, TDEnumImp>& GetDictionary();

private:
    enum class Edit { kInsert, kReplace };

    // Bytes of the items as Pascal strings.
    uint32_t ItemBytes() const;
    MgErr Place(unsigned char const* text, int32_t length, uint32_t index, Edit edit);
    MgErr Append(ConstPStr item);

    std::unique_ptr<std::vector<UPtr>> m_items;
    HashCache m_hashCache;
};

extern Dictionary<TDEnumImpPtr, TDEnumImp> gEnumDictionary;
extern TDEnumImpPtr gNullEnumImpPtr;

TDEnumImpPtr CheckInEnum(TDEnumImp const* enumAttr);
TDEnumImpPtr CloneEnum(TDEnumImp const* enumAttr);

class TDWEnum;

// What both enumeration handles answer; nothing on a null handle.
template <class Handle>
class TDEnumQueries : public Handle {
public:
    using Handle::Handle;

    int32_t GetNumItems() const { return this->m_ptr ? this->m_ptr->GetNumItems() : 0; }
    ConstPStr GetItem(int32_t i) const {
        return this->m_ptr ? this->m_ptr->GetItem(static_cast<uint32_t>(i)) : nullptr;
    }
    TDEnumImpPtr GetEnumImpPtr() const { return this->m_ptr; }
};

class TDREnum : public TDEnumQueries<TDRAttribute<TDEnumImp>> {
public:
    using TDEnumQueries::TDEnumQueries;
    // An interned empty enumeration.
    TDREnum();
    TDREnum(TDWEnum const& w);
};

class TDWEnum : public TDEnumQueries<TDWAttribute<TDEnumImp>> {
public:
    using TDEnumQueries::TDEnumQueries;
    // A private empty enumeration.
    TDWEnum();
    TDWEnum(TDREnum const& r) : TDEnumQueries(r) {}

    // The attribute's editing; 42 on a null handle.
    MgErr AppendString(char const* text);
    MgErr AppendPStr(ConstPStr item);
    MgErr InsertString(char const* text, int32_t index);
    MgErr SetString(char const* text, int32_t index);
    MgErr RemoveItem(int32_t index);
    MgErr RemoveAll();

    // Appends the text; on failure reports it and continues the chain on a
    // null handle, so the rest of the chain fails too and leaves this one alone.
    TDWEnum& operator<<(char const* text);
};

inline TDREnum::TDREnum(TDWEnum const& w) : TDEnumQueries(w) {}
