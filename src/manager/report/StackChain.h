// Stack records: the return addresses of a call stack, recorded at a throw or a report, and the
// decoders that turn them into symbol names. This system has no stack walker and no symbol
// decoder, so records stay empty and printed stacks have no frames; a walker and a decoder can be
// supplied behind the same interfaces.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

// One decoded frame.
struct StackFrameRecord {
    uintptr_t address;
    char name[52];  // at most 50 characters, terminated
    uintptr_t offset;  // from the symbol
};

// The decoded frames of one record; the caller owns it.
struct StackCrawl {
    int32_t count = 0;
    int32_t capacity = 0;
    std::unique_ptr<StackFrameRecord[]> frames;
};

class StackDecoder {
public:
    // How much a decoder works out about each frame; the engine asks for the most.
    enum StackInfo : int32_t { kStackInfoAddresses = 1, kStackInfoSymbols = 2, kStackInfoFull = 3 };

    virtual ~StackDecoder() = default;
    virtual void SetDecodeLevel(StackInfo level) = 0;
    virtual std::unique_ptr<StackCrawl> GetStackCrawl() = 0;
};

// Decodes nothing: every crawl is empty.
class NULLStackDecoder final : public StackDecoder {
public:
    void SetDecodeLevel(StackInfo) override {}
    std::unique_ptr<StackCrawl> GetStackCrawl() override;
};

// A decoder over a copy of recorded addresses; a subclass supplies the decoding of one address.
class StackDecoderImp : public StackDecoder {
public:
    StackDecoderImp(void* const* addresses, int32_t count);

    // One slot per address; a frame record for each address that DecodeAddress can decode.
    std::unique_ptr<StackCrawl> GetStackCrawl() override;
    // Stores the symbol name (at most 50 characters, terminated) and the offset from it; nonzero
    // on success.
    virtual int32_t DecodeAddress(void* address, char* name, uintptr_t* offset) = 0;

protected:
    std::vector<void*> m_addresses;
};

class StackChain {
public:
    virtual ~StackChain() = default;

    // Records the current call stack, skipping `skip` frames.
    virtual void Record(long skip);
    // The same from the given program counter and frame.
    virtual void RecordFrom(void* pc, void* frame, long skip);
    // A decoder for this record.
    virtual std::unique_ptr<StackDecoder> FrameDecoder() const;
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
