/*
 * Builds the library members that stand for files, VIs and sub-libraries, and ties each to its
 * target through a link reference. A factory constructs the item, and InitItem then loads its
 * attributes and calls the subclass's InitLinkRef. From then on the identity, the sub-library and
 * the VI are all reached through that reference, whose refee may be null until it is loaded.
 * Methods therefore test both the reference and its refee.
 */
#include "project/library/LibraryDocItem.h"

#include "linker/base/LoadState.h"
#include "linker/linkclass/VILinkObj.h"
#include "manager/report/DebugStream.h"
#include "project/document/ProjectStringHell.h"
#include "project/library/LibraryLinkRef.h"
#include "project/library/ZBLibrary.h"

static const char _rcsid_[] = "";

namespace {

constexpr char kReportFile[] = "project/LibraryDocItem";

// A VI link object of the identity in memory.
bool VIInMemory(LinkIdentity const& id) {
    return LinkObj::FindInBuckets(id, kLinkObjVI) != nullptr;
}

// InitItem runs after construction because it calls the virtual InitLinkRef, which a base
// constructor could not dispatch to the subclass. Extra constructor arguments, such as a
// sub-library's scope, follow the guid.
template <class Item, class... Extra>
MgErr MakeDocItem(LibraryDocItem** out, ZBLibrary* library, LoadState* ls, LinkIdentity const& id,
                  ql::vrq::Guid const& guid, int32_t reload, IzbProjectDataItem* projectItem, Extra... extra) {
    *out = nullptr;
    *out = new Item(library, guid, extra...);
    return (*out)->InitItem(ls, id, reload, projectItem);
}

}  // namespace

// The pointer is cleared before the removal, so code that reaches back to this item meanwhile
// finds no reference to remove again.
LibraryDocItem::~LibraryDocItem() {
    if (LibraryLinkRef* const ref = m_linkRef) {
        m_linkRef = nullptr;
        ref->RemoveRecurse();
    }
}

// Each class answers for its own code and then asks its base. A PropertyVIItem thus matches
// kPropertyVI, kAbstractVI, kDoc and kItem, but not kVI.
bool LibraryDocItem::InheritsFrom(LibItemType type) const {
    return type == LibItemType::kDoc || type == LibItemType::kItem;
}

MgErr LibraryDocItem::GetSimpleName(CProjectStringHell* out) const {
    if (!out)
        return mgArgErr;
    out->SetPString(GetIdentity().GetSimpleName());
    return mgNoErr;
}

// An item without a reference still gives a usable identity, so GetSimpleName needs no null test
// of its own.
LinkIdentity const& LibraryDocItem::GetIdentity() const {
    if (!m_linkRef) {
        DebugStream(kReportFile, __LINE__, _rcsid_, kDAbort) << "failed to get linkref for libdocitem";
        return LinkIdentity::GetEmptyLinkIdentity();
    }
    return m_linkRef->Identity();
}

// Attributes come first; when they fail, no link reference is made. A project item means the
// member is being read from a document, hence kLoading, and null means a new member.
MgErr LibraryDocItem::InitItem(LoadState* ls, LinkIdentity const& id, int32_t reload,
                               IzbProjectDataItem* projectItem) {
    MgErr const err = LoadAttributes(reload, projectItem);
    if (err != mgNoErr)
        return err;
    return InitLinkRef(ls, id, projectItem ? LibraryFolder::kLoading : LibraryFolder::kCreating);
}

bool LibraryFileItem::InheritsFrom(LibItemType type) const {
    return type == LibItemType::kFile || LibraryDocItem::InheritsFrom(type);
}

MgErr LibraryFileItem::InitLinkRef(LoadState* ls, LinkIdentity const& id, LibraryFolder::EnumCreateOrLoad mode) {
    return CreateLibToFileRef(ls, id, this, mode);
}

// A sub-library member does not start out with kScopeNone: that value is turned into kScopePublic,
// and other scopes pass unchanged.
LibrarySubLibItem::LibrarySubLibItem(ZBLibrary* library, ql::vrq::Guid const& guid, Scope scope)
    : LibraryDocItem(library, guid) {
    SetScope(scope == kScopeNone ? kScopePublic : scope);
}

bool LibrarySubLibItem::InheritsFrom(LibItemType type) const {
    return type == LibItemType::kSubLib || LibraryDocItem::InheritsFrom(type);
}

MgErr LibrarySubLibItem::InitLinkRef(LoadState* ls, LinkIdentity const& id,
                                     LibraryFolder::EnumCreateOrLoad mode) {
    return CreateLibToSubLibRef(ls, id, this, mode);
}

// Null covers three cases: no reference, a reference without a refee, and a refee that is not a
// library. The InheritsFrom test is what makes the static_cast valid.
ZBLibrary* LibrarySubLibItem::GetSubLibrary() const {
    LinkObj* const refee = GetLinkRef() ? GetLinkRef()->GetRefee() : nullptr;
    return refee && refee->InheritsFrom(kLinkObjLibrary) ? static_cast<ZBLibrary*>(refee) : nullptr;
}

bool LibraryAbstractVIItem::InheritsFrom(LibItemType type) const {
    return type == LibItemType::kAbstractVI || LibraryDocItem::InheritsFrom(type);
}

// The fetch has to come before the base Delete, while the item's reference can still be used. Its
// result is not needed here. With flag 0, GetVI finds no refee and loads nothing.
MgErr LibraryAbstractVIItem::Delete(int32_t flag) {
    LibraryLinkRef* const ref = GetLinkRef();
    if (ref && !ref->GetRefee() && !VIInMemory(ref->Identity()))
        GetVI(flag);
    return LibraryItem::Delete(flag);
}

// Loads only when there is no refee yet and load is nonzero. A load of exactly 1 passes 0x08000000
// to the temporary load state, while another nonzero value, such as 2, passes 0. The outcome is
// read from the refee afterwards, not from LoadRefee.
VirtualInstrument* LibraryAbstractVIItem::GetVI(int32_t load) {
    LibraryLinkRef* const ref = GetLinkRef();
    if (!ref)
        return nullptr;
    if (!ref->GetRefee() && load) {
        TempLoadState temp(ref->Identity(), load == 1 ? 0x08000000 : 0);
        ref->LoadRefee(temp.get());
    }
    return VIOfLinkObj(ref->GetRefee());
}

bool LibraryVIItem::InheritsFrom(LibItemType type) const {
    return type == LibItemType::kVI || LibraryAbstractVIItem::InheritsFrom(type);
}

MgErr LibraryVIItem::InitLinkRef(LoadState* ls, LinkIdentity const& id, LibraryFolder::EnumCreateOrLoad mode) {
    return CreateLibToVIRef(ls, id, this, mode);
}

bool PropertyVIItem::InheritsFrom(LibItemType type) const {
    return type == LibItemType::kPropertyVI || LibraryAbstractVIItem::InheritsFrom(type);
}

// The library is read before the base Delete, so the item is not asked for it afterwards. Its
// state is recomputed last, when the member's deletion has been carried out, and also when that
// returned an error.
MgErr PropertyVIItem::Delete(int32_t flag) {
    ZBLibrary* const library = Library();
    MgErr const err = LibraryAbstractVIItem::Delete(flag);
    if (library)
        LinkObj::TestIfSelfChangedGoodBadState(library, nullptr);
    return err;
}

// With the reference null, GetVI answers null and Delete goes straight to the base deletion. A
// subclass that links to something overrides this.
MgErr PropertyVIItem::InitLinkRef(LoadState*, LinkIdentity const& id, LibraryFolder::EnumCreateOrLoad mode) {
    SetLinkRef(nullptr);
    DebugStream(kReportFile, __LINE__, _rcsid_, kDWarnInternal)
        << "Add your own linkref here for [" << (mode == LibraryFolder::kCreating ? "creating" : "loading") << "] "
        << id;
    return 1;
}

MgErr CreateLibraryFileItem(LibraryDocItem** out, ZBLibrary* library, LoadState* ls, LinkIdentity const& id,
                            ql::vrq::Guid const& guid, int32_t reload, IzbProjectDataItem* projectItem) {
    return MakeDocItem<LibraryFileItem>(out, library, ls, id, guid, reload, projectItem);
}

MgErr CreateLibraryVIItem(LibraryDocItem** out, ZBLibrary* library, LoadState* ls, LinkIdentity const& id,
                          ql::vrq::Guid const& guid, int32_t reload, IzbProjectDataItem* projectItem) {
    return MakeDocItem<LibraryVIItem>(out, library, ls, id, guid, reload, projectItem);
}

MgErr CreatePropertyVIItem(LibraryDocItem** out, ZBLibrary* library, LoadState* ls, LinkIdentity const& id,
                           ql::vrq::Guid const& guid, int32_t reload, IzbProjectDataItem* projectItem) {
    return MakeDocItem<PropertyVIItem>(out, library, ls, id, guid, reload, projectItem);
}

// The scope goes in through the constructor, so it is set before InitItem loads the attributes.
MgErr CreateLibrarySubLibItem(LibraryDocItem** out, ZBLibrary* library, LoadState* ls, LinkIdentity const& id,
                              ql::vrq::Guid const& guid, int32_t reload, IzbProjectDataItem* projectItem,
                              LibraryItem::Scope scope) {
    return MakeDocItem<LibrarySubLibItem>(out, library, ls, id, guid, reload, projectItem, scope);
}
