// Attribute access of the variant's exported functions.
#include "data/variant/ZbVariantAttributeAPI.h"

#include "data/core/DataBuiltInTDs.h"
#include "data/variant/ZbVariantAttributeAccess.h"
#include "data/variant/ZbVariantContentsAPI.h"
#include "data/variant/ZbVariantGDataAPI.h"
#include "manager/report/NativeBytes.h"

namespace {

// The entry's type, or the variant type for a null map; null for an index
// outside the map.
TDR const* AttributeType(DSTM const* map, int index, TDR* holder) {
    // The result points either into the map or at the caller's holder, so the holder must outlive
    // each use of it.
    if (map)
        return DataSpaceEntryType(map, index);
    *holder = DataBuiltInTD(kBuiltInVariant);
    return holder;
}

// Hands err straight back, so a caller can set its optional flag and return in one statement; a
// null flag is skipped.
MgErr SetFlag(unsigned char* flag, bool value, MgErr err) {
    if (flag)
        *flag = value ? 1 : 0;
    return err;
}

// The Pascal-named attribute of a built-in type; 1 for a null name.
MgErr AccessPStrAttr(ZbVariant** slot, unsigned char const* name, void* data, void* dst, DataBuiltInEntry entry) {
    // Byte 0 of the name is its length and the text starts at byte 1, so the bytes 3, 'a', 'b',
    // 'c' name the attribute "abc".
    return name ? AccessZbVariantBuiltInAttr(slot, ZBSubString(name + 1, name[0]), data, dst, entry) : mgArgErr;
}

}  // namespace

MgErr ZbVariantSetAttribute(ZbVariant** slot, LStr** name, void* data, DSTM const* map, int index,
                            unsigned char* replaced) {
    TDR holder;
    // The type is resolved before the variant is created, so an index outside the map returns 1
    // and leaves a null handle null.
    TDR const* const type = AttributeType(map, index, &holder);
    if (!type)
        return SetFlag(replaced, false, mgArgErr);
    if (MgErr const err = ZbVariantAllocateIfNeeded(slot))
        return SetFlag(replaced, false, err);
    return SetZbVariantAttribute(slot, name, data, *type, replaced);
}

MgErr ZbVariantGetAttribute(ZbVariant** slot, LStr** name, void* dst, DSTM const* map, int index,
                            unsigned char* found) {
    if (!slot)
        return SetFlag(found, false, mgArgErr);
    if (!*slot)
        return SetFlag(found, false, kVariantAttrMissingErr);
    MgErr err = kVariantAttrMissingErr;
    // A null dst makes this an existence test that never looks at the map or index. A null name
    // then keeps the preset error and counts as missing.
    if (dst) {
        TDR holder;
        TDR const* const type = AttributeType(map, index, &holder);
        err = type ? GetZbVariantAttribute(slot, name, dst, *type) : mgArgErr;
    } else if (name && (*slot)->HasAttribute(ZBSubString(name))) {
        err = mgNoErr;
    }
    return SetFlag(found, !err, err);
}

MgErr ZbVariantAttributeDestroy(ZbVariant** slot, LStr** name, unsigned char* done) {
    if (!slot)
        return SetFlag(done, false, mgArgErr);
    if (!*slot)
        return SetFlag(done, false, kVariantAttrMissingErr);
    ZBSubString const key(name);
    MgErr const err = name && key.Length() > 0 ? (*slot)->DeleteAttribute(key, 0) : (*slot)->DeleteAllAttributes(0);
    // Deleting the last attribute of a variant without contents leaves nothing worth keeping, so
    // it is freed here. A variant that still has contents or other attributes stays, and so does
    // one whose deletion failed, unless it is empty.
    NormaliseEmptyZbVariant(slot);
    return SetFlag(done, !err, err);
}

MgErr ZbVariantGetAllAttributes(ZbVariant* variant, ZbVariantAttrNameArrRec*** names,
                                ZbVariantAttrValueArrRec*** values) {
    // Stands in for a null variant: its attribute count is 0, so the usual path resizes both
    // arrays to no elements.
    ZbVariant const none;
    auto** const valueArray = reinterpret_cast<ZbVariant***>(values);
    MgErr const err = (variant ? *variant : none).GetAllAttributes(reinterpret_cast<LStr***>(names), valueArray, 0);
    // This pass also runs after a failure. It takes the count from the array itself, because the
    // array may not have been brought to the variant's attribute count, and it frees the empty
    // variants that the copying created.
    if (valueArray && *valueArray) {
        int32_t const n = zb::LoadNative<int32_t>(**valueArray);
        for (int32_t i = 0; i < n; ++i)
            NormaliseEmptyZbVariant(ZbVariant::AttributeValueSlot(*valueArray, i));
    }
    return err;
}

MgErr ZbVariantPStrSetStringAttr(ZbVariant** slot, unsigned char const* name, LStr** value) {
    // The datum of a String is the handle itself, so the address of the parameter is passed. The
    // null dst selects storing.
    return AccessPStrAttr(slot, name, &value, nullptr, kBuiltInString);
}

MgErr ZbVariantPStrSetUI32Attr(ZbVariant** slot, unsigned char const* name, uint32_t value) {
    return AccessPStrAttr(slot, name, &value, nullptr, kBuiltInUInt32);
}

MgErr ZbVariantPStrGetStringAttr(ZbVariant** slot, unsigned char const* name, LStr*** value) {
    // The check must come first: AccessZbVariantBuiltInAttr takes a null dst as a request to
    // store, and here data is null as well.
    return value ? AccessPStrAttr(slot, name, nullptr, value, kBuiltInString) : mgArgErr;
}

MgErr ZbVariantPStrGetUI32Attr(ZbVariant** slot, unsigned char const* name, uint32_t* value) {
    return value ? AccessPStrAttr(slot, name, nullptr, value, kBuiltInUInt32) : mgArgErr;
}
