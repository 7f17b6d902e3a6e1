// The name attribute: a label of up to 255 bytes that any descriptor may
// carry (a cluster element's name, for instance).
#pragma once

#include <cstdint>

#include "manager/memory/MemoryManager.h"
#include "manager/text/ZbString.h"
#include "typedesc/core/descriptor/TDAttributes.h"

class TDNameImp final : public TDAttributeImp {
public:
    // No text.
    TDNameImp() = default;
    // length bytes of text, cut to 255; null text gives no text.
    TDNameImp(unsigned char const* text, int32_t length);
    // The name of the flat descriptor at the iterator; no text when it has none.
    TDNameImp(TDIter it, uint32_t version);
    ~TDNameImp() override;
    TDNameImp(TDNameImp const&) = delete;
    TDNameImp& operator=(TDNameImp const&) = delete;

    // The text as a Pascal string, or null.
    ConstPStr GetName() const { return m_text; }
    // Replace the text (null or length 0: no text); 0, also when no block
    // could be allocated (the attribute then has no text).
    MgErr SetName(unsigned char const* text, int32_t length);
    MgErr SetName(char const* text);
    MgErr SetNamePStr(ConstPStr text);

    // 0 when neither has text or the texts are equal, 1 when only one has
    // text, 2 when the texts differ.
    int32_t Compare(TDNameImp const* other) const;
    // An order: no text first, then PStrCmp.
    int32_t CompareForSorting(TDNameImp const* other) const;

    bool IsSameAs(TDAttributeImp const& other) const override;
    // The padded Pascal string: (length + 2) rounded down to even; 0 without text.
    uint32_t GetFlatTDSize(uint32_t version) const override;
    MgErr GetFlatSizeForSaving(int32_t* size, TDDataWriter* writer, int32_t* index) const override;
    // Places the name at the end of the descriptor at the iterator, whose
    // size word already counts it, and sets flag 0x40.
    TDIter MakeFlatTD(TDIter it, uint32_t version) const override;
    MgErr FlattenTDPartsForSaving(TDDataWriter* writer) const override;
    MgErr ConstructAttr(TDDataReader* reader) override;
    bool IsNameAttribute() const override { return true; }

    static TDNameImp* NewCopy(TDNameImp const& other);
    static Dictionary<TDNameImpPtr, TDNameImp>& GetDictionary();

private:
    void Store(unsigned char const* text, int32_t length);

    UPtr m_text = nullptr;
};

extern Dictionary<TDNameImpPtr, TDNameImp> gNameDictionary;
extern TDNameImpPtr gNullNameImpPtr;

TDNameImpPtr CheckInName(TDNameImp const* name);
TDNameImpPtr CloneName(TDNameImp const* name);

class TDWName;

// What both name handles answer; nothing on a null handle.
template <class Handle>
class TDNameQueries : public Handle {
public:
    using Handle::Handle;

    ConstPStr GetName() const { return this->m_ptr ? this->m_ptr->GetName() : nullptr; }
    TDNameImpPtr GetNameImpPtr() const { return this->m_ptr; }
};

class TDRName : public TDNameQueries<TDRAttribute<TDNameImp>> {
public:
    using TDNameQueries::TDNameQueries;
    TDRName() = default;
    // The interned name of the text (cut to 255); null for an empty or null text.
    explicit TDRName(char const* text);
    TDRName(TDWName const& w);
};

class TDWName : public TDNameQueries<TDWAttribute<TDNameImp>> {
public:
    using TDNameQueries::TDNameQueries;
    TDWName() = default;
    // A private name of the text; null for an empty or null text.
    explicit TDWName(char const* text);
    TDWName(TDRName const& r) : TDNameQueries(r) {}
    // The attribute's setters; 42 on a null handle.
    MgErr SetName(char const* text);
    MgErr SetName(unsigned char const* text, int32_t length);
    MgErr SetNamePStr(ConstPStr text);
};

inline TDRName::TDRName(TDWName const& w) : TDNameQueries(w) {}
