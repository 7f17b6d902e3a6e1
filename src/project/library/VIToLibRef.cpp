/*
 * Ties a VI to its owning library through a link reference that is read from a record or made
 * afresh. UnFlatten and CreateVIToLibRef are the two ways in, and both finish through
 * LinkRef::CompleteCreation. PatchCore then stores the refee and hands the library to the VI and
 * its clones; RefeeChanged later passes changes of the library on to the VI and from there to the
 * VI's own refers. The VI is looked up from Refer() on each call, and the methods check for its
 * absence.
 */
#include "project/library/VIToLibRef.h"

#include <memory>
#include <new>

#include "data/flatten/ZBDataReader.h"
#include "linker/linkclass/VILinkObj.h"
#include "linker/linkobj/LinkRefLookup.h"
#include "linker/records/LinkRefSaveInfo.h"
#include "linker/refs/VICallerCallee.h"
#include "linker/registry/LinkRefRegistry.h"
#include "linker/vilife/VIRename.h"
#include "manager/format/ZBExcept.h"
#include "manager/report/DebugStream.h"
#include "project/library/LibraryLinkRef.h"
#include "project/library/ZBLibrary.h"
#include "vi/VirtualInstrument.h"

namespace {

static const char _rcsid_[] = "";
constexpr char kReportFile[] = "project/VIToLibRef";

// The modifications of a library rename: the VI's identity changed, or not.
constexpr uint32_t kRenamedMask = 0x10200000;
constexpr uint32_t kKeptNameMask = 0x10000200;

// Pairs the record code with its reader and its save-info reader; the pair takes effect only when
// RegisterLibraryRefTypes calls Register.
constexpr LinkRefReg kVIToLibRefType(kLibRefVIToLib, VIToLibRef::UnFlatten, BasicLinkSaveInfo::Read);

}  // namespace

VIToLibRef::VIToLibRef(LinkIdentity const& library, LinkObj* vi) : LinkRef(library, vi) {}

bool VIToLibRef::InheritsFrom(uint32_t code) const {
    return code == kLibRefVIToLib || LinkRef::InheritsFrom(code);
}

LinkRefSaveInfo* VIToLibRef::CreateSaveInfo(MgErr* err, uint32_t) const {
    auto* const record = new (std::nothrow) BasicLinkSaveInfo(kLibRefVIToLib);
    // The record is returned even when SetIdentity fails, so a non-null result alone does not mean
    // success: the caller has to look at err.
    MgErr status = record ? record->SetIdentity(Identity(), Refer() ? Refer()->Identity().GetPath() : nullptr)
                          : MgErr{mFullErr};
    if (err)
        *err = status;
    return record;
}

MgErr VIToLibRef::UpdateNamePreflightRef(LoadState* ls) {
    return Refer() ? Refer()->FinishPartialLoad(ls) : MgErr{mgNoErr};
}

MgErr VIToLibRef::UpdateNameCore(LinkIdentity const& newLibrary, int32_t modify) {
    VirtualInstrument* const vi = VIOfLinkObj(Refer());
    CPStrList names;
    // The new name is the library's segments plus the VI's simple name: library A, B and VI c.vi
    // give A, B, c.vi. With no VI, or when the list cannot be built, only the base update runs.
    if (!vi || names.CopyFrom(newLibrary.GetName()) != mgNoErr ||
        names.Insert(Refer()->Identity().GetSimpleName(), -1) != mgNoErr)
        return LinkRef::UpdateNameCore(newLibrary, modify);
    LinkIdentity const& old = Refer()->Identity();
    LinkIdentity const renamed(names, old.GetContext(), old.GetPath(), LinkIdentity::kArchiveUnknown);
    // Compared before the base update and ChangeVIName, because old is a reference to the VI's
    // current identity, not a copy; after the rename the comparison could no longer tell that
    // anything changed.
    bool const changed = !(old == renamed);
    MgErr const err = LinkRef::UpdateNameCore(newLibrary, modify);
    if (changed)
        ChangeVIName(vi, renamed, modify, 0);
    if (modify)
        SetDocMod(vi, 0, changed ? kRenamedMask : kKeptNameMask);
    return err;
}

int32_t VIToLibRef::LinkObjMatch(LinkObj* candidate, LoadState* ls) const {
    // Null and objects that are not libraries are turned away before the base match gets to see
    // them.
    return candidate && candidate->InheritsFrom(kLinkObjLibrary) ? LinkRef::LinkObjMatch(candidate, ls)
                                                                 : kLinkRefNoMatch;
}

MgErr VIToLibRef::PatchCore(LinkObj* refee) {
    MgErr const err = LinkRef::PatchCore(refee);
    m_refee = refee;
    // A null refee, or one of another class, gives a null library here, and the VI and its clones
    // are then handed null as their owner.
    auto* const library = dynamic_cast<ZBLibrary*>(refee);
    if (VirtualInstrument* const vi = VIOfLinkObj(Refer())) {
        vi->SetOwningLibrary(library);
        // The clones are given the same owner as the VI, so that they do not disagree about the
        // library; the list may hold null entries.
        if (VIList const* const clones = vi->HasClones() ? vi->Clones() : nullptr)
            for (VirtualInstrument* clone : *clones)
                if (clone)
                    clone->SetOwningLibrary(library);
        vi->GetBadState(1, 0, 0);
    }
    if (library && Refer())
        Refer()->TellRefersIChanged();
    return err;
}

MgErr VIToLibRef::RefeeChanged() {
    // The VI's own bad state is brought up first, then the VI's refers are told.
    if (VirtualInstrument* const vi = VIOfLinkObj(Refer()))
        vi->GetBadState(1, 0, 0);
    return Refer() ? Refer()->TellRefersIChanged() : MgErr{mgNoErr};
}

MgErr VIToLibRef::LoadRefeeInternal(LoadState* ls) {
    VirtualInstrument const* const vi = VIOfLinkObj(Refer());
    // Holding the library back counts as success, so the caller sees no error although no refee
    // was loaded.
    if (vi && (vi->GetVIFlags2() & kVIFlag2NoLibraryLoad))
        return mgNoErr;
    return LoadLibraryRefee(this, ls);
}

MgErr VIToLibRef::UnFlatten(ZBDataReader* reader, LinkObj* refer, LoadState* ls) {
    if (!reader || !refer)
        return mgArgErr;
    // A negative count is a record that runs past its end.
    reader->Align(4);
    // The count is only peeked at, since the LinkIdentity constructor below reads the record from
    // its start. With fewer than four bytes left the peek gives null and the constructor is left
    // to report the error.
    if (uint8_t const* const count = reader->PeekBytes(4))
        if (static_cast<int32_t>(reader->GetEndianizer().ReadALong(count)) < 0)
            return fEOF;
    MgErr err = mgNoErr;
    LinkIdentity const library(&err, reader, &refer->Identity(), nullptr);
    // An argument error from reading the identity becomes fEOF, the same answer as for a negative
    // count; other errors pass unchanged.
    if (err)
        return err == mgArgErr ? MgErr{fEOF} : err;
    // Looked up only after the record has been read, so the reader already stands behind a dropped
    // duplicate, and success lets the caller go on with the next record.
    if (LinkRef const* const existing = FindVIToLibRefInList(refer->GetRefs(), library)) {
        DebugStream(kReportFile, __LINE__, _rcsid_, kDWarnInternal)
            << "Purging redundant " << DbgFmtQuadChar(existing->GetType()) << " reference from "
            << refer->Identity() << " to " << existing->Identity();
        return mgNoErr;
    }
    return LinkRef::CompleteCreation(new VIToLibRef(library, refer), ls, 1);
}

MgErr CreateVIToLibRef(LinkIdentity const& library, LinkObj* vi) {
    if (!vi)
        return mgArgErr;
    auto* const ref = new VIToLibRef(library, vi);
    MgErr const err = LinkRef::CompleteCreation(ref, nullptr, 0);
    // The new reference is used again only when its completion succeeded.
    return err ? err : ref->UpdateNameAndResolve(library, 1);
}

LinkRef* FindVIToLibRefInList(LinkRefList const& refs, LinkIdentity const& library) {
    return FindLinkRefInList(refs, library, kLibRefVIToLib, 0);
}

void RegisterLibraryRefTypes() {
    static bool s_registered = false;
    if (s_registered)
        return;
    s_registered = true;
    kVIToLibRefType.Register();
}
