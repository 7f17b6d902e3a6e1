/*
 * Keeps a library's member tree: a folder owns its children, and each insertion goes through
 * InsertItem, which holds the plain folders ahead of the other children and settles the newcomer's
 * scope. The creation methods build an item first and add it only when that succeeded; on an error
 * they destroy it, so a half-made item does not stay in the tree. Scope flows downwards: a folder
 * with a scope imposes it on its children, one without leaves them their own. A reload marks the
 * items it loads, and SweepMarks can then delete those left unmarked.
 */
#include "project/library/LibraryFolder.h"

#include <algorithm>
#include <cstring>

#include "linker/linkobj/LinkRef.h"
#include "manager/memory/MemoryManager.h"
#include "manager/path/PathManager.h"
#include "manager/report/DebugStream.h"
#include "manager/text/StringLStr.h"
#include "project/document/ProjectItemTypes.h"
#include "project/document/ProjectStringHell.h"
#include "project/library/LibraryDocItem.h"
#include "project/library/ZBLibrary.h"

static const char _rcsid_[] = "";

namespace {

constexpr char kReportFile[] = "project/LibraryFolder";

// A new handle of the holder's text (a zero-length one for an empty text).
LStrHandle CopyName(CProjectStringHell const& name) {
    // A null text counts as empty, because strlen needs a real pointer.
    char const* const text = name.GetCString() ? name.GetCString() : "";
    LStrHandle h = nullptr;
    LStrFromPtr(&h, static_cast<int32_t>(std::strlen(text)), text);
    return h;
}

void ItemNotFound(int line) {
    DebugStream(kReportFile, line, _rcsid_, kDWarnInternal) << "Item not found";
}

// Compares addresses, not names. Callers must test for -1 before adding the index to begin().
int32_t IndexOf(std::vector<LibraryItem*> const& list, LibraryItem const* item) {
    auto const it = std::find(list.begin(), list.end(), item);
    return it == list.end() ? -1 : static_cast<int32_t>(it - list.begin());
}

bool HasName(CProjectStringHell const& name) {
    return name.GetCString() && name.GetCString()[0] != 0;
}

}  // namespace

LibraryFolder::LibraryFolder(ZBLibrary* library, CProjectStringHell const& name, ql::vrq::Guid const& guid)
    : LibraryItem(library, guid), m_name(CopyName(name)) {}

LibraryFolder::LibraryFolder(LibraryFolder* parent, CProjectStringHell const& name, ql::vrq::Guid const& guid)
    : LibraryFolder(parent->Library(), name, guid) {
    parent->AddItem(this);
}

LibraryFolder::~LibraryFolder() {
    UnloadChildren();
    if (m_name)
        DSDisposeHandle(reinterpret_cast<UHandle>(m_name));
}

// The list is swapped out and each child loses its parent before it is unloaded, so whatever runs
// during a child's teardown finds neither an entry nor a folder to call back into. Unload does not
// unlink the item itself, hence the work here.
void LibraryFolder::UnloadChildren() {
    std::vector<LibraryItem*> children;
    children.swap(m_children);
    for (LibraryItem* child : children) {
        child->m_parent = nullptr;
        child->Unload();
    }
}

bool LibraryFolder::InheritsFrom(LibItemType type) const {
    return type == LibItemType::kFolder || type == LibItemType::kItem;
}

MgErr LibraryFolder::Delete(int32_t flag) {
    // Each child's Delete takes it out of m_children through RemoveItem, so the next one moves to
    // the front. The count taken at the start bounds the loop: with three children there are at
    // most three rounds, and the empty test covers a deletion that removes more than one child.
    for (auto c = m_children.size(); c > 0 && !m_children.empty(); --c)
        m_children.front()->Delete(1);
    // The contents folder lives inside its library.
    return m_isContentsFolder ? MgErr{mgNoErr} : LibraryItem::Delete(flag);
}

// Unlike the base method this accepts kScopeNone, which makes the folder neutral and leaves the
// children the scopes they have. With a real scope, each child's ResetScope reads the new value
// through ParentScope, so AssignScope must come first.
MgErr LibraryFolder::SetScope(Scope scope) {
    if (ParentScope() != kScopeNone)
        return kLibScopeFromFolderErr;
    AssignScope(scope);
    if (GetScope(nullptr) != kScopeNone)
        for (LibraryItem* child : m_children)
            child->ResetScope();
    return mgNoErr;
}

// A folder without an inherited scope keeps what it has, even none; it does not fall back to
// public as other members do. The children are reset only when this folder has a scope to hand
// down.
void LibraryFolder::ResetScope() {
    Scope const p = ParentScope();
    if (p != kScopeNone)
        AssignScope(p);
    if (GetScope(nullptr) != kScopeNone)
        for (LibraryItem* child : m_children)
            child->ResetScope();
}

// The folder only forwards the call. Its children get c in place of recurse, so recurse 1 with c 0
// stops at the direct children, while the 1, 1, 1 passed by AssignScope walks the whole subtree.
void LibraryFolder::UpdateIconOverlays(int32_t a, int32_t recurse, int32_t c, CProject* project) {
    if (recurse)
        for (LibraryItem* child : m_children)
            child->UpdateIconOverlays(a, c, c, project);
}

MgErr LibraryFolder::GetSimpleName(CProjectStringHell* out) const {
    return out ? out->SetLStrHandle(m_name) : mgArgErr;
}

// A null name is taken as the empty text. Length is compared before the bytes, so memcmp reads no
// further than both texts reach.
MgErr LibraryFolder::Rename(unsigned char const* name) {
    char const* const text = reinterpret_cast<char const*>(name ? name : reinterpret_cast<unsigned char const*>(""));
    int32_t const length = static_cast<int32_t>(std::strlen(text));
    if (LHStrLen(m_name) == length && std::memcmp(LStrBuf(*m_name), text, static_cast<std::size_t>(length)) == 0)
        return mgNoErr;
    return LStrFromPtr(&m_name, length, text);
}

// Stops at the first child that is not a plain folder. The result is both the size of the folder
// block and the index where the other children begin, which holds only while insertions go through
// InsertItem.
int32_t LibraryFolder::CountLeadingFolders() const {
    int32_t k = 0;
    while (k < static_cast<int32_t>(m_children.size()) && m_children[static_cast<std::size_t>(k)]->Is(LibItemType::kFolder))
        ++k;
    return k;
}

// The item must not be in another folder's list, since nothing here takes it out; MoveItem does
// that first. An after-item that is not a child is logged and the end is used instead.
MgErr LibraryFolder::InsertItem(LibraryItem* item, LibraryItem* after, int32_t append) {
    if (!item)
        return mgArgErr;
    int32_t const n = static_cast<int32_t>(m_children.size());
    int32_t pos = append || n == 0 ? n : 0;
    if (after) {
        int32_t const i = IndexOf(m_children, after);
        if (i < 0) {
            ItemNotFound(__LINE__);
            pos = n;
        } else {
            pos = i + 1;
        }
    }
    // Clamps the wanted position to the item's side of the block. With children F1, F2, a the
    // block size k is 2: a plain folder appended at 3 lands at 2, behind F2, and a member asked
    // for at 0 also lands at 2, before a.
    if (n > 0) {
        int32_t const k = CountLeadingFolders();
        pos = item->Is(LibItemType::kFolder) ? std::min(pos, k) : std::max(pos, k);
    }
    try {
        m_children.insert(m_children.begin() + pos, item);
    } catch (...) {
        return mFullErr;
    }
    // The parent is set only after the insert succeeded, so on mFullErr the item is still the
    // caller's. ResetScope reads the parent and therefore has to follow this line.
    item->m_parent = this;
    item->ResetScope();
    return mgNoErr;
}

// Moving an item behind itself without append changes nothing. Otherwise the item leaves its old
// list before the new position is worked out, so the index of the after-item is already right:
// moving a behind c in a, b, c leaves b, c, finds c at 1 and inserts at 2.
MgErr LibraryFolder::MoveItem(LibraryItem* item, LibraryItem* after, int32_t append) {
    if (!item || (after == item && append <= 0))
        return mgNoErr;
    if (LibraryFolder* const parent = item->m_parent) {
        int32_t const i = IndexOf(parent->m_children, item);
        if (i < 0) {
            ItemNotFound(__LINE__);
            return 1;
        }
        parent->m_children.erase(parent->m_children.begin() + i);
        item->m_parent = nullptr;
    }
    // The after-item's folder wins over this one, so a move can end in a different folder from the
    // one it was called on.
    LibraryFolder* const target = after && after->m_parent ? after->m_parent : this;
    return target->InsertItem(item, after, append);
}

// Only unlinks; the item is not destroyed, and its scope stays as it was.
MgErr LibraryFolder::RemoveItem(LibraryItem* item) {
    int32_t const i = IndexOf(m_children, item);
    if (i < 0)
        return 1;
    m_children.erase(m_children.begin() + i);
    item->m_parent = nullptr;
    return mgNoErr;
}

MgErr LibraryFolder::CreateDocItem(LoadState* ls, LinkIdentity const& id, LibraryDocItem** out,
                                   ql::vrq::Guid const& guid, int32_t reload, IzbProjectDataItem* projectItem) {
    return CreateItemOfType(ls, id, out, Library()->PersistentGUIDToLibItemType(guid), guid, reload, projectItem);
}

// *out is cleared first, so it is null after any error. A sublibrary is also given this folder's
// scope when it is made.
MgErr LibraryFolder::CreateItemOfType(LoadState* ls, LinkIdentity const& id, LibraryDocItem** out, LibItemType type,
                                      ql::vrq::Guid const& guid, int32_t reload, IzbProjectDataItem* projectItem) {
    if (out)
        *out = nullptr;
    LibraryDocItem* item = nullptr;
    MgErr err;
    switch (type) {
    case LibItemType::kVI:
        err = CreateLibraryVIItem(&item, Library(), ls, id, guid, reload, projectItem);
        break;
    case LibItemType::kFile:
        err = CreateLibraryFileItem(&item, Library(), ls, id, guid, reload, projectItem);
        break;
    case LibItemType::kSubLib:
        err = CreateLibrarySubLibItem(&item, Library(), ls, id, guid, reload, projectItem, GetScope(nullptr));
        break;
    default:
        DebugStream(kReportFile, __LINE__, _rcsid_, kDWarnInternal) << "Invalid lib item type";
        return 1;
    }
    // A factory can fail and still hand back an item, so the error path deletes whatever is there;
    // deleting null does nothing. When AddItem fails the item never entered the list, so no entry
    // is left pointing at it.
    if (err == mgNoErr)
        err = AddItem(item);
    if (err != mgNoErr) {
        delete item;
        item = nullptr;
    }
    if (out)
        *out = item;
    return err;
}

MgErr LibraryFolder::CreateFolder(CProjectStringHell const& name, LibraryFolder** out, ql::vrq::Guid const& guid,
                                  int32_t reload, IzbProjectDataItem* projectItem) {
    if (out)
        *out = nullptr;
    if (!HasName(name))
        return 1;
    LibraryFolder* folder = nullptr;
    // The GUID alone chooses the kind of folder. Attributes load while the folder is still
    // detached, so a stored scope is accepted then; AddItem afterwards replaces it if this folder
    // has a scope of its own.
    MgErr err = guid == projtypes::RowID(projtypes::kPropertyFolder)
                    ? CreatePropertyFolder(&folder, Library(), name, guid, reload, projectItem)
                    : CreateLibraryFolder(&folder, Library(), name, guid, reload, projectItem);
    if (err == mgNoErr)
        err = AddItem(folder);
    if (err != mgNoErr) {
        delete folder;
        folder = nullptr;
    }
    if (out)
        *out = folder;
    return err;
}

MgErr LibraryFolder::CreateNonFileItem(CProjectStringHell const& name, LibraryItem** out, ql::vrq::Guid const& guid,
                                       int32_t reload, IzbProjectDataItem* projectItem) {
    if (out)
        *out = nullptr;
    if (!HasName(name))
        return 1;
    // Same order as for folders: load detached, then add. If neither the document nor this folder
    // gives a scope, AddItem makes the item public.
    auto* const item = new LibraryNonFileItem(Library(), name, guid);
    MgErr err = item->LoadAttributes(reload, projectItem);
    if (err == mgNoErr)
        err = AddItem(item);
    if (err != mgNoErr) {
        delete item;
        return err;
    }
    if (out)
        *out = item;
    return mgNoErr;
}

MgErr LibraryFolder::CreateFileItem(LoadState* ls, Path_t** path, LibraryDocItem** out, ql::vrq::Guid const& guid,
                                    int32_t reload, IzbProjectDataItem* projectItem, unsigned char const* name) {
    // Room for a Pascal string: one length byte and up to 255 characters.
    unsigned char leaf[256] = {};
    if (!name) {
        if (FNamePtr(path, leaf) != mgNoErr)
            return mgArgErr;
        name = leaf;
    }
    LinkIdentity const id(name, Library()->Identity().GetContext(), path, LinkIdentity::kArchiveUnknown);
    return CreateItemOfType(ls, id, out, LibItemType::kFile, guid, reload, projectItem);
}

MgErr LibraryFolder::CreateFileItemForRef(LoadState* ls, LinkRef* ref, LibraryDocItem** out,
                                          ql::vrq::Guid const& guid) {
    if (!ref)
        return mgArgErr;
    return CreateItemOfType(ls, ref->Identity(), out, LibItemType::kFile, guid, 0, nullptr);
}

// LoadAttributes sets the mark on a reload, so with clearMarks 0 the children the reload did not
// reach are deleted, an unmarked folder together with its contents. A property folder is kept or
// deleted as a whole; its own children are not visited.
void LibraryFolder::SweepMarks(int32_t clearMarks) {
    // Going backwards, a deletion shifts only children already visited: removing index 1 of three
    // leaves index 0 in place. The range test covers a deletion that shortens the list by more
    // than one.
    for (auto i = m_children.size(); i-- > 0;) {
        if (i >= m_children.size())
            continue;
        LibraryItem* const child = m_children[i];
        if (!clearMarks && child->LoadedMark() == 0) {
            child->Delete(1);
            continue;
        }
        if (child->Is(LibItemType::kFolder))
            static_cast<LibraryFolder*>(child)->SweepMarks(clearMarks);
        if (clearMarks)
            child->SetLoadedMark(0);
    }
}

namespace {

// *out is set before the attributes load, so the caller can delete the folder when loading fails.
template <class Folder>
MgErr MakeFolder(LibraryFolder** out, ZBLibrary* library, CProjectStringHell const& name, ql::vrq::Guid const& guid,
                 int32_t reload, IzbProjectDataItem* projectItem) {
    *out = new Folder(library, name, guid);
    return (*out)->LoadAttributes(reload, projectItem);
}

}  // namespace

MgErr CreateLibraryFolder(LibraryFolder** out, ZBLibrary* library, CProjectStringHell const& name,
                          ql::vrq::Guid const& guid, int32_t reload, IzbProjectDataItem* projectItem) {
    return MakeFolder<LibraryFolder>(out, library, name, guid, reload, projectItem);
}

MgErr CreatePropertyFolder(LibraryFolder** out, ZBLibrary* library, CProjectStringHell const& name,
                           ql::vrq::Guid const& guid, int32_t reload, IzbProjectDataItem* projectItem) {
    return MakeFolder<PropertyFolder>(out, library, name, guid, reload, projectItem);
}

// Also true for kFolder and kItem, although InsertItem and SweepMarks treat a property folder as
// an ordinary member.
bool PropertyFolder::InheritsFrom(LibItemType type) const {
    return type == LibItemType::kPropertyFolder || LibraryFolder::InheritsFrom(type);
}

namespace {

// LoadAttribute stores document properties under their own names, so these keys must match the
// names in the library file or the getters will not find the loaded values.
constexpr char kLongNameKey[] = "QL.LibItem.Prop.Localized.LongName";
constexpr char kIdentifierKey[] = "QL.LibItem.Prop.Identifier";
constexpr char kDescriptionKey[] = "QL.LibItem.Prop.Localized.Description";
constexpr char kHelpTagKey[] = "QL.LibItem.Prop.HelpTag";

}  // namespace

MgErr PropertyFolder::GetLongName(LStrHandle* out) const {
    return Attributes().GetStringAttribute(kLongNameKey, out);
}
MgErr PropertyFolder::SetLongName(LStrHandle text) {
    return Attributes().SetStringAttribute(kLongNameKey, text, 1);
}
MgErr PropertyFolder::GetIdentifier(LStrHandle* out) const {
    return Attributes().GetStringAttribute(kIdentifierKey, out);
}
MgErr PropertyFolder::SetIdentifier(LStrHandle text) {
    return Attributes().SetStringAttribute(kIdentifierKey, text, 1);
}
MgErr PropertyFolder::GetDescription(LStrHandle* out) const {
    return Attributes().GetStringAttribute(kDescriptionKey, out);
}
MgErr PropertyFolder::SetDescription(LStrHandle text) {
    return Attributes().SetStringAttribute(kDescriptionKey, text, 1);
}
MgErr PropertyFolder::GetHelpTag(LStrHandle* out) const {
    return Attributes().GetStringAttribute(kHelpTagKey, out);
}
MgErr PropertyFolder::SetHelpTag(LStrHandle text) {
    return Attributes().SetStringAttribute(kHelpTagKey, text, 1);
}

LibraryNonFileItem::LibraryNonFileItem(ZBLibrary* library, CProjectStringHell const& name, ql::vrq::Guid const& guid)
    : LibraryItem(library, guid), m_name(CopyName(name)) {}

// Adding to the parent also settles the scope: the parent's if it has one, else public.
LibraryNonFileItem::LibraryNonFileItem(LibraryFolder* parent, CProjectStringHell const& name,
                                       ql::vrq::Guid const& guid)
    : LibraryNonFileItem(parent->Library(), name, guid) {
    parent->AddItem(this);
}

LibraryNonFileItem::~LibraryNonFileItem() {
    if (m_name)
        DSDisposeHandle(reinterpret_cast<UHandle>(m_name));
}

bool LibraryNonFileItem::InheritsFrom(LibItemType type) const {
    return type == LibItemType::kNonFile || type == LibItemType::kItem;
}

MgErr LibraryNonFileItem::GetSimpleName(CProjectStringHell* out) const {
    return out ? out->SetLStrHandle(m_name) : mgArgErr;
}

MgErr LibraryNonFileItem::SetName(char const* name) {
    char const* const text = name ? name : "";
    return LStrFromPtr(&m_name, static_cast<int32_t>(std::strlen(text)), text);
}
