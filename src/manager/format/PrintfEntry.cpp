/*
 * Variadic front ends that send formatted text to C buffers, Pascal strings, long-string handles
 * or plain handles. Each entry point packs its arguments into a va_list and calls the helper for
 * its destination, and the helpers all format through SPrintfv. Buffers and Pascal strings are
 * filled in one call. Handles take two: one with a null buffer to learn the length, and after
 * resizing another that writes the text.
 */
#include "manager/format/PrintfEntry.h"

#include "manager/format/PrintfEngine.h"
#include "manager/report/DebugStream.h"
#include "manager/text/StringLStr.h"

static const char _rcsid_[] = "";

// SPrintfv reads a copy of the argument list, so measuring and then writing with the same list
// both start at the first argument.
namespace {

constexpr char kFile[] = "manager/PrintfEntry";
constexpr int32_t kUnlimited = INT32_MAX;

// A null format counts as length 0 and so produces empty text.
int32_t CLength(unsigned char const* format) {
    return format ? StrLen(reinterpret_cast<char const*>(format)) : 0;
}

int32_t Unlimited(unsigned char* buffer, unsigned char const* format, int32_t length, va_list args) {
    int32_t const n = SPrintfv(buffer, kUnlimited, format, length, args);
    // The terminator goes one byte past the returned length, so the buffer needs n + 1 bytes.
    if (buffer)
        buffer[n] = 0;
    return n;
}

int32_t IntoBuffer(unsigned char* buffer, int32_t size, unsigned char const* format, int32_t length, va_list args) {
    int32_t const n = SPrintfv(buffer, size, format, length, args);
    // With size 4 and the text "abcdef", n is 4 and the NUL replaces the "d", leaving "abc". A
    // result equal to size therefore means that the last byte was given up for the NUL.
    if (buffer && size > 0)
        buffer[n < size ? n : size - 1] = 0;
    return n;
}

int32_t IntoPStr(PStr text, unsigned char const* format, int32_t length, va_list args) {
    // 255 is the largest length that the leading byte can hold. No NUL is added.
    int32_t const n = SPrintfv(text + 1, 255, format, length, args);
    text[0] = static_cast<unsigned char>(n);
    return n;
}

// Measures, resizes to 4 + old count + n and formats after the old text.
MgErr IntoLStr(LStrHandle text, bool append, unsigned char const* format, va_list args) {
    // Needs an existing handle with a block; unlike IntoHandle this does not make one.
    if (!text || !*text)
        return mgArgErr;
    int32_t const length = CLength(format);
    int32_t const n = SPrintfv(nullptr, 0, format, length, args);
    int32_t const old = append ? LStrLen(*text) : 0;
    // Written as a subtraction so that the check itself cannot overflow. The error returns leave
    // the count unchanged.
    if (n > kUnlimited - 4 - old)
        return mFullErr;
    if (MgErr err = DSSetHandleSize(reinterpret_cast<UHandle>(text), uint32_t(4 + old + n)); err != mgNoErr)
        return err;
    // The block is looked up through the handle again, since resizing may have moved it.
    int32_t const written = SPrintfv((*text)->str + old, n, format, length, args);
    (*text)->cnt = old + n;
    // Both passes see the same format and arguments, so their lengths should agree. The count is
    // set from the measured length either way.
    if (written != n)
        DebugStream(kFile, __LINE__, _rcsid_, kDAbort) << "";
    return mgNoErr;
}

// Measures, makes or resizes the handle to n + 1 bytes and formats into it before a NUL.
UHandle IntoHandle(UHandle text, unsigned char const* format, va_list args) {
    int32_t const length = CLength(format);
    int32_t const n = SPrintfv(nullptr, 0, format, length, args);
    if (!text) {
        // The sum is unsigned, so even the largest n leaves room for the NUL without overflow.
        text = DSNewHandle(uint32_t(n) + 1);
        if (!text)
            return nullptr;
    } else if (DSSetHandleSize(text, uint32_t(n) + 1) != mgNoErr) {
        // The handle comes back without the new text when it cannot be resized. Null is returned
        // only when a new handle could not be made.
        return text;
    }
    // The size given is n, which keeps the last byte of the block free for the NUL.
    if (SPrintfv(*text, n, format, length, args) != n)
        DebugStream(kFile, __LINE__, _rcsid_, kDAbort) << "sprintf preflight failed in HPrintf";
    (*text)[n] = 0;
    return text;
}

}  // namespace

// The body of a variadic entry point: returns call, in which args holds the arguments after last.
#define ZB_WITH_ARGS(last, call) \
    va_list args;                \
    va_start(args, last);        \
    auto const result = call;    \
    va_end(args);                \
    return result

extern "C" {

int32_t SPrintf(unsigned char* buffer, unsigned char const* format, ...) {
    ZB_WITH_ARGS(format, Unlimited(buffer, format, CLength(format), args));
}

int32_t SNPrintf(unsigned char* buffer, int32_t size, unsigned char const* format, ...) {
    ZB_WITH_ARGS(format, IntoBuffer(buffer, size, format, CLength(format), args));
}

// The format is a Pascal string: its first byte is the length, so it must not be null and its text
// may contain zero bytes.
int32_t SPrintfp(unsigned char* buffer, ConstPStr format, ...) {
    ZB_WITH_ARGS(format, Unlimited(buffer, format + 1, format[0], args));
}

int32_t PPrintf(PStr text, unsigned char const* format, ...) {
    ZB_WITH_ARGS(format, IntoPStr(text, format, CLength(format), args));
}

int32_t PPrintfp(PStr text, ConstPStr format, ...) {
    ZB_WITH_ARGS(format, IntoPStr(text, format + 1, format[0], args));
}

MgErr LStrPrintf(LStrHandle text, unsigned char const* format, ...) {
    ZB_WITH_ARGS(format, IntoLStr(text, false, format, args));
}

MgErr LStrPrintfAppend(LStrHandle text, unsigned char const* format, ...) {
    ZB_WITH_ARGS(format, IntoLStr(text, true, format, args));
}

// Callers should keep the returned handle, as it is a new one when they passed null.
UHandle HPrintf(UHandle text, unsigned char const* format, ...) {
    ZB_WITH_ARGS(format, IntoHandle(text, format, args));
}

}  // extern "C"

#undef ZB_WITH_ARGS
