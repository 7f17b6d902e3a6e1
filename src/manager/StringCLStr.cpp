// Concatenated long strings.

#include "manager/StringCLStr.h"

#include <cstring>

#include "manager/DebugStream.h"
#include "manager/DetachedSource.h"
#include "manager/StringLStr.h"
#include "manager/memory.h"
#include "manager/sort.h"

static const char _rcsid_[] = "";

namespace {

constexpr char kFile[] = "manager/StringCLStr";

using Byte = unsigned char;

UHandle AsHandle(CLStrHandle h) { return reinterpret_cast<UHandle>(h); }

// Element lengths are native int32 values at 4-aligned offsets of the list.
int32_t EltLen(Byte const* elt) {
    int32_t len;
    std::memcpy(&len, elt, sizeof len);
    return len > 0 ? len : 0;
}

Byte const* NextElt(Byte const* elt) { return elt + CLStrEltSize(EltLen(elt)); }

Byte const* FirstElt(CLStr const* list) { return reinterpret_cast<Byte const*>(list) + sizeof(int32_t); }

Byte const* EltAt(CLStr const* list, int32_t i) {
    Byte const* elt = FirstElt(list);
    for (int32_t k = 0; k < i; ++k)
        elt = NextElt(elt);
    return elt;
}

bool ValidTarget(CLStrHandle list, LStr const* s) { return list && *list && s; }

}  // namespace

extern "C" {

LStr* CLStrIndex(CLStr* list, int32_t i) {
    if (!list) {
        DebugStream(kFile, __LINE__, _rcsid_, kDAbort) << "invalid buffer passed to CLStrIndex";
        return nullptr;
    }
    return reinterpret_cast<LStr*>(const_cast<Byte*>(EltAt(list, Pin(i, 0, list->cnt - 1))));
}

int32_t CLStrSize(CLStr const* list) {
    if (!list)
        return 0;
    Byte const* end = EltAt(list, list->cnt);
    return static_cast<int32_t>(end - reinterpret_cast<Byte const*>(list));
}

MgErr CLStrInsert(CLStrHandle list, LStr const* s, int32_t at, int32_t exact) {
    if (!ValidTarget(list, s)) {
        DebugStream(kFile, __LINE__, _rcsid_, kDAbort) << "Invalid dest buffer or insert buffer passed to CLStrInsert";
        return mgArgErr;
    }
    int32_t const len = LStrLen(s);
    int32_t const oldSize = CLStrSize(*list);
    if (int64_t{oldSize} + len + 8 > INT32_MAX)
        return mFullErr;
    int32_t const eltSize = CLStrEltSize(len);
    int32_t const newSize = oldSize + eltSize;
    DetachedSource source(s->str, static_cast<std::size_t>(len), AsHandle(list));
    if (!source.Ok())
        return mFullErr;
    if (exact || DSGetHandleSize(AsHandle(list)) < newSize)
        if (MgErr err = DSSetHandleSize(AsHandle(list), newSize))
            return err;
    Byte* base = reinterpret_cast<Byte*>(*list);
    int32_t const count = (*list)->cnt;
    int32_t offset = oldSize;
    if (at < count) {
        offset = static_cast<int32_t>(EltAt(*list, at < 0 ? 0 : at) - base);
        std::memmove(base + offset + eltSize, base + offset, static_cast<std::size_t>(oldSize - offset));
    }
    Byte* elt = base + offset;
    std::memcpy(elt, &len, sizeof len);
    if (len > 0)
        std::memcpy(elt + sizeof len, source.Bytes(), static_cast<std::size_t>(len));
    std::memset(elt + sizeof len + len, 0, static_cast<std::size_t>(eltSize - len - 4));
    (*list)->cnt = count + 1;
    return mgNoErr;
}

MgErr CLStrInsertSort(CLStrHandle list, LStr const* s, int32_t allowDuplicate, int32_t* index, int32_t* inserted,
                      int32_t exact) {
    if (!ValidTarget(list, s)) {
        DebugStream(kFile, __LINE__, _rcsid_, kDAbort)
            << "Invalid dest buffer or insert buffer passed to CLStrInsertSort";
        return mgArgErr;
    }
    int32_t const count = (*list)->cnt;
    Byte const* elt = FirstElt(*list);
    int32_t pos = 0;
    int32_t c = 0;
    for (; pos < count; ++pos, elt = NextElt(elt)) {
        c = LStrCmp(reinterpret_cast<LStr const*>(elt), s);
        if (c >= 0)
            break;
    }
    if (index)
        *index = pos;
    if (pos < count && c == 0 && allowDuplicate <= 0) {
        if (inserted)
            *inserted = 0;
        return mgNoErr;
    }
    MgErr const err = CLStrInsert(list, s, pos, exact);
    if (inserted)
        *inserted = err == mgNoErr;
    return err;
}

MgErr CLStrRemove(CLStrHandle list, int32_t i) {
    if (!list || !*list || (*list)->cnt <= 0)
        return mgArgErr;
    Byte* base = reinterpret_cast<Byte*>(*list);
    int32_t const oldSize = CLStrSize(*list);
    Byte* elt = reinterpret_cast<Byte*>(CLStrIndex(*list, i));
    int32_t const eltSize = CLStrEltSize(EltLen(elt));
    auto const tail = static_cast<std::size_t>(base + oldSize - (elt + eltSize));
    std::memmove(elt, elt + eltSize, tail);
    (*list)->cnt -= 1;
    return DSSetHandleSize(AsHandle(list), oldSize - eltSize);
}

}  // extern "C"
