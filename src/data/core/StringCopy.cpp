#include "data/core/StringCopy.h"

#include "data/core/DataSources.h"
#include "manager/memory/HandleRun.h"
#include "manager/memory/MemoryManager.h"
#include "manager/report/DebugStream.h"
#include "manager/text/StringLStr.h"

static const char _rcsid_[] = "";

namespace {

constexpr char const* kModule = kDataSource;
constexpr int32_t kLStrHeader = static_cast<int32_t>(sizeof(int32_t));
constexpr uint32_t kCapacityMask = 0x7FFFFFFF;

UHandle AsHandle(LStrHandle h) {
    return reinterpret_cast<UHandle>(h);
}

// Gives *dst room for n bytes of text unless its count already is n; a null
// *dst is allocated, from the run when there is one. 2 when that fails, or
// the resize error.
[[gnu::always_inline]] inline MgErr SizeFor(LStrHandle* dst, int32_t n, HandleRun* run = nullptr) {
    if (*dst) {
        if ((**dst)->cnt == n)
            return mgNoErr;
        return DSSetHandleSize(AsHandle(*dst), static_cast<uint32_t>(n) + kLStrHeader);
    }
    auto const size = static_cast<uint32_t>(n) + kLStrHeader;
    *dst = reinterpret_cast<LStrHandle>(run ? run->New(size) : DSNewHandle(size));
    return *dst ? mgNoErr : mFullErr;
}

// The text of a bounded or fixed copy of n bytes (at most cap) of src into
// the preallocated *dst of capacity cap; 0, or 1 for a fixed destination
// whose count is not cap: it gets the text, its count and the bytes after
// the text stay.
MgErr PutBoundedText(unsigned char const* src, int32_t n, LStrHandle dst, int32_t sizeWord, int32_t cap, int line) {
    if (n > 0)
        MoveBlock(src, LStrBuf(*dst), static_cast<uint32_t>(n));
    bool const fixed = sizeWord < -1;
    if (fixed && cap != 0 && (*dst)->cnt != cap) {
        DebugStream(kModule, line, _rcsid_, kDWarn) << "fixed string len prealloc'd wrong?";
        return mgArgErr;
    }
    if (fixed)
        ClearMem(LStrBuf(*dst) + n, static_cast<uint32_t>(cap - n));
    else
        (*dst)->cnt = n;
    return mgNoErr;
}

// Whether *dst is preallocated for cap bytes: a handle of exactly cap + 4
// bytes, or null for cap 0.
bool Preallocated(LStrHandle dst, int32_t cap) {
    return dst ? DSGetHandleSize(AsHandle(dst)) == cap + kLStrHeader : cap == 0;
}

int32_t Capacity(int32_t sizeWord) {
    return static_cast<int32_t>(static_cast<uint32_t>(sizeWord) & kCapacityMask);
}

int32_t Min(int32_t a, int32_t b) {
    return a < b ? a : b;
}

// The copy of src into *dst; an empty source leaves a null *dst null unless
// allocateEmpty.
[[gnu::always_inline]] inline MgErr CopyText(LStrHandle src, LStrHandle* dst, bool allocateEmpty,
                                             HandleRun* run = nullptr) {
    if (!dst)
        return mgArgErr;
    int32_t const n = LHStrLen(src);
    if (!*dst && n == 0 && !allocateEmpty)
        return mgNoErr;
    if (MgErr err = SizeFor(dst, n, run))
        return err;
    if (src && n > 0)
        MoveBlock(LStrBuf(*src), LStrBuf(**dst), static_cast<uint32_t>(n));
    (**dst)->cnt = n;
    return mgNoErr;
}

}  // namespace

extern "C" MgErr CopyLStr(LStrHandle src, LStrHandle* dst) {
    return CopyText(src, dst, false);
}

MgErr CopyLStrRun(LStrHandle const* src, LStrHandle* dst, int32_t n) {
    HandleRun run;
    for (int32_t i = 0; i < n; ++i) {
        if (MgErr err = CopyText(src[i], &dst[i], false, &run))
            return err;
    }
    return mgNoErr;
}

extern "C" MgErr CopyString(LStrHandle src, LStrHandle* dst) {
    return CopyText(src, dst, true);
}

extern "C" MgErr CopySString(SubStringRec const* src, LStrHandle* dst) {
    if (!src || !dst)
        return mgArgErr;
    int32_t const n = src->len > 0 ? src->len : 0;
    if (n != 0 && (!src->str || src->stride != 1))
        return mgArgErr;
    if (*dst && n > 0) {
        unsigned char* const text = LStrBuf(**dst);
        int32_t const held = LHStrLen(*dst);
        if (src->str >= text && src->str < text + held) {
            // A view of the destination's own text: its bytes move to the start.
            if (src->str != text)
                MoveBlock(src->str, text, static_cast<uint32_t>(n));
            (**dst)->cnt = n;
            return DSSetHandleSize(AsHandle(*dst), static_cast<uint32_t>(n) + kLStrHeader);
        }
    }
    if (!*dst && n == 0)
        return mgNoErr;
    if (MgErr err = SizeFor(dst, n))
        return err;
    if (n > 0)
        MoveBlock(src->str, LStrBuf(**dst), static_cast<uint32_t>(n));
    (**dst)->cnt = n;
    return mgNoErr;
}

extern "C" MgErr CopyBndFixString(LStrHandle src, LStrHandle* dst, int32_t sizeWord) {
    if (!dst)
        return mgArgErr;
    int32_t const cap = Capacity(sizeWord);
    if (!Preallocated(*dst, cap))
        return mgArgErr;
    if (!*dst)
        return mgNoErr;
    if (cap == 0)
        DebugStream(kModule, __LINE__, _rcsid_, kDWarnInternal) << "empty bound/fixed string alloc'd?";
    int32_t const n = Min(LHStrLen(src), cap);
    return PutBoundedText(src ? LStrBuf(*src) : nullptr, n, *dst, sizeWord, cap, __LINE__);
}

extern "C" MgErr CopySBndFixString(SubStringRec const* src, LStrHandle* dst, int32_t sizeWord) {
    if (!src || !dst)
        return mgArgErr;
    int32_t const cap = Capacity(sizeWord);
    if (!Preallocated(*dst, cap))
        return mFullErr;
    if (!*dst)
        return mgNoErr;
    if (src->stride != 1) {
        DebugStream(kModule, __LINE__, _rcsid_, kDWarn)
            << "substring stride=" << DbgFmtNum(src->stride, "%d") << "?";
        return mgArgErr;
    }
    int32_t const n = Min(src->len > 0 ? src->len : 0, cap);
    if (n > 0 && !src->str)
        return mgArgErr;
    return PutBoundedText(src->str, n, *dst, sizeWord, cap, __LINE__);
}
