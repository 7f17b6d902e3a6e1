// Tails of the host's download requests (the wire kit's) and the byte
// helpers of the download tests.
#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "manager/memory/MemoryManager.h"
#include "manager/path/PathText.h"
#include "wire/HTPDownloadTail.h"

namespace rtdown {

using Bytes = std::vector<uint8_t>;

inline void PutWord(Bytes& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        b[at + size_t(i)] = uint8_t(v >> (24 - 8 * i));
}

inline void AppendWord(Bytes& b, uint32_t v) {
    b.resize(b.size() + 4);
    PutWord(b, b.size() - 4, v);
}

inline void AppendBlock(Bytes& b, Bytes const& block, std::optional<int32_t> length = {}) {
    AppendWord(b, uint32_t(length ? *length : int32_t(block.size())));
    b.insert(b.end(), block.begin(), block.end());
}

inline Bytes NameBytes(std::string const& s) {
    Bytes b(s.size() + 1, uint8_t(s.size()));
    std::copy(s.begin(), s.end(), b.begin() + 1);
    return b;
}

// The path's text, "" when it has none.
inline std::string PathText(Path_t** path) {
    LStrHandle text = nullptr;
    if (!path || FPathToDSString(path, &text) != mgNoErr || !text)
        return "";
    std::string const out(reinterpret_cast<char const*>((*text)->str), size_t((*text)->cnt));
    DSDisposeHandle(reinterpret_cast<UHandle>(text));
    return out;
}

using DownloadTail = wire::HTPDownloadTail;

}  // namespace rtdown
