#pragma once

// A fresh host root for one test: engine paths map into a new temporary folder that is removed
// afterwards.

#include "platform/PlatformFiles.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <system_error>

// The bytes of a host file; empty if it cannot be read.
inline std::string ReadHostFile(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class HostRootSandbox {
public:
    HostRootSandbox() {
        std::random_device random;
        const auto base = std::filesystem::temp_directory_path();
        for (;;) {
            m_dir = base / ("zb-sandbox-" + std::to_string(random()) + std::to_string(random()));
            std::error_code ec;
            if (std::filesystem::create_directory(m_dir, ec)) break;
        }
        PlatformSetHostRoot(m_dir.c_str());
    }
    ~HostRootSandbox() {
        PlatformSetHostRoot(nullptr);
        std::error_code ec;
        std::filesystem::remove_all(m_dir, ec);
    }
    HostRootSandbox(const HostRootSandbox&) = delete;
    HostRootSandbox& operator=(const HostRootSandbox&) = delete;

    // The host folder that stands for the engine path "/".
    const std::filesystem::path& Dir() const { return m_dir; }
    // The host file behind an engine path ("/c/x" → <root>/c/x).
    std::filesystem::path Host(const std::string& enginePath) const {
        return std::filesystem::path(m_dir.string() + enginePath);
    }
    // The bytes of the host file behind an engine path.
    std::string Read(const std::string& enginePath) const { return ReadHostFile(Host(enginePath)); }

private:
    std::filesystem::path m_dir;
};
