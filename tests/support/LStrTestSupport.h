// Long strings of given text in handles the test owns.
#pragma once

#include <cstring>
#include <memory>
#include <string>

#include "manager/memory/MemoryManager.h"
#include "manager/report/LStr.h"

struct LStrDisposer {
    void operator()(LStr** h) const { DSDisposeHandle(reinterpret_cast<UHandle>(h)); }
};
using LStrHolder = std::unique_ptr<LStr*, LStrDisposer>;

inline LStrHolder HeldLStr(std::string const& text) {
    auto h = reinterpret_cast<LStrHandle>(DSNewHClr(static_cast<uint32_t>(text.size() + sizeof(int32_t))));
    std::memcpy((*h)->str, text.data(), text.size());
    (*h)->cnt = static_cast<int32_t>(text.size());
    return LStrHolder(h);
}

// The text of the handle; "" for null.
inline std::string LStrText(LStr const* const* h) {
    return h ? std::string(reinterpret_cast<char const*>((*h)->str), static_cast<size_t>((*h)->cnt)) : "";
}
