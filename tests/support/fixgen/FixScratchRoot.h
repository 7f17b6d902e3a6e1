// A host root of its own for the writers that work on files (archives):
// a new temporary folder while the object lives, the previous root after.
#pragma once

#include <filesystem>
#include <string>

#include "FixBytes.h"

class FixScratchRoot {
public:
    FixScratchRoot();
    ~FixScratchRoot();
    FixScratchRoot(FixScratchRoot const&) = delete;
    FixScratchRoot& operator=(FixScratchRoot const&) = delete;

    bool Ok() const { return !m_dir.empty(); }
    // The bytes of the file at the engine path; empty when it cannot be read.
    FixBytes Read(std::string const& enginePath) const;

private:
    std::filesystem::path m_dir;
    std::string m_saved;
};
