/*
 * Holds what library members share: their scope, their attributes and the way they are destroyed
 * or filled from a project document. LoadItemAttributes walks the document's properties and hands
 * each to LoadAttribute, which turns the scope property into m_scope and stores the others as
 * attributes. Scope changes end in AssignScope, which also refreshes the icon overlays.
 */
#include "project/library/LibraryItem.h"

#include "data/variant/ZbVariant.h"
#include <string_view>

#include "manager/text/StringLStr.h"
#include "platform/VRQOsDep.h"
#include "project/document/ProjectStringHell.h"
#include "project/library/LibraryFolder.h"
#include "project/library/ProjectItem.h"
#include "project/library/ZBLibrary.h"

int32_t LibraryItem::s_live = 0;

LibraryItem::LibraryItem(ZBLibrary* library, ql::vrq::Guid const& guid)
    : m_library(library), m_attributes(library), m_persistentGUID(guid) {
    ++s_live;
}

LibraryItem::~LibraryItem() {
    --s_live;
}

// Does not leave the parent's list, so the caller must have unlinked the item, as UnloadChildren
// does. Delete unlinks by itself. The item is gone after either call.
MgErr LibraryItem::Unload() {
    delete this;
    return mgNoErr;
}

MgErr LibraryItem::Delete(int32_t) {
    if (m_parent)
        m_parent->RemoveItem(this);
    delete this;
    return mgNoErr;
}

// Looking one level up is enough, because folders push their scope down to their children.
LibraryItem::Scope LibraryItem::ParentScope() const {
    return m_parent ? m_parent->m_scope : kScopeNone;
}

LibraryItem::Scope LibraryItem::GetScope(int32_t* inherited) const {
    if (inherited)
        *inherited = ParentScope() != kScopeNone;
    return m_scope;
}

MgErr LibraryItem::SetScope(Scope scope) {
    if (scope == kScopeNone)
        return kLibNoScopeErr;
    if (ParentScope() != kScopeNone)
        return kLibScopeFromFolderErr;
    if (scope != m_scope)
        AssignScope(scope);
    return mgNoErr;
}

// The folder's scope wins; without one the item keeps its own, and an item that has none becomes
// public.
void LibraryItem::ResetScope() {
    Scope const p = ParentScope();
    if (p != kScopeNone)
        AssignScope(p);
    else if (m_scope == kScopeNone)
        AssignScope(kScopePublic);
}

void LibraryItem::AssignScope(Scope scope) {
    m_scope = scope;
    UpdateIconOverlays(1, 1, 1, nullptr);
}

void LibraryItem::UpdateIconOverlays(int32_t, int32_t, int32_t, CProject*) {}

MgErr LibraryItem::MoveTo(LibraryItem* after, int32_t append) {
    return m_parent ? m_parent->MoveItem(this, after, append) : mgNoErr;
}

MgErr LibraryItem::LoadAttribute(CProjectStringHell const& key, ZbVariant const& value) {
    if (std::string_view(key.GetCString() ? key.GetCString() : "") == "QL.LibItem.Scope") {
        int32_t scope = 0;
        if (value.GetI32(&scope) != S_OK)
            return 1;
        if (scope < kScopePublic || scope > kScopeCommunity)
            return 74;
        // The result is not passed on: inside a folder with a scope, the folder's scope stays and
        // the load still succeeds.
        SetScope(static_cast<Scope>(scope));
        return mgNoErr;
    }
    CProjectStringHell copy(key);
    return m_attributes.SetAttribute(copy.GetLStrHandle(), &value, 1);
}

MgErr LibraryItem::LoadAttributes(int32_t reload, IzbProjectDataItem* projectItem) {
    if (!projectItem)
        return mgNoErr;
    // Clearing first drops attributes that the document no longer has. The scope is not cleared,
    // and without a project item neither step happens.
    if (reload) {
        m_attributes.ClearAttributes();
        m_loadedMark = 1;
    }
    return LoadItemAttributes(this, projectItem);
}

namespace {

struct BagHolder {
    ~BagHolder() {
        if (names)
            names->Release();
        if (bag)
            bag->Release();
    }
    IzbProjectPropertyBag* bag = nullptr;
    IzbEnumPropertyTag* names = nullptr;
};

}  // namespace

MgErr LoadItemAttributes(LibraryItem* item, IzbProjectDataItem* projectItem) {
    if (!item)
        return 2;
    BagHolder h;
    if (GetPropBagHelper(projectItem, &h.bag) != mgNoErr || !h.bag)
        return 1;
    if (h.bag->EnumProperties(&h.names) != S_OK || !h.names)
        return 1;
    ZBLibrary* const library = item->Library();
    ZBContext* const context = library ? library->Identity().GetContext() : nullptr;
    MgErr first = mgNoErr;
    // One bad property does not stop the rest. If the second of three gives 74 and the third gives
    // 1, all three are tried and 74 is returned, without the final MutateAttributes.
    for (;;) {
        char16_t* name = nullptr;
        uint32_t fetched = 0;
        if (h.names->Next(1, &name, &fetched) != S_OK || fetched != 1 || !name)
            break;
        CProjectStringHell key(name);
        ql::vrq::osdep::SystemFreeString(name);
        ZbVariant* value = nullptr;
        int found = 0;
        MgErr err = GetPropertyBagItem(context, h.bag, key, &value, &found, nullptr);
        // The contents folder stands for the library itself, so its properties go to the library.
        if (err == mgNoErr && found && value)
            err = item->IsContentsFolder() && library ? library->LoadAttribute(key, *value)
                                                      : item->LoadAttribute(key, *value);
        ZbVariantDestroy(value);
        if (err != mgNoErr && first == mgNoErr)
            first = err;
    }
    if (first != mgNoErr)
        return first;
    return item->IsContentsFolder() && library ? library->MutateAttributes() : item->MutateAttributes();
}
