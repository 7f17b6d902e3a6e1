// A VI-server message in the write queue: the finished packet buffer, owned
// until the write path takes it.
#pragma once

#include <cstdint>

#include "server/net/ConnWriteQueElm.h"

class Connection;
// Called with the connection and two zeros once the message is written.
using TSWrittenProc = void (*)(Connection* conn, void* a, int32_t b);

class TSConnWriteQueElm final : public ConnWriteQueElm {
public:
    // Takes the buffer (a pointer block) of length bytes.
    TSConnWriteQueElm(unsigned char* buffer, uint32_t length) : m_buffer(buffer), m_length(length) {}
    ~TSConnWriteQueElm() override;

    void DeleteSelf() override { delete this; }
    int32_t ForChannel(int32_t) override { return 0; }
    // The message id of the 16-byte header in the buffer; -1 once the buffer
    // is taken (or too short to hold one).
    int32_t CurrentOpCode() override;

    unsigned char const* Buffer() const { return m_buffer; }
    uint32_t Length() const { return m_length; }
    // Hands the buffer over to the caller.
    unsigned char* TakeBuffer();

    TSWrittenProc written = nullptr;

private:
    unsigned char* m_buffer;
    uint32_t m_length;
};
