// The inputs and outputs of a one-call VI run: one record per terminal the
// caller names, made from the triplets of a variable argument list.
#pragma once

#include <cstdarg>
#include <cstdint>
#include <string>
#include <vector>

#include "manager/report/MgErr.h"
#include "typedesc/core/descriptor/TDHandles.h"

struct CallInstrParam {
    static constexpr uint32_t kOutput = 0x1;
    static constexpr uint32_t kOwnsData = 0x2;
    static constexpr uint32_t kOwnsName = 0x4;
    static constexpr uint32_t kByIndex = 0x8;

    uint32_t flags = 0;
    // The terminal's name, a Pascal string.
    std::string name;
    int32_t index = -1;
    TDR type;
    void* data = nullptr;

    bool IsOutput() const { return (flags & kOutput) != 0; }
};

using CallInstrParamList = std::vector<CallInstrParam>;

// More triplets than this are refused: no connector pane has as many
// terminals, and an argument list cannot tell its own length.
inline constexpr int32_t kMaxCallInstrParams = 256;

// The type of a triplet: a flat descriptor's address, or an index of the
// built-in type table.
enum class TripletTypes { kFlat, kBuiltIn };

// Reads nIn inputs and then nOut outputs, three arguments each. 1 for a
// null output or counts out of range, 2 without memory.
MgErr ParseCallInstrumentArgs(int32_t nIn, int32_t nOut, va_list* args, TripletTypes types, CallInstrParamList* out);
