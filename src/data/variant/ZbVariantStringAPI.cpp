// In-house strings into long strings, String contents and attribute names.
#include "data/variant/ZbVariantStringAPI.h"

#include <cstring>

#include "data/core/DataBuiltInTDs.h"
#include "data/variant/QLBuffer.h"
#include "data/variant/ZbVariantAttributeAccess.h"

ZBSubString IQLStrText(IQLStr const* str) {
    char const* const text = str ? str->GetReadPtr() : nullptr;
    int32_t const size = text ? str->GetSize() : 0;
    if (size <= 0)
        return ZBSubString(static_cast<void const*>(nullptr), 0);
    // The search is bounded by the size, as the text need not end in a NUL: for the 5 bytes a, b,
    // NUL, c, d the length is 2, and without a NUL it is the full size.
    void const* const nul = std::memchr(text, 0, static_cast<size_t>(size));
    int32_t const length = nul ? static_cast<int32_t>(static_cast<char const*>(nul) - text) : size;
    return ZBSubString(text, length);
}

extern "C" MgErr IQLStrToLStr(IQLStr* str, LStr*** out) {
    if (!out || !str)
        return mgArgErr;
    // The handle is sized by the whole string but cnt by its text: 5 bytes with a NUL in third
    // place give a 9-byte handle with cnt 2 and zeros behind the text.
    int32_t const size = str->GetSize() > 0 ? str->GetSize() : 0;
    auto const h = reinterpret_cast<LStrHandle>(DSNewHClr(static_cast<uint32_t>(size) + sizeof(int32_t)));
    if (!h)
        return mFullErr;
    ZBSubString const text = IQLStrText(str);
    if (text.Length() > 0)
        MoveBlock(text.Text(), (*h)->str, static_cast<uint32_t>(text.Length()));
    (*h)->cnt = text.Length();
    *out = h;
    return mgNoErr;
}

extern "C" MgErr ZbVariantSetIQLStr(ZbVariant* variant, IQLStr* str) {
    if (!variant || !variant->CheckSanity(0))
        return mgArgErr;
    LStrHandle text = nullptr;
    // A failure here returns before the variant's contents are touched, with no handle to dispose
    // of.
    if (MgErr const err = IQLStrToLStr(str, &text))
        return err;
    // The swap leaves the former contents (or the default) in text.
    MgErr const err = variant->SetContents(&text, DataBuiltInTD(kBuiltInString), 1, 1, 1);
    DSDisposeHandle(reinterpret_cast<UHandle>(text));
    return err;
}

extern "C" MgErr ZbVariantSetDBLAttr(ZbVariant** slot, IQLStr* name, double value) {
    // The built-in entry must match the C type behind &value: Float64 for the double here, UInt32
    // in ZbVariantSetUI32Attr.
    return AccessZbVariantBuiltInAttr(slot, IQLStrText(name), &value, nullptr, kBuiltInFloat64);
}

extern "C" MgErr ZbVariantSetUI32Attr(ZbVariant** slot, IQLStr* name, uint32_t value) {
    return AccessZbVariantBuiltInAttr(slot, IQLStrText(name), &value, nullptr, kBuiltInUInt32);
}
