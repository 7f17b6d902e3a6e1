// The base of the refnum kinds whose identity carries a data type (datalog,
// notifier, queue, user event, FIFO, object reference): the contained type
// lives in the identity. Two such refnum types of one kind compare by their
// contained types; the saved form writes the contained type's record before
// the refnum's. Notifier and queue refnum data become probe texts here.
#pragma once

#include <cstdint>

#include "typedesc/refnum/TDContainerRIDo.h"
#include "typedesc/refnum/TDRefnumHandles.h"
#include "typedesc/refnum/TDRefnumImp.h"

class ZBContext;

// The numbers of the engine's probe texts of notifier and queue refnums:
// live without a name, refnum 0, not found, and stale (each but 13001 takes
// the refnum as its argument).
inline constexpr int32_t kProbeTextUnnamed = 13000;
inline constexpr int32_t kProbeTextNoRefnum = 13001;
inline constexpr int32_t kProbeTextNotFound = 13002;
inline constexpr int32_t kProbeTextStale = 13003;

class TDContainerRefnumImp : public TDRefnumImp {
public:
    // A new container identity of the kind carrying the type (none for null).
    TDContainerRefnumImp(RIDoKind kind, TDImpPtr const& td, TDNameImpPtr const& name,
                         TDTypedefImpPtr const& typedefAttr);
    // Shares the identity; its kind is not checked.
    TDContainerRefnumImp(TDOMIdImpPtr const& rido, TDNameImpPtr const& name, TDTypedefImpPtr const& typedefAttr)
        : TDRefnumImp(rido, name, typedefAttr) {}
    // The attributes of the whole flat descriptor and the identity its kind
    // word's class builds from the refnum's bytes behind the wrappers (kind 8
    // an object reference, the others a container identity); none when it
    // does not build.
    TDContainerRefnumImp(TDIter flat, ZBContext* context, uint32_t version);
    ~TDContainerRefnumImp() override;

    // The identity's contained type as it hands it out; null without.
    TDImpPtr GetContainedTD() const;
    // 42 without an identity; else the identity's SetContainedTD.
    MgErr SetContainedTD(TDImpPtr const& td);
    // The identity's ConvertBooleanContainedTD; 0 without an identity.
    int32_t ConvertBooleanContainedTD(int32_t target);
    // The probe text of the refnum datum at src into the string handle at
    // dst: 0, or the error of the status query or of the copy (nothing
    // written then) (TDContainerRefnumProbe.cpp).
    MgErr RefnumToProbeString(ZBContext* context, void const* src, void* dst) const;

    // The identity's record of the contained type first, then the refnum's.
    MgErr FlattenTDForSaving(TDDataWriter* writer, int32_t* index) const override;
    int32_t DefinedType(int32_t n) const override;
    bool IsContainerRef() const override { return true; }
    // 0 for the same identity or contained types alike under the flags
    // (option 4 cleared, 8 set); else 0x4000.
    int32_t RefnumCmpTD(TDRefnumImp const* other, int32_t options) const override;

protected:
    TDContainerRIDoBaseImp* ContainerRIDo() const;
};

// The Boolean conversion of refnum descriptors: a datalog refnum converts
// its record type; other descriptors have nothing to convert (0).
int32_t ConvertDataLogBooleanTDs(TDImp& td, int32_t target);

// The container refnum handles: those of refnum descriptors that answer
// IsContainerRef.
class TDRContainerRefnum : public TDRRefnum {
public:
    TDRContainerRefnum() = default;
    TDRContainerRefnum(TDImpPtr const& td, int32_t keep) : TDRRefnum(td, keep && td && td->IsContainerRef()) {}
    TDRContainerRefnum(TDImpPtr const& td, int32_t keep, int32_t) : TDRRefnum(td, keep) {}

    TDRContainerRIDo GetRIDo() const;
    // The contained type when it is interned; null otherwise.
    TDR GetContainedTD() const;
};

class TDWContainerRefnum : public TDWRefnum {
public:
    TDWContainerRefnum() = default;
    TDWContainerRefnum(TDImpPtr const& td, int32_t keep) : TDWRefnum(td, keep && td && td->IsContainerRef()) {}
    TDWContainerRefnum(TDImpPtr const& td, int32_t keep, int32_t) : TDWRefnum(td, keep) {}

    TDWContainerRIDo GetRIDo() const;
    // The private copy of a private contained type; null otherwise.
    TDW GetContainedTD() const;
    // 42 for a null handle; else the descriptor's SetContainedTD.
    MgErr SetContainedTD(TDR const& td) const;
};
