// The attribute core under the exported attribute functions.
#include "data/variant/ZbVariantAttributeAccess.h"

#include "data/variant/ZbVariantContentsAPI.h"

MgErr SetZbVariantAttributeNamed(ZbVariant** slot, ZBSubString const& name, void* data, TDR const& td,
                                 unsigned char* replaced) {
    // Cleared first, so that the early error returns below also report that nothing was replaced.
    if (replaced)
        *replaced = 0;
    if (!slot || !*slot)
        return mgArgErr;
    ZbVariant** value = nullptr;
    // A null variant handle gets an empty variant for the time of the copy, and the normalising
    // below turns it back to null. For other types value stays null and that step does nothing.
    if (td.IsZbVariant()) {
        value = static_cast<ZbVariant**>(data);
        if (MgErr const err = ZbVariantAllocateIfNeeded(value))
            return err;
    }
    int32_t existed = 0;
    MgErr const err = (*slot)->SetAttribute(name, data, td, &existed, 0);
    if (replaced && !err)
        *replaced = existed ? 1 : 0;
    NormaliseEmptyZbVariant(value);
    // Needed only after a failure: a successful store leaves at least one attribute, so the target
    // cannot be empty.
    if (err)
        NormaliseEmptyZbVariant(slot);
    return err;
}

MgErr GetZbVariantAttributeNamed(ZbVariant** slot, ZBSubString const& name, void* dst, TDR const& td) {
    if (!slot)
        return mgArgErr;
    if (!*slot)
        return kVariantAttrMissingErr;
    bool const nested = td.IsZbVariant();
    // Only the variant type needs a destination here. For other types a null dst goes on to
    // GetAttribute, which then just checks that the types are compatible.
    if (nested && !dst)
        return mgArgErr;
    MgErr const err = (*slot)->GetAttribute(name, dst, td, 0);
    // Runs after errors too, since GetAttribute may have created the destination variant before
    // its copy failed.
    if (nested)
        NormaliseEmptyZbVariant(static_cast<ZbVariant**>(dst));
    return err;
}

MgErr SetZbVariantAttribute(ZbVariant** slot, LStr** name, void* data, TDR const& td, unsigned char* replaced) {
    return SetZbVariantAttributeNamed(slot, ZBSubString(name), data, td, replaced);
}

MgErr GetZbVariantAttribute(ZbVariant** slot, LStr** name, void* dst, TDR const& td) {
    return GetZbVariantAttributeNamed(slot, ZBSubString(name), dst, td);
}

MgErr AccessZbVariantBuiltInAttr(ZbVariant** slot, ZBSubString const& name, void* data, void* dst,
                                 DataBuiltInEntry entry) {
    if (!slot || (*slot && !(*slot)->CheckSanity(0)))
        return mgArgErr;
    // A read also creates the variant. The name is then simply missing, and the normalising at the
    // end frees the variant again.
    if (MgErr const err = ZbVariantAllocateIfNeeded(slot))
        return err;
    TDR const type = DataBuiltInTD(entry);
    MgErr const err = dst ? GetZbVariantAttributeNamed(slot, name, dst, type)
                          : SetZbVariantAttributeNamed(slot, name, data, type, nullptr);
    NormaliseEmptyZbVariant(slot);
    return err;
}
