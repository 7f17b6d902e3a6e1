// The access-list tests' lists and Pascal-string helpers.
#pragma once

#include <string>

#include "server/base/CompiledListSupport.h"
#include "support/ProcessZone.h"

// Converts between std::string and Pascal strings, whose first byte is the length: P inserts that
// byte into its argument, so it must be applied once per string and its pointer lasts while the
// string is unchanged, and Text copies the characters out.
inline unsigned char* P(std::string& s) {
    s.insert(s.begin(), static_cast<char>(s.size()));
    return reinterpret_cast<unsigned char*>(s.data());
}

inline std::string Text(unsigned char const* p) {
    return std::string(reinterpret_cast<char const*>(p + 1), p[0]);
}
