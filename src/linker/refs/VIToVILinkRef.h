// References from a VI to another VI: a subVI call ('ZBIN'), a call of a
// program-return VI ('ZBPR'), a polymorphic VI ('POLY'), a custom control
// ('ZBCC'), and a static VI reference ('BSVR'). Binding keeps the caller
// and callee lists of both VIs in step with the graph and compares the
// connector pane the caller was saved with against the callee's; a
// mismatch, a recursive call or a callee that cannot run changes the
// caller's state instead of failing.
#pragma once

#include <cstdint>
#include <new>
#include <utility>

#include "linker/records/VILinkRefInfo.h"
#include "linker/refs/VIToXLinkRef.h"
#include "typedesc/core/descriptor/TDHandles.h"

class TypedLinkSaveInfo;
class VirtualInstrument;
class ZBDataReader;

inline constexpr uint32_t kLinkRefVIToVIBase = FourCharCode("BSVB");
inline constexpr uint32_t kLinkRefVIToVI = FourCharCode("BSVI");
inline constexpr uint32_t kLinkRefStaticVI = FourCharCode("BSVR");
// Refee kinds of VIToVILinkRef.
inline constexpr uint32_t kVIRefeeStd = FourCharCode("ZBIN");
inline constexpr uint32_t kVIRefeeProgRet = FourCharCode("ZBPR");
inline constexpr uint32_t kVIRefeePoly = FourCharCode("POLY");
inline constexpr uint32_t kVIRefeeCC = FourCharCode("ZBCC");
// Flags of a static reference.
inline constexpr uint32_t kStaticVIRefTyped = 0x10000000;
inline constexpr uint32_t kStaticVIRefLenient = 0x40000000;
// Connector-pane comparison options of dynamic and static references, for a
// caller without and with VI references.
inline constexpr uint32_t kVIRefCmpNoVIRefs = 0x400008;
inline constexpr uint32_t kVIRefCmpDefault = 0x400001;
inline constexpr uint32_t kStaticVIRefCmpNoVIRefs = 40;
inline constexpr uint32_t kStaticVIRefCmpDefault = 32;

class VIToVIBaseLinkRef : public VIToXLinkRef {
public:
    // 'BSVB', 'VI2X' and 'BASE'.
    bool InheritsFrom(uint32_t code) const override;
    LinkObj* GetRefer() const override { return Refer(); }
    LinkObj* GetRefee() const override { return m_refee; }
    // Marks the caller's document modified, then renames.
    MgErr UpdateNameCore(LinkIdentity const& newIdent, int32_t apply) override;
    // The refer finishes its partial load.
    MgErr UpdateNamePreflightRef(LoadState* ls) override;
    // A changed connector pane marks the caller; the reference takes the
    // new one and the callee's VI information.
    MgErr RefeeChanged() override;
    ~VIToVIBaseLinkRef() override = default;

    virtual TDR GetDescriptor() const { return m_descriptor; }
    // The callee's connector pane; null while unpatched.
    virtual TDR GetRefeeDescriptor() const;
    // Both null, or equal under the caller's comparison options.
    virtual int32_t DescriptorsEqual(TDR const& a, TDR const& b) const;

    VILinkRefInfo const& Info() const { return m_info; }
    // The VI of the refer and of the refee; null when there is none.
    VirtualInstrument* Caller() const;
    VirtualInstrument* Callee() const;

protected:
    VIToVIBaseLinkRef(LinkIdentity const& refee, LinkObj* refer, TDR const& descriptor, VILinkRefInfo const& info)
        : VIToXLinkRef(refee, refer), m_descriptor(descriptor), m_info(info) {}

    // Takes the callee's descriptor and VI information after a bind.
    void TakeRefeeState();
    // The save record filled from the reference; *err as the filling gives.
    MgErr FillSaveInfo(TypedLinkSaveInfo* record) const;
    // A new save record of the arguments, *err 0; null and 2 when it cannot
    // be made.
    template <class Record, class... Args>
    static Record* NewSaveInfo(MgErr* err, Args&&... args) {
        auto* const record = new (std::nothrow) Record(std::forward<Args>(args)...);
        *err = record ? mgNoErr : mFullErr;
        return record;
    }
    // Both null, or equal under the options for the caller (the first when
    // it makes no VI references).
    int32_t EqualUnder(TDR const& a, TDR const& b, uint32_t withNoVIRefs, uint32_t otherwise) const;

    LinkObj* m_refee = nullptr;
    TDR m_descriptor;
    VILinkRefInfo m_info;
};

class VIToVILinkRef : public VIToVIBaseLinkRef {
public:
    VIToVILinkRef(LinkIdentity const& refee, LinkObj* refer, uint32_t kind, TDR const& descriptor,
                  VILinkRefInfo const& info)
        : VIToVIBaseLinkRef(refee, refer, descriptor, info), m_kind(kind) {}

    // 'BSVI', the kind and what the base answers.
    bool InheritsFrom(uint32_t code) const override;
    bool Is(uint32_t code) const override;
    uint32_t GetType() const override { return m_kind; }
    LinkRefSaveInfo* CreateSaveInfo(MgErr* err, uint32_t flags) const override;
    // A VI object of the kind (a polymorphic VI for 'ZBIN', a VI for 'POLY'
    // and 'ZBPR') goes on to the identity match.
    int32_t LinkObjMatch(LinkObj* candidate, LoadState* ls) const override;
    MgErr PatchCore(LinkObj* refee) override;
    MgErr LoadRefeeInternal(LoadState* ls) override;
    // A program-return callee of a runnable type answers its
    // program-return form.
    TDR GetRefeeDescriptor() const override;

    uint32_t Kind() const { return m_kind; }
    // Another reference of the refer to the same identity, of a kind that
    // shares the caller lists with this one.
    bool HasSiblingKindRef() const;

private:
    uint32_t m_kind;
};

class VIToStaticVILinkRef : public VIToVIBaseLinkRef {
public:
    VIToStaticVILinkRef(LinkIdentity const& refee, LinkObj* refer, TDR const& descriptor, VILinkRefInfo const& info,
                        uint32_t flags)
        : VIToVIBaseLinkRef(refee, refer, descriptor, info), m_flags(flags) {}

    // 'BSVR' and what the base answers.
    bool InheritsFrom(uint32_t code) const override;
    uint32_t GetType() const override { return kLinkRefStaticVI; }
    // Never bad for a lenient reference of a caller without VI references.
    bool PatchStatusBad() const override;
    LinkRefSaveInfo* CreateSaveInfo(MgErr* err, uint32_t flags) const override;
    bool DoesBadRefeeCauseBadRefer() const override;
    int32_t LinkObjMatch(LinkObj* candidate, LoadState* ls) const override;
    // Never enters the caller and callee lists.
    MgErr PatchCore(LinkObj* refee) override;
    // A lenient reference looks for its VI without the search path; the
    // load state's flag is given back when the load ends.
    MgErr LoadRefeeInternal(LoadState* ls) override;
    // Typed: as the base. Untyped: the refnum type of the callee's class.
    TDR GetRefeeDescriptor() const override;
    int32_t DescriptorsEqual(TDR const& a, TDR const& b) const override;

    uint32_t StaticFlags() const { return m_flags; }
    void SetStaticFlags(uint32_t flags) { m_flags = flags; }
    bool IsTyped() const { return (m_flags & kStaticVIRefTyped) != 0; }
    bool IsLenient() const { return (m_flags & kStaticVIRefLenient) != 0; }

    static MgErr UnFlatten(ZBDataReader* reader, LinkObj* refer, LoadState* ls);

private:
    // Lenient and the caller makes no VI references.
    bool LenientWithoutVIRefs() const;

    uint32_t m_flags;
};

// Nonzero when the saved descriptor does not fit the callee (its
// program-return form when progRet; the static comparison when isStatic).
int32_t ConPanesDiffer(VirtualInstrument* callee, VirtualInstrument* caller, TDR const& saved, int32_t progRet,
                       int32_t isStatic);
// The cluster of a datalog refnum over the callee's record type and the
// connector pane, checked in.
TDR ProgRetConPane(VirtualInstrument* callee);
// Whether the callee's type has a program-return form (2, 10, 12, 13).
bool HasProgRetForm(VirtualInstrument const* callee);

// An identity naming one of the referring VI's own instance VIs becomes
// the identity its owner holds for that instance.
void FixInstanceVIIdentity(LinkIdentity& id, LinkObj* refer);

// Reads one saved record of the kind for the refer; the reader has read the
// code.
MgErr UnFlattenVIToVILinkRef(ZBDataReader* reader, LinkObj* refer, uint32_t kind, LoadState* ls);
MgErr VIToVILinkRefUnFlatten(ZBDataReader* reader, LinkObj* refer, LoadState* ls);
MgErr VIToProgRetLinkRefUnFlatten(ZBDataReader* reader, LinkObj* refer, LoadState* ls);
MgErr VIToPolyLinkRefUnFlatten(ZBDataReader* reader, LinkObj* refer, LoadState* ls);
MgErr VIToCCLinkRefUnFlatten(ZBDataReader* reader, LinkObj* refer, LoadState* ls);
MgErr CCToCCLinkRefUnFlatten(ZBDataReader* reader, LinkObj* refer, LoadState* ls);

// The refer's first reference inheriting from the kind with the identity;
// else a new one, completed without a load state (*err its result).
VIToVILinkRef* FindOrAddVIToVILinkRef(MgErr* err, LinkIdentity const& callee, LinkObj* refer, TDR const& descriptor,
                                      uint32_t kind);
// The same for static references; an existing one keeps the lenient flag
// only when the new flags carry it and takes the others.
VIToStaticVILinkRef* FindOrAddVIToStaticVILinkRef(MgErr* err, LinkIdentity const& callee, LinkObj* refer,
                                                  TDR const& descriptor, uint32_t flags);
// Whether a non-static VI reference of the caller's identity is bound to the
// callee's link object.
int32_t VILinkGraphCalls(VirtualInstrument* caller, VirtualInstrument* callee);
