// The attribute list of a variant: records sorted by name in one handle.
#include <cstddef>

#include "data/core/DataBuiltInTDs.h"
#include "data/core/DataSources.h"
#include "data/core/PointerArrayHandle.h"
#include "data/variant/ZbVariant.h"
#include "manager/report/DebugStream.h"
#include "manager/report/NativeBytes.h"
#include "manager/text/Sort.h"
#include "manager/text/StringLStr.h"
#include "typedesc/core/descriptor/TDCompare.h"

static const char _rcsid_[] = "";

namespace {

constexpr int32_t kRecSize = static_cast<int32_t>(sizeof(ZbVariantAttrRec));
// The count's size rounded up to the record alignment, so that the records after it are aligned:
// an alignment of 8 gives (4 + 7) / 8 * 8 = 8 bytes, one of 4 gives 4.
constexpr int32_t kListHeader =
    static_cast<int32_t>((sizeof(int32_t) + alignof(ZbVariantAttrRec) - 1) / alignof(ZbVariantAttrRec) *
                         alignof(ZbVariantAttrRec));

DebugStream Report(int line) {
    return DebugStream(kZbVariantSource, line, _rcsid_, kDWarn);
}

// A null handle and a handle to a null block both count as an empty list.
int32_t CountOf(UHandle list) {
    return list && *list ? zb::LoadNative<int32_t>(*list) : 0;
}

void SetCount(UHandle list, int32_t n) {
    zb::StoreNative<int32_t>(*list, n);
}

// The address points into the handle's block and is good only until the handle is resized, so it
// has to be fetched again after that.
ZbVariantAttrRec* Records(UHandle list) {
    return reinterpret_cast<ZbVariantAttrRec*>(*list + kListHeader);
}

uint32_t ListBytes(int32_t n) {
    return static_cast<uint32_t>(kListHeader + n * kRecSize);
}

// Adapts the name comparison to the untyped callback of BinSearch: the key comes first, the record
// second.
int32_t CompareKeyWithRecord(void const* key, void const* rec) {
    return CompareZbVariantAttrRecByName(*static_cast<ZBSubString const*>(key),
                                         static_cast<ZbVariantAttrRec const*>(rec));
}

// Builds a string handle of an int32 length and the bare text without a terminator: "abc" takes 3
// + 4 = 7 bytes. The caller owns it; null means that memory ran out.
LStrHandle NewName(ZBSubString const& name) {
    int32_t const n = name.Length();
    auto const h = reinterpret_cast<LStrHandle>(DSNewHandle(static_cast<uint32_t>(n) + sizeof(int32_t)));
    if (!h)
        return nullptr;
    (*h)->cnt = n;
    MoveBlock(name.Text(), LStrBuf(*h), static_cast<uint32_t>(n));
    return h;
}

void DisposeName(LStrHandle h) {
    DSDisposeHandle(reinterpret_cast<UHandle>(h));
}

void DeleteValue(ZbVariant* v) {
    delete v;
}

}  // namespace

int32_t ZbVariantAttrListHeader() {
    return kListHeader;
}

// This comparison defines the order of the list. Lookup and insertion both depend on it, so
// changing it would make the binary search miss records in lists already sorted.
int32_t CompareZbVariantAttrRecByName(ZBSubString const& key, ZbVariantAttrRec const* rec) {
    return key.Compare(ZBSubString(rec->name));
}

int32_t ZbVariant::AttributeCount() const {
    return CountOf(m_attributes);
}

ZbVariantAttrRec const* ZbVariant::AttributeAt(int32_t i) const {
    return i >= 0 && i < AttributeCount() ? Records(m_attributes) + i : nullptr;
}

// A negative result is also used by SetAttribute as the complement of the insert position. With
// "a" and "c" stored, "b" gives ~1 = -2, to be inserted at 1. The -1 for no list fits this as
// well: ~(-1) is position 0.
int32_t ZbVariant::GetAttributeIndex(ZBSubString const& name) const {
    if (!m_attributes)
        return -1;
    if (!*m_attributes) {
        Report(__LINE__) << "ZbVariant::GetAttributeIndex - NULL attribute pointer";
        return -1;
    }
    return BinSearch(Records(m_attributes), CountOf(m_attributes), kRecSize, &name, CompareKeyWithRecord);
}

bool ZbVariant::HasAttribute(ZBSubString const& name) const {
    return GetAttributeIndex(name) >= 0;
}

// Frees what the record owns but leaves its slot in the list, so the caller must remove the slot
// or dispose the list at once.
void ZbVariant::FreeRecord(ZbVariantAttrRec const& rec) {
    DisposeName(rec.name);
    delete rec.value;
}

// Inserts at a position that must keep the names sorted. The list owns value only on success;
// after an error it still belongs to the caller.
MgErr ZbVariant::InsertAttribute(int32_t at, ZBSubString const& name, ZbVariant* value) {
    int32_t const n = CountOf(m_attributes);
    bool const fresh = !m_attributes;
    if (MgErr err = DSSetHandleSizeOrNewHandle(&m_attributes, ListBytes(n + 1)))
        return err;
    ZbVariantAttrRec* const recs = Records(m_attributes);
    // MoveBlock takes the source first. With n = 3 and at = 1, records 1 and 2 move to places 2
    // and 3, leaving place 1 open; with at = n nothing has to move.
    if (at < n)
        MoveBlock(recs + at, recs + at + 1, static_cast<uint32_t>((n - at) * kRecSize));
    LStrHandle const stored = NewName(name);
    if (!stored) {
        // Back to the list as it was.
        if (at < n)
            MoveBlock(Records(m_attributes) + at + 1, Records(m_attributes) + at,
                      static_cast<uint32_t>((n - at) * kRecSize));
        // A list made by this call is dropped whole, because a null handle is how a variant
        // without attributes is represented.
        if (fresh) {
            DSDisposeHandle(m_attributes);
            m_attributes = nullptr;
        } else {
            DSSetHandleSize(m_attributes, ListBytes(n));
        }
        return mFullErr;
    }
    // The address is taken from the handle again after the name was allocated. The count is raised
    // last, once the new record is complete.
    ZbVariantAttrRec* const rec = Records(m_attributes) + at;
    rec->name = stored;
    rec->value = value;
    SetCount(m_attributes, n + 1);
    return mgNoErr;
}

// The new value is built completely before the list is touched, so a failed copy or a lack of
// memory leaves an existing attribute of that name as it was.
MgErr ZbVariant::SetAttribute(ZBSubString const& name, void const* data, TDR const& td, int32_t* replaced,
                              int32_t skip) {
    if (td.IsEmpty() || !data) {
        Report(__LINE__) << "ZbVariant::SetAttribute - invalid data pointer";
        return mgArgErr;
    }
    if ((!skip && !CheckSanity(0)) || name.Length() <= 0)
        return mgArgErr;
    ZbVariant* const value = NewZbVariant();
    if (!value)
        return mFullErr;
    // For the variant type data is the address of a variant pointer. That variant is copied
    // directly, not wrapped as the contents of another one.
    MgErr err = td.IsZbVariant() ? value->CopyFrom(zb::LoadNative<ZbVariant*>(data), 0)
                                 : value->SetContents(data, td, 0, 0, 0);
    // After a failed copy there is no search, and the 0 is never used, since the steps below test
    // err first.
    int32_t const index = err ? 0 : GetAttributeIndex(name);
    if (!err && index >= 0) {
        // Only the value is exchanged. The record keeps its name handle and place, so the order of
        // the list is unaffected.
        ZbVariantAttrRec* const rec = Records(m_attributes) + index;
        delete rec->value;
        rec->value = value;
    } else if (!err) {
        err = InsertAttribute(~index, name, value);
    }
    if (err) {
        // No record refers to the new value when an error gets here, so it is still owned by this
        // method.
        delete value;
        return err;
    }
    if (replaced)
        *replaced = index >= 0 ? 1 : 0;
    CheckSanity(1);
    return mgNoErr;
}

MgErr ZbVariant::GetAttribute(ZBSubString const& name, void* dst, TDR const& td, int32_t skip) const {
    if (td.IsEmpty()) {
        Report(__LINE__) << "ZbVariant::GetAttribute - no td";
        return mgArgErr;
    }
    if (!skip && !CheckSanity(0))
        return mgArgErr;
    int32_t const index = GetAttributeIndex(name);
    if (index < 0)
        return kVariantAttrMissingErr;
    ZbVariant const* const value = Records(m_attributes)[index].value;
    if (!dst) {
        TDR const& held = value ? value->GetType() : gNullTD;
        // Bit 0x10 of the comparison result is tolerated: 0 and 0x10 pass, while 0x11 leaves 1 and
        // counts as a mismatch. A record without a value is compared as the null type.
        bool const compatible = (held.CmpTD(td, kCmpVariantAs10) & ~0x10) == 0;
        return compatible ? mgNoErr : static_cast<MgErr>(kVariantTypeMismatchErr);
    }
    if (td.IsZbVariant()) {
        auto* const slot = static_cast<ZbVariant**>(dst);
        // A variant already in the destination is reused and overwritten; one created here stays
        // with the caller even if the copy fails.
        if (!*slot && !(*slot = NewZbVariant()))
            return mFullErr;
        return (*slot)->CopyFrom(value, 0);
    }
    if (!value)
        return kVariantTypeMismatchErr;
    return value->GetContents(dst, td, 0, 0);
}

MgErr ZbVariant::DeleteAttribute(ZBSubString const& name, int32_t skip) {
    if ((!skip && !CheckSanity(0)) || name.Length() <= 0)
        return mgArgErr;
    int32_t const index = GetAttributeIndex(name);
    if (index < 0)
        return kVariantAttrMissingErr;
    int32_t const n = CountOf(m_attributes);
    ZbVariantAttrRec* const recs = Records(m_attributes);
    FreeRecord(recs[index]);
    MgErr err = mgNoErr;
    if (n > 1) {
        // Closes the gap: with n = 3 and index = 1, one record moves from place 2 to place 1. The
        // count is lowered before the block shrinks, so it never covers records beyond the end.
        MoveBlock(recs + index + 1, recs + index, static_cast<uint32_t>((n - index - 1) * kRecSize));
        SetCount(m_attributes, n - 1);
        err = DSSetHandleSize(m_attributes, ListBytes(n - 1));
    } else {
        // The last record takes the whole list with it, so no list with a count of 0 is left
        // behind.
        DSDisposeHandle(m_attributes);
        m_attributes = nullptr;
    }
    // A failed shrink is reported although the attribute is already gone; a failed sanity check
    // takes precedence over it.
    return CheckSanity(0) ? err : mgArgErr;
}

MgErr ZbVariant::DeleteAllAttributes(int32_t skip) {
    if (!skip && !CheckSanity(0))
        return mgArgErr;
    if (!m_attributes)
        return mgNoErr;
    int32_t const n = CountOf(m_attributes);
    for (int32_t i = 0; i < n; ++i)
        FreeRecord(Records(m_attributes)[i]);
    DSDisposeHandle(m_attributes);
    m_attributes = nullptr;
    return CheckSanity(0) ? mgNoErr : mgArgErr;
}

MgErr ZbVariant::GetAllAttributes(LStr*** names, ZbVariant*** values, int32_t skip) const {
    if (!skip && !CheckSanity(0))
        return mgArgErr;
    if (!names && !values)
        return mgNoErr;
    int32_t const n = AttributeCount();
    auto* const nameArray = reinterpret_cast<UHandle*>(names);
    auto* const valueArray = reinterpret_cast<UHandle*>(values);
    // The arrays are brought to n elements before any copying. Surplus elements are released
    // through the callback, and names and variants in the remaining slots are reused below.
    if (nameArray)
        if (MgErr err = ResizePointerArray<LStrHandle>(nameArray, n, DisposeName))
            return err;
    if (valueArray)
        if (MgErr err = ResizePointerArray<ZbVariant*>(valueArray, n, DeleteValue))
            return err;
    for (int32_t i = 0; i < n; ++i) {
        ZbVariantAttrRec const& rec = Records(m_attributes)[i];
        if (nameArray) {
            LStrHandle* const slot = PointerArraySlot<LStrHandle>(*nameArray, i);
            int32_t const length = LHStrLen(rec.name);
            // Length prefix and text are copied in one go, so "abc" needs 3 + 4 = 7 bytes.
            if (MgErr err = DSSetHandleSizeOrNewHandle(reinterpret_cast<UHandle*>(slot),
                                                       static_cast<uint32_t>(length) + sizeof(int32_t)))
                return err;
            MoveBlock(*rec.name, **slot, static_cast<uint32_t>(length) + sizeof(int32_t));
        }
        if (valueArray) {
            ZbVariant** const slot = PointerArraySlot<ZbVariant*>(*valueArray, i);
            if (!*slot && !(*slot = NewZbVariant()))
                return mFullErr;
            // An error stops the loop with the arrays already at their full count. The copies made
            // so far stay in them and belong to the caller.
            if (MgErr err = (*slot)->CopyFrom(rec.value, 0))
                return err;
        }
    }
    return mgNoErr;
}

// Returns the address of the element, not its value, so that a caller can free the variant and
// null the slot in place.
ZbVariant** ZbVariant::AttributeValueSlot(ZbVariant** values, int32_t i) {
    return PointerArraySlot<ZbVariant*>(reinterpret_cast<UHandle>(values), i);
}
