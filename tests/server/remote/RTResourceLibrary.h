// A host library copied into the engine's resource folder while the object lives: the engine
// loads a library by its full path from its own folders, never by the host loader's search.
#pragma once

#include <filesystem>
#include <string>
#include <system_error>
#include <utility>

#include "manager/files/SpecialFolders.h"
#include "manager/path/AutoPath.h"
#include "manager/path/PathText.h"
#include "platform/PlatformFiles.h"

namespace rtlib {

class ResourceFolderCopy {
public:
    explicit ResourceFolderCopy(std::string const& hostLibrary)
        : ResourceFolderCopy(hostLibrary, hostLibrary.substr(hostLibrary.rfind('/') + 1)) {}
    // The copy under another file name.
    ResourceFolderCopy(std::string const& hostLibrary, std::string file) : m_file(std::move(file)) {
        AutoPath folder(FEmptyPath(nullptr));
        if (!folder.Get() || FResDir(folder.Get()) != mgNoErr)
            return;
        m_engine = PathTextString(folder.Get()) + "/" + m_file;
        if (PlatformMapPath(m_engine.c_str(), &m_host) != 0)
            return;
        std::error_code ec;
        std::filesystem::create_directories(std::filesystem::path(m_host).parent_path(), ec);
        std::filesystem::copy_file(hostLibrary, m_host, std::filesystem::copy_options::overwrite_existing, ec);
    }
    ~ResourceFolderCopy() {
        std::error_code ec;
        if (!m_host.empty())
            std::filesystem::remove(m_host, ec);
    }
    ResourceFolderCopy(ResourceFolderCopy const&) = delete;
    ResourceFolderCopy& operator=(ResourceFolderCopy const&) = delete;

    std::string const& File() const { return m_file; }
    std::string const& EnginePath() const { return m_engine; }
    bool Placed() const { return !m_host.empty() && std::filesystem::exists(m_host); }

private:
    std::string m_file;
    std::string m_engine;
    std::string m_host;
};

}  // namespace rtlib
