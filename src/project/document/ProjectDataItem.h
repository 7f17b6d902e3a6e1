// An item of a project document: identity, label, type text, attributes,
// an ordered child list and a bag of typed properties.
#pragma once

#include <map>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/VRQText.h"
#include "project/document/ProjectDataProperty.h"
#include "project/document/ProjectInterfaces.h"

class CProjectData;
class ProjectXmlSink;

// Two interfaces share this one object: the item side handles the tree and attributes, the bag
// side the typed properties. Tree links are plain pointers and the object carries its own
// reference count, so lifetime rests on balanced AddRef and Release calls, while properties belong
// outright to the item that holds them.
class CProjectDataItem : public IzbProjectDataItem2, public IzbProjectPropertyBag {
public:
    CProjectDataItem(CProjectData* document, _zbProjectDataType kind);
    virtual ~CProjectDataItem();
    // Copying is barred because each property points back at its owning item and children are
    // listed by address. A memberwise copy would share children between two parents. CopyFrom
    // fills a separate item instead.
    CProjectDataItem(CProjectDataItem const&) = delete;
    CProjectDataItem& operator=(CProjectDataItem const&) = delete;

    // The cast is unchecked, so the pointer must really be a CProjectDataItem; another
    // implementation of the interface would give undefined behaviour. A null pointer stays null,
    // and no reference is added.
    static CProjectDataItem* From(IzbProjectDataItem* item) { return static_cast<CProjectDataItem*>(item); }

    HRESULT QueryInterface(IID const& iid, void** out) override;
    uint32_t AddRef() override;
    uint32_t Release() override;

    HRESULT GetType(_zbProjectDataType* out) override;
    HRESULT GetPersistentID(char16_t** out) override;
    HRESULT GetID(ql::vrq::Guid* out) override;
    HRESULT GetClass(char16_t** out) override;
    HRESULT SetClass(char16_t const* type) override;
    HRESULT GetLabel(char16_t** out) override;
    HRESULT SetLabel(char16_t const* label) override;
    HRESULT GetURL(char16_t** out) override;
    HRESULT SetURL(char16_t const* url) override;
    HRESULT Delete() override;
    HRESULT DeleteChild(IzbProjectDataItem* child) override;
    HRESULT AppendChild(IzbProjectDataItem* child, IzbProjectDataItem** out) override;
    HRESULT InsertSiblingBefore(IzbProjectDataItem* item, IzbProjectDataItem** out) override;
    HRESULT InsertSiblingAfter(IzbProjectDataItem* item, IzbProjectDataItem** out) override;
    HRESULT GetParent(IzbProjectDataItem** out) override;
    HRESULT GetFirstChild(IzbProjectDataItem** out) override;
    HRESULT GetLastChild(IzbProjectDataItem** out) override;
    HRESULT GetNextSibling(IzbProjectDataItem** out) override;
    HRESULT GetPreviousSibling(IzbProjectDataItem** out) override;
    HRESULT HasChildren() override;
    HRESULT GetChildren(IzbProjectDataItemList** out) override;
    HRESULT GetDocument(IzbProjectData** out) override;
    HRESULT Clone(int32_t deep, IzbProjectDataItem** out) override;
    HRESULT GetCProjectItem(void** out) override;
    HRESULT SetCProjectItem(void* item) override;
    HRESULT PersistingChildren() override;
    HRESULT SetPersistingChildren(int32_t on) override;
    HRESULT GetParentIndex(int32_t* out) override;
    HRESULT DeleteAllChildren() override;
    HRESULT SetPersistingItem(int32_t on) override;

    // The enumerator works on a copy of the names taken at the call, so properties may be added or
    // deleted while it is being walked.
    HRESULT EnumProperties(IzbEnumPropertyTag** out) override;
    // Answers S_OK or S_FALSE. Both are success codes, so callers must compare with S_OK instead
    // of testing for failure.
    HRESULT HasProperty(char16_t const* name) override;
    HRESULT DeleteProperty(char16_t const* name) override;
    // Like the other setters, this creates the property if needed and replaces both the value and
    // the type of an existing one. A nonzero persistent makes later changes count as changes to
    // the item.
    HRESULT SetBooleanProperty(char16_t const* name, int32_t value, int32_t persistent) override;
    HRESULT SetIntegerProperty(char16_t const* name, int32_t value, int32_t persistent) override;
    HRESULT SetUnsignedIntegerProperty(char16_t const* name, uint32_t value, int32_t persistent) override;
    HRESULT SetStringProperty(char16_t const* name, char16_t const* value, int32_t persistent) override;
    HRESULT SetBinaryProperty(char16_t const* name, uint32_t length, unsigned char const* bytes,
                              int32_t persistent) override;
    HRESULT SetRefProperty(char16_t const* name, char16_t const* value, int32_t persistent) override;
    HRESULT SetXmlProperty(char16_t const* name, char16_t const* value, int32_t persistent) override;
    // The path argument is the address of the caller's path variable, not text; it is converted to
    // platform-independent text for storage.
    HRESULT SetPathProperty(char16_t const* name, void const* path, int32_t persistent) override;
    // The typed getters do not convert between types: a missing name or a property of another type
    // gives E_INVALIDARG. The two integer getters are the exception and read each other's values.
    HRESULT GetBooleanProperty(char16_t const* name, int32_t* out) override;
    HRESULT GetIntegerProperty(char16_t const* name, int32_t* out) override;
    HRESULT GetUnsignedIntegerProperty(char16_t const* name, uint32_t* out) override;
    HRESULT GetStringProperty(char16_t const* name, char16_t** out) override;
    // Hands out a new block that the caller owns. Both length and bytes are required, and on
    // failure neither is written.
    HRESULT GetBinaryProperty(char16_t const* name, uint32_t* length, unsigned char** bytes) override;
    // Answers with the ID of an item that exists in the document. It can also change the bag,
    // because a reference stored as a path is replaced by the ID it resolves to.
    HRESULT GetRefProperty(char16_t const* name, char16_t** out) override;
    HRESULT GetXmlProperty(char16_t const* name, char16_t** out) override;
    HRESULT GetPathProperty(char16_t const* name, void* path) override;
    HRESULT DeleteAllProperties() override;
    HRESULT SetDoubleProperty(char16_t const* name, double value, int32_t persistent) override;
    HRESULT GetDoubleProperty(char16_t const* name, double* out) override;
    HRESULT GetPropertyType(char16_t const* name, _zbProjectPropType* out) override;
    HRESULT IsPersistent(char16_t const* name) override;

    // Tells the document of a change when this item is alive, has a
    // document and persists.
    void MarkModified();
    // The result is borrowed from the bag and dangles once that property is deleted. A null or
    // unknown name gives null.
    CProjectDataProperty* FindProperty(char16_t const* name);
    // The persistent flag is applied to an existing property too, so the last setter decides it. A
    // null name gives null and adds nothing.
    CProjectDataProperty* FindOrCreateProperty(char16_t const* name, bool persistent);
    // Fills a fresh item from source: fresh IDs throughout; deep copies
    // properties and the subtree.
    static HRESULT CopyFrom(CProjectDataItem* destination, CProjectDataItem const* source, bool deep);
    static void InsertChildAt(CProjectDataItem* parent, CProjectDataItem* reference, CProjectDataItem* item,
                              bool before);
    void RegisterWithDocument(CProjectDataItem* item);
    void UnregisterFromDocument(CProjectDataItem* item);

    // "ID", "Name"/"Label", "Type", or an extra attribute.
    HRESULT GetAttribute(char16_t const* name, ql::vrq::WideString* out) const;
    HRESULT SetAttribute(char16_t const* name, char16_t const* value);
    HRESULT SetPersistentID(ql::vrq::Guid const& id);
    ql::vrq::WideString GetItemPath() const;
    // The item, its persistent properties (by name) and children at depth,
    // lines of firstChildren as its first content; 0x80004005 when a write
    // fails, the item lies deeper than the reader takes, or it holds what
    // XML cannot carry (an attribute name that is no XML name, characters
    // XML does not allow). Xml values that are no markup go as escaped text.
    HRESULT WriteXml(ProjectXmlSink& out, int32_t depth, std::string_view firstChildren = {}) const;
    // The first child of the label, else for a segment of the query form
    // "Item[@Label='l' and @Type='t']" the first of that label and type; no
    // reference added.
    CProjectDataItem* FindChildByQuery(ql::vrq::WideString const& segment) const;

    static char16_t const* const InvalidElementName;
    static char16_t const* const ProjectElementName;
    static char16_t const* const LibraryElementName;
    static char16_t const* const ItemElementName;
    static char16_t const* const PropertyElementName;
    static char16_t const* const UDClassElementName;
    static char16_t const* const ZBClassElementName;
    static char16_t const* const ZIdavozoElementName;
    static char16_t const* const ZIdevElementName;

    // These accessors hand out the stored pointers and references as they are, with no reference
    // added. A caller that keeps an item beyond the next change to the tree must call AddRef on
    // it.
    CProjectData* Document() const { return m_document; }
    CProjectDataItem* Parent() const { return m_parent; }
    int32_t Index() const { return m_index; }
    uint32_t RefCount() const { return m_refs; }
    ql::vrq::Guid const& ID() const { return m_id; }
    ql::vrq::WideString const& Label() const { return m_label; }
    // This is the live vector, not a copy: adding or removing a child during a loop over it can
    // invalidate the iterators.
    std::vector<CProjectDataItem*> const& Children() const { return m_children; }
    bool PersistsItem() const { return m_persistingItem != 0; }
    std::vector<std::pair<ql::vrq::WideString, ql::vrq::WideString>> const& ExtraAttributes() const {
        return m_attributes;
    }
    std::map<ql::vrq::WideString, std::unique_ptr<CProjectDataProperty>> const& Properties() const {
        return m_properties;
    }

private:
    // The setter is a plain function pointer, so a lambda passed here cannot capture. Its input
    // travels through the untyped value pointer, which the setter must cast back to the exact type
    // the caller passed.
    HRESULT SetProperty(char16_t const* name, int32_t persistent, void (*set)(CProjectDataProperty&, void const*),
                        void const* value);
    // Null when the property is missing or its tag is not in the list, so callers report both
    // cases alike.
    CProjectDataProperty const* Typed(char16_t const* name, std::initializer_list<_zbProjectPropType> tags);
    HRESULT HandOutText(char16_t const* name, _zbProjectPropType tag, char16_t** out);
    HRESULT HandOut(CProjectDataItem* item, IzbProjectDataItem** out);
    // The item itself, or an import of an item of another document.
    CProjectDataItem* Adopt(IzbProjectDataItem* child);
    bool IsSelfOrAncestor(CProjectDataItem const* item) const;
    // The signature of op fits RegisterWithDocument and UnregisterFromDocument, so one walk can
    // serve both.
    void ForSubtree(void (CProjectDataItem::*op)(CProjectDataItem*), CProjectDataItem* top);
    void Detach(CProjectDataItem* child);
    void Renumber(std::size_t from);
    HRESULT InsertSibling(IzbProjectDataItem* item, bool before, IzbProjectDataItem** out);
    bool IsRoot() const;

    void* m_hostItem = nullptr;
    // The count starts at zero, so whoever creates an item must take the first reference before
    // anything releases it.
    uint32_t m_refs = 0;
    CProjectData* m_document;
    _zbProjectDataType m_kind;
    ql::vrq::Guid m_id;
    ql::vrq::WideString m_label;
    ql::vrq::WideString m_type;
    // A vector of pairs keeps the attributes in the order they were added, and the type itself
    // does not keep names unique.
    std::vector<std::pair<ql::vrq::WideString, ql::vrq::WideString>> m_attributes;
    // Neither this pointer nor those in m_children are released by their own destruction; code
    // that breaks a link has to do whatever counting the link needs.
    CProjectDataItem* m_parent = nullptr;
    int32_t m_index = -1;
    std::vector<CProjectDataItem*> m_children;
    // Ordered by name. The unique_ptr keeps a property at a fixed address while others come and
    // go. Destroying a persistent property calls MarkModified on this item, so emptying the map
    // can reach the document.
    std::map<ql::vrq::WideString, std::unique_ptr<CProjectDataProperty>> m_properties;
    // An integer flag in which any nonzero value means on, as PersistsItem tests it.
    int32_t m_persistingItem = 1;
    int32_t m_persistingChildren = 1;
    bool m_alive = true;
};

// Element kinds and their element names.
_zbProjectDataType ElementNameToDataType(char16_t const* name);
char16_t const* DataTypeToElementName(int32_t kind);
