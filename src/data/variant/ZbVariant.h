// Variants: a datum of any type with its descriptor and a sorted list of
// named attributes, each attribute itself a variant. A datum of the variant
// type is one pointer to a ZbVariant; a null pointer and an empty variant
// are the same value.
//
// The attribute list is one handle laid out exactly as the datum of an
// array of clusters {String, Variant}: an int32 count, then the records
// from the element offset of that array. Copy, compare and free run that
// descriptor over the raw handle.
#pragma once

#include <cstdint>
#include <memory>

#include "data/variant/IFlexData.h"
#include "manager/memory/MemoryManager.h"
#include "manager/report/LStr.h"
#include "manager/report/MgErr.h"
#include "manager/text/ZBSubString.h"
#include "typedesc/core/descriptor/TDHandles.h"

class AllocTracker;
class BinDataReader;
class ZbVariant;

enum : MgErr {
    kVariantAttrMissingErr = 90,
    kVariantTypeMismatchErr = 91
};

// One attribute: its name and its value, both owned by the record.
struct ZbVariantAttrRec {
    LStrHandle name;
    ZbVariant* value;
};

class ZbVariant : public IFlexData {
public:
    ZbVariant();
    // Copies of src; a failure throws the integer 1.
    ZbVariant(ZbVariant const& src);
    ZbVariant& operator=(ZbVariant const& src);
    ~ZbVariant() override;

    // Stores a copy of the datum of type td (its default value for null
    // data); swap nonzero exchanges the bytes with the caller's block, which
    // keeps what lands in it. keep zero drops the attributes. A sub-string
    // becomes a String, a sub-array a variable array. An inconsistent
    // variant (unless skip) or an empty td gives 1 with nothing changed; any
    // later failure leaves the variant void.
    MgErr SetContents(void const* data, TDR const& td, int32_t keep, int32_t skip, int32_t swap);
    // Copies (swap: exchanges) the datum into dst of type dstTD when the
    // types match, converts it when they are compatible, reads through a
    // nested variant, else 91. A null dst only checks.
    MgErr GetContents(void* dst, TDR const& dstTD, int32_t skip, int32_t swap) const;
    // The value becomes void; the attributes stay.
    MgErr ClearContents(int32_t skip);
    // Becomes an independent copy of src (type, datum and attributes); a
    // failure leaves it void.
    MgErr CopyFrom(ZbVariant const* src, int32_t skip);
    // 1 when consistent (data only with a type, a list handle only with a
    // block); else reported ("Insane ZbVariant", at abort level when
    // mustAbort) and 0.
    int32_t CheckSanity(int32_t mustAbort) const;

    // Stores a copy of the datum as the attribute of that name; a value of
    // the variant type is stored as that variant. *replaced (when given)
    // tells whether one existed. 1 for a null td or data or an empty name.
    MgErr SetAttribute(ZBSubString const& name, void const* data, TDR const& td, int32_t* replaced, int32_t skip);
    // The attribute's value into dst of type td (a null dst only checks the
    // type): 90 when there is none, 91 for an incompatible type.
    MgErr GetAttribute(ZBSubString const& name, void* dst, TDR const& td, int32_t skip) const;
    bool HasAttribute(ZBSubString const& name) const;
    MgErr DeleteAttribute(ZBSubString const& name, int32_t skip);
    MgErr DeleteAllAttributes(int32_t skip);
    // Fills the handles of arrays (int32 count, then the elements) of names
    // and of value variants, either may be null.
    MgErr GetAllAttributes(LStr*** names, ZbVariant*** values, int32_t skip) const;
    // Slot i of such an array of value variants.
    static ZbVariant** AttributeValueSlot(ZbVariant** values, int32_t i);
    // The record index, or the complement of where it would be inserted; -1
    // without a list.
    int32_t GetAttributeIndex(ZBSubString const& name) const;
    int32_t AttributeCount() const;
    // Record i; null out of range.
    ZbVariantAttrRec const* AttributeAt(int32_t i) const;

    // Takes over block, a datum of td (null for none), as the datum; the
    // former datum is freed. Used by the reading of the flattened form.
    void AdoptDatum(TDR const& td, void* block);
    // The attribute list's handle, for a reader that replaces the list.
    UHandle* AttributeListSlot() { return &m_attributes; }

    // Frees the datum and the attribute list; the object's own size plus the
    // bytes released.
    int32_t FreeContents();
    // The object's own size plus the flattened sizes of type, datum and list.
    int32_t MemorySize() const;
    // Handles and bytes held, the object counted as one handle.
    void CalcStats(int32_t* handles, int32_t* bytes) const;

    // Void (or no) type and no attributes.
    bool IsEmpty() const;
    TDR const& GetType() const { return m_type; }
    void const* GetData() const { return m_data; }
    UHandle GetAttributeList() const { return m_attributes; }
    uint8_t KeepAttributesFlag() const { return m_keepAttributes; }
    int32_t RefCount() const { return m_refCount; }

    // The flexible-data interface. Typed slots work on a held type of their
    // kind, through a nested variant, else give kFlexTypeMismatch.
    HRESULT QueryInterface(GUID const& iid, void** out) override;
    uint32_t AddRef() override;
    // Deletes the variant when the count reaches 0.
    uint32_t Release() override;
    HRESULT BeginTransaction(int32_t flags) override;
    HRESULT EndTransaction() override;
    HRESULT SetBool(int32_t value) override;
    HRESULT GetBool(int32_t* value) const override;
    HRESULT SetI32(int32_t value) override;
    HRESULT GetI32(int32_t* value) const override;
    HRESULT SetUI32(uint32_t value) override;
    HRESULT GetUI32(uint32_t* value) const override;
    HRESULT SetI64(int64_t value) override;
    HRESULT GetI64(int64_t* value) const override;
    HRESULT SetUI64(uint64_t value) override;
    HRESULT GetUI64(uint64_t* value) const override;
    HRESULT SetF64(double value) override;
    HRESULT GetF64(double* value) const override;
    HRESULT SetC32(float re, float im) override;
    HRESULT GetC32(float* re, float* im) const override;
    HRESULT SetC64(double re, double im) override;
    HRESULT GetC64(double* re, double* im) const override;
    HRESULT SetQLStr(IQLStr const* text) override;
    HRESULT GetQLStr(IQLStr* text) const override;
    HRESULT SetQLWStr(IQLWStr const* text) override;
    HRESULT GetQLWStr(IQLWStr* text) const override;
    HRESULT SetQLBlob(IQLBlob const* bytes) override;
    HRESULT GetQLBlob(IQLBlob* bytes) const override;
    HRESULT SetFlexData(IFlexData const* src) override;
    HRESULT GetFlexData(IFlexData* dst) const override;
    // The blob's VI flex data into a nested variant, which this variant then
    // holds (its own attributes kept), also when the read fails.
    HRESULT SetFlexDataStr(IQLBlob const* blob) override;
    // The contents as VI flex data (the own attributes are not written): 42
    // when the contents cannot be written, a blob resize failure as it came.
    HRESULT GetFlexDataStr(IQLBlob* blob) const override;
    HRESULT Read(ISequentialStream* stream) override;
    HRESULT Write(ISequentialStream* stream) const override;
    HRESULT SetTopType(FLEXTYPE type) override;
    FLEXTYPE GetTopType() const override;
    HRESULT SetType(IFlexData* like) override;
    HRESULT SetScalarArray(FLEXTYPE type, int32_t nDims, int32_t const* dims, int32_t eltSize, void const* elts,
                           int32_t flags, int32_t count) override;
    HRESULT GetScalarArray(FLEXTYPE type, int32_t eltSize, void* elts, int32_t flags, int32_t count) override;
    HRESULT SetArrayShape(IFlexData* elt, int32_t nDims, int32_t* dims) override;
    int32_t GetNumDims() const override;
    int32_t GetTotalEltCount() const override;
    int32_t GetDimSize(int32_t dim) const override;
    HRESULT SetCluster(int32_t index, IFlexData* elt) override;
    HRESULT GetFlexDataItr(IFlexDataItr** out) override;
    HRESULT SetAttribute(IQLStr const* name, IFlexData* value) override;
    HRESULT HasAttribute(IQLStr const* name) const override;
    HRESULT DeleteAttribute(IQLStr const* name) override;
    HRESULT DeleteAttributes() override;
    HRESULT GetAttribute(FLEXATTR key, IFlexData** out) override;
    HRESULT GetAttribute(IQLStr const* name, IFlexData** out) override;
    HRESULT GetAttributeItr(IFlexDataItr** out) override;
    HRESULT GetPath(Path_t*** out) const override;
    HRESULT GetBool(unsigned char* value) const override;
    HRESULT Reserved1(void* p, int32_t n) override;
    HRESULT Reserved2(void* p, int32_t n) override;
    HRESULT Reserved3(void* p, int32_t n) override;
    HRESULT Reserved4(void* p, int32_t n) override;

private:
    friend class ZbVariantTestAccess;

    // The datum freed through td and its block; the data pointer null.
    void FreeDatum(TDR const& td);
    // Copy, conversion or exchange of data of the caller's type into the
    // held block.
    MgErr FillDatum(void const* data, TDR const& from, bool converted, int32_t swap);
    MgErr InsertAttribute(int32_t at, ZBSubString const& name, ZbVariant* value);
    void FreeRecord(ZbVariantAttrRec const& rec);
    // The datum block, made with default data when the type has none; null
    // when there is none to make.
    void* HeldDatum();
    // The typed slots' one path, for the row of ZbVariantFlexScalars.cpp.
    HRESULT SetFlexScalar(int32_t row, void const* value);
    HRESULT GetFlexScalar(int32_t row, void* value) const;

    uint8_t m_keepAttributes = 1;
    void* m_data = nullptr;
    UHandle m_attributes = nullptr;
    int32_t m_refCount = 1;
    int32_t m_transactionDepth = 0;
    TDR m_type;
};

// The ordering of two variants (both present): types, then data, then the
// attribute lists.
int32_t CompareZbVariants(ZbVariant const* a, ZbVariant const* b);
// The search callback: the key against the record's name.
int32_t CompareZbVariantAttrRecByName(ZBSubString const& key, ZbVariantAttrRec const* rec);
// A new empty variant; null when memory runs out.
ZbVariant* NewZbVariant();

// The descriptor of the attribute list, and the byte offset of its first
// record.
TDR ZbVariantAttrListTD();
int32_t ZbVariantAttrListHeader();

extern "C" {

// Stores the empty variant, null, in the slot; 0. It makes no variant.
MgErr ZbVariantCreate(ZbVariant** slot);
// Makes *dst hold a copy of src: nothing happens when src is already there or
// both are null; a null src destroys *dst and leaves null. 1 for a null dst,
// 2 when memory runs out.
MgErr ZbVariantCopy(ZbVariant const* src, ZbVariant** dst);
// Destroys the variant; null is accepted.
MgErr ZbVariantDestroy(ZbVariant* variant);
// Destroys the variant the slot holds and leaves null; 0 (a null slot
// pointer too).
MgErr ZbVariantSetToEmpty(ZbVariant** slot);
// 1 for null or an empty variant, else 0.
int32_t ZbVariantIsEmpty(ZbVariant const* variant);
// What freeing the variant's contents releases (FreeContents); 0 for null.
int32_t ZbVariantReleaseContents(ZbVariant* variant);
// MemorySize; 0 for null.
int32_t ZbVariantByteSize(ZbVariant const* variant);
// The order of two variants, a null one the empty variant.
int32_t ZbVariantCompare(ZbVariant const* a, ZbVariant const* b);

}  // extern "C"

// Copies or converts the variant's datum (a null variant is the empty one)
// into dst of the type: into void nothing, into a variant a copy; 91 with
// a non-null dst reset to the type's default when there is nothing to read.
MgErr GetZbVariantData(ZbVariant const* variant, void* dst, TDR const& type);
// Stores the datum of type src into the variant the slot at dstVariant
// holds, making one when it holds none.
MgErr StoreIntoZbVariant(void const* srcData, TDR const& src, void* dstVariant);
// The same, dropping the attributes; afterwards a variant of the void type
// (or none) is destroyed and the slot left null. 1 for a null slot, 2 when
// no variant can be made.
MgErr SetZbVariantData(void const* data, TDR const& td, ZbVariant** slot);
// The same exchanging the bytes: the caller's block receives the former
// contents or the type's default value.
MgErr SwapZbVariantData(void const* data, TDR const& td, ZbVariant** slot);

// The variant tracker: inert until one is installed. InitZbVariants
// checks the attribute-list layout; UnInitZbVariants runs the installed
// teardown of the contexts' tag data, writes the unreleased variants to
// "zbvariantleaks.txt" and disposes the tracker.
void InstallZbVariantTracker(AllocTracker* tracker);
AllocTracker* ZbVariantTracker();
MgErr InitZbVariants();
void UnInitZbVariants();
// The context layer's teardown of its tag data tables.
void SetZbVariantTagDataTeardown(void (*teardown)());

// Owns a variant and destroys it with ZbVariantDestroy.
struct ZbVariantDeleter {
    void operator()(ZbVariant* variant) const { ZbVariantDestroy(variant); }
};
using ZbVariantPtr = std::unique_ptr<ZbVariant, ZbVariantDeleter>;
