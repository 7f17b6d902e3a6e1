// Byte sources beneath the typed binary reader. A request hands out a pointer
// to contiguous bytes that stays valid until the next request; the first error
// sticks and fails every later request.
#pragma once

#include <cstdint>

#include "manager/report/LStr.h"
#include "manager/report/MgErr.h"

class InputBuf {
public:
    // Up to n bytes. err receives the buffer's error; *got (when given) the
    // number of bytes provided. n == 0 or an error gives null. When fewer than
    // n bytes remain, the shorter run is provided with got, and the request
    // fails with a sticky error without it. Unless peek is nonzero the
    // provided bytes are consumed.
    virtual uint8_t const* GetDataPointer(uint32_t n, MgErr& err, uint32_t* got, int32_t peek) = 0;
    virtual uint32_t GetBytesRead() const = 0;
    // Total size of the source; -1 when it cannot be told or after an error.
    virtual int32_t GetSize() const = 0;
    virtual ~InputBuf() = default;

protected:
    InputBuf() = default;
    InputBuf(InputBuf const&) = delete;
    InputBuf& operator=(InputBuf const&) = delete;
};

// Over a block of memory that the caller keeps alive.
class MemInputBuf final : public InputBuf {
public:
    // A null block or a zero size gives an empty buffer.
    MemInputBuf(void const* data, uint32_t size);
    ~MemInputBuf() override;

    uint8_t const* GetDataPointer(uint32_t n, MgErr& err, uint32_t* got, int32_t peek) override;
    uint32_t GetBytesRead() const override { return m_position; }
    int32_t GetSize() const override;

private:
    MgErr m_error = mgNoErr;
    uint8_t const* m_data;
    uint32_t m_size;
    uint32_t m_position = 0;
};

// Over a long string that the buffer takes over and frees.
class LStrInputBuf final : public InputBuf {
public:
    // Takes the caller's string and sets the caller's variable to null; no
    // string gives error 1.
    explicit LStrInputBuf(LStrHandle* var);
    ~LStrInputBuf() override;

    uint8_t const* GetDataPointer(uint32_t n, MgErr& err, uint32_t* got, int32_t peek) override;
    uint32_t GetBytesRead() const override { return m_position; }
    int32_t GetSize() const override;

    // Gives the string back to the caller; the buffer fails from then on (1).
    LStrHandle DetachLStr();

private:
    // The string's count when it is possible for its handle, else -1.
    int32_t Count() const;

    LStrHandle m_string = nullptr;
    MgErr m_error = mgNoErr;
    uint32_t m_position = 0;
};
