// A host root of a benchmark run's own: a new folder under the temporary
// folder with the volume folder "c" in it, the platform's host root until it
// is removed, with everything in it, at the end.
#pragma once

#include <filesystem>
#include <random>
#include <string>
#include <system_error>

#include "platform/PlatformFiles.h"

class BenchHostRoot {
public:
    // The folder's name is the prefix and a random number.
    explicit BenchHostRoot(char const* prefix)
        : m_root(std::filesystem::temp_directory_path() / (prefix + std::to_string(std::random_device()()))) {
        std::filesystem::create_directories(m_root / "c");
        PlatformSetHostRoot(m_root.c_str());
    }
    ~BenchHostRoot() {
        PlatformSetHostRoot(nullptr);
        std::error_code ec;
        std::filesystem::remove_all(m_root, ec);
    }
    BenchHostRoot(BenchHostRoot const&) = delete;
    BenchHostRoot& operator=(BenchHostRoot const&) = delete;

    // The host file of the relative name in the volume "c".
    std::filesystem::path Host(char const* name) const { return m_root / "c" / name; }

private:
    std::filesystem::path m_root;
};
