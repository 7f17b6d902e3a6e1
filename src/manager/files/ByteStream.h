// Byte streams: a cursor over a run of bytes, in memory or in an open file,
// with character-level reads and writes for the format and scan routines.
//
// Streams keep no sticky error: each operation returns its own result, 0 for
// success, 4 when the end was reached (the operation did what fitted) and 1
// for an invalid request. Every stream counts the bytes between its position
// and its end.
#pragma once

#include <cstdint>

#include "manager/files/FileManager.h"
#include "manager/report/LStr.h"
#include "manager/report/MgErr.h"

class ByteStream {
public:
    ByteStream() = default;
    virtual ~ByteStream() = default;
    ByteStream(ByteStream const&) = delete;
    ByteStream& operator=(ByteStream const&) = delete;

    virtual int32_t GetPos() = 0;
    // True when the stream is bound to a source.
    virtual bool IsValid() = 0;
    // Moves by delta, stopping at the start or the end (4).
    virtual MgErr Move(int32_t delta) = 0;
    // The byte at the position; 0 with 4 at the end.
    virtual MgErr PeekCh(unsigned char& c) = 0;
    // The byte at the position, moving past it; 0 with 4 at the end.
    virtual MgErr GetCh(unsigned char& c) = 0;
    // Up to n bytes into dst; *got (when given) receives the count copied.
    virtual MgErr ReadBytes(int32_t n, int32_t* got, unsigned char* dst) = 0;
    virtual MgErr PutCh(unsigned char c) = 0;
    virtual MgErr WriteBytes(unsigned char const* src, int32_t n) = 0;
    // n copies of c.
    virtual MgErr FillBytes(unsigned char c, int32_t n) = 0;
    // Formatted output at the position; the number of bytes placed, -1 on failure.
    virtual int32_t Printf(unsigned char const* format, ...) = 0;
    // The next n bytes as a character buffer, moving past them; null when
    // fewer remain. The buffer lasts until KillCharBuf or the next call.
    virtual unsigned char* MakeCharBuf(int32_t n) = 0;
    virtual void KillCharBuf() = 0;

    int32_t Remaining() const { return m_remaining; }

protected:
    int32_t m_remaining = 0;
};

// Over bytes in memory that the stream does not own.
class StringByteStream final : public ByteStream {
public:
    StringByteStream() = default;
    StringByteStream(unsigned char* p, int32_t n);
    // The bytes of a long string; a null handle gives an unbound stream.
    explicit StringByteStream(LStr** h);
    // Rebinds the stream as the constructor does.
    void SetLStr(LStr** h);

    int32_t GetPos() override;
    bool IsValid() override;
    MgErr Move(int32_t delta) override;
    MgErr PeekCh(unsigned char& c) override;
    MgErr GetCh(unsigned char& c) override;
    MgErr ReadBytes(int32_t n, int32_t* got, unsigned char* dst) override;
    MgErr PutCh(unsigned char c) override;
    MgErr WriteBytes(unsigned char const* src, int32_t n) override;
    MgErr FillBytes(unsigned char c, int32_t n) override;
    // Output beyond the room left is dropped.
    int32_t Printf(unsigned char const* format, ...) override;
    // The bytes stay in the string.
    unsigned char* MakeCharBuf(int32_t n) override;
    void KillCharBuf() override;

private:
    void Bind(unsigned char* p, int32_t n);
    // Moves the cursor forward over n bytes that remain.
    void Advance(int32_t n);

    unsigned char* m_start = nullptr;
    unsigned char* m_cursor = nullptr;
};

// Over an open file that the stream neither opens nor closes. The count of
// bytes left is taken when the file is bound and then follows the stream's own
// reads, writes and moves.
class FileByteStream final : public ByteStream {
public:
    FileByteStream() = default;
    ~FileByteStream() override;

    // Binds the file at its current mark; the error of finding its size or mark.
    MgErr SetFile(File file);
    MgErr Flush();

    // The file's mark; 0 when it cannot be told.
    int32_t GetPos() override;
    bool IsValid() override;
    MgErr Move(int32_t delta) override;
    MgErr PeekCh(unsigned char& c) override;
    MgErr GetCh(unsigned char& c) override;
    MgErr ReadBytes(int32_t n, int32_t* got, unsigned char* dst) override;
    MgErr PutCh(unsigned char c) override;
    MgErr WriteBytes(unsigned char const* src, int32_t n) override;
    MgErr FillBytes(unsigned char c, int32_t n) override;
    int32_t Printf(unsigned char const* format, ...) override;
    // A copy of the bytes, owned by the stream.
    unsigned char* MakeCharBuf(int32_t n) override;
    void KillCharBuf() override;

private:
    // Counts bytes that went past the position.
    void Consumed(int32_t n);

    File m_file = nullptr;
    unsigned char* m_charBuf = nullptr;
};
