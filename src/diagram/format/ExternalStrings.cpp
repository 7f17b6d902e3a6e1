/*
 * Converts long strings to and from C and Pascal strings, either in separate memory or packed
 * inside another long string. Writing goes through two shared steps: ExternalLength fixes how many
 * bytes are kept, then WriteExternal lays them out in n + 1 bytes. Destinations must therefore be
 * sized between the two.
 */
#include "diagram/format/ExternalStrings.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

#include "manager/memory/MemoryManager.h"
#include "manager/report/DebugStream.h"
#include "manager/text/StringLStr.h"

static const char _rcsid_[] = "";

namespace {

constexpr char kModule[] = "diagram/format/ExternalStrings";
constexpr int32_t kPascalMost = 255;

// Pascal text is cut to what its length byte can express, so 300 bytes become 255; C text keeps
// its full length.
int32_t ExternalLength(LStrHandle s, int32_t flags) {
    int32_t const n = LHStrLen(s);
    return (flags & kXStrPascal) && n > kPascalMost ? kPascalMost : n;
}

// Writes the external form of the first n bytes of s at out (n + 1 bytes).
void WriteExternal(LStrHandle s, int32_t n, unsigned char* out, int32_t flags) {
    // An empty string may have no handle behind it, so s is dereferenced only when there are
    // bytes.
    unsigned char const* text = n ? (*s)->str : nullptr;
    if (flags & kXStrPascal) {
        // Text moves before the length byte is stored: when out is the string's own text, storing
        // first would destroy the first character. The ranges then overlap, hence memmove.
        if (n)
            std::memmove(out + 1, text, size_t(n));
        out[0] = static_cast<unsigned char>(n);
    } else {
        if (n)
            std::memmove(out, text, size_t(n));
        out[n] = 0;
    }
}

// Only the Pascal flag has meaning for an inner string, as the destination is a handle in either
// case.
bool BadInnerFlags(int32_t flags) {
    if (flags == 0 || flags == kXStrPascal)
        return false;
    char text[64];
    std::snprintf(text, sizeof text, "Bad flags passed to LStrToInnerLStrXStr flags=%08x", unsigned(flags));
    DebugStream(kModule, __LINE__, _rcsid_, kDWarn) << text;
    return true;
}

}  // namespace

extern "C" MgErr LStrToXStr(LStrHandle s, void* destination, int32_t flags) {
    if (!destination)
        return mgArgErr;
    int32_t const n = ExternalLength(s, flags);
    // The caller's memory cannot be measured here; it must hold n + 1 bytes, so 6 for a text of 5.
    if (flags & kXStrDirect) {
        WriteExternal(s, n, static_cast<unsigned char*>(destination), flags);
        return mgNoErr;
    }
    auto* var = static_cast<UHandle*>(destination);
    if (!*var) {
        if (!(*var = DSNewHandle(uint32_t(n + 1))))
            return mFullErr;
    } else if (MgErr err = DSSetHandleSize(*var, uint32_t(n + 1))) {
        return err;
    }
    WriteExternal(s, n, **var, flags);
    return mgNoErr;
}

// An indirect source is dereferenced once, so a handle is passed itself; LStrToXStr instead takes
// the address of the handle variable. A null source or null text gives an empty string.
extern "C" MgErr XStrToLStr(void const* source, LStrHandle* var, int32_t flags) {
    unsigned char const* text =
        (flags & kXStrDirect) || !source ? static_cast<unsigned char const*>(source)
                                         : *static_cast<unsigned char const* const*>(source);
    if (!text)
        return LStrFromPtr(var, 0, nullptr);
    if (flags & kXStrPascal)
        return LStrFromPtr(var, text[0], text + 1);
    return LStrFromPtr(var, int32_t(std::strlen(reinterpret_cast<char const*>(text))), text);
}

extern "C" MgErr LStrToInnerLStrXStr(LStrHandle s, LStrHandle* var, int32_t flags) {
    if (BadInnerFlags(flags))
        return bogusError;
    if (!var)
        return mgArgErr;
    // The length is taken before the resize, which may change s when it is *var. "abc" then needs
    // 4 + 3 + 1 = 8 bytes, and the count written is 4, as it includes the zero or length byte.
    int32_t const n = s ? ExternalLength(s, flags) : 0;
    if (MgErr err = DSSetHandleSizeOrNewHandle(reinterpret_cast<UHandle*>(var), uint32_t(sizeof(int32_t) + n + 1)))
        return err;
    // s may be *var itself: its bytes move before the count is written.
    WriteExternal(s, n, (**var)->str, flags);
    (**var)->cnt = n + 1;
    return mgNoErr;
}

extern "C" MgErr InnerLStrXStrToLStr(LStrHandle inner, LStrHandle* var, int32_t flags) {
    if (BadInnerFlags(flags))
        return bogusError;
    int32_t const count = LHStrLen(inner);
    if (!count)
        return LStrFromPtr(var, 0, nullptr);
    unsigned char const* const text = (*inner)->str;
    int32_t n;
    if (flags & kXStrPascal) {
        // The length byte is not trusted past the count: with count 4 and a length byte of 10,
        // only the 3 bytes after it are taken.
        n = text[0] < count ? text[0] : count - 1;
    } else {
        // Without a zero byte inside the count, the whole count is text.
        void const* const zero = std::memchr(text, 0, size_t(count));
        n = zero ? int32_t(static_cast<unsigned char const*>(zero) - text) : count;
    }
    // The bytes are copied out first: *var may be inner itself.
    std::unique_ptr<unsigned char[]> const bytes(new (std::nothrow) unsigned char[size_t(n) + 1]);
    if (!bytes)
        return mFullErr;
    if (n)
        std::memcpy(bytes.get(), text + ((flags & kXStrPascal) ? 1 : 0), size_t(n));
    return LStrFromPtr(var, n, bytes.get());
}
