/*
 * Builds, clones and destroys VI objects. NewVIOfType picks the class for a type number;
 * CreateClone copies an existing VI with a new identity and then runs CloneVIInit, which completes
 * what the copying constructor leaves at its defaults. Clones share many handles with their source
 * by plain pointer copy, so the destructor frees only what the object itself owns. Work that
 * belongs to the link graph goes through gVILinkHooks, with a local fallback when a hook is not
 * installed.
 */
#include "vi/VirtualInstrument.h"

#include <cstring>
#include <new>

#include "manager/format/ZBExcept.h"
#include "manager/resfile/RFReadWrite.h"
#include "vi/InstanceVINames.h"
#include "vi/VICloneSetUp.h"
#include "vi/VILinkHooks.h"

static const char _rcsid_[] = "";

template <>
char const* const GenericList<VirtualInstrument*>::s_reportFile = "vi/VirtualInstrument";
// The header declares this instantiation extern, so the members used by other units are emitted
// here; without it they would not link.
template class GenericList<VirtualInstrument*>;

namespace {

constexpr char kFile[] = "vi/VirtualInstrument";

}  // namespace

// The local static is built once, on the first call, even when several threads arrive together.
MD5Digest const& VirtualInstrument::DefaultPasswordDigest() {
    static MD5Digest const digest(nullptr, 0);
    return digest;
}

VirtualInstrument::VirtualInstrument(int16_t viType, LinkIdentity const& identity)
    : m_identity(identity), m_viType(viType), m_password(DefaultPasswordDigest()) {}

// Starts a clone from its source: handles and pointers are copied as they are and therefore
// shared. Members not listed begin at their defaults, among them the callers, the callees, flag
// word 3 with its clone bit, the panel heap, the flat connector-pane type and the owning library.
// Of flag word 5 only bits 0x1 and 0x8 survive, so 0xF becomes 0x9.
VirtualInstrument::VirtualInstrument(VirtualInstrument const& s, LinkIdentity const& identity)
    : m_fileVersion(s.m_fileVersion),
      m_identity(identity),
      m_viFlags(s.m_viFlags),
      m_viFlags2(s.m_viFlags2),
      m_viFlags5(s.m_viFlags5 & 0x9),
      m_copiedWord1(s.m_copiedWord1),
      m_buttonsHidden(s.m_buttonsHidden),
      m_instrState(s.m_instrState),
      m_execState(s.m_execState.load(std::memory_order_relaxed)),
      m_priority(s.m_priority),
      m_viType(s.m_viType),
      m_prefExecSystem(s.m_prefExecSystem),
      m_codeHandle(s.m_codeHandle),
      m_dataBlock(s.m_dataBlock),
      m_extraHandle(s.m_extraHandle),
      m_copiedWord2(s.m_copiedWord2),
      m_icon(s.m_icon),
      m_auxHandle(s.m_auxHandle),
      m_probeWordsHandle(s.m_probeWordsHandle),
      m_viPath(s.m_viPath),
      m_pathHandle(s.m_pathHandle),
      m_copiedByte7(s.m_copiedByte7),
      m_copiedWord7(s.m_copiedWord7),
      m_displayName(s.m_displayName),
      m_sharedWord(s.m_sharedWord),
      m_windowFlags(s.m_windowFlags),
      m_copiedWord10(s.m_copiedWord10),
      m_linkObj(s.m_linkObj),
      m_password(s.m_password),
      m_dstm(s.m_dstm),
      m_conPaneTD(s.m_conPaneTD),
      m_secondTD(s.m_secondTD),
      m_instances(s.m_instances, identity.GetContext()) {
    std::memcpy(m_copiedBlock28, s.m_copiedBlock28, sizeof m_copiedBlock28);
    std::memcpy(m_copiedWords3, s.m_copiedWords3, sizeof m_copiedWords3);
    std::memcpy(m_copiedBlock16, s.m_copiedBlock16, sizeof m_copiedBlock16);
    // The types copied above still belong to the source's context. InContext reads this VI's own
    // context, which works here because m_identity is already set.
    if (identity.GetContext() != s.GetContext()) {
        m_conPaneTD = InContext(s.m_conPaneTD);
        m_secondTD = InContext(s.m_secondTD);
    }
}

VirtualInstrument::~VirtualInstrument() {
    m_instances.Clear();
    // An instance VI takes itself out of its owner's table, which also frees its instance number
    // for reuse. An owner that has no entry for it is left alone.
    if (IsInstanceVI() && HasInstanceVIName())
        if (VirtualInstrument* owner = FindInstanceOwnerVIFromInstanceIdentity(m_identity, 0); owner && owner != this)
            if (int32_t const i = owner->m_instances.FindByIdentity(m_identity); i >= 0)
                owner->m_instances.RemoveAt(i);
    // Only a source disposes of the map. The field is cleared even without the hook.
    if (!IsClone() && m_cloneNameMap) {
        if (auto const dispose = gVILinkHooks.disposeAllCloneMapEntries.load())
            dispose(this);
        m_cloneNameMap = nullptr;
    }
    // For a clone this list pointer is separate from the source pointer, so the delete cannot
    // reach the source VI.
    delete m_cloneLink.clones;
    DSDisposeHandle(m_cptm);
    m_cptm = nullptr;
    m_secondTD = TDR();
    m_conPaneTD = TDR();
    DSDisposeHandle(m_handleBeforeLinkObj);
    // The lists and the identity go with the members, in that order.
}

// Changes the context on a writable copy, since the type passed in is still in use by the source
// VI. An empty type has no context to change.
TDR VirtualInstrument::InContext(TDR const& td) const {
    if (td.IsEmpty())
        return td;
    TDW copy(td);
    copy.SetContextRecursive(GetContext());
    return TDR(copy);
}

// The answer for kinds without an override of their own, such as probe, global and control VIs.
VirtualInstrument* VirtualInstrument::CreateClone(LinkIdentity const&, int32_t) {
    DebugStream(kFile, __LINE__, _rcsid_, kDWarn)
        << "Tried to clone an unsupported VI type:" << DbgFmtPStr(m_identity.GetQualifiedPName());
    return nullptr;
}

// The copying constructor leaves the owning library null, so it is filled in here, before the
// set-up runs.
MgErr VirtualInstrument::CloneVIInit(VirtualInstrument* source, int32_t cNum) {
    m_owningLibrary = source->m_owningLibrary;
    return SetUpCloneVI(this, source, cNum);
}

void VirtualInstrument::CloneVIUninit() {
    TakeDownCloneVI(this);
}

// Takes the result of a non-throwing new, so a null clone means that memory ran out. After a
// failed set-up the clone is disposed of here, and the caller must not touch it again.
VirtualInstrument* StandardVI::FinishClone(StandardVI* clone, StandardVI* source, int32_t cNum) {
    if (!clone)
        return nullptr;
    // Both arguments are StandardVI pointers, so this selects the StandardVI overload of
    // CloneVIInit.
    if (clone->CloneVIInit(source, cNum) != mgNoErr) {
        if (auto const dispose = gVILinkHooks.disposeVIAndLinkObj.load())
            dispose(clone, 1);
        else
            delete clone;
        return nullptr;
    }
    return clone;
}

StandardVI::StandardVI(StandardVI const& source, LinkIdentity const& identity)
    : VirtualInstrument(source, identity), m_datalogRec(source.m_datalogRec), m_datalogHandle(source.m_datalogHandle) {}

VirtualInstrument* StandardVI::CreateClone(LinkIdentity const& identity, int32_t cNum) {
    return FinishClone(new (std::nothrow) StandardVI(*this, identity), this, cNum);
}

// A separate virtual method, not an override, because its parameter type differs from the base's.
// The using declaration in the class keeps the base version callable beside it.
MgErr StandardVI::CloneVIInit(StandardVI* source, int32_t cNum) {
    return VirtualInstrument::CloneVIInit(source, cNum);
}

void StandardVI::CloneVIUninit() {
    // A clone got both data-log pointers from its source by plain copy, so it drops them without
    // freeing.
    if (IsClone()) {
        m_datalogRec = nullptr;
        m_datalogHandle = nullptr;
    }
    VirtualInstrument::CloneVIUninit();
}

ControlVI::ControlVI(ControlVI const& source, LinkIdentity const& identity)
    : VirtualInstrument(source, identity), m_words{source.m_words[0], 0} {
    // The base constructor copied the source's flags, so the bit has to be cleared afterwards:
    // 0x800020 becomes 0x20.
    SetVIFlags(GetVIFlags() & ~0x800000u);
}

// A facade VI counts as reentrant from the start, whatever its file later says is set through the
// flag setters.
FacadeVI::FacadeVI(LinkIdentity const& identity) : StandardVI(kFacadeVI, identity) {
    SetVIFlags(GetVIFlags() | kReentrant);
}

// Needed so that the clone is a FacadeVI too; the inherited version would build a StandardVI,
// whose IsFacadeVI answers false.
VirtualInstrument* FacadeVI::CreateClone(LinkIdentity const& identity, int32_t cNum) {
    return FinishClone(new (std::nothrow) FacadeVI(*this, identity), this, cNum);
}

namespace {

// Gives every kind's constructor the same function signature, so that the switch below can choose
// one through a single pointer.
template <class Kind>
VirtualInstrument* Make(LinkIdentity const& identity) {
    return new Kind(identity);
}

}  // namespace

// The type numbers have gaps: 3, 5, 7 and 11, for example, reach the default branch and give null.
VirtualInstrument* NewVIOfType(int16_t viType, LinkIdentity const& identity) {
    VirtualInstrument* (*make)(LinkIdentity const&) = nullptr;
    switch (viType) {
        case VirtualInstrument::kProbeVI: make = Make<ProbeVI>; break;
        case VirtualInstrument::kStandardVI: make = Make<StandardVI>; break;
        case VirtualInstrument::kGlobalVI: make = Make<GlobalVI>; break;
        case VirtualInstrument::kControlVI: make = Make<ControlVI>; break;
        case VirtualInstrument::kPxCallerVI: make = Make<PxCallerVI>; break;
        case VirtualInstrument::kPxCalleeVI: make = Make<PxCalleeVI>; break;
        case VirtualInstrument::kSubSystemVI: make = Make<SubSystemVI>; break;
        case VirtualInstrument::kFacadeVI: make = Make<FacadeVI>; break;
        default:
            DebugStream(kFile, __LINE__, _rcsid_, kDWarnInternal) << "bad VI type";
            return nullptr;
    }
    // Any exception from the construction is reported and turned into null, so callers have one
    // failure value to test.
    try {
        return make(identity);
    } catch (...) {
        DebugStream(kFile, __LINE__, _rcsid_, kDWarnInternal) << ConvertCurrentException().what();
    }
    return nullptr;
}

// A path is passed over when it is null or marked as not a path, so an unusable own path still
// falls back to the identity's. The result stays owned by the VI or its identity.
Path_t** VirtualInstrument::GetVIPath() const {
    for (Path_t** const path : {m_viPath, m_identity.GetPath()})
        if (path && !FIsAPathOfType(path, fNotAPath))
            return path;
    return nullptr;
}
