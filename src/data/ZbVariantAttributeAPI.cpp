// Attribute access of the variant's exported functions.
#include "data/ZbVariantAttributeAPI.h"

#include "data/DataBuiltInTDs.h"
#include "manager/report/NativeBytes.h"
#include "data/ZbVariantContentsAPI.h"
#include "typedesc/core/DSTM.h"

namespace {

// The entry's type, or the variant type for a null map; null for an index
// outside the map.
TDR const* AttributeType(DSTM const* map, int index, TDR* holder) {
    // The holder gives the built-in type an address that outlasts this call, so the caller must
    // keep it alive as long as it uses the result.
    if (!map) {
        *holder = DataBuiltInTD(kBuiltInVariant);
        return holder;
    }
    if (index < 0 || static_cast<uint32_t>(index) >= map->GetNumEntries())
        return nullptr;
    return &map->GetEntry(static_cast<uint32_t>(index)).GetTD();
}

// Lets an exit fill the optional flag and return its error in one expression.
MgErr SetFlag(unsigned char* flag, bool value, MgErr err) {
    if (flag)
        *flag = value ? 1 : 0;
    return err;
}

// Stores (or reads, for a non-null dst) the Pascal-named attribute of a
// built-in type, creating the variant on demand.
MgErr AccessPStrAttr(ZbVariant** slot, unsigned char const* name, void const* data, void* dst,
                     DataBuiltInEntry entry) {
    // Only an existing variant is checked for sanity; a null *slot is accepted because one is
    // allocated next.
    if (!slot || !name || (*slot && !(*slot)->CheckSanity(0)))
        return mgArgErr;
    if (MgErr const err = ZbVariantAllocateIfNeeded(slot))
        return err;
    // The first byte is the length and the text follows it: the bytes 3, 'a', 'b', 'c' give a key
    // of three characters starting at name + 1.
    ZBSubString const key(name + 1, name[0]);
    TDR const type = DataBuiltInTD(entry);
    MgErr const err = dst ? (*slot)->GetAttribute(key, dst, type, 0) : (*slot)->SetAttribute(key, data, type, nullptr, 0);
    // Runs after a failure as well as a success, since the slot may hold a variant allocated just
    // above, even for a read.
    NormaliseEmptyZbVariant(slot);
    return err;
}

}  // namespace

MgErr ZbVariantSetAttribute(ZbVariant** slot, LStr** name, void* data, DSTM const* map, int index,
                            unsigned char* replaced) {
    TDR holder;
    TDR const* const type = AttributeType(map, index, &holder);
    // Name, data and type are checked before the allocation, so a refused call does not create a
    // variant.
    if (!name || !data || !type)
        return SetFlag(replaced, false, mgArgErr);
    if (MgErr const err = ZbVariantAllocateIfNeeded(slot))
        return SetFlag(replaced, false, err);
    int32_t existed = 0;
    MgErr const err = (*slot)->SetAttribute(ZBSubString(name), data, *type, &existed, 0);
    NormaliseEmptyZbVariant(slot);
    // The flag is set only when the store succeeded and an attribute of that name was there
    // before.
    return SetFlag(replaced, !err && existed, err);
}

MgErr ZbVariantGetAttribute(ZbVariant** slot, LStr** name, void* dst, DSTM const* map, int index,
                            unsigned char* found) {
    if (!slot)
        return SetFlag(found, false, mgArgErr);
    // A null slot is answered without allocating: the empty variant has no attributes, so the
    // result is 90.
    if (!*slot)
        return SetFlag(found, false, kVariantAttrMissingErr);
    ZBSubString const key(name);
    MgErr err = kVariantAttrMissingErr;
    // Without dst the call only asks whether the attribute exists, and map and index are not
    // looked at. With dst, an index outside the map gives 1 and not 90.
    if (dst) {
        TDR holder;
        TDR const* const type = AttributeType(map, index, &holder);
        err = type ? (*slot)->GetAttribute(key, dst, *type, 0) : mgArgErr;
    } else if (name && (*slot)->HasAttribute(key)) {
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
    // A null or empty name deletes all attributes, so a caller that means one attribute must make
    // sure the name has text.
    MgErr const err = name && key.Length() > 0 ? (*slot)->DeleteAttribute(key, 0) : (*slot)->DeleteAllAttributes(0);
    NormaliseEmptyZbVariant(slot);
    return SetFlag(done, !err, err);
}

MgErr ZbVariantGetAllAttributes(ZbVariant* variant, ZbVariantAttrNameArrRec*** names,
                                ZbVariantAttrValueArrRec*** values) {
    // A null variant is read as this empty local one, so the outputs are filled by the same path
    // as for a variant without attributes.
    ZbVariant const none;
    auto** const valueArray = reinterpret_cast<ZbVariant***>(values);
    MgErr const err = (variant ? *variant : none).GetAllAttributes(reinterpret_cast<LStr***>(names), valueArray, 0);
    if (valueArray && *valueArray) {
        // The value array's block starts with its element count as a 32-bit integer, followed by
        // the variant slots, which are normalised one by one.
        int32_t const n = zb::LoadNative<int32_t>(**valueArray);
        for (int32_t i = 0; i < n; ++i)
            NormaliseEmptyZbVariant(ZbVariant::AttributeValueSlot(*valueArray, i));
    }
    return err;
}

MgErr ZbVariantPStrSetStringAttr(ZbVariant** slot, unsigned char const* name, LStr** value) {
    // The datum of a string type is the handle itself, so the address of the parameter is passed
    // and not the handle.
    return AccessPStrAttr(slot, name, &value, nullptr, kBuiltInString);
}

MgErr ZbVariantPStrSetUI32Attr(ZbVariant** slot, unsigned char const* name, uint32_t value) {
    return AccessPStrAttr(slot, name, &value, nullptr, kBuiltInUInt32);
}

MgErr ZbVariantPStrGetStringAttr(ZbVariant** slot, unsigned char const* name, LStr*** value) {
    // Null must be refused here: AccessPStrAttr takes a null dst as a request to store, and would
    // then store from null data.
    return value ? AccessPStrAttr(slot, name, nullptr, value, kBuiltInString) : mgArgErr;
}

MgErr ZbVariantPStrGetUI32Attr(ZbVariant** slot, unsigned char const* name, uint32_t* value) {
    return value ? AccessPStrAttr(slot, name, nullptr, value, kBuiltInUInt32) : mgArgErr;
}
