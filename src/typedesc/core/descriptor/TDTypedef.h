// The typedef attribute: the descriptor is an instance of the type defined by
// a custom control. It holds the control's qualified name, a 32-bit value and,
// while the control is loaded, the path of its file. In the flat form it is a
// wrapper (code 0xF1) in front of the descriptor, carrying only the last name.
#pragma once

#include <cstdint>

#include "manager/text/StringCPStr.h"
#include "typedesc/core/descriptor/TDAttributes.h"

class FlatDataCacheHelper;
struct Path_t;

class TDTypedefImp final : public TDAttributeImp {
public:
    explicit TDTypedefImp(uint32_t value);
    // From the flat wrapper at the iterator: the value and a one-name list.
    explicit TDTypedefImp(TDIter it);
    ~TDTypedefImp() override;
    TDTypedefImp(TDTypedefImp const&) = delete;
    TDTypedefImp& operator=(TDTypedefImp const&) = delete;

    CPStrList const& GetQualifiedName() const { return m_names; }
    // 2 (attribute unchanged) when memory is short.
    MgErr SetQualifiedName(CPStrList const& names);
    uint32_t GetValue() const { return m_value; }
    void SetValue(uint32_t value);
    Path_t** GetPath() const { return m_path; }
    // Stores a copy of the path (null allowed); the copy's error leaves the
    // attribute unchanged.
    MgErr SetPath(Path_t** path);

    // 256 when the names differ ignoring case or, unless flags has 0x8000,
    // the values differ; else 0. The path is not compared.
    int32_t Compare(TDTypedefImp const* other, int32_t flags) const;
    // The value difference, then the names compared case-sensitively.
    int32_t CompareForSorting(TDTypedefImp const* other) const;

    bool IsSameAs(TDAttributeImp const& other) const override;
    // The wrapper prefix: 8 + the padded last name (10 for an empty list).
    uint32_t GetFlatTDSize(uint32_t version) const override;
    MgErr GetFlatSizeForSaving(int32_t* size, TDDataWriter* writer, int32_t* index) const override;
    // Writes the wrapper at the iterator, whose size word holds the total, and
    // returns the position of the inner descriptor, its size word set; null
    // when the total leaves no room for an inner header.
    TDIter MakeFlatTD(TDIter it, uint32_t version) const override;
    MgErr FlattenTDPartsForSaving(TDDataWriter* writer) const override;
    MgErr ConstructAttr(TDDataReader* reader) override;
    bool IsTypedefAttribute() const override { return true; }
    // Walks a flat-type cache key past the saved parts, which hold no
    // record indices: the value and the names. 0 bytes appended.
    int32_t ConvertTDIndicesToTDImpPtrs(FlatDataCacheHelper* helper) const;

    static TDTypedefImp* NewCopy(TDTypedefImp const& other);
    static Dictionary<TDTypedefImpPtr, TDTypedefImp>& GetDictionary();

private:
    // Names counted, their hashes, the value, 1 with a path.
    void Rehash();

    CPStrList m_names;
    uint32_t m_value;
    Path_t** m_path = nullptr;
};

// The last version whose saved typedef holds one padded name instead of a list.
inline constexpr uint32_t kTypedefOneNameVersion = 0x08006015;

extern Dictionary<TDTypedefImpPtr, TDTypedefImp> gTypedefDictionary;
extern TDTypedefImpPtr gNullTypedefImpPtr;

TDTypedefImpPtr CheckInTypedef(TDTypedefImp const* typedefAttr);
TDTypedefImpPtr CloneTypedef(TDTypedefImp const* typedefAttr);

class TDWTypedef;

// What both typedef handles answer; nothing on a null handle.
template <class Handle>
class TDTypedefQueries : public Handle {
public:
    using Handle::Handle;

    CPStrList const& GetQualifiedName() const {
        return this->m_ptr ? this->m_ptr->GetQualifiedName() : gEmptyCPStrList;
    }
    uint32_t GetValue() const { return this->m_ptr ? this->m_ptr->GetValue() : 0; }
    Path_t** GetPath() const { return this->m_ptr ? this->m_ptr->GetPath() : nullptr; }
    TDTypedefImpPtr GetTypedefImpPtr() const { return this->m_ptr; }
};

class TDRTypedef : public TDTypedefQueries<TDRAttribute<TDTypedefImp>> {
public:
    using TDTypedefQueries::TDTypedefQueries;
    // An interned typedef with no names and value 0.
    TDRTypedef();
    // Interned; a null handle when the list cannot be copied.
    TDRTypedef(CPStrList const& names, uint32_t value);
    TDRTypedef(TDWTypedef const& w);
};

class TDWTypedef : public TDTypedefQueries<TDWAttribute<TDTypedefImp>> {
public:
    using TDTypedefQueries::TDTypedefQueries;
    // A private typedef with no names and value 0.
    TDWTypedef();
    // Private; a null handle when the list cannot be copied.
    TDWTypedef(CPStrList const& names, uint32_t value);
    TDWTypedef(TDRTypedef const& r) : TDTypedefQueries(r) {}
    // The attribute's setters; 42 on a null handle.
    MgErr SetQualifiedName(CPStrList const& names);
    MgErr SetValue(uint32_t value);
    MgErr SetPath(Path_t** path);
};

inline TDRTypedef::TDRTypedef(TDWTypedef const& w) : TDTypedefQueries(w) {}
