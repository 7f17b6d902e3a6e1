// Byte sinks beneath the typed binary writer. A request hands out room for n
// bytes that the caller fills before the next request; the first error sticks
// and fails every later request.
#pragma once

#include <cstdint>

#include "manager/memory/MemoryManager.h"
#include "manager/report/LStr.h"
#include "manager/report/MgErr.h"

class OutputBuf {
public:
    virtual ~OutputBuf() = default;
    // Room for n bytes; err receives the buffer's error. n == 0 or an error
    // gives null; null with no error means the bytes were only counted.
    virtual uint8_t* GetDataPointer(uint32_t n, MgErr& err) = 0;
    virtual uint32_t GetBytesWritten() const = 0;

protected:
    OutputBuf() = default;
    OutputBuf(OutputBuf const&) = delete;
    OutputBuf& operator=(OutputBuf const&) = delete;
};

// Counts bytes and stores none: the first pass of a two-pass flatten.
class PreflightOutputBuf final : public OutputBuf {
public:
    uint8_t* GetDataPointer(uint32_t n, MgErr& err) override;
    uint32_t GetBytesWritten() const override { return m_count; }

private:
    uint32_t m_count = 0;
};

// Into a block of fixed size that the caller keeps; running past its end is 74.
class StaticOutputBuf final : public OutputBuf {
public:
    StaticOutputBuf(void* block, uint32_t size);
    ~StaticOutputBuf() override;

    uint8_t* GetDataPointer(uint32_t n, MgErr& err) override;
    uint32_t GetBytesWritten() const override { return m_position; }

private:
    MgErr m_error = mgNoErr;
    uint8_t* m_block;
    uint32_t m_size;
    uint32_t m_position = 0;
};

// Into a handle that the buffer owns until it is detached and that grows by
// 4096 bytes beyond the need. The data begins headerSize bytes into the handle.
class GrowingOutputBuf : public OutputBuf {
public:
    uint8_t* GetDataPointer(uint32_t n, MgErr& err) override;
    uint32_t GetBytesWritten() const override { return m_position; }

protected:
    GrowingOutputBuf(char const* name, uint32_t headerSize);
    ~GrowingOutputBuf() override;

    // A new handle with room for capacity data bytes; 2 when that fails.
    void Allocate(uint32_t capacity);
    // Takes the handle over; capacity 0 means the room the handle has now.
    void Adopt(DSHandle handle, uint32_t capacity);
    // Sets the error unless one is set already.
    void Fail(MgErr error);
    // The handle cut to the bytes written, or null with the error.
    DSHandle Finish(bool detach);

    static constexpr uint32_t kGrowth = 4096;

private:
    char const* m_name;
    uint32_t m_headerSize;
    MgErr m_error = mgNoErr;
    DSHandle m_handle = nullptr;
    uint32_t m_capacity = 0;
    uint32_t m_position = 0;
};

class HandleOutputBuf final : public GrowingOutputBuf {
public:
    explicit HandleOutputBuf(uint32_t initialSize);

    // The handle of exactly the bytes written, null after an error (1 without
    // a handle). With detach the caller owns it and the buffer forgets it.
    DSHandle GetHandle(bool detach);
};

// Into a long string: the count word, then the bytes written.
class LStrOutputBuf final : public GrowingOutputBuf {
public:
    explicit LStrOutputBuf(uint32_t initialSize);
    // Over the caller's string, which the buffer takes over and writes from
    // its first byte; a null string gives a new one of size bytes (4096 for 0).
    // A nonzero size sets the room, 0 keeps the string's. A negative size is 1.
    LStrOutputBuf(LStrHandle string, int32_t size);

    // The string with its count set to the bytes written, null after an
    // error (1 without a string). With detach the caller owns it.
    LStrHandle GetLStr(bool detach);
};
