// The parameter list of a VI call as an ability builds it: the entries in
// use, in an array whose capacity is given at construction.
#pragma once

#include <cstdint>

#include "typedesc/core/descriptor/TDHandles.h"

struct CallParamEntry {
    static constexpr uint32_t kOutput = 0x1;
    static constexpr uint32_t kOwnsData = 0x2;
    static constexpr uint32_t kOwnsName = 0x4;

    uint32_t flags = 0;
    char const* name = nullptr;
    // -1: the terminal is found by name.
    int32_t connIndex = -1;
    TDR type;
    unsigned char* data = nullptr;
};

struct CallParamList {
    // n empty entries, all in use. The abilities' entries own neither name
    // nor data; the list frees only its entries.
    explicit CallParamList(int32_t n);
    ~CallParamList();
    CallParamList(CallParamList const&) = delete;
    CallParamList& operator=(CallParamList const&) = delete;

    int32_t count;
    int32_t capacity;
    CallParamEntry* entries;
};
