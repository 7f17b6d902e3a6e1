#include "FixScratchRoot.h"

#include <fstream>
#include <iterator>
#include <random>

#include "platform/PlatformFiles.h"

FixScratchRoot::FixScratchRoot() : m_saved(PlatformHostRoot()) {
    std::random_device random;
    auto const base = std::filesystem::temp_directory_path();
    for (int tries = 0; tries < 100; ++tries) {
        std::filesystem::path const dir = base / ("zbfixgen-" + std::to_string(random()));
        std::error_code ec;
        if (std::filesystem::create_directory(dir, ec)) {
            std::filesystem::create_directories(dir / "c", ec);
            m_dir = dir;
            break;
        }
    }
    if (Ok())
        PlatformSetHostRoot(m_dir.c_str());
}

FixScratchRoot::~FixScratchRoot() {
    if (!Ok())
        return;
    PlatformSetHostRoot(m_saved.empty() ? "/" : m_saved.c_str());
    std::error_code ec;
    std::filesystem::remove_all(m_dir, ec);
}

FixBytes FixScratchRoot::Read(std::string const& enginePath) const {
    std::ifstream in(m_dir.string() + enginePath, std::ios::binary);
    return FixBytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}
