// The op-codes of the host-target protocol and their names, both made from
// the one table RTOpCodeNames.inc.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

enum RTOpCode : int32_t {
#define ZB_RT_OPCODE(number, identifier, name) identifier = number,
#include "context/execbehavior/RTOpCodeNames.inc"
#undef ZB_RT_OPCODE
};

inline constexpr int32_t kRTHostOpCodeCount = 99;     // 0 to 98
inline constexpr int32_t kRTTargetOpCodeFirst = 1101;
inline constexpr int32_t kRTTargetOpCodeCount = 120;  // 1101 to 1220

namespace rtopcodes {

// The names of the op-codes from first on; "" for one without a name.
template <int32_t First, int32_t Count>
constexpr std::array<char const*, Count> NameTable() {
    std::array<char const*, Count> names{};
    for (char const*& name : names)
        name = "";
#define ZB_RT_OPCODE(number, identifier, text)          \
    if ((number) >= First && (number) < First + Count) \
        names[(number) - First] = text;
#include "context/execbehavior/RTOpCodeNames.inc"
#undef ZB_RT_OPCODE
    return names;
}

}  // namespace rtopcodes

// Indexed by the op-code; by the op-code minus 1101.
inline constexpr auto gMZBOpCodeName = rtopcodes::NameTable<0, kRTHostOpCodeCount>();
inline constexpr auto gEZBOpCodeName = rtopcodes::NameTable<kRTTargetOpCodeFirst, kRTTargetOpCodeCount>();

// The op-code's name; null outside both ranges, "" for one without a name.
constexpr char const* RTOpCodeName(int32_t opCode) {
    if (opCode >= 0 && opCode < kRTHostOpCodeCount)
        return gMZBOpCodeName[std::size_t(opCode)];
    if (opCode >= kRTTargetOpCodeFirst && opCode < kRTTargetOpCodeFirst + kRTTargetOpCodeCount)
        return gEZBOpCodeName[std::size_t(opCode - kRTTargetOpCodeFirst)];
    return nullptr;
}
