/*
 * Builds path handles from lists of names and reads handles back as strings, so tests can compare
 * plain text. NewPath writes the record's bytes itself and leaves the handle to its caller; Owned
 * adds the owner. Names reads the stored components, while Text uses the engine's conversion.
 */
#pragma once

// Building and reading paths in tests.

#include "manager/memory/MemoryManager.h"
#include "manager/path/PathManager.h"
#include "manager/path/PathRecord.h"
#include "manager/path/PathText.h"
#include "support/ZoneTest.h"

#include <cstring>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

struct PathDeleter {
    void operator()(Path_t** p) const { FDestroyPath(&p); }
};
// A path handle owned by the test.
using OwnedPath = std::unique_ptr<Path_t*, PathDeleter>;

// A path of the type with the names as given; "" is an up-level component.
inline Path_t** NewPath(int type, std::initializer_list<std::string> names) {
    // Each name takes a length byte plus its characters: {"c", "ab"} adds 2 + 3 = 5 bytes to the
    // header.
    int32_t size = pathrec::kHeaderSize;
    for (const std::string& n : names) size += 1 + static_cast<int32_t>(n.size());
    Path_t** p = FNewPathHandle(size);
    (*p)->type = static_cast<int16_t>(type);
    (*p)->count = static_cast<int16_t>(names.size());
    unsigned char* c = pathrec::Components(p);
    for (const std::string& n : names) {
        // One byte holds the length, so a name has at most 255 characters.
        c[0] = static_cast<unsigned char>(n.size());
        std::memcpy(c + 1, n.data(), n.size());
        c += 1 + n.size();
    }
    return p;
}

inline OwnedPath Owned(int type, std::initializer_list<std::string> names) {
    return OwnedPath(NewPath(type, names));
}

inline std::vector<std::string> Names(Path_t** p) {
    std::vector<std::string> out;
    pathrec::View v;
    // A marker rather than an empty list, which is what a readable path without components gives.
    if (!pathrec::Read(p, &v)) return {"<bad>"};
    for (int32_t i = 0; i < v.count; ++i) {
        unsigned char* c = v.Component(i);
        out.emplace_back(reinterpret_cast<char*>(c + 1), c[0]);
    }
    return out;
}

inline int Type(Path_t** p) { return (*p)->type; }

// A Pascal string in a 256-byte buffer.
struct PName {
    // At most 255 characters fit behind the length byte.
    explicit PName(const std::string& s) {
        bytes[0] = static_cast<unsigned char>(s.size());
        std::memcpy(bytes + 1, s.data(), s.size());
    }
    operator unsigned char*() { return bytes; }
    unsigned char bytes[256] = {};
};

inline std::string FromPStr(unsigned char const* p) { return std::string(reinterpret_cast<char const*>(p + 1), p[0]); }

// The engine's text of a path.
inline std::string Text(Path_t** p) {
    // A count of -1 asks for the length alone; the second call fills a buffer of 4 + 5 + 1 = 10
    // bytes for a five-character text.
    LStr sizing{-1, {0}};
    if (FPathToText(p, &sizing) != 0) return "<error>";
    std::vector<unsigned char> buf(sizeof(int32_t) + static_cast<size_t>(sizing.cnt) + 1);
    auto* s = reinterpret_cast<LStr*>(buf.data());
    s->cnt = sizing.cnt;
    if (FPathToText(p, s) != 0) return "<error>";
    return std::string(reinterpret_cast<char*>(s->str), static_cast<size_t>(s->cnt));
}
