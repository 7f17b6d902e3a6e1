// Stack records: the return addresses of a call stack, recorded at a report
// or a creation. This target has no stack walker, so a record stays empty.
#pragma once

#include <cstdint>

class StackChain {
public:
    virtual ~StackChain() = default;

    // Records the current call stack, skipping `skip` frames.
    virtual void Record(long skip);
    // The same from the given program counter and frame.
    virtual void RecordFrom(void* pc, void* frame, long skip);
    virtual void* const* GetBuffer() const = 0;
    virtual int32_t GetBufferEntries() const = 0;

    // The number of frames recorded (0 when nothing was recorded).
    int32_t GetCount() const { return m_count; }

protected:
    int32_t m_count = 0;
};

// A stack record with room for N frames inside the object.
template <int N>
class StackChainFS final : public StackChain {
public:
    void* const* GetBuffer() const override { return m_frames; }
    int32_t GetBufferEntries() const override { return N; }

private:
    void* m_frames[N] = {};
};
