/*
 * Reads the filter attributes of a variant into a ControlTagInfo, replacing each string by the
 * index InternTagString gives it. Every attribute is optional: one that cannot be read leaves its
 * field at the default.
 */
#include "IO/tags/TagFilterVariant.h"

#include <algorithm>
#include <cstring>

#include "IO/tags/TagStrings.h"
#include "data/variant/ZbVariant.h"
#include "data/variant/ZbVariantAttributeAPI.h"
#include "manager/memory/MemoryManager.h"
#include "manager/text/StringLStr.h"

namespace {

constexpr MgErr kAttrMissing = 90;

// Interns the string attribute into *field when it is there; its status.
MgErr ReadStringAttr(ZbVariant** slot, unsigned char const* name, int32_t* field) {
    // The handle belongs to this function once filled, so it is disposed on every path, even when
    // the read reports an error.
    LStrHandle text = nullptr;
    MgErr const err = ZbVariantPStrGetStringAttr(slot, name, &text);
    if (err == mgNoErr && text) {
        char buffer[kTagStringSlot];
        // Longer text is cut so that the terminator still fits the slot.
        size_t const n = std::min<size_t>(static_cast<size_t>(LHStrLen(text)), kTagStringSlot - 1);
        if (n)
            std::memcpy(buffer, LStrBuf(*text), n);
        buffer[n] = 0;
        *field = InternTagString(buffer);
    }
    if (text)
        DSDisposeHandle(reinterpret_cast<UHandle>(text));
    return err;
}

}  // namespace

MgErr ConvertTagAttrVarToTagInfo(ZbVariant* variant, ControlTagInfo* out) {
    if (!out)
        return mgArgErr;
    *out = ControlTagInfo{};
    if (ZbVariantIsEmpty(variant))
        return mgNoErr;
    ZbVariant* slot = variant;
    uint32_t filter = 0;
    if (ZbVariantPStrGetUI32Attr(&slot, kTagAttrDisplayFilter, &filter) == mgNoErr)
        out->displayFilter = filter;
    // The statuses of both class reads are dropped; a failure shows only as -1 in the field.
    ReadStringAttr(&slot, kTagAttrTypeClass, &out->typeClass);
    ReadStringAttr(&slot, kTagAttrSubTypeClass, &out->subTypeClass);
    MgErr const err = ReadStringAttr(&slot, kTagAttrDevice, &out->device);
    return err == kAttrMissing ? MgErr{mgNoErr} : err;
}
