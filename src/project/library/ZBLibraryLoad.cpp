// Finding a library in memory or loading it from its file, and building its
// member tree from the library document.
#include "project/library/ZBLibrary.h"

#include <vector>

#include "linker/base/LinkBuckets.h"
#include "linker/base/LoadState.h"
#include "manager/path/PathManager.h"
#include "manager/report/DebugStream.h"
#include "project/document/ProjectItemTypes.h"
#include "project/document/ProjectStringHell.h"
#include "project/document/ProjectUtil.h"
#include "project/library/ChildrenIterator2.h"
#include "project/library/LibraryDocItem.h"
#include "project/library/LibraryFile.h"
#include "project/library/LibraryLinkRef.h"
#include "project/library/ProjectPseudoPaths.h"

static const char _rcsid_[] = "";

namespace {

constexpr char kReportFile[] = "project/ZBLibraryLoad";

// Owns one path and destroys it at scope end, so the early returns below need no cleanup of their
// own.
struct PathHold {
    ~PathHold() {
        if (path)
            FDestroyPath(&path);
    }
    Path_t** path = nullptr;
};

// Remembers a file that failed in this load state; FindOrLoadLibrary then refuses the same path
// without reading it again. Without a load state or a path there is nothing to remember.
void AddFailed(LoadState* ls, Path_t** path) {
    if (ls && path)
        ls->FailedFiles().AddFile(path);
}

// A path the path manager refuses (1) climbs above the root: outside every
// folder, which the library's data cannot name.
MgErr OutsideEveryFolder(MgErr err) { return err == mgArgErr ? kLibraryDataErr : err; }

// The member's path from its URL: the label alone for none; a relative one
// resolved against the library's folder; ".." folded away, 74 when it
// climbs above the root.
MgErr MemberPath(ZBLibrary* library, IzbProjectDataItem* child, CProjectStringHell& label, PathHold* out) {
    CProjectPathHell url;
    ProjectUtil::GetItemURL(child, &url.m_text);
    // Without a URL the label becomes a one-name relative path, so the member's identity later
    // carries a name but no path.
    if (url.m_text.Length() == 0) {
        out->path = FMakePath(nullptr, fRelPath, label.GetPString(), nullptr);
        return out->path ? MgErr{mgNoErr} : MgErr{mFullErr};
    }
    url.EnsurePath();
    if (!url.m_path || !FIsAPath(url.m_path))
        return kLibraryDataErr;
    Path_t** const libPath = library->GetPath();
    // A relative URL can be resolved only when the library itself has an absolute path; otherwise
    // it is copied as it stands and stays relative. For a library /p/lib/A, the URL ../x/B is
    // joined to /p/lib/../x/B and normalized to /p/x/B.
    bool const resolve = FIsAPathOfType(url.m_path, fRelPath) && libPath && FIsAbsPath(libPath);
    bool const absolute = resolve || FIsAbsPath(url.m_path);
    if (resolve) {
        PathHold folder;
        folder.path = FEmptyPath(nullptr);
        out->path = FEmptyPath(nullptr);
        if (!folder.path || !out->path)
            return mFullErr;
        if (MgErr const err = FDirName(libPath, folder.path))
            return err;
        if (MgErr const err = FAddPath(folder.path, url.m_path, out->path))
            return OutsideEveryFolder(err);
    } else {
        out->path = url.m_path;
        // FPathToPath replaces the handle it is given by a copy. When it fails, out->path still
        // names the path held by url, so it is cleared lest PathHold destroy a path it does not
        // own.
        if (MgErr const err = FPathToPath(&out->path)) {
            out->path = nullptr;
            return err;
        }
    }
    if (MgErr const err = FNormalizePath(out->path))
        return OutsideEveryFolder(err);
    // A path that started out absolute must still be so after normalizing; if not, it no longer
    // names a place on disk and the library's data is at fault.
    return absolute && !FIsAbsPath(out->path) ? kLibraryDataErr : MgErr{mgNoErr};
}

// The library's segments followed by the path's last name; the path when
// absolute.
MgErr MakeMemberIdentity(ZBLibrary* library, Path_t** path, LinkIdentity* out) {
    // A Pascal string: one length byte and up to 255 bytes of name.
    unsigned char leaf[256] = {};
    if (FNamePtr(path, leaf) != mgNoErr)
        return kLibraryDataErr;
    CPStrList names;
    if (MgErr const err = names.CopyFrom(library->Identity().GetName()))
        return err;
    // Index -1 appends, so a library Top:Inner and a path /p/x/B give the name Top:Inner:B.
    if (MgErr const err = names.Insert(leaf, -1))
        return err;
    *out = LinkIdentity(names, library->Identity().GetContext(), FIsAbsPath(path) ? path : nullptr,
                        LinkIdentity::kArchiveUnknown);
    // The constructor cannot return an error, so an empty identity is how a failed allocation
    // shows.
    return out->IsEmpty() ? MgErr{mFullErr} : MgErr{mgNoErr};
}

// A library reference of this library in the identity's bucket naming the
// same file.
bool MemberListedTwice(ZBLibrary* library, LinkIdentity const& id) {
    if (!gBuckets)
        return false;
    // References are filed by the hash of their identity, so one bucket is enough to search. It
    // also holds references of other owners, hence the test of GetRefer: the same file listed by
    // another library is no duplicate here.
    LinkRefList const& refs = gBuckets[id.GetHash()].refs;
    for (int32_t i = 0; i < refs.Size(); ++i) {
        LinkRef* const ref = refs[i];
        if (ref->InheritsFrom(kLibRefAny) && ref->GetRefer() == library &&
            ref->Identity().CompareSimpleNameAndPath(id) == 0)
            return true;
    }
    return false;
}

// Finds the item that a reload can take over instead of creating a new one. Both comparisons must
// agree, so a member whose file has moved does not match, and an item that already carries a mark
// is passed over.
LibraryDocItem* FindUnmarkedMemberItem(ZBLibrary* library, LinkIdentity const& id) {
    LinkRefList const& refs = library->GetRefs();
    for (int32_t i = 0; i < refs.Size(); ++i) {
        LinkRef* const ref = refs[i];
        if (!ref->InheritsFrom(kLibRefAny) || ref->Identity().Compare(id) != 0 ||
            ref->Identity().CompareSimpleNameAndPath(id) != 0)
            continue;
        // The cast relies on the kLibRefAny test above. A reference may have no item, so the
        // result is tested before its mark is read.
        LibraryDocItem* const item = static_cast<LibraryLinkRef*>(ref)->GetReferItem();
        if (item && item->LoadedMark() == 0)
            return item;
    }
    return nullptr;
}

// Compares byte for byte, so labels that differ only in case are different names. A missing C
// string counts as an empty one.
bool SameName(LibraryItem const* item, CProjectStringHell const& label) {
    CProjectStringHell name;
    item->GetSimpleName(&name);
    return std::string_view(name.GetCString() ? name.GetCString() : "") ==
           std::string_view(label.GetCString() ? label.GetCString() : "");
}

// Looks at the direct children only, so the same label may occur again in another folder. The type
// code is part of the match.
LibraryItem* FindChildByName(LibraryFolder* parent, CProjectStringHell const& label, LibItemType code,
                             bool unmarkedOnly) {
    for (LibraryItem* child : parent->GetChildren())
        if (child->InheritsFrom(code) && (!unmarkedOnly || child->LoadedMark() == 0) && SameName(child, label))
            return child;
    return nullptr;
}

MgErr FindOrAddFolderOrNonFileItem(int32_t reload, LibraryFolder* parent, ql::vrq::Guid const& guid,
                                   CProjectStringHell const& label, LibItemType code, IzbProjectDataItem* child,
                                   LibraryItem** out) {
    *out = nullptr;
    MgErr err = mgNoErr;
    // On a reload an unmarked child of the same name and type is reused and its attributes are
    // loaded again. A child found only by the second search, which takes marked ones too, means
    // that the label is listed twice in this folder, which is a data error. On a first load the
    // second search alone decides.
    LibraryItem* item = reload ? FindChildByName(parent, label, code, true) : nullptr;
    if (item) {
        err = parent->MoveItem(item, nullptr, 1);
        if (err == mgNoErr)
            err = item->LoadAttributes(reload, child);
    } else if (FindChildByName(parent, label, code, false)) {
        err = kLibraryDataErr;
    } else if (code == LibItemType::kFolder) {
        LibraryFolder* folder = nullptr;
        err = parent->CreateFolder(label, &folder, guid, reload, child);
        item = folder;
    } else {
        err = parent->CreateNonFileItem(label, &item, guid, reload, child);
    }
    *out = item;
    return err;
}

// The item's class name gives a GUID and the GUID gives the kind. Folders recurse through
// LoadLibraryMembers, items without a file end here, and whatever remains is treated as a file
// with a path and an identity.
MgErr LoadMember(ZBLibrary* library, LoadState* ls, IzbProjectDataItem* child, LibraryFolder* target,
                 int32_t reload, Path_t** containerPath) {
    CProjectStringHell label, cls;
    ProjectUtil::GetItemLabel(child, &label);
    ProjectUtil::GetItemClass(child, &cls);
    ql::vrq::Guid guid;
    TypeNameToGUID(cls, &guid);
    LibItemType const kind = library->PersistentGUIDToLibItemType(guid);
    // Both folder kinds are looked up and created as kFolder; the GUID passed along keeps them
    // apart.
    if (kind == LibItemType::kFolder || kind == LibItemType::kPropertyFolder) {
        LibraryItem* folder = nullptr;
        MgErr const err =
            FindOrAddFolderOrNonFileItem(reload, target, guid, label, LibItemType::kFolder, child, &folder);
        if (err != mgNoErr)
            return err;
        return LoadLibraryMembers(library, ls, child, static_cast<LibraryFolder*>(folder), reload, containerPath);
    }
    if (kind == LibItemType::kNonFile) {
        LibraryItem* item = nullptr;
        return FindOrAddFolderOrNonFileItem(reload, target, guid, label, LibItemType::kNonFile, child, &item);
    }
    PathHold path;
    if (MgErr const err = MemberPath(library, child, label, &path))
        return err;
    ZBContext* const context = library->Identity().GetContext();
    // A member may be neither the containing library's file nor, in the next test, the library's
    // own: either would make the library contain itself or its container.
    if (containerPath && PseudoPathsEqual(containerPath, path.path, context))
        return kLibraryDataErr;
    if (library->GetPath() && PseudoPathsEqual(library->GetPath(), path.path, context))
        return kLibraryDataErr;
    LinkIdentity id;
    if (MgErr const err = MakeMemberIdentity(library, path.path, &id))
        return err;
    // A first load refuses a file listed twice. A reload must not make that test, since the
    // references of the earlier load are still there and would match; it looks for the old item to
    // take over instead.
    if (!reload) {
        if (MemberListedTwice(library, id))
            return kLibraryDataErr;
    } else if (LibraryDocItem* const item = FindUnmarkedMemberItem(library, id)) {
        MgErr const err = target->MoveItem(item, nullptr, 1);
        return err == mgNoErr ? item->LoadAttributes(reload, child) : err;
    }
    LibraryDocItem* item = nullptr;
    return target->CreateDocItem(ls, id, &item, guid, reload, child);
}

}  // namespace

MgErr LoadLibraryMembers(ZBLibrary* library, LoadState* ls, IzbProjectDataItem* projectItem, LibraryFolder* target,
                         int32_t reload, Path_t** containerPath) {
    if (!library || !target)
        return mgArgErr;
    ChildrenIterator2 children(projectItem);
    IzbProjectDataItem* child = nullptr;
    MgErr err = mgNoErr;
    while (err == mgNoErr && children.NextItem(&child)) {
        err = LoadMember(library, ls, child, target, reload, containerPath);
        // The reference that NextItem handed out is released before err is tested, so a failing
        // member does not leak its project item.
        child->Release();
    }
    return err;
}

// The order matters: the root's attributes come before the members because
// QL.Lib.ContainingLibPath can change the containing reference, whose path is then passed down to
// refuse the container as a member. A reload clears the old attributes first, so those gone from
// the document do not linger.
MgErr ZBLibrary::Load(IzbProjectDataItem* root, int32_t reload, LoadState* ls) {
    MgErr err = SetLocalName(nullptr);
    if (err == mgNoErr && reload)
        err = GetAttributeBag().ClearAttributes();
    if (err == mgNoErr)
        err = LoadItemAttributes(&m_contents, root);
    if (err != mgNoErr)
        return err;
    // The two sweeps bracket the member pass, which tells items by their marks. The closing one is
    // skipped after an error, when the pass has not seen the whole document.
    if (reload)
        m_contents.SweepMarks(1);
    LinkRef* const container = GetContainingLibRef();
    err = LoadLibraryMembers(this, ls, root, &m_contents, reload, container ? container->Identity().GetPath() : nullptr);
    if (err == mgNoErr && reload)
        m_contents.SweepMarks(0);
    return err;
}

ZBLibrary* ZBLibrary::CreateLibraryFromItem(LinkIdentity const& id, IzbProjectDataItem* root, int32_t reload,
                                            LoadState* ls, MgErr* err) {
    // A caller may pass no error pointer; status then refers to the local, and the code below need
    // not test for null.
    MgErr ignored = mgNoErr;
    MgErr& status = err ? *err : ignored;
    status = mgNoErr;
    LibraryDocumentHold doc;
    uint32_t version = 0;
    _zbProjectDataType kind = kzbInvalid;
    if (!root || root->GetDocument(&doc.document) != S_OK || !doc.document ||
        doc.document->GetVersion(&version) != S_OK || root->GetType(&kind) != S_OK) {
        status = kLibraryDataErr;
        return nullptr;
    }
    // These kinds are known but not supported here, so they get their own error, 53, apart from
    // the data error for kinds that are no library at all.
    if (kind == kzbZBClass || kind == kzbZIdavozo || kind == kzbZIdev) {
        status = kLibNotOnTargetErr;
        return nullptr;
    }
    if (kind != kzbLibrary) {
        status = kLibraryDataErr;
        return nullptr;
    }
    // The version goes in at construction because LoadAttribute compares it with the key table
    // while Load runs.
    auto* const library = new ZBLibrary(id, version);
    status = library->Load(root, reload, ls);
    if (status == mgNoErr)
        status = LinkObj::CompleteCreation(library, ls);
    if (status == mgNoErr)
        status = LinkObj::TestIfSelfChangedGoodBadState(library, nullptr);
    if (status == mgNoErr) {
        // The container is loaded before the cycle test because the walk up follows loaded
        // containers only; a cycle through one not yet in memory would go unnoticed.
        if (LinkRef* const container = library->GetContainingLibRef())
            container->LoadRefee(ls);
        // Two libraries naming each other as container would nest without end.
        status = library->NestingIsCyclic() ? kLibraryDataErr : CheckLibraryFileVersion(version);
    }
    // By now the library may be linked to others, so it is withdrawn through RemoveNoRecurse and
    // not deleted directly. The caller gets null with the first error in status.
    if (status != mgNoErr) {
        library->ClearDynFlags(kLinkObjIncomplete);
        library->RemoveNoRecurse();
        return nullptr;
    }
    return library;
}

ZBLibrary* ZBLibrary::FindOrLoadLibrary(MgErr* err, LinkIdentity const& id, LoadState* ls, XMLFileLocator* locator,
                                        unsigned char const* text, std::size_t size) {
    MgErr ignored = mgNoErr;
    MgErr& status = err ? *err : ignored;
    status = mgNoErr;
    if (LinkObj* const found = FindLibraryByPath(id, kLinkObjLibrary))
        return static_cast<ZBLibrary*>(found);
    // Each member that refers to a broken library would otherwise read its file again. The answer
    // is the data error, whatever the first failure was.
    if (ls && id.GetPath() && ls->FailedFiles().Contains(id.GetPath())) {
        status = kLibraryDataErr;
        return nullptr;
    }
    // A copy, since reading may change it to the identity that the file itself gives; id stays as
    // requested for the comparison below.
    LinkIdentity located(id);
    MD5Digest digest;
    LibraryDocumentHold doc;
    if (text) {
        status = ParseLibraryText(located, text, size, &doc.document, &doc.root, &digest);
    } else {
        // Counts attempts, so a failed read is included; a library parsed from text is not.
        ++s_fileReads;
        status = ReadLibraryFile(located, ls, locator, &doc.document, &doc.root, &digest);
    }
    if (status != mgNoErr) {
        AddFailed(ls, located.GetPath() ? located.GetPath() : id.GetPath());
        return nullptr;
    }
    // A library asked for as Top:A whose file gives Other:A is refused unless the load state
    // accepts another identity. The path is not added to the failed files, so a later request
    // under the right name can still read it.
    if (located.Compare(id) != 0 && !(ls && (ls->Flags() & kLoadAcceptOtherIdentity))) {
        DebugStream(kReportFile, __LINE__, _rcsid_, kDPrintf)
            << "Lib nesting mismatch " << located << " not equal " << id;
        status = kLibNestingMismatchErr;
        return nullptr;
    }
    // The first search used the requested identity. The located one may differ and name a library
    // already in memory, which is returned so that no second object is made for it; the document
    // just read is then dropped.
    LinkObj* found = FindLibraryByPath(located, kLinkObjLibrary);
    if (!found)
        found = FindLibraryByIdentity(located, kLinkObjLibrary);
    if (found)
        return static_cast<ZBLibrary*>(found);
    ZBLibrary* const library = CreateLibraryFromItem(located, doc.root, 0, ls, &status);
    // The digest is stored only once creation succeeds; a library found in memory keeps the one it
    // had.
    if (!library)
        AddFailed(ls, located.GetPath() ? located.GetPath() : id.GetPath());
    else
        library->m_fileDigest = digest;
    return library;
}
