// The descriptors the process holds, where the system lists them; -1 when
// the list cannot be read.
#pragma once

#include <filesystem>
#include <system_error>

inline int OpenDescriptors() {
    std::error_code ec;
    int n = 0;
    for (auto it = std::filesystem::directory_iterator("/proc/self/fd", ec); !ec && it != std::filesystem::end(it);
         it.increment(ec))
        ++n;
    return ec ? -1 : n;
}
