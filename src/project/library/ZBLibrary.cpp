/*
 * Implements a project library as a link object: its nesting, member lookup, access scope, names
 * and state. The container is not kept in a field but found through the sub-library reference in
 * the reference list, and the chain walks, cycle checks and display names all start from there.
 * The constructor derives that reference from the name segments, and SetContainingLibrary replaces
 * it later. Methods that act on many references first copy them into a vector, since the calls
 * they make can change the list.
 */
#include "project/library/ZBLibrary.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "context/app/ZBContext.h"
#include "linker/linkobj/LinkRefLookup.h"
#include "manager/files/SpecialFolders.h"
#include "manager/memory/MemoryManager.h"
#include "manager/path/PathManager.h"
#include "manager/report/DebugStream.h"
#include "manager/text/StringLStr.h"
#include "manager/text/ZbString.h"
#include "project/document/ProjectItemTypes.h"
#include "project/document/ProjectStringHell.h"
#include "project/library/LibraryDocItem.h"
#include "project/library/LibraryFile.h"
#include "project/library/LibraryLinkRef.h"

static const char _rcsid_[] = "";

int32_t ZBLibrary::s_fileReads = 0;
int32_t ZBLibrary::s_live = 0;
LibraryHostHooks gLibraryHostHooks;

namespace {

constexpr char kReportFile[] = "project/ZBLibrary";
// The flag-word bit of a library whose partial load was finished; close
// operations clear it with the other transient marks.
constexpr uint64_t kLibPartialLoadFinished = kLinkObjRenameMark;

// With n at 0 the bytes are not touched, so a null pointer is fine for an empty name.
bool SameBytes(LStrHandle h, unsigned char const* bytes, int32_t n) {
    return LHStrLen(h) == n && (n == 0 || std::memcmp(LStrBuf(*h), bytes, static_cast<std::size_t>(n)) == 0);
}

// Appends at most what fits into a Pascal string of 255 bytes.
void AppendCapped(unsigned char* out, unsigned char const* bytes, int32_t n) {
    // Byte 0 holds the length: with 250 bytes present and 10 offered, room is 5, five bytes are
    // copied and the length becomes 255.
    int32_t const room = 255 - out[0];
    int32_t const take = std::min(room, n);
    if (take <= 0)
        return;
    std::memcpy(out + 1 + out[0], bytes, static_cast<std::size_t>(take));
    out[0] = static_cast<unsigned char>(out[0] + take);
}

MgErr AppendLStr(LStrHandle* out, LStr const* text) {
    // A zeroed block reads as a string of length 0, so the append below works the same on a new
    // handle as on an existing one. The caller owns the new handle.
    if (!*out) {
        *out = reinterpret_cast<LStrHandle>(DSNewHClr(8));
        if (!*out)
            return mFullErr;
    }
    return LStrHAppend(*out, text);
}

}  // namespace

void TellHostLibraryClosed(ZBLibrary* library) {
    // The hook is loaded once, so the pointer that was tested is the one called, even if the hook
    // is replaced meanwhile.
    if (auto const send = gLibraryHostHooks.tellHostLibraryClosed.load())
        send(library, library->GetEzbChannel());
}

ZBLibrary::ZBLibrary(LinkIdentity const& id, uint32_t fileVersion)
    : DownLoadableLinkObj(id), m_fileVersion(fileVersion), m_contents(this, CProjectStringHell("top"), ql::vrq::Guid()),
      m_passwordDigest(kDefaultPassword) {
    ++s_live;
    m_contents.MarkContentsFolder();
    CreateContainingLibRef();
}

ZBLibrary::~ZBLibrary() {
    // Sent before the handles are disposed, because the hook is given the library itself. Channel
    // 0 means there is no host to tell.
    if (GetEzbChannel() != 0)
        TellHostLibraryClosed(this);
    for (LStrHandle h : {m_localName, m_description, m_helpTag})
        if (h)
            DSDisposeHandle(reinterpret_cast<UHandle>(h));
    if (m_helpPath)
        FDestroyPath(&m_helpPath);
    --s_live;
}

bool ZBLibrary::InheritsFrom(uint32_t code) const {
    return code == kLinkObjLibrary || DownLoadableLinkObj::InheritsFrom(code);
}

// Takes the first reference of exactly this type. The code that changes the container removes the
// old reference before making a new one, so that the first is also the current one.
LinkRef* ZBLibrary::GetContainingLibRef() const {
    LinkRefList const& refs = GetRefs();
    for (int32_t i = 0; i < refs.Size(); ++i)
        if (refs[i]->GetType() == kLibRefSubToLib)
            return refs[i];
    return nullptr;
}

// Null means either no container or one that is named but not loaded; a caller that must tell them
// apart looks at GetContainingLibRef, as GetFullDisplayName does.
ZBLibrary* ZBLibrary::GetContainingLibrary() const {
    LinkRef* const ref = GetContainingLibRef();
    LinkObj* const refee = ref ? ref->GetRefee() : nullptr;
    return refee && refee->InheritsFrom(kLinkObjLibrary) ? static_cast<ZBLibrary*>(refee) : nullptr;
}

// Lists this library first and its containers outward after it, so for A holding B the chain of B
// is B, A. Display names walk it backwards. cyclic must not be null.
std::vector<ZBLibrary const*> ZBLibrary::ContainerChain(bool* cyclic) const {
    std::vector<ZBLibrary const*> chain{this};
    *cyclic = false;
    for (ZBLibrary const* lib = GetContainingLibrary(); lib; lib = lib->GetContainingLibrary()) {
        // Stops before a library would be listed twice. The size limit allows this library plus
        // kLibMaxNesting containers; deeper nesting is reported as cyclic too.
        if (chain.size() > kLibMaxNesting || std::find(chain.begin(), chain.end(), lib) != chain.end()) {
            *cyclic = true;
            break;
        }
        chain.push_back(lib);
    }
    return chain;
}

bool ZBLibrary::NestingIsCyclic() const {
    bool cyclic = false;
    ContainerChain(&cyclic);
    return cyclic;
}

MgErr ZBLibrary::CreateContainingLibRef() {
    // The old reference goes first, also when the name turns out to have a single segment and no
    // new one follows.
    if (LinkRef* const old = GetContainingLibRef())
        old->RemoveRecurse();
    CPStrList const& names = Identity().GetName();
    if (names.Count() <= 1)
        return mgNoErr;
    CPStrList outer;
    // All segments but the last name the container: A, B, C gives A, B. It is identified by name
    // alone, with a null path.
    for (int32_t i = 0; i + 1 < names.Count(); ++i)
        if (MgErr const err = outer.Insert(names[i], -1))
            return err;
    LinkIdentity const container(outer, Identity().GetContext(), nullptr, LinkIdentity::kArchiveUnknown);
    return CreateSubLibToLibRef(container, this);
}

MgErr ZBLibrary::SetContainingLibrary(ZBLibrary* container) {
    if (container == this) {
        DebugStream(kReportFile, __LINE__, _rcsid_, kDWarn) << "Trying to add library " << Identity() << " to itself";
        return bogusError;
    }
    LinkRef* const old = GetContainingLibRef();
    // Already in this container: returning here keeps the existing reference instead of removing
    // and rebuilding it.
    if (old && container && old->Identity().Compare(container->Identity()) == 0) {
        DebugStream(kReportFile, __LINE__, _rcsid_, kDPrintf) << "Set library for " << Identity() << " to itself";
        return mgNoErr;
    }
    // A container inside this library would close a cycle; the walk ends
    // once the container's own nesting is known to be no cycle.
    if (container && container->NestingIsCyclic())
        return kLibraryDataErr;
    // Catches the indirect case: if A holds B, putting A into B walks from B to A, meets this
    // library and is refused before anything has been changed.
    for (ZBLibrary const* lib = container; lib; lib = lib->GetContainingLibrary())
        if (lib == this)
            return kLibraryDataErr;
    MgErr removed = mgNoErr;
    if (old)
        removed = old->RemoveRecurse();
    if (container)
        return CreateSubLibToLibRef(container->Identity(), this);
    // Without a container the name shrinks to its last segment, so A, B becomes B, and the update
    // is passed on with kFollowRefers.
    CPStrList names;
    if (MgErr const err = names.Insert(Identity().GetSimpleName(), -1))
        return err;
    UpdateName(LinkIdentity(Identity(), names), kFollowRefers);
    return removed;
}

LibraryDocItem* ZBLibrary::FindVIRefItem(LinkIdentity const& id) const {
    // The cast relies on the lookup returning only references of the LibraryLinkRef family; a new
    // lookup here must keep to that.
    LinkRef* const ref = FindLibToVIRefInList(GetRefs(), id, 0);
    return ref ? static_cast<LibraryLinkRef*>(ref)->GetReferItem() : nullptr;
}

LibraryDocItem* ZBLibrary::FindSubLibRefItem(LinkIdentity const& id) const {
    LinkRef* const ref = FindLibToSubLibRefInList(GetRefs(), id, 0);
    return ref ? static_cast<LibraryLinkRef*>(ref)->GetReferItem() : nullptr;
}

LibraryDocItem* ZBLibrary::FindMemberVIItem(unsigned char const* name) const {
    CPStrList names;
    // Members are listed under their full name: for library A, B the member c.vi is sought as A,
    // B, c.vi. A failure to build the name looks the same to the caller as no such member.
    if (names.CopyFrom(Identity().GetName()) != mgNoErr || names.Insert(name, -1) != mgNoErr)
        return nullptr;
    return FindVIRefItem(LinkIdentity(names, Identity().GetContext(), nullptr, LinkIdentity::kArchiveUnknown));
}

bool ZBLibrary::IsInAccessScope(LibraryItem::Scope scope, LinkIdentity const& asking) const {
    // A public member is reachable as far as each enclosing library lets
    // its sub-library be reached; a cycle of containers reaches nothing.
    ZBLibrary const* lib = this;
    for (int32_t depth = 0; depth <= kLibMaxNesting; ++depth) {
        switch (scope) {
        case LibraryItem::kScopePublic: {
            ZBLibrary const* const container = lib->GetContainingLibrary();
            if (!container)
                return true;
            LibraryDocItem const* const item = container->FindSubLibRefItem(lib->Identity());
            if (!item)
                return false;
            // The question moves one level out. For a public member of B, with B private in A, the
            // first round picks up the private scope and A, and the second asks whether the caller
            // lies within A.
            scope = item->GetScope(nullptr);
            lib = container;
            continue;
        }
        case LibraryItem::kScopePrivate: {
            CPStrList const& a = asking.GetName();
            CPStrList const& b = lib->Identity().GetName();
            // The asking name must start with all segments of the library and have at least one
            // more: for library A, both A:x and A:B:y pass, while A itself does not.
            if (a.Count() <= b.Count())
                return false;
            for (int32_t i = b.Count() - 1; i >= 0; --i)
                if (!PStrCaseEqual(a[i], b[i]))
                    return false;
            return true;
        }
        default:
            DebugStream(kReportFile, __LINE__, _rcsid_, kDWarn) << "Unexpected scope " << static_cast<int>(scope);
            return false;
        }
    }
    // Reached when the walk has used up its kLibMaxNesting + 1 rounds without an answer.
    return false;
}

LibItemType ZBLibrary::PersistentGUIDToLibItemType(ql::vrq::Guid const& guid) const {
    using namespace projtypes;
    if (guid == RowID(kPropertyFolder))
        return LibItemType::kPropertyFolder;
    if (IsGUIDInheritedFromCProjectAbstractLibraryItem(guid))
        return LibItemType::kSubLib;
    if (guid == RowID(kSoftwareFolder))
        return LibItemType::kFolder;
    if (guid == RowID(kVI))
        return LibItemType::kVI;
    if (guid == IOServerItemID())
        return LibItemType::kNonFile;
    // A GUID that none of the tests above knows is taken for a plain file.
    return LibItemType::kFile;
}

MgErr ZBLibrary::CompleteCreationHead(LoadState* ls) {
    MgErr const err = DownLoadableLinkObj::CompleteCreationHead(ls);
    // Copied first, because loading a refee may add or remove references while the loop runs. An
    // error from the base does not stop the loads; it is returned afterwards.
    std::vector<LibraryLinkRef*> refs;
    for (int32_t i = 0; i < GetRefs().Size(); ++i)
        if (GetRefs()[i]->InheritsFrom(kLibRefAny))
            refs.push_back(static_cast<LibraryLinkRef*>(GetRefs()[i]));
    for (LibraryLinkRef* ref : refs)
        ref->PossiblyLoadRefeeIfReferComplete(ls);
    return err;
}

MgErr ZBLibrary::FinishPartialLoad(LoadState* ls) {
    if (HasDynFlags(kLibPartialLoadFinished))
        return mgNoErr;
    // Set before the walk, so a library reached again through its own references returns at once
    // and the recursion ends.
    SetDynFlags(kLibPartialLoadFinished);
    // VIs come before sub-libraries, and the list is gathered anew for each type, so sub-library
    // references that appear during the first pass are still met in the second.
    for (uint32_t const type : {uint32_t{kLibRefToAbstractVI}, uint32_t{kLibRefToSubLib}}) {
        std::vector<LinkRef*> refs;
        for (int32_t i = 0; i < GetRefs().Size(); ++i)
            if (GetRefs()[i]->InheritsFrom(type))
                refs.push_back(GetRefs()[i]);
        for (LinkRef* ref : refs) {
            ref->SetFlags(kLinkRefPreflightMark);
            LinkObj* refee = ref->GetRefee();
            ZBContext* const context = ref->Identity().GetContext();
            // Holding back only prevents new loads: a refee that is already loaded still has its
            // partial load finished below.
            bool const held =
                context && ((context->StateFlags() & 0x1) || context->IsLibFinishPartialLoadRefeeLoadingSuppressed());
            if (!refee && !held) {
                ref->LoadRefee(ls);
                refee = ref->GetRefee();
                if (refee) {
                    // Only refees that this call loaded get here; one that was in memory before is
                    // left unpurged.
                    if (LinkObj::CloseOpInProgress())
                        refee->Purge(0, 0);
                    else
                        DebugStream(kReportFile, __LINE__, _rcsid_, kDWarn)
                            << "You have loaded a refee in FinishPartialLoad; no close op was in progress. It is now "
                               "the callers duty to find all refees loaded in this recursive function and call Purge "
                               "at some point. Good luck.";
                }
            }
            if (refee)
                refee->FinishPartialLoad(ls);
        }
    }
    // The call that did the walk answers 1, and one that finds the mark already set answers
    // mgNoErr.
    return 1;
}

// A null or empty name means the default, the simple name of the identity. Equal bytes return
// early, so the stored string is rewritten only when it changes.
MgErr ZBLibrary::SetLocalName(LStrHandle name) {
    if (name && LHStrLen(name) > 0) {
        if (SameBytes(m_localName, LStrBuf(*name), LHStrLen(name)))
            return mgNoErr;
        return LStrFromPtr(&m_localName, LHStrLen(name), LStrBuf(*name));
    }
    // A Pascal string, with the length in byte 0 and the text from byte 1; a missing one is stored
    // as an empty name.
    unsigned char const* const simple = Identity().GetSimpleName();
    int32_t const n = simple ? simple[0] : 0;
    if (SameBytes(m_localName, simple ? simple + 1 : nullptr, n))
        return mgNoErr;
    return LStrFromPtr(&m_localName, n, simple ? simple + 1 : nullptr);
}

bool ZBLibrary::IsLocalNameDefault() const {
    if (LHStrLen(m_localName) == 0)
        return true;
    unsigned char const* const simple = Identity().GetSimpleName();
    return simple && SameBytes(m_localName, simple + 1, simple[0]);
}

MgErr ZBLibrary::UpdateNameSelf(LinkIdentity const& newIdent, ReferAction action) {
    // Asked before the rename, because the test compares with the current simple name. If both
    // names are Old and the library becomes New, the answer is true here and the local name
    // follows to New; asked afterwards, it would be false and Old would stay.
    bool const wasDefault = IsLocalNameDefault();
    if (action != kDetachRefers && newIdent.Compare(Identity()) != 0) {
        std::vector<LibraryLinkRef*> refs;
        for (int32_t i = 0; i < GetRefs().Size(); ++i)
            if (GetRefs()[i]->InheritsFrom(kLibRefAny))
                refs.push_back(static_cast<LibraryLinkRef*>(GetRefs()[i]));
        // The references hear of the new name while the library still carries the old one, so both
        // are available to them.
        for (LibraryLinkRef* ref : refs)
            ref->LibraryNameChanging(newIdent);
    }
    MgErr const err = DownLoadableLinkObj::UpdateNameSelf(newIdent, action);
    if (wasDefault)
        SetLocalName(nullptr);
    return err;
}

// out needs room for 256 bytes, the length byte and up to 255 of text; longer names are cut off
// without an error.
void ZBLibrary::GetDelimitedDisplayName(unsigned char* out, bool enclosing) const {
    // Outermost first; a cycle of containers stops where it closes.
    bool cyclic = false;
    std::vector<ZBLibrary const*> const chain = ContainerChain(&cyclic);
    out[0] = 0;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        ZBLibrary const* const lib = *it;
        if (LHStrLen(lib->m_localName) > 0) {
            AppendCapped(out, LStrBuf(*lib->m_localName), LHStrLen(lib->m_localName));
        } else if (unsigned char const* simple = lib->Identity().GetSimpleName()) {
            AppendCapped(out, simple + 1, simple[0]);
        }
        // The own name gets a colon only with enclosing set: B in A gives "A:B", or "A:B:" to put
        // a member's name behind.
        if (lib != this || enclosing) {
            unsigned char const colon = ':';
            AppendCapped(out, &colon, 1);
        }
    }
}

// Appends to a string already in *out and makes a handle when it is null. If an append fails the
// handle is disposed and nulled, even one the caller brought, whereas the cycle error leaves it as
// it was.
MgErr ZBLibrary::GetFullDisplayName(LStrHandle* out) const {
    if (!out) {
        DebugStream(kReportFile, __LINE__, _rcsid_, kDWarn) << "Do not pass NULL to ZBLibrary::GetFullDisplayName.";
        return bogusError;
    }
    bool cyclic = false;
    std::vector<ZBLibrary const*> const chain = ContainerChain(&cyclic);
    if (cyclic)
        return kLibraryDataErr;
    // The outermost loaded library's container by its stored name.
    LinkRef const* const unloaded = chain.back()->GetContainingLibRef();
    MgErr err = mgNoErr;
    // With the outermost loaded library A, holding B, stored as a member of the unloaded X:Y, the
    // name of B becomes "X:Y:A:B".
    if (unloaded) {
        err = AppendLStr(out, unloaded->Identity().GetQualifiedName());
        if (err == mgNoErr)
            err = LStrHAppendCStr(out, ":");
    }
    for (auto it = chain.rbegin(); it != chain.rend() && err == mgNoErr; ++it) {
        ZBLibrary const* const lib = *it;
        if (LHStrLen(lib->m_localName) > 0)
            err = AppendLStr(out, *lib->m_localName);
        else
            err = LStrHAppendPStr(out, lib->Identity().GetSimpleName());
        if (err == mgNoErr && lib != this)
            err = LStrHAppendCStr(out, ":");
    }
    if (err != mgNoErr && *out) {
        DSDisposeHandle(reinterpret_cast<UHandle>(*out));
        *out = nullptr;
    }
    return err;
}

MgErr ZBLibrary::ReplaceText(LStrHandle* field, LStrHandle text) {
    return LStrFromPtr(field, LHStrLen(text), text ? LStrBuf(*text) : nullptr);
}

MgErr ZBLibrary::SetHelpPath(Path_t** path) {
    // The old path is freed before the copy, so a failed copy leaves no help path, and the
    // argument must not be the library's own stored handle.
    if (m_helpPath)
        FDestroyPath(&m_helpPath);
    if (!path)
        return mgNoErr;
    // FPathToPath replaces the handle it is given by a duplicate; working on a local variable
    // leaves the caller its own path.
    Path_t** copy = path;
    MgErr const err = FPathToPath(&copy);
    if (err == mgNoErr)
        m_helpPath = copy;
    return err;
}

MgErr ZBLibrary::RecalculateLibState(ZBLibrary* library) {
    if (!library) {
        DebugStream(kReportFile, __LINE__, _rcsid_, kDWarn) << "Do not pass NULL to ZBLibrary::RecalculateLibState";
        return bogusError;
    }
    MgErr err = LinkObj::StartLinkObjErrRecalculation(library, nullptr);
    MgErr const recalc = library->RecalculateSetOfBadSubObjs();
    if (err == mgNoErr)
        err = recalc;
    // Runs even after an earlier error, so that a started recalculation is always finished. The
    // first error in the order start, recalculation, finish is the one returned.
    MgErr const finish = LinkObj::FinishLinkObjErrRecalculation(library, 0);
    return err == mgNoErr ? finish : err;
}

// Deferrals nest: after two begins the first end only lowers the depth from 2 to 1, and the second
// brings it to 0 and runs the updates. Each begin therefore needs its own end.
MgErr ZBLibrary::DeferProjectUpdates(int32_t begin) {
    if (begin) {
        ++m_deferDepth;
        return mgNoErr;
    }
    // An end without a begin is bad input: refused, the depth stays at 0.
    if (m_deferDepth < 1) {
        DebugStream(kReportFile, __LINE__, _rcsid_, kDWarn)
            << "DeferProjectUpdates ends a deferral that none began on " << Identity();
        return mgArgErr;
    }
    --m_deferDepth;
    return m_deferDepth < 1 ? DoProjectUpdates() : mgNoErr;
}

LibLockState ZBLibrary::GetLockState() const {
    // The password outranks the lock flag: a library with both reports kLibPasswordProtected.
    if (m_passwordDigest != kDefaultPassword)
        return kLibPasswordProtected;
    return m_locked ? kLibLocked : kLibUnlocked;
}

bool ZBLibrary::IsLibraryFile(Path_t** path) {
    return HasRezExt(path) == kLinkObjLibrary;
}

LinkObj* ZBLibrary::FindLibraryByPath(LinkIdentity const& id, uint32_t type) {
    // Type 0 stands for any library; this lookup goes by file, the one below by identity.
    return LinkObj::FindInBucketsByFileSameContext(id, type ? type : kLinkObjLibrary);
}

LinkObj* ZBLibrary::FindLibraryByIdentity(LinkIdentity const& id, uint32_t type) {
    return LinkObj::FindInBuckets(id, type ? type : kLinkObjLibrary);
}

MgErr ZBLibrary::CheckLibraryFileVersion(uint32_t version) {
    // Both limits are themselves accepted; only versions outside them are refused, with separate
    // errors for too old and too new.
    if (version < kLibFirstFileVersion)
        return kLibFileTooOldErr;
    if (version > kLibLastFileVersion)
        return kLibFileTooNewErr;
    return mgNoErr;
}
