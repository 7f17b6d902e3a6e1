// Object-reference refnums (kind 8, "ZB Object"): the refnum type of every
// VI-server reference. What the reference designates lies in its
// object-reference identity; the descriptor forwards the class questions to
// it and compares two such types through it.
#pragma once

#include <cstdint>

#include "typedesc/refnum/TDContainerRefnumKinds.h"
#include "typedesc/refnum/TDZBObjRIDo.h"

class TDZBObjRefnumImp final : public TDContainerRefnumImp {
public:
    // The default class.
    static constexpr uint16_t kDefaultClassId = 3;

    // Class 3 without strict type.
    TDZBObjRefnumImp(TDNameImpPtr const& name, TDTypedefImpPtr const& typedefAttr);
    // A new identity of the class sharing the strict type (none for null).
    TDZBObjRefnumImp(uint16_t classId, TDImpPtr const& td, TDNameImpPtr const& name,
                     TDTypedefImpPtr const& typedefAttr);
    // The same with the type code and a copy of the class name; no identity
    // when the name cannot be copied.
    TDZBObjRefnumImp(uint16_t classId, TDImpPtr const& td, uint32_t typeCode, CPStrList const& className,
                     TDNameImpPtr const& name, TDTypedefImpPtr const& typedefAttr);
    // Shares the identity.
    TDZBObjRefnumImp(TDOMIdImpPtr const& rido, TDNameImpPtr const& name, TDTypedefImpPtr const& typedefAttr)
        : TDContainerRefnumImp(rido, name, typedefAttr) {}
    TDZBObjRefnumImp(TDIter flat, ZBContext* context, uint32_t version)
        : TDContainerRefnumImp(flat, context, version) {}

    // A new private descriptor of the whole flat descriptor when behind its
    // wrappers it is an object reference whose identity builds; else null.
    static TDImpPtr NewFromFlat(TDIter flat, ZBContext* context, uint32_t version) {
        return NewFlatRefnumOfKind<TDZBObjRefnumImp>(kZBObjRIDoKind, flat, context, version);
    }

    // Blank: class 3, no strict type, no name, no typedef.
    TDImpPtr NewInstance() const override;
    bool IsZBObjRef() const override { return true; }
    bool IsZBObjAppRef() const override { return Asks(&TDOMIdImp::IsZBObjAppRIDo); }
    bool IsZBObjVIRef() const override { return Asks(&TDOMIdImp::IsZBObjVIOMId); }
    bool IsZBObjStrictVIRef() const override { return Asks(&TDOMIdImp::IsZBObjStrictVIOMId); }
    bool IsZBObjControlRef() const override { return Asks(&TDOMIdImp::IsZBObjControlRIDo); }
    bool IsZBObjStrictControlRef() const override { return Asks(&TDOMIdImp::IsZBObjStrictControlRIDo); }
    bool IsZBObjProjectRef() const override { return Asks(&TDOMIdImp::IsZBObjProjectRIDo); }
    bool IsZBObjSceneRef() const override { return Asks(&TDOMIdImp::IsZBObjSceneRIDo); }
    // 0x100 when either identity is missing, 0 for the same one; else the
    // identities compared for refnums, relaxed under 0x2000 or 0x40000, and
    // bit 0x2 cleared under 0x40000.
    int32_t RefnumCmpTD(TDRefnumImp const* other, int32_t options) const override;
    virtual bool IsZBObjZBTargetRef() const { return Asks(&TDOMIdImp::IsZBObjZBTargetRIDo); }

    // 0 without an identity.
    uint16_t GetClassId() const;
    bool HasHighClassId() const { return GetClassId() > TDZBObjRIDoImp::kLastLowClassId; }

private:
    // The identity's answer; false without one.
    bool Asks(bool (TDOMIdImp::*predicate)() const) const {
        TDOMIdImpPtr const rido = GetRIDo();
        return rido && (rido.get()->*predicate)();
    }
};

// The handles of object-reference refnums: the read-only one interns what
// it builds, the writable one keeps it private. A name is set only when it
// is not empty.
template <bool kWritable>
class TDZBObjRefnumHandle : public std::conditional_t<kWritable, TDWContainerRefnum, TDRContainerRefnum> {
    using Base = std::conditional_t<kWritable, TDWContainerRefnum, TDRContainerRefnum>;
    using RefnumBase = std::conditional_t<kWritable, TDWRefnum, TDRRefnum>;
    using RIDo = std::conditional_t<kWritable, TDWZBObjRIDo, TDRZBObjRIDo>;

public:
    // Class 3 without strict type.
    TDZBObjRefnumHandle() : TDZBObjRefnumHandle(TDZBObjRefnumImp::kDefaultClassId) {}
    // The class without strict type.
    explicit TDZBObjRefnumHandle(uint16_t classId) : Base(Made(classId, TDImpPtr(), nullptr), 1, 0) {}
    // The strict type is the handle's descriptor, none for a null or void one.
    TDZBObjRefnumHandle(uint16_t classId, TDR const& td, unsigned char const* name)
        : Base(Made(classId, StrictOf(td), name), 1, 0) {}
    TDZBObjRefnumHandle(uint16_t classId, TDR const& td, uint32_t typeCode, CPStrList const& className,
                        unsigned char const* name)
        : Base(Named(TDImpPtr(new (std::nothrow) TDZBObjRefnumImp(classId, StrictOf(td), typeCode, className,
                                                                   gNullNameImpPtr, gNullTypedefImpPtr)),
                     name),
               1, 0) {}
    // Holds td when accept is nonzero, td is an object reference and,
    // read-only, interned or, writable, private; else null.
    TDZBObjRefnumHandle(TDImpPtr const& td, int32_t accept) : Base(td, accept && td && td->IsZBObjRef()) {}
    // Null when the flat descriptor is no object reference.
    TDZBObjRefnumHandle(TDIter flat, ZBContext* context, uint32_t version)
        : Base(Finish(TDZBObjRefnumImp::NewFromFlat(flat, context, version)), 1, 0) {}
    // A private copy of an object reference; null for any other.
    explicit TDZBObjRefnumHandle(TDR const& src)
        requires kWritable
        : TDZBObjRefnumHandle(src.IsEmpty() ? TDImpPtr() : CloneTD(src.GetTDImpPtr().get()), 1) {}
    // The interned equal of the private descriptor.
    explicit TDZBObjRefnumHandle(TDZBObjRefnumHandle<true> const& src)
        requires(!kWritable)
        : TDZBObjRefnumHandle(src.IsEmpty() ? TDImpPtr() : CheckInTD(src.GetTDImpPtr().get()), 1) {}

    // The descriptor's object-reference identity; for a null handle the
    // class-0 identity without strict type (interned, or a new private one).
    RIDo GetRIDo() const {
        if (!this->m_imp)
            return RIDo(0, TDR());
        return RIDo(RefnumBase::GetRIDo().GetTDOMIdImpPtr());
    }
    uint16_t GetClassId() const { return Imp() ? Imp()->GetClassId() : 0; }
    bool HasHighClassId() const { return Imp() && Imp()->HasHighClassId(); }

private:
    TDZBObjRefnumImp const* Imp() const { return static_cast<TDZBObjRefnumImp const*>(this->m_imp.get()); }

    static TDImpPtr StrictOf(TDR const& td) { return td.IsVoid() ? TDImpPtr() : td.GetTDImpPtr(); }
    static TDImpPtr Finish(TDImpPtr const& fresh) { return kWritable || !fresh ? fresh : CheckInTD(fresh.get()); }
    static TDImpPtr Named(TDImpPtr const& fresh, unsigned char const* name) {
        if (fresh && name && *name)
            fresh->SetName(reinterpret_cast<char const*>(name));
        return Finish(fresh);
    }
    static TDImpPtr Made(uint16_t classId, TDImpPtr const& td, unsigned char const* name) {
        return Named(TDImpPtr(new (std::nothrow) TDZBObjRefnumImp(classId, td, gNullNameImpPtr, gNullTypedefImpPtr)),
                     name);
    }
};

using TDRZBObjRefnum = TDZBObjRefnumHandle<false>;
using TDWZBObjRefnum = TDZBObjRefnumHandle<true>;

// Enters kind 8 in the identity factories, the descriptor factory and both
// refnum factories.
void RegisterTDZBObjRefnumKind();
