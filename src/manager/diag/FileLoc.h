// File locations: the full names of the diagnostic files the engine writes (debug logs, the
// failure log, leak dumps, timing logs). Kinds 0, 2 and 4 put a bare name into the log folder;
// any other kind takes the name as the full path.
#pragma once

#include <cstdint>
#include <memory>

#include "manager/report/MgErr.h"

// The one folder of logs, their archives and dumps.
inline constexpr char kLogFolderPath[] = "/c/tmp";

// Location kinds the engine uses.
enum : int32_t {
    kFileLocFullPath = 3,  // the name is already a full path
    kFileLocLogFile = 4    // a bare name in the log folder
};

class FileLoc {
public:
    virtual ~FileLoc() = default;
    virtual std::unique_ptr<FileLoc> Clone() const = 0;
    virtual char const* FullPathAsCStr() const = 0;

    // A new location of the kind for the name, with ".txt" appended when addText is nonzero.
    // Throws ZBExcept: 1 for a null name, 7 for a path of more than 1279 characters.
    static std::unique_ptr<FileLoc> Create(int32_t kind, char const* name, int32_t addText);
};

class UnixFileLoc final : public FileLoc {
public:
    static constexpr int32_t kPathSize = 1280;

    UnixFileLoc(int32_t kind, char const* name, int32_t addText);
    std::unique_ptr<FileLoc> Clone() const override;
    char const* FullPathAsCStr() const override { return m_path; }

private:
    UnixFileLoc() = default;

    char m_path[kPathSize] = {};
};

// Creates the log folder and any missing parents; 0 when it is there.
MgErr FileLocMakeLogFolder();
