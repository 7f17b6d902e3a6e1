/*
 * Implements a byte cursor twice, over borrowed memory and over an open file, so that formatting
 * and scanning code can treat both alike. Both variants keep m_remaining, the bytes from the
 * position to the end, in step with the position, and use it to cut requests short and report
 * fEOF. The memory stream does this through Bind and Advance; the file stream takes the count in
 * SetFile and lowers it through Consumed. Printf in both goes through FormatText, which can
 * measure a text before it is placed.
 */
#include "manager/files/ByteStream.h"

#include <algorithm>
#include <cstdarg>
#include <cstddef>
#include <cstring>
#include <new>

#include "manager/format/PrintfEngine.h"
#include "manager/format/ZBExcept.h"
#include "manager/memory/MemoryManager.h"
#include "manager/report/DebugStream.h"

static const char _rcsid_[] = "";

namespace {

// Formats the text with the engine's printf and places up to size bytes of it at buf, without a
// terminator; a null buf only measures. Returns the length of the whole text,
// or -1 when it cannot be formatted. The arguments are left unread, so a
// caller may measure first and format afterwards with the same list.
int32_t FormatText(unsigned char* buf, int32_t size, unsigned char const* format, va_list args) {
    if (!format)
        return -1;
    int32_t const formatLength = int32_t(std::strlen(reinterpret_cast<char const*>(format)));
    va_list measure;
    va_copy(measure, args);
    int32_t const length = SPrintfv(nullptr, 0, format, formatLength, measure);
    va_end(measure);
    // The first pass ran without a buffer, so length is that of the whole text even when buf holds
    // less. An empty or failed text skips the second pass.
    if (buf && size > 0 && length > 0) {
        va_list output;
        va_copy(output, args);
        SPrintfv(buf, size, format, formatLength, output);
        va_end(output);
    }
    return length;
}

}  // namespace

// StringByteStream -------------------------------------------------------

StringByteStream::StringByteStream(unsigned char* p, int32_t n) { Bind(p, n); }

StringByteStream::StringByteStream(LStr** h) { SetLStr(h); }

// A null pointer or a count below 1 leaves m_remaining at 0, so reads and writes stop before they
// touch the cursor. A null m_start is what marks the stream as unbound.
void StringByteStream::Bind(unsigned char* p, int32_t n) {
    m_start = m_cursor = p;
    m_remaining = p && n > 0 ? n : 0;
}

void StringByteStream::SetLStr(LStr** h) {
    if (!h || !*h) {
        Bind(nullptr, 0);
        return;
    }
    // A count beyond the handle is cut to the bytes it holds.
    int32_t const room = DSGetHandleSize(reinterpret_cast<DSHandle>(h)) - int32_t(offsetof(LStr, str));
    // With 10 bytes behind the count field and a cnt of 50, the stream gets 10. It keeps the plain
    // address and not the handle, so it must be bound again if the block moves.
    Bind((*h)->str, std::min((*h)->cnt, room));
}

// Callers limit n beforehand; nothing is checked here. A negative n, as Move passes, gives bytes
// back to m_remaining, so position plus remainder stays constant.
void StringByteStream::Advance(int32_t n) {
    m_cursor += n;
    m_remaining -= n;
}

int32_t StringByteStream::GetPos() { return int32_t(m_cursor - m_start); }

bool StringByteStream::IsValid() { return m_start != nullptr; }

// With 10 bytes and the position at 4, a delta of 6 lands on the end with mgNoErr, 8 stops there
// with fEOF, and -6 stops at the start, also with fEOF.
MgErr StringByteStream::Move(int32_t delta) {
    if (!m_start)
        return mgArgErr;
    if (delta > m_remaining) {
        Advance(m_remaining);
        return fEOF;
    }
    int32_t const pos = GetPos();
    if (delta < -pos) {
        Advance(-pos);
        return fEOF;
    }
    Advance(delta);
    return mgNoErr;
}

MgErr StringByteStream::PeekCh(unsigned char& c) {
    if (m_remaining == 0) {
        c = 0;
        return fEOF;
    }
    c = *m_cursor;
    return mgNoErr;
}

MgErr StringByteStream::GetCh(unsigned char& c) {
    MgErr const err = PeekCh(c);
    if (!err)
        Advance(1);
    return err;
}

MgErr StringByteStream::ReadBytes(int32_t n, int32_t* got, unsigned char* dst) {
    if (got)
        *got = 0;
    // A request for nothing succeeds even on an unbound stream or with a null dst, because this
    // test comes before the argument check.
    if (n == 0)
        return mgNoErr;
    if (!m_start || n < 0 || !dst)
        return mgArgErr;
    // Asking for 5 bytes with 3 left copies 3, sets *got to 3 and returns fEOF.
    int32_t const k = std::min(n, m_remaining);
    std::memcpy(dst, m_cursor, size_t(k));
    Advance(k);
    if (got)
        *got = k;
    return k < n ? fEOF : mgNoErr;
}

MgErr StringByteStream::PutCh(unsigned char c) {
    if (m_remaining < 1)
        return fEOF;
    *m_cursor = c;
    Advance(1);
    return mgNoErr;
}

MgErr StringByteStream::WriteBytes(unsigned char const* src, int32_t n) {
    if (n < 0 || (n > 0 && !src))
        return mgArgErr;
    int32_t const k = std::min(n, m_remaining);
    if (k > 0) {
        // memmove, because src may lie in the same string and overlap the target.
        std::memmove(m_cursor, src, size_t(k));
        Advance(k);
    }
    return k < n ? fEOF : mgNoErr;
}

MgErr StringByteStream::FillBytes(unsigned char c, int32_t n) {
    // A negative count is a successful no-op here, while WriteBytes rejects it with mgArgErr.
    if (n < 0)
        return mgNoErr;
    int32_t const k = std::min(n, m_remaining);
    if (k > 0) {
        std::memset(m_cursor, c, size_t(k));
        Advance(k);
    }
    return k < n ? fEOF : mgNoErr;
}

int32_t StringByteStream::Printf(unsigned char const* format, ...) {
    va_list args;
    va_start(args, format);
    int32_t const length = FormatText(m_cursor, m_remaining, format, args);
    va_end(args);
    if (length < 0)
        return -1;
    // FormatText reports the whole length. A text of 12 bytes with room for 5 moves the cursor by
    // 5 and returns 5.
    int32_t const placed = std::min(length, m_remaining);
    Advance(placed);
    return placed;
}

// Hands out the address inside the bound bytes, so writing through it changes the string. No
// terminator is added.
unsigned char* StringByteStream::MakeCharBuf(int32_t n) {
    if (n < 0 || n > m_remaining)
        return nullptr;
    unsigned char* const p = m_cursor;
    Advance(n);
    return p;
}

void StringByteStream::KillCharBuf() {}

// FileByteStream ---------------------------------------------------------

FileByteStream::~FileByteStream() { KillCharBuf(); }

MgErr FileByteStream::SetFile(File file) {
    m_file = file;
    KillCharBuf();
    // Zeroed before the file is asked, so a failure below leaves a stream with nothing to read.
    m_remaining = 0;
    int32_t size = 0;
    int32_t mark = 0;
    MgErr err = FGetEOF(file, &size);
    if (!err)
        err = FMTell(file, &mark);
    // A size of 100 with the mark at 30 leaves 70; a mark beyond the end leaves 0.
    if (!err)
        m_remaining = size > mark ? size - mark : 0;
    return err;
}

MgErr FileByteStream::Flush() { return FFlush(m_file); }

// Stops at 0 because writes may run past the old end: 10 bytes written with 3 left extend the file
// and leave none.
void FileByteStream::Consumed(int32_t n) { m_remaining = n < m_remaining ? m_remaining - n : 0; }

int32_t FileByteStream::GetPos() {
    int32_t pos = 0;
    return FMTell(m_file, &pos) ? 0 : pos;
}

bool FileByteStream::IsValid() { return m_file != nullptr; }

MgErr FileByteStream::Move(int32_t delta) {
    if (delta == 0)
        return mgNoErr;
    bool atEnd = false;
    if (delta > m_remaining) {
        delta = m_remaining;
        atEnd = true;
    }
    // GetPos gives 0 when the mark cannot be told, so a backward move then shrinks to 0 and
    // reports fEOF.
    int32_t const pos = GetPos();
    if (delta < -pos) {
        delta = -pos;
        atEnd = true;
    }
    if (MgErr const err = FMSeek(m_file, delta, fCurrent))
        return err;
    // A backward move has a negative delta and so raises the count again.
    m_remaining -= delta;
    return atEnd ? fEOF : mgNoErr;
}

MgErr FileByteStream::PeekCh(unsigned char& c) {
    int32_t got = 0;
    MgErr const err = FMRead(m_file, 1, &got, &c);
    if (got == 0) {
        c = 0;
        return err;
    }
    // Peeking really reads the byte, so the mark is put back. m_remaining is left alone, as the
    // position has not changed in the end.
    MgErr const back = FMSeek(m_file, -got, fCurrent);
    return err ? err : back;
}

MgErr FileByteStream::GetCh(unsigned char& c) {
    int32_t got = 0;
    MgErr const err = FMRead(m_file, 1, &got, &c);
    if (got == 0)
        c = 0;
    if (!err)
        Consumed(1);
    return err;
}

MgErr FileByteStream::ReadBytes(int32_t n, int32_t* got, unsigned char* dst) {
    int32_t count = 0;
    // Consumed needs the real count even when the caller did not ask for it.
    if (!got)
        got = &count;
    *got = 0;
    if (n == 0)
        return mgNoErr;
    if (n < 0)
        return mgArgErr;
    MgErr cut = mgNoErr;
    // The request is cut to the known remainder: 10 bytes asked with 4 left read 4 and return
    // fEOF, unless the read has an error of its own.
    if (n > m_remaining) {
        n = m_remaining;
        cut = fEOF;
    }
    MgErr const err = FMRead(m_file, n, got, dst);
    Consumed(*got);
    return err ? err : cut;
}

MgErr FileByteStream::PutCh(unsigned char c) {
    MgErr const err = FMWrite(m_file, 1, nullptr, &c);
    if (!err)
        Consumed(1);
    return err;
}

MgErr FileByteStream::WriteBytes(unsigned char const* src, int32_t n) {
    if (n < 0)
        return mgArgErr;
    // The count is not cut to m_remaining, since a write may make the file longer.
    MgErr const err = FMWrite(m_file, n, nullptr, src);
    if (!err)
        Consumed(n);
    return err;
}

MgErr FileByteStream::FillBytes(unsigned char c, int32_t n) {
    if (n < 0) {
        DebugStream("manager/ByteStream", __LINE__, _rcsid_, kDWarnInternal) << "invalid number of bytes: " << n;
        return mgNoErr;
    }
    // Writes byte by byte and stops at the first error; the bytes before it stay in the file.
    for (int32_t i = 0; i < n; ++i)
        if (MgErr const err = PutCh(c))
            return err;
    return mgNoErr;
}

int32_t FileByteStream::Printf(unsigned char const* format, ...) {
    va_list args;
    va_start(args, format);
    int32_t result = FormatText(nullptr, 0, format, args);
    if (result > 0) {
        int32_t const length = result;
        // From here the result is a failure until the whole text has been written. A text of
        // length 0 skips this block and returns 0.
        result = -1;
        if (UPtr const block = DSNewPtr(uint32_t(length))) {
            int32_t written = 0;
            if (FormatText(block, length, format, args) == length)
                FMWrite(m_file, length, &written, block);
            DSDisposePtr(block);
            // Bytes of a partial write are counted too, since they moved the file's mark.
            Consumed(written);
            if (written == length)
                result = length;
        }
    }
    va_end(args);
    return result;
}

unsigned char* FileByteStream::MakeCharBuf(int32_t n) {
    if (n < 0 || n > m_remaining)
        return nullptr;
    // The old buffer goes only after n has been accepted, so a request for too many bytes leaves
    // it valid.
    KillCharBuf();
    m_charBuf = new (std::nothrow) unsigned char[size_t(n)];
    if (m_charBuf && ReadBytes(n, nullptr, m_charBuf) != mgNoErr)
        KillCharBuf();
    return m_charBuf;
}

void FileByteStream::KillCharBuf() {
    // Clearing the pointer lets SetFile, MakeCharBuf and the destructor call this repeatedly
    // without a second delete.
    delete[] m_charBuf;
    m_charBuf = nullptr;
}
