#include "project/library/LibraryLinkRef.h"

#include "context/app/ZBContext.h"
#include "context/target/ZBTarget.h"
#include "linker/base/LoadState.h"
#include "linker/linkclass/VILinkObj.h"
#include "linker/linkobj/LinkRefLookup.h"
#include "manager/path/PathManager.h"
#include "manager/report/DebugStream.h"
#include "manager/report/FourCharCode.h"
#include "project/library/LibraryDocItem.h"
#include "project/library/ZBLibrary.h"

static const char _rcsid_[] = "";
static char const kReportFile[] = "project/LibraryLinkRef";

int32_t LibraryLinkRef::s_live = 0;

namespace {

LibraryMemberVILoader gMemberVILoader = nullptr;

}  // namespace

MgErr LoadLibraryRefee(LinkRef* ref, LoadState* ls) {
    MgErr err = mgNoErr;
    LinkIdentity const id(ref->Identity());
    ZBLibrary* const library = ZBLibrary::FindOrLoadLibrary(&err, id, ls, nullptr, nullptr, 0);
    if (library && !ref->GetRefee() && ref->LinkObjMatch(library, ls) != kLinkRefNoMatch)
        ref->Patch(library);
    return err;
}

void SetLibraryMemberVILoader(LibraryMemberVILoader loader) {
    gMemberVILoader = loader;
}

LibraryLinkRef::LibraryLinkRef(LinkIdentity const& id, LibraryDocItem* item, uint32_t accepts)
    : LinkRef(id, item->Library()), m_referItem(item), m_accepts(accepts) {
    ++s_live;
}

LibraryLinkRef::~LibraryLinkRef() {
    if (m_referItem && m_referItem->GetLinkRef() == this)
        m_referItem->ForgetLinkRef();
    --s_live;
}

bool LibraryLinkRef::InheritsFrom(uint32_t code) const {
    return code == kLibRefAny || LinkRef::InheritsFrom(code);
}

LinkObj* LibraryLinkRef::GetRefer() const {
    return Refer();
}

LibraryDocItem* LibraryLinkRef::GetReferItem() const {
    return m_referItem;
}

LinkRefSaveInfo* LibraryLinkRef::CreateSaveInfo(MgErr* err, uint32_t) const {
    if (err)
        *err = 1;
    return nullptr;
}

MgErr LibraryLinkRef::PatchCore(LinkObj* refee) {
    m_refee = refee;
    return LinkRef::PatchCore(refee);
}

int32_t LibraryLinkRef::LinkObjMatch(LinkObj* candidate, LoadState* ls) const {
    return candidate && candidate->InheritsFrom(m_accepts) ? LinkRef::LinkObjMatch(candidate, ls) : kLinkRefNoMatch;
}

MgErr LibraryLinkRef::LibraryNameChanging(LinkIdentity const&) {
    return mgNoErr;
}

MgErr LibraryLinkRef::PossiblyLoadRefeeIfReferComplete(LoadState*) {
    return mgNoErr;
}

MgErr LibraryLinkRef::NewlyAdded(LibraryFolder::EnumCreateOrLoad) {
    return mgNoErr;
}

bool LibraryLinkRef::MayLoadOnCompletion() const {
    return !GetRefee() && !(Flags() & kLinkRefExpectsRefee) && Refer() && !Refer()->HasDynFlags(kLinkObjIncomplete);
}

bool LibraryLinkRef::HasNoPath() const {
    Path_t** const path = Identity().GetPath();
    return !path || FIsEmptyPath(path);
}

bool LibraryLinkRef::NamesAMemberOfTheLibrary(LinkIdentity const& id) const {
    CPStrList container;
    if (!Refer() || container.CopyFrom(id.GetName()) != mgNoErr || container.Count() < 1 ||
        container.Remove(container.Count() - 1) != mgNoErr)
        return false;
    return container.EqualNoCase(Refer()->Identity().GetName());
}

int32_t LibraryLinkRef::MembersMayLeaveMemory() const {
    ZBContext* const context = Identity().GetContext();
    if (!context) {
        DebugStream(kReportFile, __LINE__, _rcsid_, kDWarn) << "Why no context?";
        return -1;
    }
    ZBTarget const* const target = context->GetZBTarget();
    return !target || (target->ShouldLibraryAllowMembersToLeaveMemory() & 1) ? 1 : 0;
}

LibToFileRef::LibToFileRef(LinkIdentity const& id, LibraryDocItem* item)
    : LibraryLinkRef(id, item, kLinkObjFilePath) {}

bool LibToFileRef::InheritsFrom(uint32_t code) const {
    return code == kLibRefToFile || LibraryLinkRef::InheritsFrom(code);
}

MgErr LibToFileRef::LoadRefeeInternal(LoadState*) {
    return mgNoErr;
}

LibToVIRef::LibToVIRef(LinkIdentity const& id, LibraryDocItem* item) : LibraryLinkRef(id, item, kLinkObjVI) {}

bool LibToVIRef::InheritsFrom(uint32_t code) const {
    return code == kLibRefToVI || code == kLibRefToAbstractVI || LibraryLinkRef::InheritsFrom(code);
}

MgErr LibToVIRef::LoadRefeeInternal(LoadState* ls) {
    if (gMemberVILoader)
        return gMemberVILoader(Identity(), ls);
    MgErr err = mgNoErr;
    LoadVIRefee(&err, Identity(), FourCharCode("ZBIN"), ls);
    return err;
}

MgErr LibToVIRef::UpdateNameCore(LinkIdentity const& newIdent, int32_t modify) {
    if (!GetRefee() || NamesAMemberOfTheLibrary(newIdent))
        return LinkRef::UpdateNameCore(newIdent, modify);
    return Patch(nullptr);
}

MgErr LibToVIRef::PossiblyLoadRefeeIfReferComplete(LoadState* ls) {
    if (MayLoadOnCompletion() && HasNoPath())
        LoadRefee(ls);
    return mgNoErr;
}

LibToSubLibRef::LibToSubLibRef(LinkIdentity const& id, LibraryDocItem* item)
    : LibraryLinkRef(id, item, kLinkObjLibrary) {}

bool LibToSubLibRef::InheritsFrom(uint32_t code) const {
    return code == kLibRefToSubLib || LibraryLinkRef::InheritsFrom(code);
}

MgErr LibToSubLibRef::UpdateNameCore(LinkIdentity const& newIdent, int32_t modify) {
    return NamesAMemberOfTheLibrary(newIdent) ? LinkRef::UpdateNameCore(newIdent, modify) : Patch(nullptr);
}

MgErr LibToSubLibRef::PossiblyLoadRefeeIfReferComplete(LoadState* ls) {
    if (!MayLoadOnCompletion())
        return mgNoErr;
    return HasNoPath() || MembersMayLeaveMemory() == 0 ? LoadRefee(ls) : MgErr{mgNoErr};
}

MgErr LibToSubLibRef::LoadRefeeInternal(LoadState* ls) {
    return LoadLibraryRefee(this, ls);
}

SubLibToLibRef::SubLibToLibRef(LinkIdentity const& container, ZBLibrary* subLibrary)
    : LinkRef(container, subLibrary) {}

SubLibToLibRef::~SubLibToLibRef() = default;

bool SubLibToLibRef::InheritsFrom(uint32_t code) const {
    return code == kLibRefSubToLib || LinkRef::InheritsFrom(code);
}

LinkRefSaveInfo* SubLibToLibRef::CreateSaveInfo(MgErr* err, uint32_t) const {
    if (err)
        *err = 1;
    return nullptr;
}

MgErr SubLibToLibRef::PatchCore(LinkObj* refee) {
    m_refee = refee;
    return LinkRef::PatchCore(refee);
}

int32_t SubLibToLibRef::LinkObjMatch(LinkObj* candidate, LoadState* ls) const {
    return candidate && candidate != Refer() && candidate->InheritsFrom(kLinkObjLibrary)
               ? LinkRef::LinkObjMatch(candidate, ls)
               : kLinkRefNoMatch;
}

MgErr SubLibToLibRef::LoadRefeeInternal(LoadState* ls) {
    return LoadLibraryRefee(this, ls);
}

namespace {

template <class Ref>
MgErr MakeMemberRef(LoadState* ls, LinkIdentity const& id, LibraryDocItem* item,
                    LibraryFolder::EnumCreateOrLoad mode, bool possiblyLoad) {
    if (!item || !item->Library())
        return mgArgErr;
    auto* const ref = new Ref(id, item);
    MgErr err = LinkRef::CompleteCreation(ref, ls, 0);
    if (err != mgNoErr) {
        ref->RemoveNoRecurse();
        return err;
    }
    if (possiblyLoad)
        ref->PossiblyLoadRefeeIfReferComplete(ls);
    item->SetLinkRef(ref);
    return ref->NewlyAdded(mode);
}

}  // namespace

MgErr CreateLibToFileRef(LoadState* ls, LinkIdentity const& id, LibraryDocItem* item,
                         LibraryFolder::EnumCreateOrLoad mode) {
    return MakeMemberRef<LibToFileRef>(ls, id, item, mode, false);
}

MgErr CreateLibToVIRef(LoadState* ls, LinkIdentity const& id, LibraryDocItem* item,
                       LibraryFolder::EnumCreateOrLoad mode) {
    return MakeMemberRef<LibToVIRef>(ls, id, item, mode, true);
}

MgErr CreateLibToSubLibRef(LoadState* ls, LinkIdentity const& id, LibraryDocItem* item,
                           LibraryFolder::EnumCreateOrLoad mode) {
    return MakeMemberRef<LibToSubLibRef>(ls, id, item, mode, true);
}

MgErr CreateSubLibToLibRef(LinkIdentity const& container, ZBLibrary* subLibrary) {
    if (!subLibrary)
        return mgArgErr;
    auto* const ref = new SubLibToLibRef(container, subLibrary);
    MgErr const err = LinkRef::CompleteCreation(ref, nullptr, 0);
    if (err != mgNoErr)
        ref->RemoveNoRecurse();
    return err;
}

LinkRef* FindLibToVIRefInList(LinkRefList const& refs, LinkIdentity const& id, uint32_t code) {
    return FindLinkRefInList(refs, id, code ? code : kLibRefToAbstractVI, 0);
}

LinkRef* FindLibToSubLibRefInList(LinkRefList const& refs, LinkIdentity const& id, uint32_t code) {
    return FindLinkRefInList(refs, id, code ? code : kLibRefToSubLib, 0);
}
