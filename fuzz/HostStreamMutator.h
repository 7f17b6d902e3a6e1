// The structure-aware mutation of a host's stream (a mode byte, the 76-byte
// greeting, then 100-byte headers each with its tail), for the targets that
// dispatch whole messages: it sets a message's op-code to any of the
// protocol's, grows, shrinks or rewrites a tail keeping its header's tailSz
// true, and adds, copies or drops messages, so that every op-code's body is
// reached. Other times, and for streams too short to hold a message, it
// leaves the bytes to libFuzzer's own mutations.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "context/execbehavior/RTOpCodes.h"
#include "manager/numeric/ByteOrder.h"
#include "server/remote/packets/HTPPacket.h"

// libFuzzer's own mutation; absent from the replay programs, which never mutate.
extern "C" __attribute__((weak)) size_t LLVMFuzzerMutate(uint8_t* data, size_t size, size_t maxSize);

namespace rtfuzz {

struct StreamMessage {
    std::vector<uint8_t> header;
    std::vector<uint8_t> tail;
};

inline constexpr size_t kStreamStart = 1 + kHTPGreetingSize;

// The messages after the greeting, each tail cut where the stream ends; a
// header cut short is dropped.
inline std::vector<StreamMessage> SplitHostStream(uint8_t const* data, size_t size) {
    std::vector<StreamMessage> out;
    for (size_t at = kStreamStart; at + kHTPHeaderSize <= size;) {
        StreamMessage m;
        m.header.assign(data + at, data + at + kHTPHeaderSize);
        at += kHTPHeaderSize;
        int32_t const stated = GetALong(m.header.data() + kHTPTailSize);
        size_t const n = stated > 0 ? std::min(size_t(stated), size - at) : 0;
        m.tail.assign(data + at, data + at + n);
        at += n;
        out.push_back(std::move(m));
    }
    return out;
}

// One of the protocol's op-codes: mostly the host's requests, at times the
// target's own messages.
inline int32_t AnyOpCode(std::minstd_rand& rng) {
    if (rng() % 8 == 0)
        return kRTTargetOpCodeFirst + int32_t(rng() % kRTTargetOpCodeCount);
    return int32_t(rng() % kRTHostOpCodeCount);
}

inline StreamMessage NewMessage(std::minstd_rand& rng, int32_t seq) {
    StreamMessage m;
    m.header.assign(kHTPHeaderSize, 0);
    SetALong(m.header.data() + kHTPSeq, seq);
    SetALong(m.header.data() + kHTPOpCode, AnyOpCode(rng));
    m.tail.assign(rng() % 64, 0);
    return m;
}

// libFuzzer's mutation of bytes, grown up to most.
inline void MutateBytes(std::vector<uint8_t>& bytes, size_t most) {
    size_t const size = bytes.size();
    bytes.resize(std::max(most, size));
    size_t const n = LLVMFuzzerMutate(bytes.data(), size, bytes.size());
    bytes.resize(n);
}

inline size_t MutateHostStream(uint8_t* data, size_t size, size_t maxSize, unsigned seed) {
    std::minstd_rand rng(seed);
    if (!LLVMFuzzerMutate)
        return size;
    if (size < kStreamStart || rng() % 4 == 0)
        return LLVMFuzzerMutate(data, size, maxSize);
    std::vector<StreamMessage> messages = SplitHostStream(data, size);
    size_t const pick = messages.empty() ? 0 : rng() % messages.size();
    switch (messages.empty() ? 3 : rng() % 6) {
    case 0:
        SetALong(messages[pick].header.data() + kHTPOpCode, AnyOpCode(rng));
        break;
    case 1:
        MutateBytes(messages[pick].tail, messages[pick].tail.size() + 64);
        break;
    case 2: {
        // The header's words but the op-code and tailSz.
        std::vector<uint8_t> words(messages[pick].header.begin() + kHTPHostChannelID,
                                   messages[pick].header.begin() + kHTPTailSize);
        size_t const n = words.size();
        MutateBytes(words, n);
        words.resize(n);
        std::copy(words.begin(), words.end(), messages[pick].header.begin() + kHTPHostChannelID);
        break;
    }
    case 3:
        messages.insert(messages.begin() + std::ptrdiff_t(messages.empty() ? 0 : rng() % (messages.size() + 1)),
                        NewMessage(rng, int32_t(messages.size() + 1)));
        break;
    case 4:
        messages.insert(messages.begin() + std::ptrdiff_t(rng() % (messages.size() + 1)), messages[pick]);
        break;
    default:
        messages.erase(messages.begin() + std::ptrdiff_t(pick));
        break;
    }
    std::vector<uint8_t> out(data, data + kStreamStart);
    for (StreamMessage& m : messages) {
        SetALong(m.header.data() + kHTPTailSize, int32_t(m.tail.size()));
        out.insert(out.end(), m.header.begin(), m.header.end());
        out.insert(out.end(), m.tail.begin(), m.tail.end());
    }
    if (out.size() > maxSize)
        return LLVMFuzzerMutate(data, size, maxSize);
    std::memcpy(data, out.data(), out.size());
    return out.size();
}

}  // namespace rtfuzz
