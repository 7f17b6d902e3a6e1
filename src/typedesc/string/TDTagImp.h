// The I/O name tag descriptors (0x37). Their datum is held as the string
// family holds it; they add the tag type, the number of the tag class the
// name belongs to (its low 16 bits at 8 in the flat form, an int16 in the
// saved form). TDTagImp carries any tag type; TDUserDefinedTagImp is the
// generic class (tag type 5) and also carries the name of its class, which
// follows at 10 in the flat form and in the saved form from version
// 0x08102000 on.
#pragma once

#include <cstdint>

#include "manager/text/ZbString.h"
#include "typedesc/string/TDStringBase.h"

inline constexpr int32_t kTDGenericTagType = 5;

class TDTagBaseImp : public TDStringBaseImp {
public:
    static constexpr TDTypeCode kCode = 0x37;
    static constexpr bool IsOwnCode(TDTypeCode code) { return code == kCode; }

    TDTagBaseImp(uint32_t tagType, uint32_t sizeWord, TDNameImpPtr const& name, TDTypedefImpPtr const& typedefAttr);
    // The tag type at 8 behind the typedef wrappers, sign-extended.
    TDTagBaseImp(TDIter flat, uint32_t version);

    int32_t GetTagType() const { return m_tagType; }
    // A change into or out of the generic class is refused with a report.
    void SetTagType(int32_t tagType);

    TDTypeCode GetTypeCode() const override { return kCode; }
    // The string family's hash plus the tag type.
    uint32_t ComputeHash() const override;
    bool IsSameAs(TDImp const& other) const override;
    // The string family's step, then the tag type.
    void MemberCloneOrCheckOut(TDImpPtr& copy) const override;
    void MemberCheckIn(TDImpPtr& copy) const override;
    TDIter MakeFlatTD(TDIter it, int32_t allocate, uint32_t version) const override;
    MgErr FlattenTDPartsForSaving(TDDataWriter* writer) const override;
    // The factory has read the size word and the tag type already.
    MgErr ConstructTD(TDDataReader*) override { return mgNoErr; }
    int32_t CmpTD(TDImp const* other, int32_t options) const override;
    // The size words, then the tag types.
    int32_t CompareForSorting(TDImp const* other) const override;
    bool IsTag() const override { return true; }

protected:
    uint32_t FlatPartsSize(uint32_t version) const override;
    int32_t SavedPartsSize(TDDataWriter* writer) const override;
    // The class name the flat and saved forms carry from version 0x08102000
    // on: a tag of the generic tag type carries one (empty when it has
    // none), so that its forms read back as the generic class; others none.
    virtual ConstPStr FormClassName() const;

    int32_t m_tagType;
};

class TDTagImp final : public TDTagBaseImp {
public:
    using TDTagBaseImp::TDTagBaseImp;
    TDTagImp(TDNameImpPtr const& name, TDTypedefImpPtr const& typedefAttr)
        : TDTagBaseImp(0, kTDUnboundedSize, name, typedefAttr) {}

    // Tag type 0, unbounded, without attributes.
    TDImpPtr NewInstance() const override;
};

class TDUserDefinedTagImp final : public TDTagBaseImp {
public:
    // A copy of the class name (a Pascal string), none for null.
    TDUserDefinedTagImp(ConstPStr className, uint32_t sizeWord, TDNameImpPtr const& name,
                        TDTypedefImpPtr const& typedefAttr);
    TDUserDefinedTagImp(TDNameImpPtr const& name, TDTypedefImpPtr const& typedefAttr)
        : TDUserDefinedTagImp(nullptr, kTDUnboundedSize, name, typedefAttr) {}
    // The class name at 10 when the version carries it.
    TDUserDefinedTagImp(TDIter flat, uint32_t version);
    ~TDUserDefinedTagImp() override;
    TDUserDefinedTagImp(TDUserDefinedTagImp const&) = delete;
    TDUserDefinedTagImp& operator=(TDUserDefinedTagImp const&) = delete;

    // 1 for a nonempty class name.
    int32_t HasClassName() const { return m_className && m_className[0] ? 1 : 0; }
    ConstPStr GetClassName() const { return m_className; }
    // Replaces the class name (none for null); 2 without memory, leaving none.
    MgErr SetClassName(ConstPStr className);
    // A NUL-terminated name; at most 255 characters are kept.
    MgErr SetClassName(char const* className);

    // Adds the class name's hash, or 1 without a class name (null or empty
    // alike, as IsSameAs counts them).
    uint32_t ComputeHash() const override;
    bool IsSameAs(TDImp const& other) const override;
    // A copy of the class name, unbounded, without attributes.
    TDImpPtr NewInstance() const override;
    // The class name, from version 0x08102000 on.
    MgErr ConstructTD(TDDataReader* reader) override;
    int32_t CmpTD(TDImp const* other, int32_t options) const override;
    int32_t CompareForSorting(TDImp const* other) const override;
    bool IsUserDefinedTag() const override { return true; }

protected:
    ConstPStr FormClassName() const override;

private:
    // Frees the block and takes a copy of the name; false without memory.
    bool TakeClassName(ConstPStr className);
    // The class name of another descriptor as this comparison counts it:
    // null unless a user-defined tag with a nonempty one.
    static ConstPStr ClassNameOf(TDImp const* td);

    PStr m_className = nullptr;
};
