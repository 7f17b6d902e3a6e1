// Long strings: conversions, comparisons and handle appends.

#include "manager/text/StringLStr.h"

#include <algorithm>
#include <cstring>

#include "manager/memory/DetachedSource.h"
#include "manager/memory/MemoryManager.h"
#include "manager/report/DebugStream.h"
#include "manager/text/ByteCompare.h"

static const char _rcsid_[] = "";

namespace {

constexpr char kFile[] = "manager/StringLStr";

using Byte = unsigned char;

// Largest text a long-string handle can hold: count and handle size are int32.
constexpr int64_t kMaxLStrLen = INT32_MAX - 4;

UHandle AsHandle(LStrHandle h) { return reinterpret_cast<UHandle>(h); }

void StoreCount(void* dst, int32_t n) { std::memcpy(dst, &n, sizeof n); }

using DiffCase = zb::DiffExact;
using DiffNoCase = zb::DiffFolded<ToLower>;

// The common rule once both texts exist: the first unequal pair decides,
// else the difference of the lengths.
template <typename Diff>
int32_t CompareTexts(Byte const* a, int32_t la, Byte const* b, int32_t lb, Diff diff) {
    int32_t const d = diff(a, b, static_cast<std::size_t>(std::min(la, lb)));
    return d != 0 ? d : la - lb;
}

template <typename Diff>
int32_t CompareLStr(LStr const* a, LStr const* b, Diff diff) {
    if (a == b)
        return 0;
    if (!a)
        return LStrLen(b) == 0 ? 0 : -1;
    if (!b)
        return LStrLen(a) == 0 ? 0 : 1;
    return CompareTexts(a->str, LStrLen(a), b->str, LStrLen(b), diff);
}

// Both texts are there once both counts are above 0; the same text is equal
// to itself.
template <typename Diff>
int32_t CompareLHStr(LStrHandle a, LStrHandle b, Diff diff) {
    LStr const* const sa = a ? *a : nullptr;
    LStr const* const sb = b ? *b : nullptr;
    int32_t const la = LStrLen(sa);
    int32_t const lb = LStrLen(sb);
    if (la == 0 || lb == 0)
        return la - lb;
    if (sa == sb)
        return 0;
    return CompareTexts(sa->str, la, sb->str, lb, diff);
}

template <typename Diff>
int32_t ComparePtrLen(void const* a, int32_t lenA, void const* b, int32_t lenB, Diff diff) {
    lenA = std::max(lenA, 0);
    lenB = std::max(lenB, 0);
    if (a == b || (!a && lenB == 0) || (!b && lenA == 0))
        return 0;
    if (!a)
        return -1;
    if (!b)
        return 1;
    return CompareTexts(static_cast<Byte const*>(a), lenA, static_cast<Byte const*>(b), lenB, diff);
}

template <typename Diff>
int32_t ComparePStrLStr(ConstPStr p, LStr const* s, Diff diff) {
    int32_t const la = p ? p[0] : 0;
    int32_t const lb = LStrLen(s);
    if (la == 0 || lb == 0)
        return la - lb;
    return CompareTexts(p + 1, la, s->str, lb, diff);
}

template <typename Diff>
int32_t EqualLStr(LStr const* a, LStr const* b, Diff diff) {
    if (a == b)
        return 1;
    if (!a || !b)
        return LStrLen(a ? a : b) == 0;
    return LStrLen(a) == LStrLen(b) && CompareLStr(a, b, diff) == 0;
}

// Sizes the handle in *var to exactly newLen + 4 bytes, creating it when
// *var is null; the count is left to the caller.
MgErr SizeVar(LStrHandle* var, int64_t newLen) {
    if (newLen > kMaxLStrLen)
        return mFullErr;
    auto const size = static_cast<int32_t>(newLen + 4);
    if (*var)
        return DSSetHandleSize(AsHandle(*var), size);
    auto h = reinterpret_cast<LStrHandle>(DSNewHandle(size));
    if (!h)
        return mFullErr;
    (*h)->cnt = 0;
    *var = h;
    return mgNoErr;
}

// Appends n bytes to the string in *var (or puts them in front of its text)
// and leaves the handle at exactly count + 4 bytes.
MgErr InsertIntoVar(LStrHandle* var, Byte const* bytes, int32_t n, bool prepend) {
    DetachedSource source(bytes, static_cast<std::size_t>(n), *var ? AsHandle(*var) : nullptr);
    if (!source.Ok())
        return mFullErr;
    int32_t const oldLen = LHStrLen(*var);
    if (MgErr err = SizeVar(var, int64_t{oldLen} + n))
        return err;
    Byte* text = (**var)->str;
    Byte* at = text + oldLen;
    if (prepend) {
        std::memmove(text + n, text, static_cast<std::size_t>(oldLen));
        at = text;
    }
    if (n > 0)
        std::memcpy(at, source.Bytes(), static_cast<std::size_t>(n));
    (**var)->cnt = oldLen + n;
    return mgNoErr;
}

MgErr AppendLStr(LStrHandle dst, LStr const* src, bool trim) {
    if (!dst || !*dst)
        return mgArgErr;
    int32_t const oldLen = LStrLen(*dst);
    int32_t const n = LStrLen(src);
    int64_t const newLen = int64_t{oldLen} + n;
    if (newLen > kMaxLStrLen)
        return mFullErr;
    DetachedSource source(n ? src->str : nullptr, static_cast<std::size_t>(n), AsHandle(dst));
    if (!source.Ok())
        return mFullErr;
    auto const needed = static_cast<int32_t>(newLen + 4);
    if (DSGetHandleSize(AsHandle(dst)) < needed)
        if (MgErr err = DSSetHandleSize(AsHandle(dst), needed))
            return err;
    if (n > 0)
        std::memcpy((*dst)->str + oldLen, source.Bytes(), static_cast<std::size_t>(n));
    (*dst)->cnt = static_cast<int32_t>(newLen);
    return trim ? DSSetHandleSize(AsHandle(dst), needed) : mgNoErr;
}

}  // namespace

extern "C" {

int32_t LToPStr(LStr const* s, PStr dst) {
    int32_t n = LStrLen(s);
    if (n > 255) {
        DebugStream(kFile, __LINE__, _rcsid_, kDWarnInternal)
            << "LStr truncated when converting to PStr. Original LStr length=" << n;
        n = 255;
    }
    if (n > 0)
        std::memmove(dst + 1, s->str, static_cast<std::size_t>(n));
    dst[0] = static_cast<Byte>(n);
    return n;
}

int32_t PToLStr(ConstPStr p, LStr* dst) {
    int32_t const n = p ? p[0] : 0;
    auto* d = reinterpret_cast<Byte*>(dst);
    if (n > 0)
        std::memmove(d + sizeof(int32_t), p + 1, static_cast<std::size_t>(n));
    StoreCount(d, n);
    return n;
}

int32_t CToLStr(char const* c, LStr* dst) {
    auto const n = static_cast<int32_t>(c ? std::strlen(c) : 0);
    auto* d = reinterpret_cast<Byte*>(dst);
    if (n > 0)
        std::memmove(d + sizeof(int32_t), c, static_cast<std::size_t>(n));
    StoreCount(d, n);
    return n;
}

int32_t LToCStr(LStr const* s, char* dst) {
    int32_t const n = LStrLen(s);
    if (n > 0)
        std::memmove(dst, s->str, static_cast<std::size_t>(n));
    dst[n] = 0;
    return n;
}

int32_t LStrCmp(LStr const* a, LStr const* b) { return CompareLStr(a, b, DiffCase{}); }
int32_t LStrCaseCmp(LStr const* a, LStr const* b) { return CompareLStr(a, b, DiffNoCase{}); }
int32_t LStrEqual(LStr const* a, LStr const* b) { return EqualLStr(a, b, DiffCase{}); }
int32_t LStrCaseEqual(LStr const* a, LStr const* b) { return EqualLStr(a, b, DiffNoCase{}); }
int32_t LHStrCmp(LStrHandle a, LStrHandle b) { return CompareLHStr(a, b, DiffCase{}); }
int32_t LHStrCaseCmp(LStrHandle a, LStrHandle b) { return CompareLHStr(a, b, DiffNoCase{}); }
int32_t LHStrEqual(LStrHandle a, LStrHandle b) { return LHStrLen(a) == LHStrLen(b) && LHStrCmp(a, b) == 0; }

int32_t PtrLenStrCmp(void const* a, int32_t lenA, void const* b, int32_t lenB) {
    return ComparePtrLen(a, lenA, b, lenB, DiffCase{});
}

int32_t PtrLenStrCaseCmp(void const* a, int32_t lenA, void const* b, int32_t lenB) {
    return ComparePtrLen(a, lenA, b, lenB, DiffNoCase{});
}

int32_t PStrLStrCmp(ConstPStr p, LStr const* s) { return ComparePStrLStr(p, s, DiffCase{}); }
int32_t PStrLStrCaseCmp(ConstPStr p, LStr const* s) { return ComparePStrLStr(p, s, DiffNoCase{}); }

MgErr PToLHStr(ConstPStr p, LStrHandle* var) {
    Byte copy[256] = {0};  // p may lie in the handle being resized
    if (p)
        std::memcpy(copy, p, std::size_t{p[0]} + 1);
    int32_t const n = copy[0];
    MgErr err = mgNoErr;
    if (!*var) {
        auto h = reinterpret_cast<LStrHandle>(DSNewHandle(n + 4));
        if (h)
            *var = h;
        else
            err = mFullErr;
    } else {
        err = DSSetHandleSize(AsHandle(*var), n + 4);
    }
    if (err) {
        DebugStream(kFile, __LINE__, _rcsid_, kDPrintf)
            << "PToLHStr FAILED:" << DbgFmtPStr(copy) << ", size " << n << ", " << DbgFmtPtr(*var);
        return err;
    }
    std::memcpy((**var)->str, copy + 1, static_cast<std::size_t>(n));
    (**var)->cnt = n;
    return mgNoErr;
}

MgErr LStrFromPtr(LStrHandle* var, int32_t n, void const* ptr) {
    if (!var || n < 0)
        return mgArgErr;
    if (!ptr)
        n = 0;
    if (n == 0) {
        if (*var)
            DSDisposeHandle(AsHandle(*var));
        *var = nullptr;
        return mgNoErr;
    }
    DetachedSource source(ptr, static_cast<std::size_t>(n), *var ? AsHandle(*var) : nullptr);
    if (!source.Ok())
        return mFullErr;
    if (MgErr err = SizeVar(var, n))
        return err;
    std::memcpy((**var)->str, source.Bytes(), static_cast<std::size_t>(n));
    (**var)->cnt = n;
    return mgNoErr;
}

MgErr LStrHAppend(LStrHandle dst, LStr const* src) { return AppendLStr(dst, src, true); }
MgErr LStrHAppendNoTrim(LStrHandle dst, LStr const* src) { return AppendLStr(dst, src, false); }

MgErr LStrHAppendPStr(LStrHandle* var, ConstPStr p) {
    if (!var)
        return mgArgErr;
    if (!p)
        return mgNoErr;
    return InsertIntoVar(var, p + 1, p[0], false);
}

MgErr LStrHAppendCStr(LStrHandle* var, char const* c) {
    if (!var)
        return mgArgErr;
    if (!c)
        return mgNoErr;
    std::size_t const n = std::strlen(c);
    if (n > static_cast<std::size_t>(kMaxLStrLen))
        return mFullErr;
    return InsertIntoVar(var, reinterpret_cast<Byte const*>(c), static_cast<int32_t>(n), false);
}

MgErr LStrHPrependCStr(LStrHandle* var, char const* c) {
    if (!var || !*var || !c)
        return mgNoErr;
    std::size_t const n = std::strlen(c);
    if (n > static_cast<std::size_t>(kMaxLStrLen))
        return mFullErr;
    return InsertIntoVar(var, reinterpret_cast<Byte const*>(c), static_cast<int32_t>(n), true);
}

MgErr LStrHAppendChar(LStrHandle h, int32_t c) {
    if (!h || !*h)
        return mgArgErr;
    int32_t const len = LStrLen(*h);
    if (len > kMaxLStrLen - 1)
        return mFullErr;
    if (DSGetHandleSize(AsHandle(h)) < len + 5)
        if (MgErr err = DSSetHandleSize(AsHandle(h), len + 5))
            return err;
    (*h)->str[len] = static_cast<Byte>(c);
    (*h)->cnt = len + 1;
    return mgNoErr;
}

MgErr LStrHAppendNul(LStrHandle h) {
    if (!h || !*h)
        return mgArgErr;
    int32_t const len = LStrLen(*h);
    int32_t const size = DSGetHandleSize(AsHandle(h));
    if (len > kMaxLStrLen - 1 || size >= INT32_MAX)
        return mFullErr;
    if (MgErr err = DSSetHandleSize(AsHandle(h), std::max(size + 1, len + 5)))
        return err;
    (*h)->str[len] = 0;
    (*h)->cnt = len + 1;
    return mgNoErr;
}

}  // extern "C"
