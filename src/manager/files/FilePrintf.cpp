/*
 * Formats text into a temporary block and sends it to the file with a single FMWrite. The public
 * functions share this path through IntoFile and differ in what they report: FPrintf the byte
 * count, FPrintfv and FPrintfErr the error.
 */
#include "manager/files/FilePrintf.h"

#include "manager/format/PrintfEngine.h"
#include "manager/memory/MemoryManager.h"
#include "manager/text/ZbString.h"

namespace {

constexpr MgErr kNegativeLengthErr = 85;

// Measures, formats into a new pointer and writes it; the error of the write, or of the block.
MgErr IntoFile(File file, unsigned char const* format, va_list args, int32_t* written) {
    int32_t const length = format ? StrLen(reinterpret_cast<char const*>(format)) : 0;
    int32_t const n = SPrintfv(nullptr, 0, format, length, args);
    if (n < 0)
        return kNegativeLengthErr;
    // Sized by the measuring pass to exactly n bytes, with no extra byte for a terminator; FMWrite
    // goes by the count.
    UPtr block = DSNewPtr(uint32_t(n));
    if (!block)
        return mFullErr;
    SPrintfv(block, n, format, length, args);
    int32_t actual = 0;
    MgErr const err = FMWrite(file, n, &actual, block);
    // Released before the result is judged, so a failed write does not leak it.
    DSDisposePtr(block);
    *written = err == mgNoErr && actual == n ? n : -1;
    return err;
}

// The bytes written to the file, or -1.
int32_t FileCount(File file, unsigned char const* format, va_list args) {
    // Stays -1 when IntoFile returns early, before anything is written.
    int32_t written = -1;
    IntoFile(file, format, args, &written);
    return written;
}

MgErr FileError(File file, unsigned char const* format, va_list args) {
    int32_t written = -1;
    return IntoFile(file, format, args, &written);
}

}  // namespace

extern "C" {

int32_t FPrintf(File file, unsigned char const* format, ...) {
    va_list args;
    va_start(args, format);
    int32_t const written = FileCount(file, format, args);
    va_end(args);
    return written;
}

MgErr FPrintfv(File file, unsigned char const* format, va_list args) { return FileError(file, format, args); }

MgErr FPrintfErr(File file, unsigned char const* format, ...) {
    va_list args;
    va_start(args, format);
    MgErr const err = FileError(file, format, args);
    va_end(args);
    return err;
}

}  // extern "C"
