// Reads flattened unbounded strings from arbitrary bytes both value by value
// and with the bytes taken in place: the first byte chooses the byte order,
// the handles the slots start with, a memory or long-string buffer and how
// many strings are asked for, the rest is the data. Both must leave the same slots byte for byte, the same
// error and the same bytes consumed, never more than the input. Skipped
// (no slots), both consume alike; read as strings of at most, or exactly, a
// few bytes, no slot holds more and no byte past the input is read.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "manager/format/BinDataReader.h"
#include "manager/memory/InputBuf.h"
#include "manager/memory/MemoryFullInfo.h"
#include "manager/memory/MemoryManager.h"
#include "typedesc/string/TDStringRead.h"

namespace {

constexpr int32_t kSlots = 8;

struct Outcome {
    int32_t consumed = 0;
    int32_t err = -1;
    uint32_t bytesRead = 0;
    std::vector<std::vector<uint8_t>> blocks;
};

template <typename Read>
Outcome ReadWith(Read read, uint8_t const* body, size_t size, uint8_t control, bool skip = false) {
    Endianizer const& order = control & 1 ? static_cast<Endianizer const&>(kLittleEndianizer) : kBigEndianizer;
    // Bits 1-3: which slots start with a handle, of that slot's size.
    std::vector<LStrHandle> slots(kSlots, nullptr);
    for (int32_t i = 0; i < kSlots; ++i)
        if ((control >> (1 + i % 3)) & 1) {
            auto const bytes = static_cast<uint32_t>(4 + i * 3);
            slots[static_cast<size_t>(i)] = reinterpret_cast<LStrHandle>(DSNewHClr(bytes));
        }
    // Bit 4: the bytes in a long string, a buffer read by requests alone.
    std::unique_ptr<InputBuf> in;
    if (control & 0x10) {
        auto text = reinterpret_cast<LStrHandle>(DSNewHandle(static_cast<uint32_t>(size + sizeof(int32_t))));
        (*text)->cnt = static_cast<int32_t>(size);
        if (size)
            std::memcpy((*text)->str, body, size);
        in = std::make_unique<LStrInputBuf>(&text);
    } else {
        in = std::make_unique<MemInputBuf>(body, static_cast<uint32_t>(size));
    }
    BinDataReader reader(in.get(), order);
    Outcome out;
    out.consumed = read(&reader, skip ? nullptr : slots.data(), 1 + (control >> 5), &out.err);
    out.bytesRead = in->GetBytesRead();
    for (LStrHandle h : slots)
        out.blocks.push_back(TakeHandleBytes(reinterpret_cast<UHandle>(h)));
    return out;
}

int32_t Each(BinDataReader* r, LStrHandle* s, int32_t n, int32_t* e) {
    return ReadStringsEach(r, s, n, e, {true, false, 0});
}

constexpr uint32_t kLimit = 5;

int32_t Bounded(BinDataReader* r, LStrHandle* s, int32_t n, int32_t* e) {
    return ReadStringsEach(r, s, n, e, {false, false, kLimit});
}

int32_t Fixed(BinDataReader* r, LStrHandle* s, int32_t n, int32_t* e) {
    return ReadStringsEach(r, s, n, e, {false, true, kLimit});
}

}  // namespace

extern "C" int ZbFuzzTestOneInput(uint8_t const* data, size_t size) {
    if (!MemManagerIsInitialized()) {
        MMInitMemFullInfo();
        MemManagerInit(MMSetMemFullInfo);
        SetDebugStreamHandler(QuietReports);
    }
    if (size < 1)
        return 0;
    Outcome const fast = ReadWith(ReadUnboundedStrings, data + 1, size - 1, data[0]);
    Outcome const slow = ReadWith(Each, data + 1, size - 1, data[0]);
    Check(fast.consumed == slow.consumed);
    Check(fast.err == slow.err);
    Check(fast.bytesRead == slow.bytesRead && fast.bytesRead <= size - 1);
    Check(fast.blocks == slow.blocks);

    Outcome const fastSkip = ReadWith(ReadUnboundedStrings, data + 1, size - 1, data[0], true);
    Outcome const slowSkip = ReadWith(Each, data + 1, size - 1, data[0], true);
    Check(fastSkip.consumed == slowSkip.consumed && fastSkip.bytesRead == slowSkip.bytesRead);
    Check(fastSkip.bytesRead <= size - 1);
    for (auto read : {Bounded, Fixed}) {
        Outcome const limited = ReadWith(read, data + 1, size - 1, data[0]);
        Check(limited.bytesRead <= size - 1);
        for (std::vector<uint8_t> const& block : limited.blocks) {
            int32_t cnt = 0;
            if (block.size() >= sizeof cnt)
                std::memcpy(&cnt, block.data(), sizeof cnt);
            Check(cnt >= 0 && static_cast<uint32_t>(cnt) <= kLimit);
        }
    }
    return 0;
}
