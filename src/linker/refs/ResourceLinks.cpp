/*
 * Implements the references from a VI to external resources, and the link objects that stand for
 * those resources. Saving goes through SaveInfoOf, which builds the record of the right class and
 * gives it the reference's identity. Matching compares the application context and then the
 * identity information of both sides. The static UnFlatten functions only consume their record
 * from the stream and create no reference.
 */
#include "linker/refs/ResourceLinks.h"

#include <new>

#include "linker/base/LinkBuckets.h"
#include "linker/base/LinkObjTypes.h"
#include "linker/base/LoadState.h"
#include "linker/linkobj/LinkObjIterator.h"
#include "linker/refs/ResourceLinkSaveInfo.h"
#include "manager/report/DebugStream.h"

static const char _rcsid_[] = "";

namespace {

constexpr char kModule[] = "linker/OMLinker";

// The record of the kind with the reference's identity, relative to the
// refer's path.
template <class Record, class... Args>
LinkRefSaveInfo* SaveInfoOf(LinkRef const& ref, MgErr* err, Args... args) {
    *err = mgNoErr;
    // The trailing arguments go to the record's constructor after the type code; the .NET kind
    // passes its identity information this way, which may be null.
    Record* const record = new (std::nothrow) Record(ref.GetType(), args...);
    if (!record) {
        *err = mFullErr;
        return nullptr;
    }
    // A reference without a refer has no base path, so null is passed. The record is returned even
    // if SetIdentity fails, so callers have to check *err as well as the pointer.
    LinkObj const* const refer = ref.GetRefer();
    *err = record->SetIdentity(ref.Identity(), refer ? refer->Identity().GetPath() : nullptr);
    return record;
}

}  // namespace

// GetType is virtual, so this one test covers the own code of each derived kind; the shared
// resource code and the base's codes follow.
bool OMVIToResourceRef::InheritsFrom(uint32_t code) const {
    return code == GetType() || code == kLinkRefVIToResource || LinkRef::InheritsFrom(code);
}

int32_t OMVIToResourceRef::LinkObjMatch(LinkObj* candidate, LoadState*) const {
    if (!candidate || !candidate->InheritsFrom(kLinkObjExtResource))
        return kLinkRefNoMatch;
    // The same resource loaded in two application contexts has two objects, and a reference may
    // only link within its own context.
    if (Identity().GetContext() != candidate->Identity().GetContext())
        return kLinkRefNoMatch;
    OMLinkIdentInfo const* const mine = GetLinkIdentInfo();
    // The cast relies on the kLinkObjExtResource check at the top. Either side may have no
    // information, so mine is tested here and Equal has to accept a null argument.
    OMLinkIdentInfo const* const theirs = static_cast<OMExtResLinkObj*>(candidate)->GetLinkIdentInfo();
    return mine && mine->Equal(theirs) ? kLinkRefMatches : kLinkRefNoMatch;
}

MgErr OMVIToResourceRef::PatchCore(LinkObj* refee) {
    MgErr const err = LinkRef::PatchCore(refee);
    m_refee = refee;
    return err;
}

bool OMExtResLinkObj::InheritsFrom(uint32_t code) const {
    return code == GetType() || code == kLinkObjExtResource || LinkObj::InheritsFrom(code);
}

uint32_t ActiveXVIToTypeLibRef::GetType() const {
    return kLinkRefActiveXVIToTypeLib;
}

LinkRefSaveInfo* ActiveXVIToTypeLibRef::CreateSaveInfo(MgErr* err, uint32_t) const {
    return SaveInfoOf<AXLinkSaveInfo>(*this, err);
}

MgErr ActiveXVIToTypeLibRef::LoadRefeeInternal(LoadState*) {
    return mgNotSupported;
}

MgErr ActiveXVIToTypeLibRef::UnFlatten(ZBDataReader* reader, LinkObj*, LoadState*) {
    // A local record does the reading, so the stream advances by exactly one record and its
    // contents are dropped on return.
    AXLinkSaveInfo record(kLinkRefActiveXVIToTypeLib);
    return record.UnFlatten(reader);
}

uint32_t DotNetVIToAsmRef::GetType() const {
    return kLinkRefDotNetVIToAsm;
}

LinkRefSaveInfo* DotNetVIToAsmRef::CreateSaveInfo(MgErr* err, uint32_t) const {
    return SaveInfoOf<DNLinkSaveInfo>(*this, err, m_info.get());
}

MgErr DotNetVIToAsmRef::Resolve(LoadState* ls) {
    if (!ls)
        return mgArgErr;
    // The load state may map the identity to another one, so the bucket is chosen by the hash of
    // the mapped identity, not of the stored one.
    LinkIdentity const wanted = LoadState::Mapped(ls, Identity());
    LinkObjBucket const* const bucket = LinkBucket(wanted.GetHash());
    if (!bucket)
        return mgNoErr;
    LinkObj* chosen = nullptr;
    for (LinkObjIterator it(&bucket->objects, kLinkObjBase); it.NotDone(); it.Increment())
        if (LinkObjMatch(it.Current(), ls))
            chosen = it.Current();
    // Finding no object is not an error: the reference stays unpatched and mgNoErr is returned, so
    // the result alone does not tell whether it was linked.
    return chosen ? PatchCore(chosen) : MgErr{mgNoErr};
}

MgErr DotNetVIToAsmRef::LoadRefeeInternal(LoadState*) {
    return mgNotSupported;
}

MgErr DotNetVIToAsmRef::UnFlatten(ZBDataReader* reader, LinkObj*, LoadState*) {
    DNLinkSaveInfo record(kLinkRefDotNetVIToAsm);
    return record.UnFlatten(reader);
}

bool ActiveXTLibLinkObj::InheritsFrom(uint32_t code) const {
    return code == kLinkObjActiveXTLib || OMExtResLinkObj::InheritsFrom(code);
}

uint32_t ActiveXTLibLinkObj::GetType() const {
    return kLinkObjActiveXTLib;
}

DotNetAsmLinkObj::DotNetAsmLinkObj(LinkIdentity const& id, DNLinkIdentInfo const& info) : OMExtResLinkObj(id) {
    try {
        // m_info can end up null in two ways: the allocation yields null, or the copy constructor
        // throws an MgErr, which is caught and logged here. The link object is created regardless,
        // so users of its identity information must allow for null.
        m_info.reset(new (std::nothrow) DNLinkIdentInfo(info));
    } catch (MgErr err) {
        DebugStream(kModule, __LINE__, _rcsid_, kDPrintf)
            << "DotNetAsmLinkObj::DotNetAsmLinkObj: err=" << int32_t(err);
    }
}

// Asks for the own code first, then lets OMExtResLinkObj answer for the external-resource code and
// the base kinds.
bool DotNetAsmLinkObj::InheritsFrom(uint32_t code) const {
    return code == kLinkObjDotNetAsm || OMExtResLinkObj::InheritsFrom(code);
}

uint32_t DotNetAsmLinkObj::GetType() const {
    return kLinkObjDotNetAsm;
}
