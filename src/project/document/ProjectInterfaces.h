// The reference-counted interfaces of project documents, their items,
// property bags, item lists and property-name enumerators. Slot order is
// fixed; counts start at 0 and an object is destroyed when it falls to 0.
// Wide text is 16-bit code units; text handed out is freed by the caller
// with ql::vrq::osdep::SystemFreeString.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>

#include "data/variant/IFlexData.h"
#include "platform/VRQGuid.h"

// The casts go through unsigned because these values have the top bit set. As signed results they
// are negative, 0x80004003 being -2147467261, which is what tests such as r < 0 rely on.
inline constexpr HRESULT E_NOINTERFACE = static_cast<HRESULT>(0x80004002u);
inline constexpr HRESULT E_POINTER = static_cast<HRESULT>(0x80004003u);
// OpenProjectFromPath compares a failed load with this value to report refused access instead of a
// missing project document.
inline constexpr HRESULT E_ACCESSDENIED = static_cast<HRESULT>(0x80070005u);
inline constexpr HRESULT E_INVALIDARG = static_cast<HRESULT>(0x80070057u);

using IID = ql::vrq::Guid;

// Element kinds of project files.
enum _zbProjectDataType : int32_t {
    // MakeDocument hands the kind straight to NewItem, without a range check of its own.
    kzbInvalid = 0, kzbProject = 1, kzbLibrary = 2, kzbItem = 3, kzbProperty = 4,
    kzbZBClass = 5, kzbZIdavozo = 6, kzbZIdev = 7
};

// Property value tags.
enum _zbProjectPropType : int32_t {
    kzbPropNone = 0, kzbPropStr = 1, kzbPropInt = 2, kzbPropBin = 3, kzbPropRef = 4,
    kzbPropDbl = 5, kzbPropUInt = 6, kzbPropBool = 7, kzbPropXml = 8, kzbPropPath = 9
};

extern IID const IID_IUnknown;
extern IID const IID_IzbProjectDataItem;
extern IID const IID_IzbProjectDataItem2;
extern IID const IID_IzbProjectPropertyBag;
extern IID const IID_IzbProjectDataItemList;
extern IID const IID_IzbEnumPropertyTag;
extern IID const IID_IzbProjectData;
extern IID const IID_IzbProjectData2;

class IUnknown;

// The shared steps of the interfaces' reference counting: QueryInterface
// hands out face with a reference for the accepted identifiers; Release
// destroys self when the count falls to 0.
template <class Face>
HRESULT AnswerInterface(IID const& iid, void** out, std::initializer_list<IID const*> accepted, Face* face) {
    // Without out there is nowhere to put an answer, so this is checked before the identifiers.
    // Once out is known to be valid it is cleared, and a refused identifier leaves null there.
    if (!out)
        return E_POINTER;
    *out = nullptr;
    // Identifiers are compared by value, and each accepted one gets the same face pointer. Face
    // must therefore be usable as every interface in the list: a face of type IzbProjectData2 can
    // also answer for IzbProjectData and IUnknown, since it derives from both in a single line.
    for (IID const* id : accepted)
        if (iid == *id) {
            // This reference belongs to the caller, who gives it back with Release.
            face->AddRef();
            *out = face;
            return S_OK;
        }
    // Reached with *out null and no reference added, so the caller has nothing to release.
    return E_NOINTERFACE;
}

// Self has to be a type whose destructor is accessible here. Most interfaces in this header
// protect theirs, so an implementing class passes its own this pointer.
template <class Self>
uint32_t ReleaseReference(Self* self, uint32_t& refs) {
    // Decrements before testing: a count of 2 becomes 1 and is returned, a count of 1 becomes 0
    // and goes on to the delete. The count must be at least 1 on entry, because 0 would wrap to
    // 0xFFFFFFFF and the object would stay. It is a plain integer, so threads that share an object
    // must take turns.
    if (--refs)
        return refs;
    delete self;
    // Returns a literal because refs may be a member of self and cannot be read after the delete.
    return 0;
}

// The base of the other interfaces here. Its three methods take the first slots in each of them,
// so any interface pointer can be queried and counted in the same way.
class IUnknown {
public:
    virtual HRESULT QueryInterface(IID const& iid, void** out) = 0;
    virtual uint32_t AddRef() = 0;
    virtual uint32_t Release() = 0;

protected:
    // Protected and not virtual: holders of an interface pointer cannot delete it and must use
    // Release, and the destructor takes no slot in the fixed order.
    ~IUnknown() = default;
};

// Declared ahead because the interfaces below name each other in their signatures.
class IzbProjectData;
class IzbProjectDataItem;
class IzbProjectDataItemList;

// Event codes: 1 loaded from a URL, 2 saved, 3 changed.
class IzbProjectDataObserver : public IUnknown {
public:
    // The document comes along with the code, so one observer can serve several documents and tell
    // them apart.
    virtual void OnProjectDataEvent(uint32_t event, IzbProjectData* document) = 0;

protected:
    ~IzbProjectDataObserver() = default;
};

// Wide text is 16-bit code units; versions are 32-bit words.
class IzbProjectData : public IUnknown {
public:
    // CheckProjectVersion treats a negative result as a document without a readable version, and
    // compares the word as unsigned.
    virtual HRESULT GetVersion(uint32_t* out) = 0;
    virtual HRESULT SetPluginVersion(char16_t const* name, uint32_t version) = 0;
    virtual HRESULT GetPluginVersion(char16_t const* name, uint32_t* version) = 0;
    virtual HRESULT GetType(_zbProjectDataType* out) = 0;
    // A negative result means failure, and OpenProjectFromPath tells E_ACCESSDENIED apart from the
    // others, so an implementation should keep that code intact.
    virtual HRESULT LoadFromURL(char16_t const* url, int32_t flag) = 0;
    // The length is passed separately, so the text need not end in a zero for this call.
    virtual HRESULT LoadFromBuffer(char const* text, std::size_t length, int32_t flag) = 0;
    virtual HRESULT IsLoaded(int32_t* out) = 0;
    virtual HRESULT Save(char16_t const* url) = 0;
    // OpenProjectFromBuffer calls this before LoadFromBuffer, so the document already has its URL
    // while the text is loaded.
    virtual HRESULT SetUrl(char16_t const* url) = 0;
    virtual HRESULT GetUrl(char16_t** out) = 0;
    virtual HRESULT IsDirty(int32_t* out) = 0;
    virtual HRESULT SetDirty(int32_t dirty) = 0;
    virtual HRESULT GetRoot(IzbProjectDataItem** out) = 0;
    virtual HRESULT CreateItem(char16_t const* type, char16_t const* label, IzbProjectDataItem** out) = 0;
    // Takes the GUID that GetID gives for an item, while the next method takes the text form that
    // GetPersistentID gives.
    virtual HRESULT GetItemByID(ql::vrq::Guid id, IzbProjectDataItem** out) = 0;
    virtual HRESULT GetItemByPersistentID(char16_t const* persistentId, IzbProjectDataItem** out) = 0;
    virtual HRESULT DefineTypeAlias(ql::vrq::Guid type, char16_t const* alias) = 0;
    virtual HRESULT UndefineTypeAlias(ql::vrq::Guid type) = 0;
    virtual HRESULT AddObserver(IzbProjectDataObserver* observer) = 0;
    virtual HRESULT RemoveObserver(IzbProjectDataObserver* observer) = 0;
    virtual HRESULT SetAutoUrlConversion(int32_t on) = 0;
    // MakeDocument switches this off while it builds the root and back on before it returns, on
    // failure as well.
    virtual HRESULT EnableObserverNotification(int32_t on) = 0;

protected:
    ~IzbProjectData() = default;
};

class IzbProjectData2 : public IzbProjectData {
public:
    // A null url saves in place.
    virtual HRESULT SaveForPrevious(char16_t const* url, uint32_t version) = 0;
    // Public and virtual, unlike the other destructors here, so delete compiles on a pointer to
    // this interface and takes no account of the reference count. It also adds to the slots after
    // SaveForPrevious.
    virtual ~IzbProjectData2() = default;
};

class IzbProjectDataItem : public IUnknown {
public:
    virtual HRESULT GetType(_zbProjectDataType* out) = 0;
    virtual HRESULT GetPersistentID(char16_t** out) = 0;
    virtual HRESULT GetID(ql::vrq::Guid* out) = 0;
    virtual HRESULT GetClass(char16_t** out) = 0;
    virtual HRESULT SetClass(char16_t const* type) = 0;
    virtual HRESULT GetLabel(char16_t** out) = 0;
    virtual HRESULT SetLabel(char16_t const* label) = 0;
    virtual HRESULT GetURL(char16_t** out) = 0;
    virtual HRESULT SetURL(char16_t const* url) = 0;
    virtual HRESULT Delete() = 0;
    virtual HRESULT DeleteChild(IzbProjectDataItem* child) = 0;
    virtual HRESULT AppendChild(IzbProjectDataItem* child, IzbProjectDataItem** out) = 0;
    virtual HRESULT InsertSiblingBefore(IzbProjectDataItem* item, IzbProjectDataItem** out) = 0;
    virtual HRESULT InsertSiblingAfter(IzbProjectDataItem* item, IzbProjectDataItem** out) = 0;
    virtual HRESULT GetParent(IzbProjectDataItem** out) = 0;
    virtual HRESULT GetFirstChild(IzbProjectDataItem** out) = 0;
    virtual HRESULT GetLastChild(IzbProjectDataItem** out) = 0;
    virtual HRESULT GetNextSibling(IzbProjectDataItem** out) = 0;
    virtual HRESULT GetPreviousSibling(IzbProjectDataItem** out) = 0;
    // There is no out parameter, so the answer travels in the HRESULT itself; the same holds for
    // PersistingChildren below.
    virtual HRESULT HasChildren() = 0;
    virtual HRESULT GetChildren(IzbProjectDataItemList** out) = 0;
    virtual HRESULT GetDocument(IzbProjectData** out) = 0;
    virtual HRESULT Clone(int32_t deep, IzbProjectDataItem** out) = 0;
    // The pointer is untyped in both directions, so the code that reads it must cast it back to
    // the type that was stored.
    virtual HRESULT GetCProjectItem(void** out) = 0;
    virtual HRESULT SetCProjectItem(void* item) = 0;
    virtual HRESULT PersistingChildren() = 0;
    virtual HRESULT SetPersistingChildren(int32_t on) = 0;
    virtual HRESULT GetParentIndex(int32_t* out) = 0;
    virtual HRESULT DeleteAllChildren() = 0;
    virtual HRESULT SetPersistingItem(int32_t on) = 0;

protected:
    ~IzbProjectDataItem() = default;
};

// Adds no methods, so its slots are those of IzbProjectDataItem and the identifier is what tells
// the two apart.
class IzbProjectDataItem2 : public IzbProjectDataItem {
protected:
    ~IzbProjectDataItem2() = default;
};

class IzbProjectDataItemList : public IUnknown {
public:
    virtual HRESULT GetSize(int32_t* out) = 0;
    virtual HRESULT GetNode(int32_t index, IzbProjectDataItem** out) = 0;

protected:
    ~IzbProjectDataItemList() = default;
};

class IzbEnumPropertyTag : public IUnknown {
public:
    virtual HRESULT GetCount(uint32_t* out) = 0;
    // One call can hand out several names, so names needs room for count pointers.
    virtual HRESULT Next(uint32_t count, char16_t** names, uint32_t* fetched) = 0;
    virtual HRESULT Skip(uint32_t count) = 0;
    virtual HRESULT Reset() = 0;
    virtual HRESULT Clone(IzbEnumPropertyTag** out) = 0;

protected:
    ~IzbEnumPropertyTag() = default;
};

// Paths are handed as the address of the caller's path variable.
class IzbProjectPropertyBag : public IUnknown {
public:
    virtual HRESULT EnumProperties(IzbEnumPropertyTag** out) = 0;
    // As with IsPersistent below, the result code is the whole answer.
    virtual HRESULT HasProperty(char16_t const* name) = 0;
    virtual HRESULT DeleteProperty(char16_t const* name) = 0;
    virtual HRESULT SetBooleanProperty(char16_t const* name, int32_t value, int32_t persistent) = 0;
    virtual HRESULT SetIntegerProperty(char16_t const* name, int32_t value, int32_t persistent) = 0;
    virtual HRESULT SetUnsignedIntegerProperty(char16_t const* name, uint32_t value, int32_t persistent) = 0;
    virtual HRESULT SetStringProperty(char16_t const* name, char16_t const* value, int32_t persistent) = 0;
    // Binary data may hold zero bytes, hence the explicit length in place of a terminator.
    virtual HRESULT SetBinaryProperty(char16_t const* name, uint32_t length, unsigned char const* bytes,
                                      int32_t persistent) = 0;
    virtual HRESULT SetRefProperty(char16_t const* name, char16_t const* value, int32_t persistent) = 0;
    virtual HRESULT SetXmlProperty(char16_t const* name, char16_t const* value, int32_t persistent) = 0;
    virtual HRESULT SetPathProperty(char16_t const* name, void const* path, int32_t persistent) = 0;
    virtual HRESULT GetBooleanProperty(char16_t const* name, int32_t* out) = 0;
    virtual HRESULT GetIntegerProperty(char16_t const* name, int32_t* out) = 0;
    virtual HRESULT GetUnsignedIntegerProperty(char16_t const* name, uint32_t* out) = 0;
    virtual HRESULT GetStringProperty(char16_t const* name, char16_t** out) = 0;
    virtual HRESULT GetBinaryProperty(char16_t const* name, uint32_t* length, unsigned char** bytes) = 0;
    virtual HRESULT GetRefProperty(char16_t const* name, char16_t** out) = 0;
    virtual HRESULT GetXmlProperty(char16_t const* name, char16_t** out) = 0;
    virtual HRESULT GetPathProperty(char16_t const* name, void* path) = 0;
    virtual HRESULT DeleteAllProperties() = 0;
    // The double accessors stand apart from those of the other value types. With a fixed slot
    // order they cannot be moved up to join them.
    virtual HRESULT SetDoubleProperty(char16_t const* name, double value, int32_t persistent) = 0;
    virtual HRESULT GetDoubleProperty(char16_t const* name, double* out) = 0;
    virtual HRESULT GetPropertyType(char16_t const* name, _zbProjectPropType* out) = 0;
    virtual HRESULT IsPersistent(char16_t const* name) = 0;

protected:
    ~IzbProjectPropertyBag() = default;
};
