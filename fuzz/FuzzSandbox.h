// The fuzz run's own host root under the temporary folder, holding the
// engine folders it is given; the engine's paths lead there and the tree goes
// when the run ends. One per run: later calls return the same root.
#pragma once

#include <sys/types.h>
#include <unistd.h>

#include <filesystem>
#include <initializer_list>
#include <string>

#include "platform/PlatformFiles.h"

inline std::string const& MakeFuzzSandbox(char const* name, std::initializer_list<char const*> folders) {
    static std::string const root =
        (std::filesystem::temp_directory_path() / (std::string(name) + "-" + std::to_string(::getpid()))).string();
    // Made after the root's name, so that the name outlives it.
    static struct Remover {
        ~Remover() {
            std::error_code ec;
            std::filesystem::remove_all(root, ec);
        }
    } const remover;
    std::error_code ec;
    for (char const* folder : folders)
        std::filesystem::create_directories(std::filesystem::path(root) / folder, ec);
    PlatformSetHostRoot(root.c_str());
    return root;
}
