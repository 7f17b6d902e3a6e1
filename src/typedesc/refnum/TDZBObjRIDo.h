// Object-reference identities (kind 8): the class of the referenced object
// (a 16-bit id of the object class table; above 16383 the second range), an
// optional strict type (the connector pane of a VI, a control's data type),
// and for external classes a four-character type code and the segments of
// the class's qualified name. The strict type is the contained type of the
// container base.
#pragma once

#include <cstdint>

#include "manager/text/StringCPStr.h"
#include "typedesc/refnum/TDContainerRIDo.h"

inline constexpr RIDoKind kZBObjRIDoKind = 8;

class TDZBObjRIDoImp final : public TDContainerRIDoBaseImp {
public:
    // Shares the strict type (none for null); no type code, no class name.
    TDZBObjRIDoImp(uint16_t classId, TDImpPtr const& td);
    ~TDZBObjRIDoImp() override;

    // A new private identity; null when the class name cannot be copied.
    static TDOMIdImpPtr New(uint16_t classId, TDImpPtr const& td, uint32_t typeCode, CPStrList const& name);
    // The identity of the flat identity at flat within [flat, end); null
    // when its class id, flags or class-name block do not lie within end,
    // or its strict type is there but does not build.
    static TDOMIdImpPtr NewFromFlat(unsigned short const* flat, uint8_t const* end, uint32_t version);
    // Class 0 without strict type, whose saved body ConstructRIDo reads.
    static TDOMIdImpPtr ForSaved(RIDoKind kind);

    uint16_t GetClassId() const { return m_classId; }
    void SetClassId(uint16_t classId);
    uint32_t GetClassTypeCode() const { return m_typeCode; }
    void SetClassTypeCode(uint32_t typeCode);
    CPStrList const& GetClassName() const { return m_className; }
    MgErr SetClassName(CPStrList const& name);
    MgErr SetClassName(TDZBObjRIDoImp const& other) { return SetClassName(other.m_className); }
    // The class-name block at block within [block, end): a count of the
    // segments plus one, the type code as a Pascal string of four bytes,
    // then the segments. 1 when it does not lie within end, the type code
    // and name unchanged; else the copy's error.
    MgErr SetClassInfoFromFlat(uint8_t const* block, uint8_t const* end);
    bool HasHighClassId() const { return m_classId > kLastLowClassId; }
    // The forms carry the class-name block: there is a class name or a type
    // code (a code alone is written with an empty name, so that it is kept).
    bool HasClassInfo() const { return m_className.Count() > 0 || m_typeCode != 0; }

    int32_t GetFlatTDSize(uint32_t version) const override;
    MgErr GetFlatSizeForSaving(int32_t* size, TDDataWriter* writer) const override;
    uint32_t GetHashValue() const override;
    bool IsSameAs(TDOMIdImp const& other) const override;
    TDOMIdImpPtr CloneOrCheckOut() const override;
    TDOMIdImpPtr CheckIn() const override;
    uint8_t* MakeFlatTD(uint8_t* buffer, int32_t allocate, uint32_t version) const override;
    // The writer's error.
    MgErr FlattenRIDoPartsForSaving(TDDataWriter* writer) const override;
    MgErr ConstructRIDo(TDDataReader* reader) override;
    int32_t DefinedType(int32_t) const override { return 1; }
    int32_t CompareForSorting(TDOMIdImp const* other) const override;
    bool IsZBObjRIDo() const override { return true; }
    bool IsZBObjAppRIDo() const override { return m_classId == kAppClassId; }
    bool IsZBObjVIOMId() const override;
    bool IsZBObjStrictVIOMId() const override;
    bool IsZBObjControlRIDo() const override;
    bool IsZBObjStrictControlRIDo() const override;
    bool IsZBObjProjectRIDo() const override;
    bool IsZBObjSceneRIDo() const override;
    bool IsZBObjZBTargetRIDo() const override;
    int32_t RIDoCmpCore(TDOMIdImp const* other, int32_t flags) const override;

    static constexpr uint16_t kAppClassId = 1;
    static constexpr uint16_t kVIClassId = 2;
    static constexpr uint16_t kLastLowClassId = 16383;

private:
    TDZBObjRIDoImp(unsigned short const* flat, uint32_t version);

    // The strict type of a flat form at at within [at, end): none for a zero
    // size word, a class that carries none, or a void type (behind any
    // wrappers); false when it is there but does not build.
    bool ReadFlatStrictType(uint8_t const* at, uint8_t const* end, uint32_t version);

    // The same class, type code and name without the strict type; null when
    // the name cannot be copied.
    TDOMIdImpPtr Bare() const;
    int32_t SameClassCmp(TDZBObjRIDoImp const& o) const;
    int32_t OtherClassCmp(TDZBObjRIDoImp const* o, int32_t flags) const;

    uint16_t m_classId;
    uint32_t m_typeCode = 0;
    CPStrList m_className;
};

// The handle level of object-reference identities.
template <bool kWritable>
class TDZBObjRIDoLevel : public TDContainerRIDoLevel<kWritable> {
    using Base = TDContainerRIDoLevel<kWritable>;

public:
    using Base::Base;
    TDZBObjRIDoLevel() = default;

    // 0 for a null handle.
    uint16_t GetClassId() const { return Imp() ? Imp()->GetClassId() : 0; }
    uint32_t GetClassTypeCode() const { return Imp() ? Imp()->GetClassTypeCode() : 0; }
    // The empty list for a null handle.
    CPStrList const& GetClassName() const { return Imp() ? Imp()->GetClassName() : gEmptyCPStrList; }
    bool HasClassName() const { return GetClassName().Count() > 0; }

    // Nothing for a null handle.
    void SetClassId(uint16_t classId) const
        requires kWritable
    {
        if (Imp())
            Imp()->SetClassId(classId);
    }
    void SetClassTypeCode(uint32_t typeCode) const
        requires kWritable
    {
        if (Imp())
            Imp()->SetClassTypeCode(typeCode);
    }
    // 1 for a null handle; else the copy's error.
    MgErr SetClassName(CPStrList const& name) const
        requires kWritable
    {
        return Imp() ? Imp()->SetClassName(name) : mgArgErr;
    }
    // 1 for a null handle or another class of identity.
    MgErr SetClassName(TDROMId const& other) const
        requires kWritable
    {
        TDOMIdImp const* const o = other.GetTDOMIdImpPtr().get();
        if (!Imp() || !o || !o->IsZBObjRIDo())
            return mgArgErr;
        return Imp()->SetClassName(*static_cast<TDZBObjRIDoImp const*>(o));
    }

private:
    TDZBObjRIDoImp* Imp() const { return static_cast<TDZBObjRIDoImp*>(this->m_imp.get()); }
};

struct TDZBObjRIDoKind {
    static bool Holds(TDOMIdImp const& id) { return id.IsZBObjRIDo(); }
    // A new private identity of the class and strict type (none for a null
    // handle), with the type code and class name when given.
    static TDOMIdImpPtr New(uint16_t classId, TDR const& td);
    static TDOMIdImpPtr New(uint16_t classId, TDR const& td, uint32_t typeCode, CPStrList const& name);
};

using TDRZBObjRIDo = TDTypedRIDo<TDZBObjRIDoKind, false, TDZBObjRIDoLevel>;
using TDWZBObjRIDo = TDTypedRIDo<TDZBObjRIDoKind, true, TDZBObjRIDoLevel>;

// Enters kind 8 in both identity factories.
void RegisterTDZBObjRIDoKind();
