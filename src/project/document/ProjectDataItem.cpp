/*
 * Implements one node of a project tree, with its texts, ID and ordered children, and converts
 * between element names and node kinds. A parent holds one reference on each child, while the
 * child's parent pointer and index must agree with its place in the parent's vector. Attaching a
 * subtree registers its IDs with the document, and detaching it removes them. Appending and
 * inserting first call Adopt, which takes an item of the same document as it is and copies a
 * foreign one, then Delete, which takes the item out of its old place.
 */
#include "project/document/ProjectDataItem.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string_view>

#include "platform/VRQExceptions.h"
#include "platform/VRQOsDep.h"
#include "project/document/ProjectData.h"
#include "project/document/ProjectDataItemList.h"
#include "project/document/ProjectItemTypes.h"
#include "project/document/ProjectPersistentPath.h"
#include "project/document/ProjectStringHell.h"

namespace {

using ql::vrq::WideString;

HRESULT HandOutText(WideString const& text, char16_t** out) {
    *out = ql::vrq::osdep::SystemAllocString(text.c_str(), text.size());
    return *out ? S_OK : E_OUTOFMEMORY;
}

// Compares contents, not pointers, and case counts. Neither argument may be null, so callers check
// first.
bool Is(char16_t const* a, char16_t const* b) {
    return std::u16string_view(a) == std::u16string_view(b);
}

}  // namespace

CProjectDataItem::CProjectDataItem(CProjectData* document, _zbProjectDataType kind)
    : m_document(document), m_kind(kind) {
    if (m_document)
        m_document->ItemBorn();
}

CProjectDataItem::~CProjectDataItem() {
    // MarkModified tests this flag, so nothing done during teardown reports a change to the
    // document.
    m_alive = false;
    DeleteAllChildren();
    DeleteAllProperties();
    UnregisterFromDocument(this);
    if (m_document)
        m_document->ItemDied();
}

HRESULT CProjectDataItem::QueryInterface(IID const& iid, void** out) {
    if (iid == IID_IzbProjectPropertyBag)
        return AnswerInterface(iid, out, {&IID_IzbProjectPropertyBag}, static_cast<IzbProjectPropertyBag*>(this));
    // IUnknown is answered through the same base as the item interfaces, so that an object has one
    // IUnknown pointer, as COM identity requires. The property bag is a separate base and needs
    // its own cast.
    return AnswerInterface(iid, out, {&IID_IzbProjectDataItem, &IID_IzbProjectDataItem2, &IID_IUnknown},
                           static_cast<IzbProjectDataItem*>(this));
}

uint32_t CProjectDataItem::AddRef() {
    return ++m_refs;
}

uint32_t CProjectDataItem::Release() {
    return ReleaseReference(this, m_refs);
}

HRESULT CProjectDataItem::HandOut(CProjectDataItem* item, IzbProjectDataItem** out) {
    return item->QueryInterface(IID_IzbProjectDataItem, reinterpret_cast<void**>(out));
}

bool CProjectDataItem::IsRoot() const {
    return m_document && m_document->Root() == this;
}

HRESULT CProjectDataItem::GetType(_zbProjectDataType* out) {
    if (!out)
        return E_POINTER;
    *out = m_kind;
    return S_OK;
}

// Hands out the label path from GetItemPath, not m_id, so the result can change when the item or
// an ancestor is moved or relabelled.
HRESULT CProjectDataItem::GetPersistentID(char16_t** out) {
    if (!out)
        return E_POINTER;
    return ::HandOutText(GetItemPath(), out);
}

HRESULT CProjectDataItem::GetID(ql::vrq::Guid* out) {
    if (!out)
        return E_POINTER;
    *out = m_id;
    return S_OK;
}

HRESULT CProjectDataItem::GetClass(char16_t** out) {
    if (!out)
        return E_POINTER;
    ql::vrq::Guid id;
    TypeNameToGUID(CProjectStringHell(m_type), &id);
    return ::HandOutText(id.toString(), out);
}

HRESULT CProjectDataItem::SetClass(char16_t const* type) {
    return SetAttribute(u"Type", type);
}

HRESULT CProjectDataItem::GetLabel(char16_t** out) {
    if (!out)
        return E_POINTER;
    // The document's file name stands in for the root's label, so SetLabel on the root accepts the
    // call and changes nothing.
    if (IsRoot())
        return ::HandOutText(ql::vrq::osdep::path::BaseName(m_document->PathText()), out);
    return ::HandOutText(m_label, out);
}

HRESULT CProjectDataItem::SetLabel(char16_t const* label) {
    return IsRoot() ? S_OK : SetAttribute(u"Label", label);
}

HRESULT CProjectDataItem::GetURL(char16_t** out) {
    if (!out)
        return E_POINTER;
    if (IsRoot())
        return ::HandOutText(m_document->URL(), out);
    WideString url;
    // An item whose URL was never set fails here with E_INVALIDARG from GetAttribute, and out is
    // left unwritten.
    if (HRESULT r = GetAttribute(u"URL", &url))
        return r;
    return ::HandOutText(url, out);
}

HRESULT CProjectDataItem::SetURL(char16_t const* url) {
    return IsRoot() ? S_OK : SetAttribute(u"URL", url);
}

HRESULT CProjectDataItem::Delete() {
    // Marked first, because DeleteChild may drop the last reference and destroy this item.
    MarkModified();
    return m_parent ? m_parent->DeleteChild(this) : E_FAIL;
}

// Visits top and then its descendants, parents before children. The op runs on this item with the
// visited one as its argument, so this item's document is the one used. It must not change a child
// list, since the loop is walking it.
void CProjectDataItem::ForSubtree(void (CProjectDataItem::*op)(CProjectDataItem*), CProjectDataItem* top) {
    (this->*op)(top);
    for (CProjectDataItem* child : top->m_children)
        ForSubtree(op, child);
}

void CProjectDataItem::Renumber(std::size_t from) {
    for (std::size_t i = from; i < m_children.size(); ++i)
        m_children[i]->m_index = static_cast<int32_t>(i);
}

// Clears the links and the document's ID entries but leaves the vector and the parent's reference
// alone; callers remove the entry and release the child.
void CProjectDataItem::Detach(CProjectDataItem* child) {
    ForSubtree(&CProjectDataItem::UnregisterFromDocument, child);
    child->m_parent = nullptr;
    child->m_index = -1;
}

HRESULT CProjectDataItem::DeleteChild(IzbProjectDataItem* item) {
    if (!item)
        return E_POINTER;
    CProjectDataItem* const child = From(item);
    if (!m_document || !m_document->OwnsItem(child) || child->m_parent != this)
        return E_INVALIDARG;
    // Read before Detach, which sets the index to -1.
    std::size_t const at = static_cast<std::size_t>(child->m_index);
    Detach(child);
    m_children.erase(m_children.begin() + static_cast<std::ptrdiff_t>(at));
    // With four children and index 1 removed, the items from 2 and 3 now stand at 1 and 2 and get
    // those numbers.
    Renumber(at);
    child->Release();
    return S_OK;
}

HRESULT CProjectDataItem::DeleteAllChildren() {
    // Swapped out first, so that code run by a child's destruction finds an empty list here and
    // not one being walked.
    std::vector<CProjectDataItem*> children;
    children.swap(m_children);
    for (CProjectDataItem* child : children) {
        Detach(child);
        child->Release();
    }
    return S_OK;
}

bool CProjectDataItem::IsSelfOrAncestor(CProjectDataItem const* item) const {
    for (CProjectDataItem const* at = this; at; at = at->m_parent)
        if (at == item)
            return true;
    return false;
}

// An item the document owns is returned as it is, to be moved. Another one is deep-copied, and the
// copy comes back with no reference held, so the caller must take one. A failed copy gives null,
// which callers report as E_OUTOFMEMORY.
CProjectDataItem* CProjectDataItem::Adopt(IzbProjectDataItem* child) {
    CProjectDataItem* const source = From(child);
    if (m_document && m_document->OwnsItem(source))
        return source;
    auto* copy = new CProjectDataItem(m_document, m_kind);
    if (CopyFrom(copy, source, true) != S_OK) {
        delete copy;
        return nullptr;
    }
    return copy;
}

HRESULT CProjectDataItem::AppendChild(IzbProjectDataItem* child, IzbProjectDataItem** out) {
    if (out)
        *out = nullptr;
    if (!child)
        return E_POINTER;
    // The tree stays a tree: no item becomes its own descendant.
    if (IsSelfOrAncestor(From(child)))
        return E_INVALIDARG;
    CProjectDataItem* const item = Adopt(child);
    if (!item)
        return E_OUTOFMEMORY;
    // This reference becomes the parent's. It is taken before Delete because the old parent's
    // release could otherwise destroy the item.
    item->AddRef();
    item->Delete();
    m_children.push_back(item);
    item->m_parent = this;
    // Taken after Delete, so appending a child already here moves it to the end: with A, B, C,
    // appending A gives B, C, A at 0, 1, 2.
    item->m_index = static_cast<int32_t>(m_children.size() - 1);
    ForSubtree(&CProjectDataItem::RegisterWithDocument, item);
    return out ? HandOut(item, out) : S_OK;
}

HRESULT CProjectDataItem::InsertSibling(IzbProjectDataItem* item, bool before, IzbProjectDataItem** out) {
    if (!item)
        return E_POINTER;
    if (out)
        *out = nullptr;
    if (!m_parent)
        return E_FAIL;
    // The item would become a child of m_parent, so the parent's chain is the one to test. Passing
    // this item itself is let through, and InsertChildAt returns early for it.
    if (From(item) != this && m_parent->IsSelfOrAncestor(From(item)))
        return E_INVALIDARG;
    CProjectDataItem* const placed = Adopt(item);
    if (!placed)
        return E_OUTOFMEMORY;
    // An import holds no reference yet; this one keeps it alive until placed.
    placed->AddRef();
    InsertChildAt(m_parent, this, placed, before);
    HRESULT const r = out ? HandOut(placed, out) : S_OK;
    placed->Release();
    return r;
}

HRESULT CProjectDataItem::InsertSiblingBefore(IzbProjectDataItem* item, IzbProjectDataItem** out) {
    return InsertSibling(item, true, out);
}

HRESULT CProjectDataItem::InsertSiblingAfter(IzbProjectDataItem* item, IzbProjectDataItem** out) {
    return InsertSibling(item, false, out);
}

void CProjectDataItem::InsertChildAt(CProjectDataItem* parent, CProjectDataItem* reference, CProjectDataItem* item,
                                     bool before) {
    // Deleting the item would take the reference point itself out of the vector.
    if (item == reference)
        return;
    item->AddRef();
    item->Delete();
    // Read after Delete, which may have shifted it. Moving A after C in A, B, C first leaves B, C
    // with C at 1, so the target is 2, the end. A detached reference has -1, which becomes a huge
    // value and fails the range test.
    std::size_t const at = static_cast<std::size_t>(reference->m_index);
    if (reference->m_parent == parent && at < parent->m_children.size()) {
        std::size_t const to = before ? at : at + 1;
        item->m_parent = parent;
        item->AddRef();
        parent->m_children.insert(parent->m_children.begin() + static_cast<std::ptrdiff_t>(to), item);
        parent->ForSubtree(&CProjectDataItem::RegisterWithDocument, item);
        parent->Renumber(to);
    }
    item->Release();
    parent->MarkModified();
}

// S_FALSE with a null out means there is no such item, here and in the child and sibling calls
// below. It is a success code, so callers have to compare with S_OK.
HRESULT CProjectDataItem::GetParent(IzbProjectDataItem** out) {
    if (!out)
        return E_POINTER;
    *out = nullptr;
    return m_parent ? HandOut(m_parent, out) : S_FALSE;
}

HRESULT CProjectDataItem::GetFirstChild(IzbProjectDataItem** out) {
    if (!out)
        return E_POINTER;
    *out = nullptr;
    return m_children.empty() ? S_FALSE : HandOut(m_children.front(), out);
}

HRESULT CProjectDataItem::GetLastChild(IzbProjectDataItem** out) {
    if (!out)
        return E_POINTER;
    *out = nullptr;
    return m_children.empty() ? S_FALSE : HandOut(m_children.back(), out);
}

HRESULT CProjectDataItem::GetNextSibling(IzbProjectDataItem** out) {
    if (!out)
        return E_POINTER;
    *out = nullptr;
    if (!m_parent || static_cast<std::size_t>(m_index) + 1 >= m_parent->m_children.size())
        return S_FALSE;
    return HandOut(m_parent->m_children[static_cast<std::size_t>(m_index) + 1], out);
}

HRESULT CProjectDataItem::GetPreviousSibling(IzbProjectDataItem** out) {
    if (!out)
        return E_POINTER;
    *out = nullptr;
    if (!m_parent || m_index <= 0)
        return S_FALSE;
    return HandOut(m_parent->m_children[static_cast<std::size_t>(m_index) - 1], out);
}

HRESULT CProjectDataItem::HasChildren() {
    return m_children.empty() ? S_FALSE : S_OK;
}

HRESULT CProjectDataItem::GetChildren(IzbProjectDataItemList** out) {
    if (!out)
        return E_POINTER;
    *out = nullptr;
    try {
        auto* list = new CProjectDataItemList(static_cast<IzbProjectDataItem*>(this), m_children);
        return list->QueryInterface(IID_IzbProjectDataItemList, reinterpret_cast<void**>(out));
    } catch (std::bad_alloc const&) {
        return E_OUTOFMEMORY;
    }
}

HRESULT CProjectDataItem::GetDocument(IzbProjectData** out) {
    if (!out)
        return E_POINTER;
    *out = nullptr;
    return m_document ? m_document->QueryInterface(IID_IzbProjectData, reinterpret_cast<void**>(out)) : E_FAIL;
}

// The clone belongs to the same document, has a new ID and has no parent; the caller places it.
// Without deep it gets the label, type and attributes but neither properties nor children.
HRESULT CProjectDataItem::Clone(int32_t deep, IzbProjectDataItem** out) {
    if (!out)
        return E_POINTER;
    *out = nullptr;
    try {
        auto* copy = new CProjectDataItem(m_document, m_kind);
        if (HRESULT r = CopyFrom(copy, this, deep != 0)) {
            delete copy;
            return r;
        }
        return HandOut(copy, out);
    } catch (std::bad_alloc const&) {
        return E_OUTOFMEMORY;
    }
}

HRESULT CProjectDataItem::CopyFrom(CProjectDataItem* destination, CProjectDataItem const* source, bool deep) {
    destination->m_kind = source->m_kind;
    destination->m_label = source->m_label;
    destination->m_type = source->m_type;
    destination->m_attributes = source->m_attributes;
    // A new ID, since the document finds items by ID and the source keeps its own. This also
    // registers the copy, before it has a parent.
    destination->SetPersistentID(ql::vrq::Guid::make());
    destination->m_persistingItem = source->m_persistingItem;
    if (!deep)
        return S_OK;
    for (auto const& [name, property] : source->m_properties) {
        auto copy = std::make_unique<CProjectDataProperty>(destination);
        copy->CopyFrom(*property);
        destination->m_properties[name] = std::move(copy);
    }
    for (CProjectDataItem const* child : source->m_children) {
        auto* made = new CProjectDataItem(destination->m_document, child->m_kind);
        // Held so that the Release below frees the child after a failure; on success AppendChild
        // has taken its own reference.
        made->AddRef();
        HRESULT r = CopyFrom(made, child, true);
        if (r == S_OK)
            r = destination->AppendChild(made, nullptr);
        made->Release();
        if (r != S_OK)
            return r;
    }
    return S_OK;
}

HRESULT CProjectDataItem::GetCProjectItem(void** out) {
    if (!out)
        return E_POINTER;
    *out = m_hostItem;
    return S_OK;
}

HRESULT CProjectDataItem::SetCProjectItem(void* item) {
    m_hostItem = item;
    return S_OK;
}

HRESULT CProjectDataItem::PersistingChildren() {
    return m_persistingChildren ? S_OK : S_FALSE;
}

HRESULT CProjectDataItem::SetPersistingChildren(int32_t on) {
    m_persistingChildren = on;
    return S_OK;
}

HRESULT CProjectDataItem::GetParentIndex(int32_t* out) {
    if (!out)
        return E_POINTER;
    *out = m_index;
    return S_OK;
}

HRESULT CProjectDataItem::SetPersistingItem(int32_t on) {
    m_persistingItem = on;
    return S_OK;
}

// A change counts only for an item that has a document, is not being destroyed and is set to
// persist.
void CProjectDataItem::MarkModified() {
    if (m_document && m_alive && m_persistingItem)
        m_document->NotifyChanged();
}

void CProjectDataItem::RegisterWithDocument(CProjectDataItem* item) {
    if (m_document && item)
        m_document->RegisterItem(item->m_id, item);
}

void CProjectDataItem::UnregisterFromDocument(CProjectDataItem* item) {
    // Another item registered under the same ID keeps its entry.
    if (m_document && item && m_document->FindItem(item->m_id) == item)
        m_document->UnregisterItem(item->m_id);
}

// ID, Name, Label and Type come from fields, with Name and Label two names for one value; other
// names are searched for in m_attributes. A name not found gives E_INVALIDARG and leaves out as it
// was.
HRESULT CProjectDataItem::GetAttribute(char16_t const* name, WideString* out) const {
    if (!name || !out)
        return E_POINTER;
    if (Is(name, u"ID"))
        *out = m_id.toString();
    else if (Is(name, u"Name") || Is(name, u"Label"))
        *out = m_label;
    else if (Is(name, u"Type"))
        *out = m_type;
    else {
        auto const at = std::find_if(m_attributes.begin(), m_attributes.end(),
                                     [&](auto const& a) { return a.first == WideString(name); });
        if (at == m_attributes.end())
            return E_INVALIDARG;
        *out = at->second;
    }
    return S_OK;
}

HRESULT CProjectDataItem::SetAttribute(char16_t const* name, char16_t const* value) {
    if (!name || !value)
        return E_POINTER;
    WideString const text(value);
    if (Is(name, u"ID")) {
        ql::vrq::Guid id;
        // Text that has the wrong length or does not parse is not refused: the item gets a default
        // Guid and the call still succeeds.
        if (text.size() == ql::vrq::Guid::kTextLength) {
            try {
                id = ql::vrq::Guid::fromString(text);
            } catch (ql::vrq::exception::BadGuidString const&) {
                id = {};
            }
        }
        SetPersistentID(id);
    } else if (Is(name, u"Name") || Is(name, u"Label")) {
        m_label = text;
    } else if (Is(name, u"Type")) {
        m_type = text;
        return S_OK;
    } else {
        auto const at = std::find_if(m_attributes.begin(), m_attributes.end(),
                                     [&](auto const& a) { return a.first == WideString(name); });
        if (at == m_attributes.end())
            m_attributes.emplace_back(WideString(name), text);
        else
            at->second = text;
    }
    MarkModified();
    return S_OK;
}

HRESULT CProjectDataItem::SetPersistentID(ql::vrq::Guid const& id) {
    // The old entry is looked up by m_id, so it has to go before m_id is overwritten.
    if (!m_id.isNull())
        UnregisterFromDocument(this);
    m_id = id;
    RegisterWithDocument(this);
    return S_OK;
}

// Walks up and puts each segment in front: for C under B under the root, path is first C's
// segment, then B's, a slash and C's, and the leading slash comes last. The root itself gives a
// lone slash.
WideString CProjectDataItem::GetItemPath() const {
    std::u16string path;
    for (CProjectDataItem const* at = this; at->m_parent && !at->IsRoot(); at = at->m_parent) {
        auto const& siblings = at->m_parent->m_children;
        // A label shared with a sibling makes this false, which tells MakePathSegment that the
        // label alone does not name the item.
        bool const unique = std::none_of(siblings.begin(), siblings.end(), [&](CProjectDataItem const* s) {
            return s != at && s->m_label == at->m_label;
        });
        std::u16string const segment = MakePathSegment(at->m_label, at->m_type, unique).units();
        path = path.empty() ? segment : segment + u"/" + path;
    }
    return WideString(u"/" + path);
}

CProjectDataItem* CProjectDataItem::FindChildByQuery(WideString const& segment) const {
    // A plain label first, so that a label that merely looks like a query
    // still finds its item.
    for (CProjectDataItem* child : m_children)
        if (child->m_label == segment)
            return child;
    WideString label, type;
    if (!ParsePathQuery(segment, &label, &type))
        return nullptr;
    // Without a type the first child with the label wins; with one, the type must match too.
    for (CProjectDataItem* child : m_children)
        if (child->m_label == label && (type.empty() || child->m_type == type))
            return child;
    return nullptr;
}

char16_t const* const CProjectDataItem::InvalidElementName = u"Invalid";
char16_t const* const CProjectDataItem::ProjectElementName = u"Project";
char16_t const* const CProjectDataItem::LibraryElementName = u"Library";
char16_t const* const CProjectDataItem::ItemElementName = u"Item";
char16_t const* const CProjectDataItem::PropertyElementName = u"Property";
char16_t const* const CProjectDataItem::UDClassElementName = u"UDClass";
char16_t const* const CProjectDataItem::ZBClassElementName = u"ZBClass";
char16_t const* const CProjectDataItem::ZIdavozoElementName = u"ZIdavozo";
char16_t const* const CProjectDataItem::ZIdevElementName = u"ZIdev";

// Two pairs of names share a kind: Project with qldna:ProjectFile, and UDClass with ZBClass. A
// null or unlisted name gives kzbInvalid.
_zbProjectDataType ElementNameToDataType(char16_t const* name) {
    using I = CProjectDataItem;
    struct Row {
        char16_t const* name;
        _zbProjectDataType kind;
    };
    Row const names[] = {{I::ProjectElementName, kzbProject}, {u"qldna:ProjectFile", kzbProject},
                         {I::LibraryElementName, kzbLibrary}, {I::ItemElementName, kzbItem},
                         {I::PropertyElementName, kzbProperty}, {I::ZIdavozoElementName, kzbZIdavozo},
                         {I::ZIdevElementName, kzbZIdev},     {I::UDClassElementName, kzbZBClass},
                         {I::ZBClassElementName, kzbZBClass}};
    if (name)
        for (Row const& row : names)
            if (Is(name, row.name))
                return row.kind;
    return kzbInvalid;
}

char16_t const* DataTypeToElementName(int32_t kind) {
    using I = CProjectDataItem;
    // Indexed by kind, so the order must follow the enum, and a new last kind needs a name here
    // and a new upper bound below. UDClass is not listed: an element read under that name turns
    // back into ZBClass.
    char16_t const* const names[] = {I::InvalidElementName, I::ProjectElementName,  I::LibraryElementName,
                                     I::ItemElementName,    I::PropertyElementName, I::ZBClassElementName,
                                     I::ZIdavozoElementName, I::ZIdevElementName};
    return kind >= 0 && kind <= kzbZIdev ? names[kind] : I::InvalidElementName;
}
