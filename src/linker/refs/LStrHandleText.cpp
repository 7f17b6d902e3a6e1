/*
 * Converts between long-string handles and plain text or GUIDs. Both GUID directions pass through
 * a flat 16-byte form, which the text functions work on, and the handles written here belong to
 * the caller.
 */
#include "linker/refs/LStrHandleText.h"

#include <cstddef>
#include <cstring>

#include "manager/memory/MemoryManager.h"
#include "manager/text/StringLStr.h"
#include "typedesc/refnum/TDGUID.h"

MgErr TextToLStrHandle(ql::vrq::NarrowString const& text, LStrHandle& var) {
    // The old handle goes first, so var is null, not stale, if the allocation below fails.
    DSDisposeHandleAndNull(reinterpret_cast<UHandle*>(&var));
    int32_t const count = int32_t(text.size());
    var = reinterpret_cast<LStrHandle>(DSNewHClr(uint32_t(count) + uint32_t(offsetof(LStr, str))));
    if (!var)
        return mFullErr;
    // An empty text still gets a handle, with count 0; only the copy is skipped.
    if (count)
        std::memcpy((*var)->str, text.c_str(), uint32_t(count));
    (*var)->cnt = count;
    return mgNoErr;
}

MgErr VrqGuidToLStrHandle(_TDGUID const& guid, LStrHandle& var) {
    uint8_t bytes[16];
    MakeFlatGUID(bytes, guid);
    ql::vrq::NarrowString const text(ql::vrq::GuidToText(bytes));
    return LStrFromPtr(&var, int32_t(text.size()), text.c_str());
}

bool LStrHandleToVrqGuid(LStrHandle text, _TDGUID* guid) {
    if (!text)
        return false;
    // The parser takes UTF-16, so the counted bytes are widened first. guid is written only after
    // the parse has succeeded.
    std::u16string const wide = ql::vrq::WidenUtf8(reinterpret_cast<char const*>((*text)->str), size_t(LStrLen(*text)));
    uint8_t bytes[16];
    if (!ql::vrq::GuidFromText(wide.data(), wide.size(), bytes))
        return false;
    ReadFlatGUID(bytes, guid);
    return true;
}
